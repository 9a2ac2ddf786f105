#pragma once
// Dialogs of the application are drawn inside the main window: a dimming barrier
// covers the whole window (the pages under it take no input) and the dialog card sits
// centred on it. The floating alert cards stay above every barrier.
//
// Only a click beside the card, Escape or the dialog's own controls close it: a click
// anywhere on the card (its labels, its empty space) stays with the dialog. Escape
// closes the top dialog alone. A closed dialog hands the keyboard focus back to where
// it was when the dialog opened, so the keys of the screen behind answer again.
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace korval {

class AlertCardLayer;

// The content of a dialog. done() closes it with the result; a second done() while
// it is closing does nothing.
class DialogCard : public QWidget {
    Q_OBJECT
public:
    explicit DialogCard(QWidget* parent = nullptr) : QWidget(parent) {}
    void done(const QVariant& result = {});
    bool isClosing() const { return m_closing || m_leaving; }
    // A click beside the dialog or Escape: closed at once without a result, unless
    // the dialog is already leaving with its own answer.
    void dismiss();
    virtual void retranslate() {}
    // A sheet sits on the bottom edge of the window, centred across it; a dialog sits
    // in the middle.
    bool isSheet() const { return m_sheet; }
    void setSheet(bool sheet) { m_sheet = sheet; }

signals:
    void finished(const QVariant& result);

protected:
    // Marks the start of an exit animation; false when the dialog is already closing.
    bool startLeaving();
    // A press on the card itself is the card's: it never reaches the barrier.
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_closing = false;
    bool m_leaving = false;
    bool m_sheet = false;
};

class ModalHost : public QObject {
    Q_OBJECT
public:
    // root: the widget that covers the window's content.
    explicit ModalHost(QWidget* root, AlertCardLayer* alerts = nullptr);

    // Shows the card over a barrier; onClosed gets the card's result, or an invalid
    // value when the user clicked beside it or pressed Escape. The host owns the card.
    void open(DialogCard* card, std::function<void(const QVariant&)> onClosed = {});
    bool isOpen() const { return !m_open.empty(); }
    DialogCard* topCard() const { return m_open.empty() ? nullptr : m_open.back().card; }
    void retranslateAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Open {
        QWidget* barrier;
        DialogCard* card;
        QPointer<QWidget> focusBefore;  // where the keyboard focus was when it opened
    };
    void close(DialogCard* card);
    void layout(const Open& open) const;

    QWidget* m_root;
    AlertCardLayer* m_alerts;
    std::vector<Open> m_open;
};

}  // namespace korval
