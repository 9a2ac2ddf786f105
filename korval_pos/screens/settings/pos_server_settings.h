#pragma once
// The "POS Server" settings page: whether the primary's LAN server runs and where
// terminals reach it, its switch, and the devices linked to it. A new link waits here
// for Approve or Reject; an active one may be revoked after a question. Approving and
// rejecting need "settingsManage", revoking "posManage": the buttons are disabled
// without them and the data layer refuses anyway.
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class ModalHost;
class PosTerminalHelper;
class PrimaryServerService;
class SettingsSwitch;
struct Stores;

class PosServerSettings : public QWidget {
    Q_OBJECT
public:
    PosServerSettings(AppProvider& app, ModalHost& modals, const Stores& stores, PrimaryServerService& server,
                      QWidget* parent = nullptr);

    // Where this PC's address comes from; tests put a fixed one.
    static std::function<std::optional<QString>()>& addressSource();

    // Texts, the server's state and who may do what, from what is held now.
    void rebuild();
    void refreshAddress();
    // Reads the terminals again; a failed read says so and keeps the page usable.
    void refreshTerminals();
    // While the page is shown the list follows new, approved, expired and revoked links
    // by itself, this often: a tablet waiting with its code appears without a click.
    static constexpr int kFollowMs = 2000;
    // A link that was never approved (rejected or expired) leaves the list this long
    // after it ended.
    static constexpr std::int64_t kEndedLinkShownMs = 10LL * 60 * 1000;

    QLabel* statusTitle() const { return m_statusTitle; }
    QLabel* statusLine() const { return m_statusLine; }
    QLabel* startFailure() const { return m_startFailure; }
    SettingsSwitch* serverSwitch() const { return m_switch; }
    QToolButton* refreshAddressButton() const { return m_refreshAddress; }
    QToolButton* refreshTerminalsButton() const { return m_refreshTerminals; }
    // "No linked devices yet" or the read's failure; hidden while rows are listed.
    QLabel* listNotice() const { return m_listNotice; }
    // The row of the terminal ("terminalRow"): "nickname", "badge", "lastSeen" labels and
    // "approveLink", "rejectLink", "revokeDevice" buttons as its state allows.
    QWidget* row(const QString& terminalId) const;
    int rowCount() const { return static_cast<int>(m_listed.size()); }

private:
    void buildRows();
    // The list as stored, shown as the owner manages it; throws when the read fails.
    std::vector<PosLinkApprovals::Listed> readTerminals() const;
    // The list again, the rows rebuilt only when something in it changed.
    void followTerminals();
    QWidget* terminalRow(const PosLinkApprovals::Listed& listed);
    void approve(const QString& terminalId, bool accept);
    void confirmRevoke(const PosTerminal& terminal);
    // Shows a refusal or a failed write; true when the write went through.
    bool report(const std::function<Outcome<int>()>& write);

    AppProvider& m_app;
    ModalHost& m_modals;
    PosTerminalHelper& m_terminals;
    PosLinkApprovals m_approvals;
    PrimaryServerService& m_server;
    std::optional<QString> m_address;
    std::vector<PosLinkApprovals::Listed> m_listed;
    bool m_readFailed = false;

    QLabel* m_statusIcon;
    QLabel* m_statusTitle;
    QLabel* m_statusLine;
    QLabel* m_startFailure;
    QToolButton* m_refreshAddress;
    QLabel* m_switchTitle;
    QLabel* m_switchNote;
    SettingsSwitch* m_switch;
    QLabel* m_devicesTitle;
    QToolButton* m_refreshTerminals;
    QLabel* m_listNotice;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_info;
    QTimer* m_follow;
};

}  // namespace korval
