/*
 * Builds the layout the set-up screens share. buildGradientPage() stacks the title bar and a
 * scroll area on the page and returns the scrolled body without a layout, so the caller has to
 * give it one. addHeroHeading() appends the logo, title and subtitle to a column and returns the
 * two text labels still empty, for the caller to fill.
 */
#include "korval_pos/widgets/start/gradient_page.h"

#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <optional>

namespace korval {

QWidget* buildGradientPage(RoutePage& page, const QString& bodyName, bool midStop)
{
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(page.context(), std::nullopt, TitleBar::Options{}, &page));

    auto* scroll = new QScrollArea(&page);
    // The body is stretched to the viewport, so the gradient fills it even with little content.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    // The name is also the selector of the style sheet below, which keeps the gradient off the
    // widgets placed inside the body.
    body->setObjectName(bodyName);
    body->setAttribute(Qt::WA_StyledBackground);
    // Both variants fade from 10 % primary colour at the top left to white at the bottom right;
    // the middle stop puts 5 % halfway.
    const QString stops = midStop ? QStringLiteral("stop:0 %1, stop:0.5 %2, stop:1 white")
                                        .arg(theme::css(theme::kPrimary, 0.10), theme::css(theme::kPrimary, 0.05))
                                  : QStringLiteral("stop:0 %1, stop:1 white").arg(theme::css(theme::kPrimary, 0.10));
    body->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, %2); }").arg(bodyName, stops));
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return body;
}

HeroHeading addHeroHeading(QWidget* parent, QVBoxLayout* column, const QString& logo, int logoRadius)
{
    auto* mark = new QLabel(logo, parent);
    mark->setAlignment(Qt::AlignCenter);
    // With this fixed size a logoRadius of 60 gives a full circle, a smaller one a rounded square.
    mark->setFixedSize(120, 120);
    mark->setStyleSheet(QStringLiteral("font-size: 64px; background: white; border-radius: %1px; border: 1px solid %2;")
                            .arg(logoRadius)
                            .arg(theme::css(theme::kPrimary, 0.3)));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    HeroHeading heading;
    heading.title = new QLabel(parent);
    heading.title->setAlignment(Qt::AlignCenter);
    heading.title->setStyleSheet(
        QStringLiteral("font-size: 28px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimary)));
    column->addWidget(heading.title);
    column->addSpacing(16);
    heading.subtitle = new QLabel(parent);
    heading.subtitle->setAlignment(Qt::AlignCenter);
    heading.subtitle->setWordWrap(true);
    heading.subtitle->setStyleSheet(QStringLiteral("font-size: 16px; color: grey;"));
    column->addWidget(heading.subtitle);
    return heading;
}

}  // namespace korval
