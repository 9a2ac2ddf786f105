/*
 * Stacks an icon, a message and, when given, an action widget in one column, with equal stretches
 * above and below that keep the group in the middle of the height.
 */
#include "korval_pos/widgets/list/list_empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korval {

ListEmptyState::ListEmptyState(const QString& icon, const QString& message, QWidget* action, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* glyph = new QLabel(icon, this);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setStyleSheet(QStringLiteral("font-size: 48px; color: grey;"));
    m_message = new QLabel(message, this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500; color: #616161;"));
    column->addWidget(glyph);
    column->addSpacing(16);
    column->addWidget(m_message);
    if (action) {
        column->addSpacing(16);
        // The action becomes a child here, so it is deleted with this widget; the alignment keeps
        // it from being stretched across the column.
        action->setParent(this);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QString ListEmptyState::message() const { return m_message->text(); }
void ListEmptyState::setMessage(const QString& message) { m_message->setText(message); }

}  // namespace korval
