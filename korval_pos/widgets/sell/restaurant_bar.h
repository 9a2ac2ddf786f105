#pragma once
// The thin bar above the sell screen's working area, for the active tab: the order type
// (dine-in, parcel, delivery) and, for dine-in, the table the tab is bound to. It reads
// the shop's active tables once; without any it takes no room, and every tab stays
// dine-in. The type and the binding live in the tab, so switching tabs shows the other
// tab's at once.
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/sell.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class RestaurantTableHelper;
class SellTabsProvider;

class RestaurantBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kControlHeight = 32;  // pills and buttons, inside the bar's margins
    // The table picked and its open order (none for a free table).
    using Picked = std::function<void(const RestaurantTable& table, const std::optional<Sell>& openOrder)>;
    // Opens the tables dialog; calls the answer only when a table was picked.
    using TablePicker = std::function<void(Picked answer)>;

    RestaurantBar(RestaurantTableHelper& tables, SellTabsProvider& tabs, TablePicker picker, QWidget* parent = nullptr);

    // Reads the active tables (once; set-up calls it after the first frame). A failure
    // leaves the bar hidden and says nothing.
    void load();
    void retranslate();

    // Called after a binding or unbinding, with the table or none.
    std::function<void(const std::optional<RestaurantTable>&)> onTableChanged;

    bool hasTables() const { return !m_tables.empty(); }
    QPushButton* orderTypePill(const QString& key) const;
    QPushButton* selectButton() const { return m_select; }
    QPushButton* tablePill() const { return m_tablePill; }
    QToolButton* unbindButton() const { return m_unbind; }
    QString tableLabelText() const;

    // Keys in the order the pills stand.
    static const QStringList& orderTypes();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void openPicker();

    RestaurantTableHelper& m_helper;
    SellTabsProvider& m_tabs;
    TablePicker m_picker;
    std::vector<RestaurantTable> m_tables;
    bool m_loading = true;
    std::vector<QPushButton*> m_pills;
    QWidget* m_tableControls;
    QLabel* m_tableIcon;
    QLabel* m_tableLabel;
    QPushButton* m_select;
    QWidget* m_boundBox;
    QPushButton* m_tablePill;
    QToolButton* m_unbind;
};

}  // namespace korval
