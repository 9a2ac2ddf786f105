#pragma once
// The item searches the screens ask for as the cashier types, read off the UI thread: a
// broad first letter over a large catalogue reads longer than a frame. The reads run one
// at a time on a read-only connection of their own to the shop's file (they see what
// was committed) and answer on the UI thread, in the order asked; a screen drops the
// answers to questions it no longer asks, and no answer comes once the reads are let
// go. A database without a file (in memory) is read on the UI thread at once.
#include "korval_shared/models/item.h"
#include "korval_shared/utils/list_query.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korval {

class ItemHelper;
class LanReader;

class CatalogueReads {
public:
    using Read = std::function<std::vector<Item>(const ItemHelper&)>;
    // The items, or none with the failure's text.
    using Done = std::function<void(std::optional<std::vector<Item>> items, const QString& failure)>;

    static std::shared_ptr<CatalogueReads> of(const ItemHelper& items);
    void run(Read read, Done done) const;
    // A list's page of items with the count of all, read the same way.
    using PageRead = std::function<ListPage<Item>(const ItemHelper&)>;
    using PageDone = std::function<void(std::optional<ListPage<Item>> page, const QString& failure)>;
    void runPage(PageRead read, PageDone done) const;

private:
    explicit CatalogueReads(const ItemHelper& items);
    const ItemHelper* m_items;
    std::shared_ptr<LanReader> m_reader;  // none: read on the caller's thread
    // Held only here: a read's answer is dropped once it is gone.
    std::shared_ptr<const void> m_alive = std::make_shared<char>();
};

}  // namespace korval
