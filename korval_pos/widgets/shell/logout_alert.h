#pragma once
// "Do you want to log out ?": true after "Yes"; no result after "No", the close
// control, Escape or a click beside it.
#include "korval_pos/widgets/shell/modal_host.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class LogoutAlert : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kScaleMs = 200;
    static constexpr int kFadeMs = 150;

    explicit LogoutAlert(QWidget* parent = nullptr);
    void retranslate() override;

    // Plays the entrance backwards (scale, then fade), then closes with the result.
    // A second call while closing does nothing.
    void closeDialog(const QVariant& result = {});

    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    QToolButton* closeButton() const { return m_close; }
    QString question() const;

private:
    qreal m_scale = 0.7;
    qreal m_opacity = 0;
    QLabel* m_title;
    QLabel* m_question;
    QToolButton* m_close;
    QPushButton* m_no;
    QPushButton* m_yes;
};

}  // namespace korval
