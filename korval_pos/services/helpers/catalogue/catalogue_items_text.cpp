/*
 * Appends the catalogue's items to a string as one JSON array, each item with its sale units
 * nested under "units", straight from two database cursors and without a record per row. The sale
 * units are read first and kept as finished text, grouped by the item id they name; the items
 * follow in name order and each takes in its group. One table of parsed dates and one "now" serve
 * both passes. Columns are addressed by their position in the two SELECT lists, so a list and the
 * calls that read it have to change together.
 */
#include "korval_pos/services/helpers/catalogue/catalogue_items_text.h"

#include "korval_pos/services/catalogue_file_writer.h"
#include "korval_pos/services/sqlite_cursor.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/value_readers.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sqlite3.h>

#include <charconv>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace korval {

namespace {

// A text as a QString carries it: bytes that are not UTF-8 come back replaced.
std::string itemsTextNormal(std::string_view raw)
{
    // Valid bytes would come back from a QString unchanged, so they are copied without the round
    // trip.
    if (QByteArrayView(raw.data(), qsizetype(raw.size())).isValidUtf8()) return std::string(raw);
    return ss(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
}

void itemsTextAppendNormal(std::string& out, std::string_view raw)
{
    if (QByteArrayView(raw.data(), qsizetype(raw.size())).isValidUtf8()) CatalogueFileWriter::appendText(out, raw);
    else CatalogueFileWriter::appendText(out, itemsTextNormal(raw));
}

template <typename Integer>
void itemsTextAppendInteger(std::string& out, Integer value)
{
    // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so 24 always suffice
    // and the error code needs no check.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Decides whether a stored integer may be written directly. A value such as 3000000000 does not
// fit, and is left to the Read function to handle.
bool itemsTextFitsInt(sqlite3_int64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Writes one member of a row. The stored kinds a column is declared for are written
// directly; any other value goes through the record's own reader, from the value as a
// read row holds it, so that both give the same text.
class ItemsTextRow {
public:
    ItemsTextRow(const SqliteCursor& row, std::string& out, const std::string& nowIso,
                 std::unordered_map<std::string, std::string>& dates)
        : m_row(row), m_out(out), m_nowIso(nowIso), m_dates(dates)
    {
    }

    // The name is written without escaping, so it has to be a plain literal. `first` is for the
    // member right after the opening brace; all others bring their own comma.
    void key(const char* name, bool first = false)
    {
        if (!first) m_out.push_back(',');
        m_out.push_back('"');
        m_out += name;
        m_out += "\":";
    }

    // A text that may be missing; none stays null.
    void optionalText(int column, const char* name)
    {
        if (m_row.type(column) == SQLITE_TEXT) return itemsTextAppendNormal(m_out, m_row.bytes(column));
        if (m_row.type(column) == SQLITE_NULL) return void(m_out.append("null"));
        write(jText(Read::optionalText(cell(column, name), name)));
    }

    void lenientText(int column, const char* name, const QString& fallback = {})
    {
        if (m_row.type(column) == SQLITE_TEXT) return itemsTextAppendNormal(m_out, m_row.bytes(column));
        if (m_row.type(column) != SQLITE_NULL) return write(jText(Read::lenientText(cell(column, name), name, fallback)));
        // The fallback stands in for a NULL only. With the fallback "item", a NULL type is written
        // as "item", while a stored empty text stays empty.
        CatalogueFileWriter::appendText(m_out, ss(fallback));
    }
    // Returns the text instead of writing it, because an item's id is needed for finding its sale
    // units before it is written.
    std::optional<std::string> optionalTextValue(int column, const char* name) const
    {
        if (m_row.type(column) == SQLITE_TEXT) return itemsTextNormal(m_row.bytes(column));
        if (m_row.type(column) == SQLITE_NULL) return std::nullopt;
        const auto text = Read::optionalText(cell(column, name), name);
        return text ? std::optional<std::string>(ss(*text)) : std::nullopt;
    }

    void lenientReal(int column, const char* name)
    {
        switch (m_row.type(column)) {
        case SQLITE_FLOAT: return CatalogueFileWriter::appendReal(m_out, m_row.real(column));
        // A REAL column may still hand back an integer. Widening it sends 5 and 5.0 through the
        // same writer, so both give the same text.
        case SQLITE_INTEGER: return CatalogueFileWriter::appendReal(m_out, double(m_row.integer(column)));
        case SQLITE_NULL: return CatalogueFileWriter::appendReal(m_out, 0.0);
        default: write(Json(Read::lenientReal(cell(column, name), name)));
        }
    }

    void optionalReal(int column, const char* name)
    {
        switch (m_row.type(column)) {
        case SQLITE_FLOAT: return CatalogueFileWriter::appendReal(m_out, m_row.real(column));
        case SQLITE_INTEGER: return CatalogueFileWriter::appendReal(m_out, double(m_row.integer(column)));
        // Here a missing number stays null, where lenientReal writes zero.
        case SQLITE_NULL: return void(m_out.append("null"));
        default: write(jReal(Read::optionalReal(cell(column, name), name)));
        }
    }

    // Read::integer: an integer of int's range, none giving 0.
    void integer(int column, const char* name)
    {
        if (m_row.type(column) == SQLITE_INTEGER && itemsTextFitsInt(m_row.integer(column)))
            return itemsTextAppendInteger(m_out, m_row.integer(column));
        if (m_row.type(column) == SQLITE_NULL) return m_out.push_back('0');
        write(Json(Read::integer(cell(column, name), name)));
    }

    void lenientInteger(int column, const char* name, int fallback)
    {
        if (m_row.type(column) == SQLITE_INTEGER && itemsTextFitsInt(m_row.integer(column)))
            return itemsTextAppendInteger(m_out, m_row.integer(column));
        if (m_row.type(column) == SQLITE_NULL) return itemsTextAppendInteger(m_out, fallback);
        write(Json(Read::lenientInteger(cell(column, name), name, fallback)));
    }

    // Written as the row flag 0 or 1.
    void strictFlag(int column, const char* name)
    {
        // Only 1 counts as set: a stored 2 or -1 is written as 0.
        if (m_row.type(column) == SQLITE_INTEGER) return m_out.push_back(m_row.integer(column) == 1 ? '1' : '0');
        if (m_row.type(column) == SQLITE_NULL) return m_out.push_back('0');
        write(jRowFlag(Read::strictFlag(cell(column, name), name)));
    }

    // `accepts` reaches only the reader, so it has no effect on stored integers and NULL, which
    // are settled before it.
    void lenientFlag(int column, const char* name, unsigned accepts)
    {
        if (m_row.type(column) == SQLITE_INTEGER) return m_out.push_back(m_row.integer(column) == 1 ? '1' : '0');
        if (m_row.type(column) == SQLITE_NULL) return m_out.push_back('0');
        write(jRowFlag(Read::lenientFlag(cell(column, name), name, accepts)));
    }

    // Read::lenientDateTime written by toIso; an unreadable date is now. Rows share a
    // few dates, so each text is read once.
    void date(int column)
    {
        std::string text;
        if (m_row.type(column) == SQLITE_TEXT) text = itemsTextNormal(m_row.bytes(column));
        else if (m_row.type(column) == SQLITE_BLOB) text = m_row.value(column).get<std::string>();
        else return CatalogueFileWriter::appendText(m_out, m_nowIso);
        // The text may have been moved into the map, so it is read back through at->first.
        auto [at, added] = m_dates.try_emplace(std::move(text));
        if (added) {
            const auto parsed = DateTime::parse(qs(at->first));
            // An empty entry marks a text that could not be read. The failure is remembered too,
            // and later rows with the same text go straight to now.
            at->second = parsed ? ss(parsed->toIso()) : std::string();
        }
        CatalogueFileWriter::appendText(m_out, at->second.empty() ? m_nowIso : at->second);
    }

private:
    // The value alone under its name, as the readers take it.
    Json cell(int column, const char* name) const
    {
        Json map = Json::object();
        map[name] = m_row.value(column);
        return map;
    }
    void write(const Json& value) { CatalogueFileWriter::append(m_out, value); }

    // The row holds references only. The cursor, the output, the "now" text and the date table
    // must outlive it, and it reads whichever row the cursor stands on.
    const SqliteCursor& m_row;
    std::string& m_out;
    const std::string& m_nowIso;
    std::unordered_map<std::string, std::string>& m_dates;
};

// An item's sale units as written.
struct ItemsTextUnits {
    std::string text;  // the objects, comma-joined
    int count = 0;
    std::exception_ptr fault;  // thrown only when the unit's item is written
};

// append reads these columns by position, counted from 0: "item" is 2 and "lastModified" is 14.
// The order by rowid becomes the order of the sale units within their item.
constexpr const char* kItemsTextUnitsSql =
    "SELECT id, unitId, item, name, nameEn, serialNo, qty, price, purchasePrice, minSellPrice, isScaleItem, pluCode, "
    "scaleUnit, syncStatus, lastModified FROM item_units ORDER BY rowid";
// Positions count from 0 here as well, with "lastModified" at 17.
constexpr const char* kItemsTextItemsSql =
    "SELECT id, name, nameEn, image, type, unit, taxPerc, qty, price, category, categoryName, lowStockThreshold, "
    "qtyReminderEnabled, expiryReminderEnabled, isProductionItem, reorderIndex, syncStatus, lastModified FROM items "
    "ORDER BY name ASC";

}  // namespace

CatalogueItemsText::CatalogueItemsText(SqliteDatabase& database) : m_database(database) {}

CatalogueItemsText::Counts CatalogueItemsText::append(std::string& out, const std::string& nowIso) const
{
    std::unordered_map<std::string, std::string> dates;

    // The sale units by the item they name, in row order.
    std::unordered_map<std::string, ItemsTextUnits> unitsOf;
    SqliteCursor units(m_database, QString::fromLatin1(kItemsTextUnitsSql));
    std::string unitText;
    while (units.next()) {
        // An item's lines are those whose stored "item" equals its id as text: a value of
        // another kind, or bytes that are not UTF-8, equal none.
        if (units.type(2) != SQLITE_TEXT) continue;
        const std::string_view parent = units.bytes(2);
        if (!QByteArrayView(parent.data(), qsizetype(parent.size())).isValidUtf8()) continue;
        ItemsTextUnits& group = unitsOf[std::string(parent)];
        // One unreadable sale unit already makes its item fail, so the rest of the group need not
        // be read, and the first fault is the one kept.
        if (group.fault) continue;
        // Each sale unit is built in this buffer and joins its group only when complete, so a
        // throw halfway leaves no broken object in the group's text.
        unitText.clear();
        ItemsTextRow row(units, unitText, nowIso, dates);
        try {
            // A number has to be refused here, as date() would quietly write it as now.
            if (units.type(14) == SQLITE_INTEGER || units.type(14) == SQLITE_FLOAT)
                throw ConversionError("field \"lastModified\": expected text");
            const std::optional<std::string> id = row.optionalTextValue(0, "id");
            unitText.push_back('{');
            row.key("id", true);
            CatalogueFileWriter::appendText(unitText, id ? *id : ss(BsonId::generate()));
            row.key("unitId");
            row.lenientText(1, "unitId");
            row.key("item");
            row.lenientText(2, "item");
            row.key("name");
            row.lenientText(3, "name");
            row.key("nameEn");
            row.optionalText(4, "nameEn");
            row.key("serialNo");
            row.lenientText(5, "serialNo");
            row.key("qty");
            row.lenientReal(6, "qty");
            row.key("price");
            row.lenientReal(7, "price");
            row.key("purchasePrice");
            row.lenientReal(8, "purchasePrice");
            row.key("minSellPrice");
            row.lenientReal(9, "minSellPrice");
            row.key("isScaleItem");
            row.strictFlag(10, "isScaleItem");
            row.key("pluCode");
            row.optionalText(11, "pluCode");
            row.key("scaleUnit");
            row.optionalText(12, "scaleUnit");
            row.key("syncStatus");
            row.integer(13, "syncStatus");
            row.key("lastModified");
            row.date(14);
            unitText.push_back('}');
            // The count before this unit decides on the comma, so the group's text never starts or
            // ends with one.
            if (group.count++ > 0) group.text.push_back(',');
            group.text += unitText;
        } catch (...) {
            // The fault is held back because the item may not exist. A bad sale unit that no item
            // claims is then passed over without stopping the export.
            group.fault = std::current_exception();
        }
    }

    Counts counts;
    SqliteCursor items(m_database, QString::fromLatin1(kItemsTextItemsSql));
    out.push_back('[');
    while (items.next()) {
        // Items are written directly into `out`. If reading one throws, `out` is left with an
        // unfinished array.
        ItemsTextRow row(items, out, nowIso, dates);
        const std::optional<std::string> id = row.optionalTextValue(0, "id");
        // The lookup uses the stored id, not the one generated below for an item without any. The
        // group stays in the map, so it is not used up by the item that finds it.
        const auto group = unitsOf.find(id.value_or(std::string()));
        const ItemsTextUnits* own = group != unitsOf.end() ? &group->second : nullptr;
        if (counts.items++ > 0) out.push_back(',');
        out.push_back('{');
        row.key("id", true);
        CatalogueFileWriter::appendText(out, id ? *id : ss(BsonId::generate()));
        row.key("name");
        row.lenientText(1, "name");
        row.key("nameEn");
        row.optionalText(2, "nameEn");
        row.key("image");
        row.optionalText(3, "image");
        row.key("type");
        row.lenientText(4, "type", QStringLiteral("item"));
        // As stored: the record settles its primary unit before its sale units are read.
        row.key("unit");
        // The stored primary unit goes out unchanged, without a look at the item's sale units.
        row.lenientText(5, "unit");
        row.key("taxPerc");
        row.lenientReal(6, "taxPerc");
        row.key("qty");
        row.lenientReal(7, "qty");
        row.key("price");
        row.optionalReal(8, "price");
        row.key("category");
        row.optionalText(9, "category");
        row.key("categoryName");
        row.optionalText(10, "categoryName");
        row.key("lowStockThreshold");
        row.integer(11, "lowStockThreshold");
        row.key("qtyReminderEnabled");
        row.strictFlag(12, "qtyReminderEnabled");
        row.key("expiryReminderEnabled");
        row.strictFlag(13, "expiryReminderEnabled");
        row.key("isProductionItem");
        row.lenientFlag(14, "isProductionItem", Read::TextOne | Read::BoolTrue);
        row.key("reorderIndex");
        // An item without a stored position is written with 9999.
        row.lenientInteger(15, "reorderIndex", 9999);
        row.key("units");
        out.push_back('[');
        if (own) {
            // Thrown before any of the group's text is added, and it ends the whole export, not
            // just this item.
            if (own->fault) std::rethrow_exception(own->fault);
            out += own->text;
            // Only sale units written under an item are counted. With three units stored, one of
            // them naming an item that does not exist, the total is 2.
            counts.itemUnits += own->count;
        }
        out.push_back(']');
        row.key("syncStatus");
        row.integer(16, "syncStatus");
        row.key("lastModified");
        row.date(17);
        out.push_back('}');
    }
    out.push_back(']');
    return counts;
}

}  // namespace korval
