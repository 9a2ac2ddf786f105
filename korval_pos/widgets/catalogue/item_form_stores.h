#pragma once
// What the item form reads and saves through, and what its category and unit forms
// write: handed by whoever opens the form.
#include "korval_pos/services/stores.h"

namespace korval {

struct ItemFormStores {
    ItemCatalogueWriter& writer;
    CategoryHelper& categories;
    UnitHelper& units;

    static ItemFormStores of(const Stores& stores)
    {
        return {.writer = stores.itemWriter, .categories = stores.categories, .units = stores.units};
    }
};

}  // namespace korval
