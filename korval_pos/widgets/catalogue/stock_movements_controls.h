#pragma once
// The ledger's controls beside its search field: the direction switch (all, in, out),
// the range of days with its clear mark, the refresh button and the count of matching
// movements. The screen owns every value; the controls only show them and call back.
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_shared/utils/list_query.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class ListFilterChip;

class StockMovementsControls : public QWidget {
    Q_OBJECT
public:
    using Direction = StockLedgerQuery::Direction;
    struct Actions {
        std::function<void(Direction)> direction;
        std::function<void(const DateRange&)> pickDays;
        std::function<void()> clearDays;
        std::function<void()> refresh;
    };

    explicit StockMovementsControls(Actions actions, QWidget* parent = nullptr);

    // Shows the screen's values; the date chip is made again when the range changes.
    void setState(Direction direction, const std::optional<DateRange>& days, long long total, bool loading);
    void retranslate();

    QPushButton* directionButton(Direction direction) const;
    ListFilterChip* dateChip() const { return m_dateChip; }
    QToolButton* clearDaysButton() const { return m_clearDays; }
    QPushButton* refreshButton() const { return m_refresh; }
    QLabel* countBadge() const { return m_count; }

private:
    void rebuildDateChip();
    void styleDirections();

    Actions m_actions;
    QPushButton* m_all;
    QPushButton* m_in;
    QPushButton* m_out;
    QHBoxLayout* m_row;
    ListFilterChip* m_dateChip = nullptr;
    QToolButton* m_clearDays;
    QPushButton* m_refresh;
    QLabel* m_count;
    Direction m_direction = Direction::All;
    std::optional<DateRange> m_days;
    long long m_total = 0;
};

}  // namespace korval
