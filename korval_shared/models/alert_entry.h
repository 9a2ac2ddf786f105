#pragma once
// One stock or expiry alert as a value: what it is about and the figures its texts
// quote. The words themselves come from l10n/alert_text.h, in the language of the
// moment they are shown.
#include "korval_shared/utils/date_time.h"

#include <QDate>
#include <QString>

#include <optional>

namespace korval {

enum class AlertType { lowStock, expiring, expired };
// A later value is graver.
enum class AlertSeverity { info, warning, critical };

struct AlertEntry {
    QString key;
    AlertType type = AlertType::lowStock;
    AlertSeverity severity = AlertSeverity::warning;
    QString itemId;
    QString itemName;
    std::optional<QString> itemNameEn;
    double quantity = 0;      // the item's stock, primary units
    long long threshold = 0;  // low stock: the limit it is at or under
    QDate expiryDate;         // expiry: the lot's day
    int dayCount = 0;         // expiry: days left, or days since it passed
    DateTime firstSeen = DateTime::now();
};

}  // namespace korval
