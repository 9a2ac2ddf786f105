#pragma once
// The floating alert cards: the presenter of AlertStack. Cards stand at the window's
// right edge (in both text directions) just under the title bar, the oldest highest,
// newer ones 92 apart downwards, above every page and dialog. The foot of the window is
// left clear: the cart's Total, the action bars and the dialogs' buttons stand there.
// Each leaves after 3 s (a lasting one does not), or when its "×" is clicked (after a
// 300 ms slide out to the right).
#include "korval_pos/services/alert_stack.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPropertyAnimation;
class QToolButton;

namespace korval {

class AlertCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kAnimationMs = 300;

    AlertCard(const MessageData& data, bool isError, QWidget* parent);
    bool isError() const { return m_isError; }
    QString title() const;
    QString message() const;
    QToolButton* closeButton() const { return m_close; }
    // Plays the exit animation, then emits dismissed().
    void dismiss();
    bool isLeaving() const { return m_leaving; }

signals:
    void dismissed();

private:
    bool m_isError;
    QLabel* m_title;
    QLabel* m_message;
    QToolButton* m_close;
    bool m_leaving = false;
};

class AlertCardLayer : public QObject {
    Q_OBJECT
public:
    static constexpr int kLifeMs = 3000;
    static constexpr int kSlotSpacing = 92;
    static constexpr int kTopMargin = 96;  // under the title bar and its user strip (84)
    static constexpr int kRightMargin = 20;
    // More would climb off the window; the oldest gives way to a new one.
    static constexpr int kMaxShown = 5;

    // Presents AlertStack's alerts on `root` for its lifetime.
    explicit AlertCardLayer(QWidget* root);
    ~AlertCardLayer() override;

    void show(const MessageData& data, bool isError);
    // The cards now shown, oldest first.
    std::vector<AlertCard*> cards() const;
    void raiseAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remove(AlertCard* card);
    void place();

    QWidget* m_root;
    std::vector<QPointer<AlertCard>> m_cards;
    std::unique_ptr<AlertStack::PresenterScope> m_scope;
};

}  // namespace korval
