/*
 * Builds the shared skeleton of a page: a title bar, a body that takes the remaining height, and
 * in its middle a column the caller fills through the returned layout. The struct only points to
 * widgets the page owns, so it must not outlive the page. The error box starts hidden, and its
 * text alone decides later whether it shows.
 */
#include "korval_pos/widgets/start/terminal_frame.h"

#include "korval_pos/widgets/shell/page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korval {

// The page must not have a layout yet, since a QWidget takes no second one.
TerminalFrame buildTerminalFrame(QWidget& page, AppContext& context, int maxWidth, bool card, TitleBar::Options options)
{
    TerminalFrame frame;
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    frame.titleBar = new TitleBar(context, QString(), options, &page);
    outer->addWidget(frame.titleBar);
    auto* body = new QWidget(&page);
    body->setObjectName(QStringLiteral("terminalBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#terminalBody { background: #EEF3F1; }"));
    outer->addWidget(body, 1);
    auto* centre = new QVBoxLayout(body);
    centre->setContentsMargins(24, 24, 24, 24);
    // This stretch and its twin after the column share the spare height, which centres the column
    // vertically.
    centre->addStretch(1);
    frame.column = new QWidget(body);
    frame.column->setObjectName(QStringLiteral("terminalColumn"));
    // A fixed width lets the wrapped texts inside take the height they need.
    frame.column->setFixedWidth(maxWidth);
    if (card) {
        frame.column->setAttribute(Qt::WA_StyledBackground);
        frame.column->setStyleSheet(QStringLiteral("#terminalColumn { background: white; border-radius: 18px; border: 1px solid #DDE5E3; }"));
    }
    frame.layout = new QVBoxLayout(frame.column);
    frame.layout->setContentsMargins(card ? 28 : 0, card ? 24 : 0, card ? 28 : 0, card ? 24 : 0);
    frame.layout->setSpacing(14);
    centre->addWidget(frame.column, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    return frame;
}

QLabel* terminalErrorBox(QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setWordWrap(true);
    box->setStyleSheet(QStringLiteral("background: #FDECEA; color: #B71C1C; border-radius: 10px; padding: 10px 12px;"));
    box->setVisible(false);
    return box;
}

void setTerminalError(QLabel* box, const QString& text)
{
    box->setText(text);
    // Passing an empty text clears the error: the hidden box takes no room in the layout.
    box->setVisible(!text.isEmpty());
}

}  // namespace korval
