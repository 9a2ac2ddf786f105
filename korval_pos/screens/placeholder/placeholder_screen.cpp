#include "korval_pos/screens/placeholder/placeholder_screen.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korval {

PlaceholderScreen::PlaceholderScreen(AppContext& context, const QString& route, const QString& detail)
    : RoutePage(context), m_route(route)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new TitleBar(context, routeTitle(route), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    column->addWidget(m_titleBar);
    m_notice = new QLabel(this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("font-size: 18px; color: rgba(0,0,0,138);"));
    column->addWidget(m_notice, 1);
    // The detail and the notice have the same stretch, so they share the height equally;
    // placeholderPage() passes no detail and gets the notice alone.
    if (!detail.isEmpty()) {
        auto* d = new QLabel(detail, this);
        d->setObjectName(QStringLiteral("detail"));
        d->setAlignment(Qt::AlignCenter);
        column->addWidget(d, 1);
    }
    retranslate();
}

void PlaceholderScreen::retranslate()
{
    m_titleBar->setTitle(routeTitle(m_route));
    m_notice->setText(ShellTexts::of().notAvailableYet());
}

RoutePage* placeholderPage(AppContext& context, const ShellServices&, const QString& name, const QVariant&)
{
    return new PlaceholderScreen(context, name);
}

}  // namespace korval
