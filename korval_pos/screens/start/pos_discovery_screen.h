#pragma once
// Route "/pos-discovery": a terminal that knows no primary sweeps its /24 for one, lists
// what answers, probes a typed address, and goes on to linking with the one picked, or
// turns this PC into the primary after all.
#include "korval_pos/services/lan/discovered_primary.h"
#include "korval_pos/widgets/shell/page.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace korval {

class LanDiscoveryService;
class PosTerminalApiClient;

class PosDiscoveryScreen : public RoutePage {
    Q_OBJECT
public:
    // Where the sweep looks: this PC's address and the primaries' port; tests aim it at
    // the loopback network.
    struct Network {
        std::function<std::optional<QString>()> localIp;
        int port = 4242;
    };
    static Network& network();

    PosDiscoveryScreen(AppContext& context, PosTerminalApiClient& client);
    ~PosDiscoveryScreen() override;
    void retranslate() override;

    void startScan();
    void manualEntry();
    void pick(const DiscoveredPrimary& primary);
    void switchToPrimaryMode();
    // The primary's label in the active language (its tax number after it).
    static QString labelFor(const DiscoveredPrimary& primary);

    bool isScanning() const { return m_scanning; }
    const std::vector<DiscoveredPrimary>& found() const { return m_found; }
    QPushButton* rescanButton() const { return m_rescan; }
    QPushButton* manualButton() const { return m_manual; }
    QPushButton* primaryModeButton() const { return m_primaryMode; }
    // The tile of the found primary at that position.
    QPushButton* tile(int index) const;
    QLabel* subtitle() const { return m_subtitle; }
    QLabel* emptyText() const { return m_empty; }

private:
    void add(const DiscoveredPrimary& primary);
    void rebuildList();
    void refreshState();

    PosTerminalApiClient& m_client;
    LanDiscoveryService* m_discovery;
    std::vector<DiscoveredPrimary> m_found;
    std::optional<QString> m_shownAddress;
    bool m_scanning = false;
    bool m_scannedOnce = false;

    QLabel* m_title;
    QLabel* m_subtitle;
    QProgressBar* m_progress;
    QWidget* m_listHost;
    QVBoxLayout* m_list;
    QLabel* m_empty;
    std::vector<QPushButton*> m_tiles;
    QPushButton* m_rescan;
    QPushButton* m_manual;
    QPushButton* m_primaryMode;
};

}  // namespace korval
