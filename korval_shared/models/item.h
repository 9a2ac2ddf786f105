#pragma once
// A product, a service or an add-on, with its sale units.
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct Item {
    std::optional<QString> id{};
    QString name{};
    std::optional<QString> nameEn{};
    std::optional<QString> image{};
    QString type = QStringLiteral("item");  // "item", "service" or "add"
    QString unit{};  // id of the primary ItemUnit, the one the stock is counted in
    double taxPerc = 0;
    double qty = 0;  // stock on hand, in primary units
    std::optional<double> price{};
    std::optional<QString> category{};
    std::optional<QString> categoryName{};
    int lowStockThreshold = 0;
    bool qtyReminderEnabled = false;
    bool expiryReminderEnabled = false;
    bool isProductionItem = false;
    int reorderIndex = 9999;
    std::vector<ItemUnit> units{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    // Reads a row, a cloud-shaped copy or a catalogue-file item; nested "units" may
    // carry "id" (row form) or only "_id" (cloud form).
    static Item fromMap(const Json& map);
    Json toMap() const;
    static Item fromServer(const Json& doc);
    Json toServerCreate() const;
    Json toServerUpdate() const;
    // The catalogue-file form: the row with the unit rows nested.
    Json toExport() const;

    QString displayName() const;
};

}  // namespace korval
