#pragma once
// "Do you want to log out ?": true after "Yes"; no result after "No", the close
// control, Escape or a click beside it.
#include "korval_pos/widgets/modal_host.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class LogoutAlert : public DialogCard {
    Q_OBJECT
public:
    explicit LogoutAlert(QWidget* parent = nullptr);
    void retranslate() override;

    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    QToolButton* closeButton() const { return m_close; }
    QString question() const;

private:
    QLabel* m_title;
    QLabel* m_question;
    QToolButton* m_close;
    QPushButton* m_no;
    QPushButton* m_yes;
};

}  // namespace korval
