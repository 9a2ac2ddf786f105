#pragma once
// The one place where the shop's label scales are set up: the two automatic-push
// switches, the stored devices (enable, test, edit, delete after asking), a sweep of
// the local networks for anything answering on a scale port, and "Sync now" with one
// result line per device. Changing devices or switches needs "settingsManage": the
// controls stay visible but disabled without it, and the app state checks it again.
// Every answer that arrives after the dialog closed is dropped.
#include "korval_pos/services/lan/scale_push.h"
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class SettingsSwitch;

struct ScaleDevicesOptions {
    // This PC's private IPv4 addresses; their /24 networks are swept.
    std::function<QStringList()> localAddresses;
    int probeMs = 300;
    int testMs = 2000;
    int batch = 32;
};

class ScaleDevicesDialog : public DialogCard {
    Q_OBJECT
public:
    using Options = ScaleDevicesOptions;
    struct Discovered {
        QString host;
        int port;
    };

    ScaleDevicesDialog(AppProvider& app, ModalHost& modals, Options options = {}, QWidget* parent = nullptr);
    void retranslate() override;
    // Its full height from the start: the discovery and sync sections grow inside it.
    QSize sizeHint() const override { return {480, 720}; }

    // The /24 network a typed subnet names ("192.168.8", "192.168.8.77" and "10..0.5"
    // read as such), none when it names none.
    static std::optional<QString> subnetOf(const QString& typed);

    void discover();
    void syncNow();
    void testConnection(int index);
    void openForm(std::optional<int> index);
    void confirmRemove(int index);
    void addDiscovered(int index);

    bool isScanning() const { return m_scanning; }
    bool isSyncing() const { return m_syncing; }
    double progress() const { return m_progress; }
    const std::vector<Discovered>& discovered() const { return m_discovered; }
    const std::vector<ScalePushResult>& results() const { return m_results; }
    // One text a result line, as shown.
    QStringList resultLines() const;
    QLineEdit* subnetField() const { return m_subnet; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* discoverButton() const { return m_discover; }
    QPushButton* syncButton() const { return m_sync; }
    SettingsSwitch* autoSyncAllSwitch() const { return m_autoAll; }
    SettingsSwitch* autoSyncPriceSwitch() const { return m_autoPrice; }
    QWidget* deviceRow(int index) const;
    int deviceRowCount() const;

private:
    bool canManage() const;
    void rebuild();
    void rebuildDevices();
    void rebuildDiscovered();
    void rebuildResults();
    void nextBatch();
    void probeHost(const QString& host, std::function<void()> done, int portIndex = 0);
    void report(const Outcome<Done>& outcome);

    AppProvider& m_app;
    ModalHost& m_modals;
    Options m_options;
    bool m_scanning = false;
    double m_progress = 0;
    std::vector<Discovered> m_discovered;
    bool m_syncing = false;
    std::vector<ScalePushResult> m_results;
    QStringList m_sweep;  // the subnets of the running sweep
    int m_sweepSubnet = 0;
    int m_sweepHost = 1;
    int m_probed = 0;

    QLabel* m_title;
    QLabel* m_autoAllLabel;
    QLabel* m_autoPriceLabel;
    SettingsSwitch* m_autoAll;
    SettingsSwitch* m_autoPrice;
    QPushButton* m_add;
    QPushButton* m_discover;
    QPushButton* m_sync;
    QVBoxLayout* m_devices;
    QWidget* m_discoverySection;
    QLabel* m_discoveryTitle;
    QLabel* m_subnetLabel;
    QLineEdit* m_subnet;
    QLabel* m_subnetGuide;
    QProgressBar* m_scanProgress;
    QVBoxLayout* m_discoveredRows;
    QWidget* m_syncSection;
    QLabel* m_syncTitle;
    QProgressBar* m_syncProgress;
    QVBoxLayout* m_resultRows;
};

}  // namespace korval
