#pragma once
// How the sell views look items up. An answer may come later than the question (a
// lookup served by another machine answers when it arrives), so every view drops an
// answer to a question it no longer asks.
#include "korval_shared/models/item.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class ItemHelper;

struct ItemLookup {
    using Found = std::function<void(std::optional<Item>)>;
    using Listed = std::function<void(std::vector<Item>)>;

    // The item owning the unit with exactly this barcode, carrying only that unit.
    std::function<void(const QString& code, Found answer)> bySerial;
    // The first `limit` items of every type whose Arabic or English name contains the
    // text, with all their units. Part of a barcode matches nothing: a code is looked up
    // whole (bySerial), so a typed code never picks the item of a longer barcode.
    std::function<void(const QString& text, int limit, Listed answer)> byText;
    // The first `limit` items of the category, with all their units.
    std::function<void(const QString& categoryId, int limit, Listed answer)> byCategory;

    // The shop's own database, answering at once. A failing read is logged; a barcode or
    // text lookup then gives no answer (the bar keeps what it shows), a category's
    // items answer an empty list (the grid shows its empty text).
    static ItemLookup of(const ItemHelper& items);
};

}  // namespace korval
