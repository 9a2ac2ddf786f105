#pragma once
// The catalogue file's reads and writes on the four catalogue tables: the rows as
// stored for the export, and the import's matches, free names, barcodes and row writes.
// Column names come from PRAGMA table_info (the file's members are checked against
// them); every value is bound. One store serves one import: the items it matches by name
// and type are read once, then follow its own writes.
#include "korval_pos/services/catalogue_file_reader.h"
#include "korval_pos/services/helpers/data_access_helper.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korval {

enum class CatalogueTable { Units, Categories, Items, ItemUnits };

class CatalogueExchangeStore : public DataAccessHelper {
public:
    CatalogueExchangeStore(SqliteDatabase& database, DatabaseListener* listener);

    static QString tableName(CatalogueTable table);

    CatalogueColumns columns() const;

    struct RowCounts {
        int categories = 0;
        int items = 0;
        int itemUnits = 0;
        int units = 0;
    };
    RowCounts counts() const;
    // Every row as stored, by "name ASC" (categories, units).
    std::vector<Json> rowsByName(CatalogueTable table) const;

    // The first row the database returns for the import's duplicate rules: units by
    // Arabic or English name, categories and items by name and type (a category's
    // missing type and "" alike), sale units by barcode.
    std::optional<Json> firstMatch(CatalogueTable table, const Json& row) const;
    // The id firstMatch(Items, row) would give.
    std::optional<QString> firstItemMatch(const Json& row);
    // Some row has this value in "name" (or "nameEn" when `english`).
    bool nameTaken(CatalogueTable table, const QString& name, bool english = false) const;
    // Some sale unit other than `exceptId` carries this barcode.
    bool barcodeTaken(const QString& serialNo, const QString& exceptId = {});
    bool exists(CatalogueTable table, const QString& id) const;
    // The name of the item whose sale unit, other than `exceptId`, holds the PLU number
    // (however many leading zeros it is stored with); none when no unit does.
    std::optional<QString> pluCodeHolder(int number, const QString& exceptId) const;
    // The sale units of an item in row order.
    std::vector<Json> saleUnitsOf(const QString& itemId) const;

    // Consumes the row's values.
    void insertRow(CatalogueTable table, Json& row);
    void updateRow(CatalogueTable table, const QString& id, const Json& values);
    // The upload queue's row for the record (inside the caller's transaction).
    void announceRow(CatalogueTable table, const QString& id, RecordOp operation) const;
    // The catalogue's screens read their tables again once the import commits.
    void refreshScreensAfterCommit();
    // Inside the caller's transaction, around many inserts: the item search index is
    // not kept row by row while new items and sale units go in, but brought up to date
    // for them at the end, which also puts its insert triggers back. A failure between
    // the two rolls back with the transaction, triggers included.
    void beginBulkInsert();
    void endBulkInsert();

private:
    struct NameAndTypeHash {
        std::size_t operator()(const std::pair<std::string, std::string>& key) const;
    };
    using ItemsByNameAndType = std::unordered_map<std::pair<std::string, std::string>, std::string, NameAndTypeHash>;
    void noteItem(const Json& row);
    struct SaleUnitBarcodes {
        std::unordered_map<std::string, std::vector<std::string>> unitsOf;  // by barcode
        std::unordered_map<std::string, std::string> barcodeOf;             // by sale unit
        void note(const std::string& unitId, const Json& serialNo);
        void forget(const std::string& unitId);
    };

    std::optional<ItemsByNameAndType> m_itemsByNameAndType;  // read at the first match
    std::optional<SaleUnitBarcodes> m_barcodes;              // read at the first question
    // INSERT texts by table and member names: a catalogue's rows share a few shapes.
    using InsertSql = std::map<std::pair<CatalogueTable, std::vector<std::string>>, QString>;
    InsertSql m_insertSql;
    std::map<CatalogueTable, InsertSql::iterator> m_lastInsert;  // the shape each table used last
    // The last item and sale unit rows before a bulk insert began.
    struct BulkMarks {
        long long items = 0;
        long long units = 0;
    };
    std::optional<BulkMarks> m_bulk;
};

}  // namespace korval
