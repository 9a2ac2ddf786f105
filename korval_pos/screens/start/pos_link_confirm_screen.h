#pragma once
// Route "/pos-link-confirm": registers this PC with the chosen primary under a nickname,
// then waits, showing the link's code, until the primary approves it (asked every 2 s);
// an approved link opens the start-up screen, which leads on to the terminal.
#include "korval_pos/widgets/shell/page.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korval {

class PosTerminalApiClient;
class TitleBar;

class PosLinkConfirmScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;

    PosLinkConfirmScreen(AppContext& context, PosTerminalApiClient& client, QString primaryLabel);
    void retranslate() override;

    void submit();

    QLineEdit* nicknameField() const { return m_nickname; }
    QPushButton* linkButton() const { return m_button; }
    QLabel* errorText() const { return m_error; }
    QLabel* waitingText() const { return m_waiting; }
    bool isBusy() const { return m_busy; }
    bool isWaiting() const;

private:
    void setBusy(bool busy);
    // Worded when shown and again on a switch of language.
    void showError(std::function<QString()> text);
    void waitForApproval();
    void poll();

    PosTerminalApiClient& m_client;
    QString m_label;
    bool m_busy = false;
    bool m_polling = false;
    TitleBar* m_titleBar;
    QLabel* m_heading;
    QLabel* m_detail;  // the primary's name
    QLabel* m_explanation;
    QLabel* m_nicknameCaption;
    QLineEdit* m_nickname;
    QLabel* m_error;
    std::function<QString()> m_errorText;
    QLabel* m_waiting;
    QPushButton* m_button;
    QTimer* m_poll;
};

}  // namespace korval
