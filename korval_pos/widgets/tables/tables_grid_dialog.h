#pragma once
// The table picker: every active table as a tile, free (green) or occupied by its open
// order (amber, with the order's total and number of lines), counters of all, free and
// occupied tables, a filter by state and a search in the tables' (Arabic) names. A tile
// closes the dialog with the table and, for an occupied one, its open order; the close
// button, Escape or a click beside it close without a result. Tables and orders are
// read once, when the dialog is made.
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/sell.h"

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace korval {

class AppSearchField;
class RestaurantTableHelper;
class SalesHelper;

struct TablePickResult {
    RestaurantTable table;
    // The table's open order with its lines and fees; none for a free table.
    std::optional<Sell> openSale;
};

// One square tile of the picker, drawn in one piece (a shop may have a hundred).
class TableTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 140;
    TableTile(const TableOccupancy& table, QWidget* parent = nullptr);
    const TableOccupancy& table() const { return m_table; }
    // The lines under the name: "Available", or the total and "<n> Items".
    QString statusText() const;
    QString linesText() const;
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TableOccupancy m_table;
};

class TablesGridDialog : public DialogCard {
    Q_OBJECT
public:
    enum class StateFilter { All, Free, Busy };

    explicit TablesGridDialog(RestaurantTableHelper& tables, QWidget* parent = nullptr);

    // Opens the picker; chosen gets the table and its open order, or nothing when the
    // dialog was closed without one (or the chosen table's order could not be read).
    static TablesGridDialog* ask(ModalHost& modals, RestaurantTableHelper& tables, SalesHelper& sales,
                             std::function<void(std::optional<TablePickResult>)> chosen);

    void setFilter(StateFilter filter);
    StateFilter filter() const { return m_filter; }
    int freeCount() const { return m_free; }
    int occupiedCount() const { return m_occupied; }
    // The tiles shown, in their order.
    std::vector<TableTile*> shownTiles() const;
    const std::vector<TableTile*>& tiles() const { return m_tiles; }
    // The text shown instead of the tiles; empty while tiles are shown.
    QString emptyText() const;

    AppSearchField* searchField() const { return m_search; }
    QPushButton* filterTab(StateFilter filter) const { return m_tabs[static_cast<int>(filter)]; }
    QLabel* counter(int index) const { return m_counters[index]; }
    QToolButton* closeButton() const { return m_close; }
    void retranslate() override;
    // As large as the window allows, up to 880 × 640.
    QSize sizeHint() const override { return {880, 640}; }

private:
    void applyFilter();
    void styleTabs();

    std::vector<TableTile*> m_tiles;
    bool m_readFailed = false;
    int m_free = 0;
    int m_occupied = 0;
    StateFilter m_filter = StateFilter::All;
    QString m_query;
    QLabel* m_title;
    QLabel* m_counters[3];
    QToolButton* m_close;
    AppSearchField* m_search;
    QPushButton* m_tabs[3];
    QScrollArea* m_scroll;
    QLabel* m_empty;
};

}  // namespace korval
