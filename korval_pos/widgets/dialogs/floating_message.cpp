/*
 * Puts a short coloured text near the top of the anchor's window, below the messages already
 * there, and deletes it after a given time.
 */
#include "korval_pos/widgets/dialogs/floating_message.h"

#include <QTimer>

#include <algorithm>

namespace korval {

FloatingMessage::FloatingMessage(QWidget* window, const QString& text, Kind kind) : QLabel(window), m_kind(kind)
{
    setObjectName(QStringLiteral("floatingMessage"));
    setAttribute(Qt::WA_StyledBackground);
    setText(kind == Kind::Success ? QStringLiteral("✓  ") + text : text);
    setWordWrap(true);
    setMaximumWidth(kMaxWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel#floatingMessage { background: %1; color: white; border-radius: 10px;"
                                 " padding: 12px 18px; font-size: 14px; }")
                      .arg(kind == Kind::Success ? QStringLiteral("#2E7D32") : QStringLiteral("#C62828")));
}

FloatingMessage* FloatingMessage::show(QWidget* anchor, const QString& text, Kind kind, int ms)
{
    QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window) return nullptr;
    int above = 0;
    // Adds up the messages still in the window with a gap of 8 each: two of height 40 give 96, so
    // the new one starts 96 below kTop. This runs before the new message is created, or it would
    // count itself.
    for (auto* other : window->findChildren<FloatingMessage*>(Qt::FindDirectChildrenOnly))
        above += other->height() + 8;
    auto* message = new FloatingMessage(window, text, kind);
    // One line when it fits; a longer text wraps at the widest a message may be.
    message->ensurePolished();
    message->setWordWrap(false);
    const int oneLine = message->sizeHint().width();
    message->setWordWrap(true);
    const int width = std::min(oneLine, kMaxWidth);
    message->resize(width, message->heightForWidth(width));
    message->move((window->width() - message->width()) / 2, kTop + above);
    // Qualified because this class's static show hides the one of QLabel.
    message->QLabel::show();
    message->raise();
    // The message is the timer's context, so if the window is destroyed first, no deletion is left
    // to run.
    QTimer::singleShot(ms, message, &QObject::deleteLater);
    return message;
}

}  // namespace korval
