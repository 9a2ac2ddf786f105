#pragma once
// A question with Cancel and a red confirming button: true after the confirming button;
// no result after Cancel, Escape or a click beside it.
#include "korval_pos/widgets/shell/modal_host.h"

class QColor;
class QLabel;
class QPushButton;

namespace korval {

class ConfirmDialog : public DialogCard {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& question, const QString& confirmText, QWidget* parent = nullptr);
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString question() const;
    // Draws one line of the question (counted from 0) in the colour: a figure that must
    // stand out, such as a loss.
    void colourLine(int line, const QColor& colour);

private:
    QString m_text;
    QLabel* m_question;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

}  // namespace korval
