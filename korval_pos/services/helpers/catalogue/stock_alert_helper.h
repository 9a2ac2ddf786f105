#pragma once
// The low-stock state of items. An item takes part when its reminder is on
// ("qtyReminderEnabled" 1) and its "lowStockThreshold" is above 0; it is low when its
// stock ("qty", primary units) is at or below that threshold. The expiry dates of
// purchase lines feed the alert centre too, which alone raises the cards.
#include "korval_pos/services/helpers/data_access_helper.h"

#include <optional>
#include <vector>

namespace korval {

// An item as its alerts see it; unreadable figures read as 0, flags as off.
struct AlertItem {
    QString id;
    QString name;
    std::optional<QString> nameEn;
    double qty = 0;
    long long lowStockThreshold = 0;
    bool qtyReminder = false;
    bool expiryReminder = false;
};

// A purchase line that carries an expiry date, with its item.
struct ExpiryLine {
    QString id;
    std::optional<QString> expiryDate;  // as stored; none when it is not text
    double qty = 0;
    AlertItem item;
};

class StockAlertHelper : public DataAccessHelper {
public:
    using DataAccessHelper::DataAccessHelper;

    // Rows of "id", "name", "nameEn", "qty" and "lowStockThreshold" as stored, lowest
    // stock first. A failure is logged and gives an empty list.
    std::vector<Json> getLowStockItems() const;
    // The same row for one item when it is low, else none. Failures reach the caller.
    std::optional<Json> findLowStockItem(const QString& itemId) const;

    // The expiry-dated lines of the items with expiry reminders and stock on hand,
    // earliest date first. Failures reach the caller.
    std::vector<ExpiryLine> getExpiryLines() const;
    // One item with its figures and reminders, if it exists. Failures reach the caller.
    std::optional<AlertItem> findAlertItem(const QString& itemId) const;
    // Every expiry-dated line of that item, earliest date first, whatever its reminders
    // and stock. Failures reach the caller.
    std::vector<ExpiryLine> getExpiryLinesOf(const AlertItem& item) const;

};

}  // namespace korval
