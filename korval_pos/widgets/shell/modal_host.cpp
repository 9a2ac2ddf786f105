#include "korval_pos/widgets/shell/modal_host.h"

#include "korval_pos/widgets/shell/alert_cards.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace korval {

namespace {

// Takes every click beside the dialog; a click closes the dialog without a result. A
// press that lands on the card (one its own widgets left unanswered) closes nothing.
class Barrier : public QWidget {
public:
    Barrier(QWidget* parent, DialogCard* card) : QWidget(parent), m_card(card)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Painted, not styled: a style sheet here would cascade to the card and dim
    // every control in it.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138)); }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_card || m_card->geometry().contains(event->position().toPoint())) return;
        m_card->dismiss();
    }

private:
    QPointer<DialogCard> m_card;
};

}  // namespace

bool DialogCard::startLeaving()
{
    if (m_closing || m_leaving) return false;
    m_leaving = true;
    return true;
}

void DialogCard::dismiss()
{
    if (!m_leaving) done();
}

void DialogCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DialogCard::done(const QVariant& result)
{
    if (m_closing) return;
    m_closing = true;
    emit finished(result);
}

ModalHost::ModalHost(QWidget* root, AlertCardLayer* alerts) : QObject(root), m_root(root), m_alerts(alerts)
{
    root->installEventFilter(this);
}

void ModalHost::open(DialogCard* card, std::function<void(const QVariant&)> onClosed)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != m_root->window()) focus = nullptr;
    auto* barrier = new Barrier(m_root, card);
    card->setParent(barrier);
    barrier->installEventFilter(this);
    card->installEventFilter(this);
    m_open.push_back(Open{barrier, card, focus});
    connect(card, &DialogCard::finished, this, [this, card, onClosed](const QVariant& result) {
        close(card);
        if (onClosed) onClosed(result);
    });
    layout(m_open.back());
    barrier->show();
    barrier->raise();
    card->show();
    card->setFocus();
    if (m_alerts) m_alerts->raiseAll();
}

void ModalHost::close(DialogCard* card)
{
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
        if (it->card != card) continue;
        const bool top = std::next(it) == m_open.end();
        const QPointer<QWidget> back = it->focusBefore;
        QWidget* barrier = it->barrier;
        m_open.erase(it);
        // The focus goes back before the barrier hides: hiding it would otherwise pass
        // the focus to whichever widget comes next in the window.
        if (top) {
            if (back && back->isVisible() && back->isEnabled() && !barrier->isAncestorOf(back)) {
                back->setFocus(Qt::OtherFocusReason);
            } else if (!m_open.empty()) {
                m_open.back().card->setFocus(Qt::OtherFocusReason);
            } else if (QWidget* focus = QApplication::focusWidget(); focus && barrier->isAncestorOf(focus)) {
                // Nowhere to go back to: no focus rather than a random one; the screen
                // behind takes it again (ScreenKeys).
                focus->clearFocus();
            }
        }
        barrier->hide();
        barrier->deleteLater();
        return;
    }
}

void ModalHost::layout(const Open& open) const
{
    open.barrier->setGeometry(m_root->rect());
    open.card->ensurePolished();  // measured in its own fonts, not before they are set
    QSize size = open.card->sizeHint().expandedTo(open.card->minimumSize());
    size = size.boundedTo(open.card->maximumSize()).boundedTo(m_root->size());
    // A card of wrapped lines needs their height at the width it gets: its hint is for
    // wider lines, and the question was cut above and below.
    if (open.card->hasHeightForWidth()) size.setHeight(std::max(size.height(), open.card->heightForWidth(size.width())));
    size = size.boundedTo(m_root->size());
    open.card->resize(size);
    size = open.card->size();  // within the card's own maximum
    const int free = m_root->height() - size.height();
    open.card->move((m_root->width() - size.width()) / 2, open.card->isSheet() ? free : free / 2);
}

void ModalHost::retranslateAll()
{
    for (const Open& o : m_open) {
        o.card->retranslate();
        layout(o);
    }
}

bool ModalHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && event->type() == QEvent::Resize) {
        for (const Open& o : m_open) layout(o);
    } else if (event->type() == QEvent::KeyPress && !m_open.empty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            m_open.back().card->dismiss();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace korval
