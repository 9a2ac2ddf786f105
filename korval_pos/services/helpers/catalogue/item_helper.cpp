#include "korval_pos/services/helpers/catalogue/item_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/scale_unit_topics.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace korval {

namespace {

const QString kItems = QStringLiteral("items");
const QString kUnits = QStringLiteral("item_units");
const QStringList kCatalogueRights{QStringLiteral("inventoryManage")};

QString requireId(const std::optional<QString>& id, const char* what)
{
    if (!id || id->isEmpty()) throw std::invalid_argument(std::string(what) + " needs an id");
    return *id;
}

// An empty id is no id: the write gets a new one.
template <class R>
R withoutEmptyId(R record)
{
    if (record.id && record.id->isEmpty()) record.id.reset();
    return record;
}

}  // namespace

ItemHelper::ItemHelper(SqliteDatabase& database, DatabaseListener* listener, const StockLedger& stock)
    : DataAccessHelper(database, listener), m_stock(stock)
{
}

// ---- reads ----------------------------------------------------------------------

std::vector<Item> ItemHelper::withUnits(std::vector<Item> items) const
{
    attachLines(items, kUnits, QStringLiteral("item"), &Item::units, &ItemUnit::fromMap);
    return items;
}

std::vector<MenuItem> ItemHelper::menuItems(MenuScope scope, const QString& category) const
{
    return menuItems(database(), scope, category);
}

std::vector<MenuItem> ItemHelper::menuItems(SqliteDatabase& database, MenuScope scope, const QString& category)
{
    QString sql = QStringLiteral(
        "SELECT id, name, nameEn, image, type, unit, category, categoryName, taxPerc, price, qty FROM items "
        "WHERE deleted = 0");
    std::vector<Json> args;
    if (scope == MenuScope::AddOns) {
        sql += QStringLiteral(" AND type = ?");
        args.push_back(jText(QStringLiteral("add")));
    } else if (scope == MenuScope::Category && !category.isEmpty()) {
        sql += QStringLiteral(" AND category = ?");
        args.push_back(jText(category));
    } else if (scope == MenuScope::Category) {
        sql += QStringLiteral(" AND (category IS NULL OR category = '')");
    }
    sql += QStringLiteral(" ORDER BY rowid");
    std::vector<MenuItem> items;
    std::unordered_map<std::string, std::size_t> at;
    Json ids = Json::array();
    database.each(sql, args, [&](const SqliteDatabase::Row& row) {
        MenuItem item{.id = row.text(0),
                      .name = row.text(1),
                      .nameEn = row.optionalText(2),
                      .image = row.optionalText(3),
                      .type = row.isNull(4) ? std::string("item") : row.text(4),
                      .unit = row.text(5),
                      .category = row.optionalText(6),
                      .categoryName = row.optionalText(7),
                      .taxPerc = row.real(8),
                      .price = row.isNull(9) ? std::nullopt : std::optional<double>(row.real(9)),
                      .qty = row.real(10)};
        at.emplace(item.id, items.size());
        if (scope != MenuScope::All) ids.push_back(item.id);
        items.push_back(std::move(item));
    });
    if (items.empty()) return items;
    // The whole menu takes every unit: read in stored order, without looking each item
    // up and sorting them again; units of no item read are skipped below.
    const bool all = scope == MenuScope::All;
    database.each(all ? QStringLiteral("SELECT item, id, name, nameEn, serialNo, qty, price FROM item_units ORDER BY rowid")
                        : QStringLiteral("SELECT item, id, name, nameEn, serialNo, qty, price FROM item_units "
                                         "WHERE item IN (SELECT value FROM json_each(?)) ORDER BY rowid"),
                    all ? std::vector<Json>{} : std::vector<Json>{Json(dumpJson(ids))}, [&](const SqliteDatabase::Row& row) {
                        const auto owner = at.find(row.text(0));
                        if (owner == at.end()) return;
                        items[owner->second].units.push_back(MenuUnit{.id = row.text(1),
                                                                      .name = row.text(2),
                                                                      .nameEn = row.optionalText(3),
                                                                      .serialNo = row.text(4),
                                                                      .qty = row.real(5),
                                                                      .price = row.real(6)});
                    });
    return items;
}

namespace {

// Lists leave out an item the cloud deleted that this till's documents still name.
Filter itemsStillListed(const Filter& filter)
{
    Filter listed = filter;
    listed.where = filter.where && !filter.where->isEmpty() ? SqlText("deleted = 0") && *filter.where : SqlText("deleted = 0");
    return listed;
}

}  // namespace

std::vector<Item> ItemHelper::findItems(const Filter& filter, const Page& page) const
{
    return withUnits(toRecords<Item>(selectRows(kItems, itemsStillListed(filter), page)));
}

long long ItemHelper::countItems(const Filter& filter) const { return countRows(kItems, itemsStillListed(filter)); }

std::optional<Item> ItemHelper::findItemById(const QString& id) const
{
    const auto row = selectById(kItems, id);
    if (!row) return std::nullopt;
    return withUnits({Item::fromMap(*row)}).front();
}

std::vector<ItemUnit> ItemHelper::findItemUnits(const Filter& filter) const
{
    return toRecords<ItemUnit>(selectRows(kUnits, filter, Page{.orderBy = SqlText("rowid")}));
}

std::optional<ItemUnit> ItemHelper::findItemUnit(const QString& id) const
{
    const auto row = selectById(kUnits, id);
    if (!row) return std::nullopt;
    return ItemUnit::fromMap(*row);
}

std::optional<SaleUnit> ItemHelper::findSaleUnit(const QString& itemId, const QString& unitId) const
{
    std::optional<SaleUnit> found;
    database().each(QStringLiteral("SELECT i.id, i.category, i.name, i.nameEn, i.taxPerc, u.id, u.name, u.nameEn, "
                                   "u.price, u.minSellPrice FROM item_units u JOIN items i ON i.id = u.item "
                                   "WHERE u.id = ? AND u.item = ? LIMIT 1"),
                    {jText(unitId), jText(itemId)}, [&](const SqliteDatabase::Row& row) {
                        const auto text = [&](int c) { return row.qText(c); };
                        const auto optional = [&](int c) {
                            return row.isNull(c) ? std::nullopt : std::optional<QString>(text(c));
                        };
                        found = SaleUnit{.item = text(0), .category = text(1), .name = text(2), .nameEn = optional(3),
                                         .taxPerc = row.real(4), .unit = text(5), .unitName = text(6),
                                         .unitNameEn = optional(7), .price = row.real(8), .minSellPrice = row.real(9)};
                    });
    return found;
}

std::optional<ItemAndUnit> ItemHelper::findByUnitCode(SqlText condition, const QString& code) const
{
    if (code.isEmpty()) return std::nullopt;
    // A deleted item scans as none, kept or not.
    const auto rows = selectRows(kUnits,
                                 Filter{std::move(condition) && SqlText("NOT EXISTS (SELECT 1 FROM items WHERE items.id = "
                                                                        "item_units.item AND items.deleted != 0)"),
                                        {jText(code)}},
                                 Page{.limit = 1, .orderBy = SqlText("rowid")});
    if (rows.empty()) return std::nullopt;
    const ItemUnit unit = ItemUnit::fromMap(rows.front());
    const auto itemRow = selectById(kItems, unit.item);
    if (!itemRow) return std::nullopt;
    Item item = Item::fromMap(*itemRow);
    item.units = {unit};
    return ItemAndUnit{std::move(item), unit};
}

std::optional<Item> ItemHelper::findItemBySerial(const QString& serialNo) const
{
    auto found = findByUnitCode(SqlText("serialNo = ?"), serialNo);
    if (!found) return std::nullopt;
    return std::move(found->item);
}

std::optional<ItemAndUnit> ItemHelper::findItemByPluCode(const QString& pluCode) const
{
    return findByUnitCode(SqlText("pluCode = ?"), pluCode);
}

std::vector<Item> ItemHelper::getItemsByCategory(const QString& categoryId, std::optional<int> limit) const
{
    if (limit && *limit <= 0) return {};
    return findItems(Filter{"category = ?", {jText(categoryId)}}, Page{.limit = limit, .orderBy = SqlText("rowid")});
}

std::vector<Item> ItemHelper::findItemsOfType(const QString& type) const
{
    return findItems(Filter{"type = ?", {jText(type)}});
}

std::vector<ItemUnit> ItemHelper::findPluUnits(int limit) const
{
    if (limit <= 0) return {};
    return toRecords<ItemUnit>(
        selectRows(kUnits, Filter{"pluCode IS NOT NULL AND pluCode != ''"}, Page{.limit = limit, .orderBy = SqlText("rowid")}));
}

bool ItemHelper::itemExists(const QString& name, const QString& exceptId) const
{
    return existsValue(kItems, QStringLiteral("name"), jText(name), exceptId);
}

bool ItemHelper::serialNoExists(const QString& serialNo) const
{
    return existsValue(kUnits, QStringLiteral("serialNo"), jText(serialNo));
}

// ---- the item search -------------------------------------------------------------

Filter ItemHelper::itemsMatching(const QString& typed, std::optional<int> firstRows)
{
    if (typed.isEmpty()) return Filter::all();
    const QString text = searchText(typed);
    if (text.isEmpty()) return Filter(noRow());
    // Read in row order, so that the first rows end the read instead of every match
    // being gathered first.
    const SqlText first = firstRows ? SqlText(" ORDER BY 1 LIMIT ?)") : SqlText(")");
    std::vector<Json> args;
    if (std::optional<Json> phrase = trigramPhrase(text)) {
        args.push_back(std::move(*phrase));
        if (firstRows) args.push_back(Json(*firstRows));
        return Filter(SqlText("rowid IN (SELECT rowid FROM item_search WHERE item_search MATCH ?") + first, std::move(args));
    }
    // Too short for trigrams: a scan of the index's own text, which is far smaller than
    // the items with their units.
    const Json pattern = likeContains(text);
    args = {pattern, pattern, pattern};
    if (firstRows) args.push_back(Json(*firstRows));
    return Filter(SqlText("rowid IN (SELECT itemRow FROM item_search_text WHERE name LIKE ? ESCAPE '\\' "
                          "OR nameEn LIKE ? ESCAPE '\\' OR barcodes LIKE ? ESCAPE '\\'") + first,
                  std::move(args));
}

namespace {

// A piece of one or two characters (code points, ASCII letters in lower case): a lone
// character pairs with a value beyond every code point.
constexpr uint kAlone = 0x110000;
quint64 pieceOf(uint first, uint second) { return (quint64(first) << 32) | second; }
uint asciiLower(uint c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The common table's place of a character: ASCII, then the Arabic block, then "alone".
constexpr int kSlots = 0x80 + 0x100;
int slotOf(uint c)
{
    if (c < 0x80) return int(c);
    if (c >= 0x600 && c < 0x700) return int(0x80 + c - 0x600);
    return c == kAlone ? kSlots : -1;
}
constexpr std::size_t kCommonBits = std::size_t(kSlots) * (kSlots + 1);

}  // namespace

void ItemHelper::ShortPieces::add(uint first, uint second)
{
    const int a = slotOf(first), b = slotOf(second);
    if (a < 0 || b < 0) {
        rare.insert(pieceOf(first, second));
        return;
    }
    const std::size_t bit = std::size_t(a) * (kSlots + 1) + std::size_t(b);
    common[bit / 64] |= quint64(1) << (bit % 64);
}

bool ItemHelper::ShortPieces::holds(uint first, uint second) const
{
    const int a = slotOf(first), b = slotOf(second);
    if (a < 0 || b < 0) return rare.contains(pieceOf(first, second));
    const std::size_t bit = std::size_t(a) * (kSlots + 1) + std::size_t(b);
    return (common[bit / 64] >> (bit % 64)) & 1;
}

namespace {

// Every piece of a stored UTF-8 text.
void addPieces(std::string_view text, auto& pieces)
{
    uint previous = kAlone;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        uint c = length == 1 ? byte : byte & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(length);
        c = asciiLower(c);
        pieces.add(c, kAlone);
        if (previous != kAlone) pieces.add(previous, c);
        previous = c;
    }
}

}  // namespace

bool ItemHelper::shortTextHeld(const QString& text) const
{
    const QList<uint> chars = text.toUcs4();
    if (chars.isEmpty() || chars.size() > 2) return true;
    std::string stamp;
    try {
        // The index's structure record, written again with each change to the index.
        database().each(QStringLiteral("SELECT block FROM item_search_data WHERE id = 10"), {},
                        [&](const SqliteDatabase::Row& row) { stamp.assign(row.textView(0)); });
    } catch (const SqliteError&) {
        return true;  // no index to trust: the search reads the items
    }
    if (!m_shortPieces.gathered || stamp != m_shortPieces.stamp) {
        m_shortPieces.common.assign((kCommonBits + 63) / 64, 0);
        m_shortPieces.rare.clear();
        database().each(QStringLiteral("SELECT name, nameEn, barcodes FROM item_search_text"), {},
                        [&](const SqliteDatabase::Row& row) {
                            for (int column = 0; column < 3; ++column) addPieces(row.textView(column), m_shortPieces);
                        });
        m_shortPieces.stamp = std::move(stamp);
        m_shortPieces.gathered = true;
    }
    return m_shortPieces.holds(asciiLower(chars[0]), chars.size() == 1 ? kAlone : asciiLower(chars[1]));
}

bool ItemHelper::endsHeldTogether(const QString& text) const
{
    const QList<uint> chars = text.toUcs4();
    if (chars.size() < kEndsApart) return true;
    const auto triple = [&](qsizetype from) { return trigramPhrase(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from, 3)); };
    const QString query = qs(triple(0)->get<std::string>()) + QStringLiteral(" AND ") +
                          qs(triple(chars.size() - 3)->get<std::string>());
    bool held = false;
    try {
        database().each(QStringLiteral("SELECT 1 FROM item_search WHERE item_search MATCH ? LIMIT 1"), {jText(query)},
                        [&](const SqliteDatabase::Row&) { held = true; });
    } catch (const SqliteError&) {
        return true;  // no index to trust: the search itself says
    }
    return held;
}

namespace {

SqlText orderOf(ItemHelper::ItemOrder order)
{
    switch (order) {
    case ItemHelper::ItemOrder::Newest:
        return "id DESC";
    case ItemHelper::ItemOrder::ByName:
        return "name ASC";
    case ItemHelper::ItemOrder::Oldest:
        break;
    }
    return "id ASC";
}

// What a screen searches for beside the text: its own conditions go inside the search,
// so that the first `limit` matches are the first it shows. Without an order the matches
// are read in stored order and the read ends at the limit's; an order reads them all.
struct CatalogueSearchAsk {
    int limit = 0;
    bool namesOnly = false;   // the Arabic and English names, not the barcodes
    QString type;             // one type ("item", "service", "add"); empty: every type
    bool orCategory = false;  // or the item's category name holds the text
    QStringList excludedIds;
    std::optional<ItemHelper::ItemOrder> order;
    bool everyMatch = false;  // a paged and counted list: every match, no limit inside
};

// Some category's Arabic name holds the (searchable) text: a look at the few categories
// before the items' category names are read.
bool categoryNamedIn(SqliteDatabase& db, const QString& text)
{
    bool named = false;
    db.each(QStringLiteral("SELECT 1 FROM categories WHERE name LIKE ? ESCAPE '\\' LIMIT 1"), {likeContains(text)},
            [&](const SqliteDatabase::Row&) { named = true; });
    return named;
}

// Every screen's item search. `held`: whether some item may hold the text (a miss is
// known from the index's pieces or ends without reading the items); `find`: the read of
// the matches (its empty answer for a known miss).
template <class Held, class Find>
auto searchCatalogueFor(const QString& typed, const CatalogueSearchAsk& search, SqliteDatabase& db, Held held, Find find)
    -> std::invoke_result_t<Find, const Filter&, const Page&>
{
    if (search.limit <= 0 && !search.everyMatch) return {};
    // The screen's own conditions: on the items as they stand ("bare") and on the items
    // joined to the index ("i."), whose walk in row order ends at the limit's match.
    SqlText bare("1"), joined("1");
    std::vector<Json> own;
    if (!search.type.isEmpty()) {
        bare = bare && SqlText("type = ?");
        joined = joined && SqlText("i.type = ?");
        own.push_back(jText(search.type));
    }
    if (!search.excludedIds.isEmpty()) {
        const SqlText ids = SqlText::placeholders(int(search.excludedIds.size())) + SqlText(")");
        bare = bare && SqlText("id NOT IN (") + ids;
        joined = joined && SqlText("i.id NOT IN (") + ids;
        for (const QString& id : search.excludedIds) own.push_back(jText(id));
    }
    const bool filtered = !own.empty();
    const SqlText order = search.order ? orderOf(*search.order) : SqlText("rowid");
    const Page page{.limit = search.limit, .orderBy = order};
    if (typed.isEmpty()) return find(Filter(bare, own), page);
    const QString text = searchText(typed);
    if (text.isEmpty()) return {};

    // One or two characters are looked for in every item's text: one that no item holds
    // is known from the pieces instead. A long text that no item holds both ends of is
    // known from those two triples alone. A category's name is looked up in the few
    // categories before the items are.
    const bool inItems = held(text);
    const bool inCategories = search.orCategory && categoryNamedIn(db, text);
    if (!inItems && !inCategories) return {};

    // The index's matches, alone (`rows`) and with the screen's conditions on the items
    // joined to it (`joinedRows`, the same arguments then the screen's).
    std::optional<SqlText> rows, joinedRows;
    std::vector<Json> rowArgs;
    if (inItems) {
        if (std::optional<Json> phrase = trigramPhrase(text)) {
            rowArgs.push_back(search.namesOnly ? jText(QStringLiteral("{name nameEn} : ") + qs(phrase->get<std::string>()))
                                               : std::move(*phrase));
            rows = SqlText("SELECT rowid FROM item_search WHERE item_search MATCH ?");
            joinedRows = SqlText("SELECT item_search.rowid FROM item_search CROSS JOIN items i ON i.rowid = item_search.rowid "
                                 "WHERE item_search MATCH ? AND ") + joined;
        } else {
            // Too short for trigrams: a scan of the index's own text, far smaller than the
            // items with their units.
            const SqlText names = search.namesOnly
                                      ? SqlText("(t.name LIKE ? ESCAPE '\\' OR t.nameEn LIKE ? ESCAPE '\\')")
                                      : SqlText("(t.name LIKE ? ESCAPE '\\' OR t.nameEn LIKE ? ESCAPE '\\' "
                                                "OR t.barcodes LIKE ? ESCAPE '\\')");
            rowArgs.assign(search.namesOnly ? 2 : 3, likeContains(text));
            rows = SqlText("SELECT t.itemRow FROM item_search_text t WHERE ") + names;
            joinedRows = SqlText("SELECT t.itemRow FROM item_search_text t CROSS JOIN items i ON i.rowid = t.itemRow WHERE ") +
                         names + SqlText(" AND ") + joined;
        }
    }

    // An order reads every match whatever the limit: one pass over the items of the
    // screen's conditions keeps those the index or their category's name holds the text
    // of. A union of the two, sorted afterwards, read the catalogue twice over.
    if (search.order) {
        std::vector<SqlText> either;
        std::vector<Json> args = own;
        if (rows) {
            either.push_back(SqlText("rowid IN (") + *rows + SqlText(")"));
            args.insert(args.end(), rowArgs.begin(), rowArgs.end());
        }
        if (inCategories) {
            either.push_back(SqlText("categoryName LIKE ? ESCAPE '\\'"));
            args.push_back(likeContains(text));
        }
        return find(Filter(bare && SqlText::join(either, SqlText(" OR ")), std::move(args)), page);
    }

    std::optional<SqlText> matches;
    std::vector<Json> args;
    const auto add = [&](SqlText arm, std::vector<Json> armArgs, bool withOwn) {
        matches = matches ? *matches + SqlText(" UNION ") + arm : arm;
        args.insert(args.end(), armArgs.begin(), armArgs.end());
        if (withOwn) args.insert(args.end(), own.begin(), own.end());
    };
    if (inItems) add(filtered ? *joinedRows : *rows, rowArgs, filtered);
    if (inCategories)
        add(SqlText("SELECT rowid FROM items WHERE categoryName LIKE ? ESCAPE '\\' AND ") + bare, {likeContains(text)},
            true);
    // In stored order the matches stop at the limit's; a paged list reads them all.
    if (!search.everyMatch) {
        *matches += SqlText(" ORDER BY 1 LIMIT ?");
        args.push_back(Json(search.limit));
    }
    return find(Filter(SqlText("rowid IN (") + *matches + SqlText(")"), std::move(args)), page);
}

}  // namespace

std::vector<Item> ItemHelper::searchItems(const QString& text, int limit) const
{
    return searchCatalogueFor(text, CatalogueSearchAsk{.limit = limit}, database(),
                              [this](const QString& t) { return shortTextHeld(t) && endsHeldTogether(t); },
                              [this](const Filter& f, const Page& p) { return findItems(f, p); });
}

Filter ItemHelper::itemsNamed(const QString& text)
{
    if (text.isEmpty()) return Filter::all();
    if (std::optional<Json> phrase = trigramPhrase(text))
        return Filter{"rowid IN (SELECT rowid FROM item_search WHERE item_search MATCH ?)",
                      {jText(QStringLiteral("{name nameEn} : ") + qs(phrase->get<std::string>()))}};
    const Json pattern = likeContains(text);
    return Filter{"rowid IN (SELECT itemRow FROM item_search_text WHERE name LIKE ? ESCAPE '\\' "
                  "OR nameEn LIKE ? ESCAPE '\\')",
                  {pattern, pattern}};
}

std::vector<Item> ItemHelper::searchItemsByName(const QString& text, int limit) const
{
    return searchCatalogueFor(text, CatalogueSearchAsk{.limit = limit, .namesOnly = true}, database(),
                              [this](const QString& t) { return shortTextHeld(t) && endsHeldTogether(t); },
                              [this](const Filter& f, const Page& p) { return findItems(f, p); });
}



std::vector<Item> ItemHelper::firstItemsOfType(const QString& type, ItemOrder order, int limit) const
{
    if (limit <= 0) return {};
    return findItems(Filter{"type = ?", {jText(type)}}, Page{.limit = limit, .orderBy = orderOf(order)});
}

std::vector<Item> ItemHelper::searchItemsOfType(const QString& type, const QString& text, const QStringList& excludedIds,
                                                ItemOrder order, int limit) const
{
    return searchCatalogueFor(text,
                              CatalogueSearchAsk{.limit = limit, .type = type, .orCategory = true, .excludedIds = excludedIds,
                                                 .order = order},
                              database(), [this](const QString& t) { return shortTextHeld(t) && endsHeldTogether(t); },
                              [this](const Filter& f, const Page& p) { return findItems(f, p); });
}

ListPage<Item> ItemHelper::listProducts(const ListQuery& query) const
{
    static const ListShape shape{.nameColumn = SqlText("name")};
    // The item search with the goods inside it; the page and its count are the list's.
    return searchCatalogueFor(query.text,
                              CatalogueSearchAsk{.type = QStringLiteral("item"), .orCategory = true, .everyMatch = true},
                              database(), [this](const QString& t) { return shortTextHeld(t) && endsHeldTogether(t); },
                              [&](const Filter& matches, const Page&) {
                                  const ListSql sql = listSql(shape, query, matches);
                                  return ListPage<Item>{findItems(sql.filter, sql.page), countItems(sql.filter)};
                              });
}

// ---- item writes ----------------------------------------------------------------

std::optional<Item> ItemHelper::createItem(const Item& given)
{
    const Item item = withoutEmptyId(given);
    SqliteDatabase::Transaction tx(database());
    if (itemExists(item.name)) {
        reportValidationError(kItems, idText(item.id), QStringLiteral("Item name already exists"));
        return std::nullopt;
    }
    Json row = item.toMap();
    stampWrite(row);
    auto stored = insertAndReread<Item>(kItems, row);
    tx.commit();
    return stored;
}

std::optional<Item> ItemHelper::updateItem(const Item& item)
{
    Json row = item.toMap();
    row.erase("qty");  // stock moves only through postings and stock movements
    stampWrite(row);
    return updateAndReread<Item>(kItems, row);
}

Outcome<int> ItemHelper::deleteItem(const User& actor, const Item& item)
{
    if (auto refused = missingRole(actor, kCatalogueRights)) return *refused;
    const QString id = requireId(item.id, "deleting an item");
    // Documents keep naming what they sold and bought: a return, a reprint or the stock
    // ledger would find nothing behind the name. An item with only its opening stock goes.
    if (namedByDocuments(id)) return Refusal{RefusalCode::ItemInDocuments, {item.displayName()}};
    // A run would post the product at the bill's other costs with no material taken out.
    if (namedByBills(id)) return Refusal{RefusalCode::ItemInBillOfMaterials, {item.displayName()}};
    return removeItem(id);
}

bool ItemHelper::namedByDocuments(const QString& itemId) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales_items WHERE item = ?1) "
                       "OR EXISTS (SELECT 1 FROM purchases_items WHERE item = ?1) AS named"),
        {jText(itemId)});
    return row && (*row)["named"].get<long long>() != 0;
}

bool ItemHelper::namedByBills(const QString& itemId) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM boms WHERE itemId = ?1 AND isActive = 1) "
                       "OR EXISTS (SELECT 1 FROM bom_items JOIN boms ON boms.id = bom_items.bomId "
                       "WHERE bom_items.itemId = ?1 AND boms.isActive = 1) AS named"),
        {jText(itemId)});
    return row && (*row)["named"].get<long long>() != 0;
}

bool ItemHelper::unitNamedByBills(const QString& unitId) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM bom_items JOIN boms ON boms.id = bom_items.bomId "
                       "WHERE bom_items.unitId = ?1 AND boms.isActive = 1) AS named"),
        {jText(unitId)});
    return row && (*row)["named"].get<long long>() != 0;
}

bool ItemHelper::unitNamedByDocuments(const QString& unitId) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales_items WHERE unit = ?1) "
                       "OR EXISTS (SELECT 1 FROM purchases_items WHERE unit = ?1) AS named"),
        {jText(unitId)});
    return row && (*row)["named"].get<long long>() != 0;
}

int ItemHelper::removeItem(const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    removeUnitsOf(id);
    const int removed = markThenRemove(kItems, id);
    tx.commit();
    return removed;
}

// ---- unit writes ----------------------------------------------------------------

void ItemHelper::announceStockChange(const QString& itemId, double change) const
{
    if (!listener()) return;
    if (const auto item = findItemById(itemId)) m_stock.announceStockChange(*item, change);
}

std::optional<ItemUnit> ItemHelper::createItemUnit(const ItemUnit& given)
{
    const ItemUnit unit = withoutEmptyId(given);
    SqliteDatabase::Transaction tx(database());
    if (!unit.serialNo.isEmpty() && serialNoExists(unit.serialNo)) {
        reportValidationError(kUnits, idText(unit.id), QStringLiteral("Serial number already exists"));
        return std::nullopt;
    }
    Json row = unit.toMap();
    stampWrite(row);
    auto stored = insertAndReread<ItemUnit>(kUnits, row);
    if (!stored) return std::nullopt;
    announceStockChange(stored->item, stored->qty);
    tx.commit();
    return stored;
}

std::optional<ItemUnit> ItemHelper::updateItemUnit(const ItemUnit& unit)
{
    const QString id = requireId(unit.id, "updating an item unit");
    SqliteDatabase::Transaction tx(database());
    const auto before = findItemUnit(id);
    const double change = before ? unit.qty - before->qty : unit.qty;
    Json row = unit.toMap();
    stampWrite(row);
    auto stored = updateAndReread<ItemUnit>(kUnits, row);
    if (!stored) return std::nullopt;
    if (change != 0) announceStockChange(stored->item, change);
    if (stored->isScaleItem) {
        if (DatabaseListener* l = listener()) l->notifyScalePriceChanged(*stored);
    }
    if (DatabaseListener* l = listener(); l && before && (before->isScaleItem || stored->isScaleItem)) {
        const bool price = stored->isScaleItem && before->price != stored->price;
        if (price || before->isScaleItem != stored->isScaleItem || before->pluCode != stored->pluCode ||
            before->scaleUnit != stored->scaleUnit)
            l->notifyUIUpdate(ScaleUnitTopics::kChanged);
        if (price) l->notifyUIUpdate(ScaleUnitTopics::kPriceChanged);
    }
    tx.commit();
    return stored;
}

Outcome<int> ItemHelper::deleteItemUnit(const User& actor, const QString& unitId)
{
    if (auto refused = missingRole(actor, kCatalogueRights)) return *refused;
    SqliteDatabase::Transaction tx(database());
    const auto before = findItemUnit(unitId);
    if (before && unitNamedByDocuments(unitId)) return Refusal{RefusalCode::ItemUnitInDocuments, {before->displayName()}};
    if (before && unitNamedByBills(unitId)) return Refusal{RefusalCode::ItemInBillOfMaterials, {before->displayName()}};
    const int removed = markThenRemove(kUnits, unitId);
    if (before && removed > 0) announceStockChange(before->item, -before->qty);
    tx.commit();
    return removed;
}

Outcome<int> ItemHelper::deleteItemUnitsByItem(const User& actor, const QString& itemId)
{
    if (auto refused = missingRole(actor, kCatalogueRights)) return *refused;
    for (const ItemUnit& unit : findItemUnits(Filter{"item = ?", {jText(itemId)}}))
        if (unit.id && unitNamedByDocuments(*unit.id)) return Refusal{RefusalCode::ItemUnitInDocuments, {unit.displayName()}};
    for (const ItemUnit& unit : findItemUnits(Filter{"item = ?", {jText(itemId)}}))
        if (unit.id && unitNamedByBills(*unit.id)) return Refusal{RefusalCode::ItemInBillOfMaterials, {unit.displayName()}};
    return removeUnitsOf(itemId);
}

int ItemHelper::removeUnitsOf(const QString& itemId)
{
    SqliteDatabase::Transaction tx(database());
    const auto units = findItemUnits(Filter{"item = ?", {jText(itemId)}});
    Json mark = Json::object();
    stampWrite(mark, -1);
    database().update(kUnits, mark, QStringLiteral("item = ?"), {jText(itemId)});
    const int removed = database().remove(kUnits, QStringLiteral("item = ?"), {jText(itemId)});
    double factors = 0;
    for (const ItemUnit& u : units) factors += u.qty;
    if (factors > 0) announceStockChange(itemId, -factors);
    tx.commit();
    return removed;
}

// ---- cloud changes --------------------------------------------------------------

namespace {

bool emptyText(const Json& value) { return !value.is_string() || value.get<std::string>().empty(); }

// The scale settings made on this device survive a cloud unit that leaves them empty.
void keepLocalScaleSettings(Json& row, const Json& local)
{
    const auto flagSet = [](const Json& v) { return v.is_number_integer() && v.get<long long>() == 1; };
    if (!flagSet(row["isScaleItem"]) && flagSet(local["isScaleItem"])) row["isScaleItem"] = 1;
    for (const char* key : {"pluCode", "scaleUnit"}) {
        if (emptyText(row[key]) && !emptyText(local[key])) row[key] = local[key];
    }
}

}  // namespace

void ItemHelper::applyServerUpsert(const Json& document)
{
    const Item item = Item::fromServer(document);
    if (!item.id || item.id->isEmpty()) return;
    const QString itemId = *item.id;
    database().writeFromCloud([&] {
        SqliteDatabase& db = database();
        SqliteDatabase::Transaction tx(db);

        Json row = item.toMap();
        row["syncStatus"] = 1;
        row["deleted"] = 0;  // the cloud holds it again
        // Never "qty", "isProductionItem" or "reorderIndex": the stock and those settings
        // are this device's own.
        upsertServerRow(db, kItems, row,
                        {"name", "nameEn", "image", "type", "unit", "taxPerc", "price", "category", "categoryName",
                         "lowStockThreshold", "qtyReminderEnabled", "expiryReminderEnabled", "lastModified", "deleted"});

        for (ItemUnit unit : item.units) {
            if (!unit.id || unit.id->isEmpty()) {
                // A new id on every push would add the unit again each time.
                logLine(QStringLiteral("[action.item] unit without an id skipped: item=") + itemId);
                continue;
            }
            unit.item = itemId;  // nested in this item's document, so it is this item's unit
            Json unitRow = unit.toMap();
            unitRow["syncStatus"] = 1;
            if (const auto local = db.queryOne(
                    QStringLiteral("SELECT isScaleItem, pluCode, scaleUnit FROM item_units WHERE id = ? LIMIT 1"),
                    {jText(*unit.id)}))
                keepLocalScaleSettings(unitRow, *local);
            upsertServerRow(db, kUnits, unitRow,
                            {"unitId", "item", "name", "nameEn", "serialNo", "qty", "price", "purchasePrice",
                             "minSellPrice", "isScaleItem", "pluCode", "scaleUnit", "syncStatus", "lastModified"});
        }

        if (findItemById(itemId)) announce(kItems, itemId, RecordOp::Update);
        tx.commit();
    });
}

void ItemHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        // What this till sold, bought or moved keeps its item for returns, reprints and
        // reports: hidden from the lists and the scanner, as a deleted item would be.
        const auto moved = database().queryOne(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE itemUnit = ?1) AS named"), {jText(id)});
        if (namedByDocuments(id) || (moved && (*moved)["named"].get<long long>() != 0)) {
            Json hidden = Json::object();
            hidden["deleted"] = 1;
            if (database().update(kItems, hidden, QStringLiteral("id = ?"), {jText(id)}) > 0)
                announce(kItems, id, RecordOp::Update);
        } else {
            removeItem(id);
        }
        tx.commit();
    });
}

void ItemHelper::keepItemsDocumentsName(const QStringList& itemIds)
{
    database().writeFromCloud([&] {
        SqliteDatabase& db = database();
        SqliteDatabase::Transaction tx(db);
        for (const QString& id : itemIds) {
            if (id.isEmpty()) continue;
            const auto stored = db.queryOne(QStringLiteral("SELECT unit FROM items WHERE id = ?"), {jText(id)});
            // Only an item made here for documents is filled in again: one of the catalogue keeps
            // its own units.
            if (stored ? Read::lenientText(*stored, "unit") != id : !addItemForDocuments(id)) continue;
            // A sale with one line of the item moved its quantity times the unit's factor; the
            // movements may come after the documents.
            for (const Json& unit : db.query(QStringLiteral("SELECT id FROM item_units WHERE item = ?"), {jText(id)})) {
                const auto factor = db.queryOne(
                    QStringLiteral("SELECT m.quantity / l.qty AS factor FROM sales_items l "
                                   "JOIN sales s ON s.id = l.invoiceId "
                                   "JOIN stock_movements m ON m.itemUnit = l.item AND m.type = 'OUT' "
                                   "AND m.reference = 'Sale ' || s.invoiceNo AND m.createdAt = s.createdAt "
                                   "WHERE l.item = ?1 AND l.unit = ?2 AND l.qty > 0 AND m.quantity > 0 AND "
                                   "(SELECT COUNT(*) FROM sales_items o WHERE o.invoiceId = l.invoiceId "
                                   "AND o.item = l.item) = 1 LIMIT 1"),
                    {jText(id), unit["id"]});
                if (factor)
                    db.execute(QStringLiteral("UPDATE item_units SET qty = ? WHERE id = ?"), {(*factor)["factor"], unit["id"]});
            }
            db.execute(QStringLiteral("UPDATE items SET qty = (SELECT COALESCE(SUM(CASE m.type WHEN 'IN' THEN "
                                      "m.quantity WHEN 'OUT' THEN -m.quantity ELSE 0 END), 0) FROM stock_movements m "
                                      "WHERE m.itemUnit = items.id) WHERE id = ?"),
                       {jText(id)});
        }
        tx.commit();
    });
}

bool ItemHelper::addItemForDocuments(const QString& id)
{
    SqliteDatabase& db = database();
    // Newest first: the item is named as its latest document names it.
    const std::vector<Json> lines =
        db.query(QStringLiteral("SELECT unit, name, nameEn, unitName, unitNameEn, price, category FROM ("
                                "SELECT unit, name, nameEn, unitName, unitNameEn, price, category, lastModified "
                                "FROM sales_items WHERE item = ?1 UNION ALL "
                                "SELECT unit, name, nameEn, unitName, unitNameEn, price, NULL, lastModified "
                                "FROM purchases_items WHERE item = ?1) ORDER BY lastModified DESC"),
                 {jText(id)});
    if (lines.empty()) return false;
    QStringList units;
    for (const Json& line : lines) {
        const QString unit = Read::lenientText(line, "unit");
        if (unit.isEmpty() || units.contains(unit)) continue;
        units << unit;
        Json row = Json::object();
        row["id"] = ss(unit);
        row["item"] = ss(id);
        row["name"] = line["unitName"];
        row["nameEn"] = line["unitNameEn"];
        row["price"] = line["price"];
        row["qty"] = 1;  // until a sale's movement shows the factor
        row["syncStatus"] = 1;
        db.insert(kUnits, row, SqliteDatabase::Conflict::Ignore);
    }
    const Json& latest = lines.front();
    Json item = Json::object();
    item["id"] = ss(id);
    item["name"] = latest["name"];
    item["nameEn"] = latest["nameEn"];
    item["price"] = latest["price"];
    item["type"] = "item";
    // Its own id as the primary unit, which no line names: each line's unit moves stock by
    // its own factor, and the item is known as one made for documents.
    item["unit"] = ss(id);
    if (const QString category = Read::lenientText(latest, "category"); !category.isEmpty())
        item["category"] = ss(category);
    item["qty"] = 0;
    item["deleted"] = 1;
    stampWrite(item, 1);
    db.insert(kItems, item, SqliteDatabase::Conflict::Ignore);
    return true;
}

// --- services and add-ons -------------------------------------------------------------

ListPage<Item> ItemHelper::listCategoryItems(const QString& categoryId, const QString& type,
                                              const ListQuery& query) const
{
    static const ListShape shape{.searched = {likeOn("name"), likeOn("nameEn"), likeOn("categoryName")},
                                 .nameColumn = SqlText("name")};
    const ListSql sql = listSql(shape, query, Filter{"category = ? AND type = ?", {jText(categoryId), jText(type)}});
    return {findItems(sql.filter, sql.page), countItems(sql.filter)};
}

Outcome<Item> ItemHelper::saveServiceOrAddOn(const User& actor, const Item& given)
{
    if (auto refused = missingRole(actor, kCatalogueRights)) return *refused;
    const bool service = given.type == QLatin1String("service");
    if (!service && given.type != QLatin1String("add"))
        throw std::invalid_argument("only services and add-ons are saved here");
    if (auto refused = refusedValues(kItems, idText(given.id), RecordValues::serviceOrAddOn(given))) return *refused;
    Item item = withoutEmptyId(given);
    item.name = item.name.trimmed();
    if (item.nameEn) item.nameEn = item.nameEn->trimmed();
    SqliteDatabase::Transaction tx(database());
    if (itemExists(item.name, idText(item.id))) {
        reportValidationError(kItems, idText(item.id), QStringLiteral("Item name already exists"));
        return Refusal{RefusalCode::ItemNameTaken};
    }
    std::optional<Item> stored;
    if (item.id) {
        std::optional<Item> current = findItemById(*item.id);
        if (!current || current->type != item.type) return Refusal{RefusalCode::RecordMissing};
        current->name = item.name;
        current->nameEn = item.nameEn;
        current->image = item.image;
        current->category = item.category;
        current->categoryName = item.categoryName;
        if (service)
            current->taxPerc = item.taxPerc;
        else
            current->price = item.price;
        stored = updateItem(*current);
    } else {
        Item fresh{.name = item.name,
                   .nameEn = item.nameEn,
                   .image = item.image,
                   .type = item.type,
                   .taxPerc = service ? item.taxPerc : 0,
                   .price = service ? std::nullopt : item.price,
                   .category = item.category,
                   .categoryName = item.categoryName};
        stored = createItem(fresh);
    }
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    tx.commit();
    return *stored;
}

}  // namespace korval
