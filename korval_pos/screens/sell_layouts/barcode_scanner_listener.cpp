#include "korval_pos/screens/sell_layouts/barcode_scanner_listener.h"

#include "korval_pos/widgets/shell/modal_host.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>

namespace korval {

namespace {

// The object the window's keys go to takes text (an editable field of any kind), as
// the input method sees it.
bool takesText(QObject* focus)
{
    if (!focus) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

}  // namespace

BarcodeScannerListener::BarcodeScannerListener(ModalHost* modals, QObject* parent) : QObject(parent), m_modals(modals)
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    qApp->installEventFilter(this);
}

BarcodeScannerListener::~BarcodeScannerListener() { qApp->removeEventFilter(this); }

bool BarcodeScannerListener::isSuspended() const
{
    if (m_modals && m_modals->isOpen()) return true;
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

bool BarcodeScannerListener::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches the window first and is then handed on inside it: taking it at the
    // window hears each key once.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    // The window's own focus: the application's is none while the window is inactive.
    if (isSuspended() || (m_active && !m_active()) || takesText(static_cast<QWindow*>(watched)->focusObject())) {
        m_buffer.clear();
        return false;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        finish();
        return false;
    }
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint()) take(text);
    return false;
}

void BarcodeScannerListener::take(const QString& text)
{
    const qint64 now = m_clock();
    if (!m_buffer.isEmpty() && now - m_last > kGapMs) m_buffer.clear();
    m_buffer += text;
    m_last = now;
}

void BarcodeScannerListener::finish()
{
    const QString code = m_buffer;
    const bool fresh = m_clock() - m_last <= kGapMs;
    m_buffer.clear();
    if (code.isEmpty() || !fresh) return;
    emit scanned(code);
}

}  // namespace korval
