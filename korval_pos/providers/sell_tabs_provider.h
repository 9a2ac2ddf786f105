#pragma once
// The sell tabs shared by every view; created empty at start-up and kept until exit,
// so tabs survive leaving the sell screen. Views read the active tab from here and
// redraw on changed(); every change of a tab's lines goes through updateActiveTabItems.
#include "korval_shared/models/sell_tab.h"

#include <QObject>

#include <optional>
#include <vector>

namespace korval {

struct Sell;

class SellTabsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int maxTabs = 10;

    explicit SellTabsProvider(QObject* parent = nullptr);
    ~SellTabsProvider() override;

    const std::vector<SellTab>& tabs() const { return m_tabs; }
    int activeTabIndex() const { return m_active; }
    // Null when no tab is active.
    SellTab* activeTab();
    const SellTab* activeTab() const;
    bool hasActiveTabs() const { return !m_tabs.empty(); }
    // "dineIn" without an active tab or an order type.
    QString activeOrderType() const;
    int indexOfTab(const QString& tabId) const;  // -1 when gone

    // The new tab's id, or nothing with maxTabs tabs open (nothing changes then).
    std::optional<QString> createTab();
    bool closeTab(int index);
    bool switchToTab(int index);
    void clearActiveTab();
    // Throws std::invalid_argument ("All item quantities must be positive") and keeps the
    // tab's lines when a line's quantity is not above 0.
    void updateActiveTabItems(const std::vector<SellItem>& lines);
    void updateActiveTabCustomer(std::optional<Account> customer, bool clear = false);
    void updateActiveTabDiscount(const QString& text);
    void setActiveOrderType(const QString& orderType);
    // Lines of an open order with lines replace the tab's own.
    void bindActiveTabToTable(const RestaurantTable& table, const std::optional<Sell>& openSale);
    void unbindActiveTable();

signals:
    void changed();

private:
    void setActive(int index);
    void deactivateCurrent();
    QString generateTabId() const;

    std::vector<SellTab> m_tabs;
    int m_active = -1;
};

}  // namespace korval
