#pragma once
// The terminal's home page: which primary it is linked to and whether that answers
// (checked every 60 s and on refresh), with logout and unlinking. Selling here is for a
// later version: the main button only says so.
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace korval {

class PosTerminalApiClient;
class PosTerminalShell;
class TitleBar;

class PosTerminalHomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHealthEveryMs = 60'000;
    static constexpr int kSellNoticeMs = 4000;

    PosTerminalHomeScreen(PosTerminalShell& shell, PosTerminalApiClient& client);
    void retranslate();

    void runHealthCheck();
    void logout();
    void unlink();

    std::optional<bool> health() const { return m_health; }
    QLabel* primaryName() const { return m_name; }
    QLabel* endpoint() const { return m_endpoint; }
    QLabel* statusBadge() const { return m_status; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* sellButton() const { return m_sell; }
    QPushButton* logoutButton() const { return m_logout; }
    QPushButton* unlinkButton() const { return m_unlink; }

private:
    PosTerminalShell& m_shell;
    PosTerminalApiClient& m_client;
    std::optional<bool> m_health;
    QTimer* m_timer;
    TitleBar* m_titleBar;
    QLabel* m_caption;
    QLabel* m_name;
    QLabel* m_endpoint;
    QLabel* m_status;
    QToolButton* m_refresh;
    QPushButton* m_sell;
    QPushButton* m_logout;
    QPushButton* m_unlink;
};

}  // namespace korval
