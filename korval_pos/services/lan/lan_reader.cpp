/*
 * Opens the shop's file read-only at the first read and keeps that connection, with the helpers
 * built on it, for as long as the reader lives. LanReader holds them behind a plain struct of
 * references, so that users of its header need not include the helpers' own.
 */
#include "korval_pos/services/lan/lan_reader.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/sqlite_database.h"

namespace korval {

namespace {
// What the helpers stand on; they only read here, so they announce nothing.
struct LanReaderConnection {
    explicit LanReaderConnection(const QString& path)
        : database(SqliteDatabase::openReadOnly(path)),
          movements(*database, nullptr),
          stock(*database, nullptr, movements),
          items(*database, nullptr, stock),
          categories(*database, nullptr),
          units(*database, nullptr),
          fees(*database, nullptr)
    {
        // Room for a whole menu's pages: read again and again, they stay in memory.
        database->execute(QStringLiteral("PRAGMA cache_size = -32768"));
    }
    // Declared first: members are built in this order and destroyed in reverse, and the helpers
    // below refer to the open database.
    std::unique_ptr<SqliteDatabase> database;
    StockMovementHelper movements;
    StockLedger stock;
    ItemHelper items;
    CategoryHelper categories;
    UnitHelper units;
    FeeDefinitionHelper fees;
};

struct LanReaderOwned : LanReader::Helpers {
    // The base takes its references before `c` is moved into `connection`; they stay valid, since
    // the move hands over the pointer and leaves the object in place.
    explicit LanReaderOwned(std::unique_ptr<LanReaderConnection> c)
        : LanReader::Helpers{*c->database, c->items, c->categories, c->units, c->fees}, connection(std::move(c))
    {
    }
    std::unique_ptr<LanReaderConnection> connection;
};
}  // namespace

LanReader::LanReader(QString path) : m_path(std::move(path)) {}

LanReader::~LanReader() = default;

LanReader::Helpers& LanReader::helpers()
{
    // When opening throws, m_helpers stays empty and the next read tries again.
    if (!m_helpers) m_helpers = std::make_shared<LanReaderOwned>(std::make_unique<LanReaderConnection>(m_path));
    return *m_helpers;
}

}  // namespace korval
