#pragma once
// Items (goods, services, add-ons) and their sale units: tables "items" and
// "item_units".
//
// Stock ("items.qty") is moved only by the postings and stock movements; item writes
// here never touch it. A unit write that changes how much stock an item holds in its
// units (a unit created, its factor changed, a unit deleted) is announced through the
// stock ledger, as the documents' stock changes are, which re-checks the item's low-stock alert and
// queues the item (its cloud document carries its units).
#include "korval_pos/services/helpers/data_access_helper.h"

#include <string>
#include "korval_pos/services/outcome.h"
#include "korval_shared/utils/list_query.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/list_query.h"

#include <QStringList>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace korval {

class StockLedger;
struct User;

// A scale label's PLU code resolved: the item, carrying only that unit, and the unit.
struct ItemAndUnit {
    Item item;
    ItemUnit unit;
};

// What a menu offers of an item and its units (the waiter app's catalogue), as stored:
// text as UTF-8, numbers read as the records read them.
struct MenuUnit {
    std::string id;
    std::string name;
    std::optional<std::string> nameEn;
    std::string serialNo;
    double qty = 0;
    double price = 0;
};
struct MenuItem {
    std::string id;
    std::string name;
    std::optional<std::string> nameEn;
    std::optional<std::string> image;
    std::string type;
    std::string unit;
    std::optional<std::string> category;
    std::optional<std::string> categoryName;
    double taxPerc = 0;
    std::optional<double> price;
    double qty = 0;
    std::vector<MenuUnit> units;
};

// What a sale line takes from an item and one of its units: names, tax and prices, read
// as the records read them.
struct SaleUnit {
    QString item;
    QString category;
    QString name;
    std::optional<QString> nameEn;
    double taxPerc = 0;
    QString unit;
    QString unitName;
    std::optional<QString> unitNameEn;
    double price = 0;
    double minSellPrice = 0;
};

class ItemHelper : public DataAccessHelper {
public:
    ItemHelper(SqliteDatabase& database, DatabaseListener* listener, const StockLedger& stock);

    // --- reads ---------------------------------------------------------------------
    // Each item with all its units, in stored order.
    std::vector<Item> findItems(const Filter& filter, const Page& page = {}) const;
    long long countItems(const Filter& filter) const;
    // The item with all its units. Inside a caller's transaction it sees that
    // transaction's writes (one connection).
    std::optional<Item> findItemById(const QString& id) const;
    // Units in stored order.
    std::vector<ItemUnit> findItemUnits(const Filter& filter) const;
    std::optional<ItemUnit> findItemUnit(const QString& id) const;
    // The unit `unitId` of the item `itemId`, with what a sale line takes of both; none
    // when the unit is not that item's. One row read: a waiter's order looks up every line.
    std::optional<SaleUnit> findSaleUnit(const QString& itemId, const QString& unitId) const;
    // The item owning the first unit with exactly this barcode, carrying only that unit.
    // An empty barcode means "no barcode" and finds nothing.
    std::optional<Item> findItemBySerial(const QString& serialNo) const;
    std::optional<Item> findItem(const QString& serialNo) const { return findItemBySerial(serialNo); }
    // The first unit with exactly this PLU code and its item; an empty code finds nothing.
    std::optional<ItemAndUnit> findItemByPluCode(const QString& pluCode) const;
    // The items of the category in stored order, each with all its units; the first
    // `limit` of them when one is given.
    std::vector<Item> getItemsByCategory(const QString& categoryId, std::optional<int> limit = std::nullopt) const;
    // Items of one type ("item", "service", "add") with their units, in stored order.
    std::vector<Item> findItemsOfType(const QString& type) const;
    // The menu's columns of the items and their units, in stored order, two queries read
    // row by row: a menu of ten thousand items is asked for often. Every item, the
    // items of a category (an empty one: the items without a category), or the add-ons.
    enum class MenuScope { All, Category, AddOns };
    std::vector<MenuItem> menuItems(MenuScope scope, const QString& category = {}) const;
    // The same over any connection to the shop's file: the LAN server reads the menu on
    // a reader connection of its own, off the UI thread.
    static std::vector<MenuItem> menuItems(SqliteDatabase& database, MenuScope scope, const QString& category = {});
    // The first `limit` units carrying a non-empty PLU code, in stored order: what a
    // scale label that matched nothing is compared with in the log.
    std::vector<ItemUnit> findPluUnits(int limit) const;
    // Another item than `exceptId` (when given) has this Arabic name.
    bool itemExists(const QString& name, const QString& exceptId = {}) const;
    bool serialNoExists(const QString& serialNo) const;

    // --- the item search ----------------------------------------------------------
    // The condition "items matching this text", for any read of "items" (combine it with
    // a list's own conditions): the Arabic or English name or one of the units' barcodes
    // contains the text (searchText of what was typed), letters of either case alike;
    // "%", "_", "\" and '"' match only themselves. An empty text matches every item.
    // Three characters or more go through the trigram index; one or two through the
    // index's stored text. With firstRows, only the first that many matching items in
    // row order (for a read of the first items in row order: it stops early).
    static Filter itemsMatching(const QString& text, std::optional<int> firstRows = std::nullopt);
    // The first `limit` items (of every type, in stored order) matching the text, each
    // with all its units (read in one query). A broad first keystroke can match most of
    // the catalogue, so every caller says how many it shows.
    std::vector<Item> searchItems(const QString& text, int limit) const;
    // The same over the Arabic and English names alone: part of a barcode matches
    // nothing here (a code is looked up whole, findItemBySerial).
    static Filter itemsNamed(const QString& text);
    std::vector<Item> searchItemsByName(const QString& text, int limit) const;
    // The search dialogs' reads, of one type ("item", "service", "add"), each item with
    // all its units. Oldest and Newest go by id, which begins with the creation time.
    enum class ItemOrder { Oldest, Newest, ByName };
    std::vector<Item> firstItemsOfType(const QString& type, ItemOrder order, int limit) const;
    // The first `limit` items of the type matching the text (itemsMatching) or whose
    // category's name contains it, literally; the excluded ids are left out.
    std::vector<Item> searchItemsOfType(const QString& type, const QString& text, const QStringList& excludedIds,
                                        ItemOrder order, int limit) const;
    // The products list: goods only (no services or add-ons), each with its units; the
    // item search (searchItems' matching and its known misses) with the goods and the
    // category's name inside it, then the query's page and the count of every match.
    ListPage<Item> listProducts(const ListQuery& query) const;

    // --- deletes -------------------------------------------------------------------
    // Items and units are written through ItemCatalogueWriter::save (the item form) and
    // saveServiceOrAddOn, which check the acting user's rights and the whole form first.
    // Catalogue deletes are refused (MissingRole "inventoryManage") unless the acting
    // user manages the inventory, and refused (ItemInDocuments, ItemUnitInDocuments,
    // nothing removed) while a sale or purchase line names the item or unit, or
    // (ItemInBillOfMaterials) while an active bill of materials does.
    // The item's units, then the item; rows of "items" removed. Needs the item's id.
    Outcome<int> deleteItem(const User& actor, const Item& item);

    Outcome<int> deleteItemUnit(const User& actor, const QString& unitId);
    Outcome<int> deleteItemUnitsByItem(const User& actor, const QString& itemId);

    // --- cloud changes (queued for nothing; no name or barcode checks) ---------------
    // The item and its units in one transaction. A stored item takes the cloud's
    // catalogue columns and keeps its stock, production flag, order and "syncStatus".
    // Each unit of the document is written by its id under this item; a unit's local
    // scale settings (scale flag set, PLU code, scale unit) survive a document that
    // leaves them empty, and units the document lacks stay. A unit without an id is
    // skipped with a log line. The update is announced once the item is stored.
    void applyServerUpsert(const Json& document);
    // Removed as a local delete removes it, its units with it; an item this till's sales,
    // purchases or stock movements name is kept, marked "deleted" (lists, the menu and the
    // scanner leave it out; findItemById still finds it) until the cloud sends it again.
    void applyServerDelete(const QString& id);
    // Of these items, each that stored sale or purchase lines name but this device lacks
    // (the shop deleted it after another till's documents named it) comes back as
    // applyServerDelete keeps one, marked "deleted", so those documents return and
    // reprint here too: named as the latest line names it, with a unit row for each unit
    // the lines name and the stock its movements make. A unit's factor is what a stored
    // sale's stock movement shows, else 1; called again once movements are stored, an
    // item made so takes the factors they now show. Queued for nothing, announced to no
    // slot.
    void keepItemsDocumentsName(const QStringList& itemIds);

    // --- services and add-ons ---------------------------------------------------------
    // A page of the services or add-ons screen: items of the reserved category AND of the
    // type ("service", "add"), so a good filed under that category is never listed there
    // (nor rewritten from there). The text is searched literally in both names and the
    // category name.
    ListPage<Item> listCategoryItems(const QString& categoryId, const QString& type, const ListQuery& query) const;
    // Writes a service or an add-on ("service" or "add", which must be the item's type)
    // as its form shows it: names, picture, category, and the tax (service) or the price
    // (add-on). A new one gets no units, stock 0 and the usual defaults; a stored one
    // keeps every other column (order index, thresholds, flags, stock). Names are stored
    // trimmed. Refused: MissingRole ("inventoryManage"); the value rules' reasons (names,
    // the service's tax, the add-on's price); ItemNameTaken when any other item has the
    // Arabic name; RecordMissing when the edited row is gone or is not of that type.
    Outcome<Item> saveServiceOrAddOn(const User& actor, const Item& item);

private:
    // The raw writes: no role check, and only the checks below. The writer runs them
    // inside its transaction once it has checked the whole form; their own tests reach
    // them through ItemRawWrites.
    friend class ItemCatalogueWriter;
    friend struct ItemRawWrites;
    // Refused ("Item name already exists") when another item has the same Arabic name.
    // Returns the stored item (without units) or none. Never touches "item_units".
    std::optional<Item> createItem(const Item& item);
    // Saves every field but the stock: a form holding an old stock figure must not undo
    // the sales made since it was read. No name check. None when the row is gone.
    std::optional<Item> updateItem(const Item& item);
    // Refused ("Serial number already exists") when another unit has the same
    // non-empty barcode; several units may have no barcode.
    std::optional<ItemUnit> createItemUnit(const ItemUnit& unit);
    // No barcode check. Announces a factor change as a stock change, and every save of
    // a scale unit as a scale price change. Needs the unit's id.
    std::optional<ItemUnit> updateItemUnit(const ItemUnit& unit);

    // The first unit whose code column (a fixed condition) holds the code, with its item.
    std::optional<ItemAndUnit> findByUnitCode(SqlText condition, const QString& code) const;
    bool namedByDocuments(const QString& itemId) const;
    bool unitNamedByDocuments(const QString& unitId) const;
    // An active bill of materials names the item (its product or a material) or the unit.
    bool namedByBills(const QString& itemId) const;
    bool unitNamedByBills(const QString& unitId) const;
    // The deletes themselves, also for the cloud's.
    int removeItem(const QString& id);
    // keepItemsDocumentsName's new item from the lines naming it; false when none does.
    bool addItemForDocuments(const QString& id);
    int removeUnitsOf(const QString& itemId);
    std::vector<Item> withUnits(std::vector<Item> items) const;
    // Whether some item's name, English name or barcodes hold this text of one or two
    // characters, as the search's LIKE finds it (ASCII letters of either case alike),
    // from the one- and two-character pieces of the index's stored text. The pieces are
    // gathered once and again only when the search index has been written since: a
    // text that matches nothing is known without reading every item.
    bool shortTextHeld(const QString& text) const;
    // Whether one item holds both the first and the last three characters of a text of
    // kEndsApart characters or more (true for a shorter one): every item the whole text
    // finds does. A phrase is matched through every triple of it, each read through the
    // index, where the two ends alone often settle a text of words no item holds side
    // by side ("tea milk") in a fraction of that.
    static constexpr int kEndsApart = 6;
    bool endsHeldTogether(const QString& text) const;
    // onStockChanged, then the item announced as updated, with the item as stored now.
    void announceStockChange(const QString& itemId, double change) const;

    const StockLedger& m_stock;
    // One- and two-character pieces: those of ASCII and Arabic letters as bits of a
    // small table (gathered at a few nanoseconds each), any other in a set.
    struct ShortPieces {
        std::string stamp;  // the search index's structure record when they were gathered
        std::vector<quint64> common;
        std::unordered_set<quint64> rare;
        bool gathered = false;
        void add(uint first, uint second);
        bool holds(uint first, uint second) const;
    };
    mutable ShortPieces m_shortPieces;
};

}  // namespace korval
