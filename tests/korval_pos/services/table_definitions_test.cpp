// A new file against an independent list of what the declared schema must hold.
// The lists here are written out by hand on purpose: they catch transcription
// errors in the table definitions.
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/table_definitions.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace korval {
namespace {

struct TableCounts {
    const char* name;
    int columns;
    int indexes;
};

// Declaration order, with the column and index count of each table.
const std::vector<TableCounts> kExpectedTables = {
    {"users", 7, 2},
    {"categories", 9, 3},
    {"items", 19, 4},
    {"item_units", 15, 5},
    {"units", 5, 1},
    {"accounts", 17, 4},
    {"sessions", 8, 3},
    {"sales", 26, 10},
    {"sales_items", 17, 3},
    {"sell_fees", 15, 1},
    {"purchases", 18, 4},
    {"purchases_items", 14, 3},
    {"bonds", 14, 6},
    {"journal_entries", 12, 7},
    {"journal_entry_lines", 9, 2},
    {"fixed_assets", 20, 4},
    {"depreciation_runs", 10, 2},
    {"restaurant_tables", 8, 2},
    {"fee_definitions", 17, 2},
    {"device", 32, 1},
    {"stock_movements", 14, 5},
    {"financial_periods", 24, 4},
    {"sync_queue", 8, 4},
    {"sync_metadata", 6, 0},
    {"pos_printers", 7, 3},
    {"pos_terminals", 8, 2},
    {"price_previews", 12, 4},
    {"price_preview_items", 11, 2},
    {"purchase_orders", 12, 4},
    {"purchase_order_items", 11, 2},
    {"cost_centers", 8, 3},
    {"boms", 11, 2},
    {"bom_items", 8, 2},
    {"work_orders", 15, 4},
    {"work_order_materials", 8, 2},
    {"pos_pending_links", 2, 0},
    {"lan_request_replies", 8, 2},
};

// Compared as a whole set with the unique indexes found in the database, so a missing one and an
// extra one both fail. A new unique index needs its name here and a higher count in
// EachTableHasItsColumnAndIndexCounts.
const QSet<QString> kUniqueIndexes = {
    "idx_users_username",   "idx_accounts_accountNo",       "idx_depreciation_runs_period",
    "idx_device_uuid",      "idx_financial_periods_unique", "idx_pos_terminals_token",
    "idx_lan_request_replies_key",
};

// Every declared DEFAULT as PRAGMA table_info shows it. syncStatus (0) and
// lastModified ('CURRENT_TIMESTAMP') are checked separately.
const std::map<QString, QString> kDefaults = {
    {"categories.globalDiscountEnabled", "0"},
    {"categories.reorderIndex", "9999"},
    {"items.isProductionItem", "0"},
    {"items.deleted", "0"},
    {"item_units.isScaleItem", "0"},
    {"accounts.archived", "0"},
    {"sales.orderType", "'dineIn'"},
    {"sales.status", "'closed'"},
    {"sales_items.category", "''"},
    {"sales_items.discount", "0"},
    {"sales_items.extras", "''"},
    {"sell_fees.amount", "0"},
    {"sell_fees.tax", "0"},
    {"sell_fees.taxable", "0"},
    {"sell_fees.refundable", "1"},
    {"sell_fees.isDiscount", "0"},
    {"bonds.serialNo", "''"},
    {"journal_entries.serialNo", "''"},
    {"journal_entry_lines.accountNo", "''"},
    {"journal_entry_lines.accountName", "''"},
    {"journal_entry_lines.debit", "0"},
    {"journal_entry_lines.credit", "0"},
    {"fixed_assets.salvageValue", "0"},
    {"fixed_assets.status", "'active'"},
    {"fixed_assets.accumulatedDepreciation", "0"},
    {"restaurant_tables.reorderIndex", "9999"},
    {"restaurant_tables.active", "1"},
    {"restaurant_tables.createdAt", "'CURRENT_TIMESTAMP'"},
    {"fee_definitions.calcMode", "'fixed'"},
    {"fee_definitions.percent", "0"},
    {"fee_definitions.fixedAmount", "0"},
    {"fee_definitions.taxable", "0"},
    {"fee_definitions.refundable", "1"},
    {"fee_definitions.isDiscount", "0"},
    {"fee_definitions.autoApply", "0"},
    {"fee_definitions.accountId", "''"},
    {"fee_definitions.accountNo", "''"},
    {"lan_request_replies.digest", "''"},
    {"fee_definitions.accountName", "''"},
    {"fee_definitions.sortOrder", "9999"},
    {"fee_definitions.isActive", "1"},
    {"device.currentJournalEntry", "'000000000'"},
    {"device.globalDiscountPerc", "0"},
    {"device.costAccountingEnabled", "0"},
    {"device.defaultLaborRate", "0"},
    {"device.defaultMachineRate", "0"},
    {"device.closeEvery", "3"},
    {"device.lastClosing", "'2025-05-12 00:00:00'"},
    {"device.createdAt", "'2025-05-12 00:00:00'"},
    {"device.posTerminalMode", "0"},
    {"financial_periods.status", "'open'"},
    {"financial_periods.totalRevenue", "0.0"},
    {"financial_periods.totalExpenses", "0.0"},
    {"financial_periods.netIncome", "0.0"},
    {"financial_periods.totalAssets", "0.0"},
    {"financial_periods.totalLiabilities", "0.0"},
    {"financial_periods.totalEquity", "0.0"},
    {"financial_periods.isYearEnd", "0"},
    {"sync_queue.retryCount", "0"},
    {"sync_queue.createdAt", "'CURRENT_TIMESTAMP'"},
    {"sync_metadata.errorCount", "0"},
    {"sync_metadata.totalRecordsSynced", "0"},
    {"pos_printers.isPrimary", "0"},
    {"pos_printers.categories", "''"},
    {"price_previews.tax", "0"},
    {"price_previews.discount", "0"},
    {"price_previews.total", "0"},
    {"price_preview_items.tax", "0"},
    {"price_preview_items.taxPerc", "0"},
    {"price_preview_items.discount", "0"},
    {"purchase_orders.tax", "0"},
    {"purchase_orders.discount", "0"},
    {"purchase_orders.total", "0"},
    {"purchase_order_items.tax", "0"},
    {"purchase_order_items.taxPerc", "0"},
    {"purchase_order_items.discount", "0"},
    {"cost_centers.archived", "0"},
    {"cost_centers.sortOrder", "9999"},
    {"boms.revision", "1"},
    {"boms.isActive", "1"},
    {"boms.productionMode", "'auto'"},
    {"bom_items.qty", "0"},
    {"work_orders.qtyOrdered", "0"},
    {"work_orders.qtyCompleted", "0"},
    {"work_orders.qtyScrap", "0"},
    {"work_orders.status", "'open'"},
    {"work_order_materials.qtyIssued", "0"},
    {"work_order_materials.costPerUnit", "0"},
};

// Every NOT NULL column other than the "id" primary keys (which all carry it, but
// for sync_queue's integer row number).
const QSet<QString> kNotNull = {
    "items.unit", "items.deleted", "sales_items.category",
    "sell_fees.saleId", "sell_fees.name", "sell_fees.amount", "sell_fees.tax",
    "bonds.serialNo", "bonds.fromAccount", "bonds.fromName", "bonds.toAccount", "bonds.toName", "bonds.user",
    "bonds.userName", "bonds.type", "bonds.price", "bonds.createdAt",
    "journal_entries.serialNo", "journal_entries.date", "journal_entries.type", "journal_entries.user",
    "journal_entries.userName", "journal_entries.createdAt",
    "journal_entry_lines.journalEntryId", "journal_entry_lines.accountId", "journal_entry_lines.accountNo",
    "journal_entry_lines.accountName", "journal_entry_lines.debit", "journal_entry_lines.credit",
    "fixed_assets.name", "fixed_assets.category", "fixed_assets.acquisitionDate", "fixed_assets.acquisitionCost",
    "fixed_assets.salvageValue", "fixed_assets.usefulLifeMonths", "fixed_assets.assetAccountId",
    "fixed_assets.accumDeprAccountId", "fixed_assets.deprExpenseAccountId", "fixed_assets.status",
    "fixed_assets.accumulatedDepreciation",
    "depreciation_runs.year", "depreciation_runs.month", "depreciation_runs.runAt", "depreciation_runs.runByUser",
    "depreciation_runs.journalEntryId", "depreciation_runs.assetCount", "depreciation_runs.totalAmount",
    "restaurant_tables.name", "restaurant_tables.reorderIndex", "restaurant_tables.active",
    "fee_definitions.name", "fee_definitions.calcMode", "fee_definitions.percent", "fee_definitions.fixedAmount",
    "fee_definitions.taxable", "fee_definitions.refundable", "fee_definitions.isDiscount", "fee_definitions.autoApply",
    "fee_definitions.accountId", "fee_definitions.sortOrder", "fee_definitions.isActive",
    "device.uuid", "device.companyName", "device.shopName", "device.currentSell", "device.currentBuy",
    "device.currentBond", "device.currentJournalEntry", "device.globalDiscountPerc", "device.taxPerc",
    "device.closeEvery", "device.lastClosing", "device.createdAt",
    "stock_movements.itemUnit", "stock_movements.type", "stock_movements.quantity", "stock_movements.user",
    "stock_movements.createdAt",
    "financial_periods.periodName", "financial_periods.startDate", "financial_periods.endDate",
    "financial_periods.status", "financial_periods.totalRevenue", "financial_periods.totalExpenses",
    "financial_periods.netIncome", "financial_periods.totalAssets", "financial_periods.totalLiabilities",
    "financial_periods.totalEquity", "financial_periods.isYearEnd", "financial_periods.createdAt",
    "sync_queue.tableName", "sync_queue.recordId", "sync_queue.operation",
    "sync_metadata.tableName", "sync_metadata.lastSync",
    "pos_printers.name", "pos_printers.address", "pos_printers.type", "pos_printers.isPrimary",
    "pos_printers.categories",
    "pos_terminals.nickname", "pos_terminals.token", "pos_terminals.registeredAt",
    "pos_pending_links.terminalId", "pos_pending_links.requestedAt",
    "lan_request_replies.terminalId", "lan_request_replies.requestId", "lan_request_replies.status",
    "lan_request_replies.contentType", "lan_request_replies.body", "lan_request_replies.createdAt", "lan_request_replies.digest",
    "price_previews.previewNo", "price_previews.user", "price_previews.userName", "price_previews.tax",
    "price_previews.discount", "price_previews.total", "price_previews.createdAt",
    "price_preview_items.previewId", "price_preview_items.item", "price_preview_items.name",
    "price_preview_items.unit", "price_preview_items.unitName", "price_preview_items.qty",
    "price_preview_items.price", "price_preview_items.tax", "price_preview_items.taxPerc",
    "price_preview_items.discount",
    "purchase_orders.orderNo", "purchase_orders.user", "purchase_orders.userName", "purchase_orders.tax",
    "purchase_orders.discount", "purchase_orders.total", "purchase_orders.createdAt",
    "purchase_order_items.orderId", "purchase_order_items.item", "purchase_order_items.name",
    "purchase_order_items.unit", "purchase_order_items.unitName", "purchase_order_items.qty",
    "purchase_order_items.price", "purchase_order_items.tax", "purchase_order_items.taxPerc",
    "purchase_order_items.discount",
    "cost_centers.name", "boms.itemId", "bom_items.bomId", "bom_items.itemId", "bom_items.qty",
    "work_orders.itemId", "work_order_materials.workOrderId", "work_order_materials.itemId",
};

// GoogleTest builds a new fixture object for each test, so each test gets its own directory and
// database file, and rows inserted by one are not seen by another.
class FreshDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp at once, so no database is opened under a directory
        // that could not be made.
        ASSERT_TRUE(dir.isValid());
        db = SqliteDatabase::open(dir.filePath("tolva.db"));
        SchemaMigrator::initSchema(*db);
    }
    std::vector<Json> tableInfo(const QString& table)
    {
        return db->query(QStringLiteral("SELECT * FROM pragma_table_info(?) ORDER BY cid"), {jText(table)});
    }
    // Builds the "table.column" form used in kDefaults and kNotNull, for example "items.unit", so
    // results can be compared with those lists directly.
    static QString key(const QString& table, const Json& column) { return table + '.' + qs(column["name"]); }

    // Must stay declared before db. Members are destroyed in reverse order, so the connection
    // closes first and the directory is removed after it; some platforms refuse to delete a file
    // that is still open.
    QTemporaryDir dir;
    std::unique_ptr<SqliteDatabase> db;
};

TEST_F(FreshDatabaseTest, HasVersionOneAndExactlyTheDeclaredTablesInOrder)
{
    EXPECT_EQ(db->userVersion(), 1);
    // An underscore in LIKE matches any character, so the two search prefixes escape it; the
    // doubled backslash in C++ reaches SQL as one. The sqlite_ filter drops SQLite's own tables,
    // such as sqlite_sequence, which AUTOINCREMENT brings in. On a fresh file rowid order in
    // sqlite_master is creation order, which lets the list be compared in sequence.
    const auto rows = db->query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
        "AND name NOT LIKE 'item\\_search%' ESCAPE '\\' AND name NOT LIKE 'sales\\_search%' ESCAPE '\\' "
        "AND name NOT IN ('sales_listed_count', 'sales_list_marks', 'ledger_postings', 'ledger_line_blocks', 'ledger_checkpoints', 'ledger_checkpoint_sums') ORDER BY rowid"));
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r["name"]);
    std::vector<std::string> expected;
    for (const auto& t : kExpectedTables) expected.emplace_back(t.name);
    // Comparing vectors rather than sets makes the order of creation part of the check: swapping
    // two tables fails even when both exist.
    EXPECT_EQ(names, expected);
    // The two lists are already equal here, so this number guards the hand-written list itself: a
    // table added to both the schema and kExpectedTables still has to be counted here.
    EXPECT_EQ(names.size(), 37u);
    // Beside them, the search indexes and the kept counts, with their triggers.
    for (const QString& name : TableDefinitions::itemSearchObjects() + TableDefinitions::salesSearchIndex().objects +
                                   TableDefinitions::listedSalesCount().objects + TableDefinitions::salesListMarks().objects +
                                   TableDefinitions::ledgerPostings().objects + TableDefinitions::ledgerLineBlocks().objects +
                                   TableDefinitions::ledgerCheckpoints().objects)
        EXPECT_TRUE(db->queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE name = ?"), {jText(name)}))
            << name.toStdString();
}

TEST_F(FreshDatabaseTest, EachTableHasItsColumnAndIndexCounts)
{
    // These totals run over the whole table list and are compared with fixed numbers after the
    // loop.
    int columns = 0, indexes = 0, unique = 0;
    QSet<QString> uniqueNames;
    for (const auto& t : kExpectedTables) {
        SCOPED_TRACE(t.name);
        const QString table = QString::fromLatin1(t.name);
        EXPECT_EQ(static_cast<int>(tableInfo(table).size()), t.columns);
        // Origin 'c' keeps the indexes made by CREATE INDEX; those SQLite makes for primary key or
        // UNIQUE constraints have other origins. The column name unique is an SQL keyword and
        // therefore has to be quoted.
        const auto list = db->query(
            QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) WHERE origin = 'c'"), {jText(table)});
        EXPECT_EQ(static_cast<int>(list.size()), t.indexes);
        for (const auto& index : list) {
            const QString name = qs(index["name"]);
            // Index names share one namespace across a SQLite database, so the table name is part
            // of them: an index on users starts with "idx_users_", as in idx_users_username.
            EXPECT_TRUE(name.startsWith(QStringLiteral("idx_") + table + '_')) << ss(name);
            if (index["unique"] == 1) {
                ++unique;
                uniqueNames << name;
            }
        }
        // Sums the hand-written counts, not the ones read from the database. The totals below thus
        // check the list, while the two comparisons above tie the list to the schema.
        columns += t.columns;
        indexes += t.indexes;
    }
    // + the sale line of a return line, + the LAN links and replies, + an item's deleted mark and a shift's device
    EXPECT_EQ(columns, 235 + 217 + 1 + 10 + 2);
    // A table that gains an index needs its own row in kExpectedTables changed and this total as
    // well, along with the 114 in the sum at the end of the test.
    EXPECT_EQ(indexes, 114);
    EXPECT_EQ(unique, 7);
    EXPECT_EQ(uniqueNames, kUniqueIndexes);

    // Beside them, the kept ledger's own three and its blocks' one.
    const auto all = db->queryOne(
        QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'"));
    // Counts 118 indexes over the whole database, including those on tables that kExpectedTables
    // leaves out. SQLite's automatic indexes are named sqlite_autoindex_ and so on, and the name
    // filter drops them.
    EXPECT_EQ(all->at("n"), 114 + 3 + 1);
}

TEST_F(FreshDatabaseTest, EveryColumnHasExactlyItsDeclaredDefaultAndNullability)
{
    // Both collections are filled from the database and compared whole at the end, so an
    // undeclared default or constraint fails just as a lost one does.
    std::map<QString, QString> defaults;
    QSet<QString> notNull;
    for (const auto& t : kExpectedTables) {
        const QString table = QString::fromLatin1(t.name);
        for (const auto& c : tableInfo(table)) {
            const QString name = qs(c["name"]);
            const QString k = key(table, c);
            const QString dflt = c["dflt_value"].is_null() ? QString() : qs(c["dflt_value"]);
            // These two columns recur in many tables, so they are checked on the spot and kept out
            // of the map. They still pass through the nullability check below, where a NOT NULL on
            // either would show up as an extra entry.
            if (name == "syncStatus") {
                EXPECT_EQ(dflt, "0") << ss(k);
                EXPECT_EQ(c["type"], "INTEGER") << ss(k);
            } else if (name == "lastModified") {
                // The inner quotes matter: the default is the text 'CURRENT_TIMESTAMP', not
                // SQLite's keyword. A row that leaves the column out stores that word and not the
                // current time, as LeftOutColumnsTakeTheirDefaults shows.
                EXPECT_EQ(dflt, "'CURRENT_TIMESTAMP'") << ss(k);
                EXPECT_EQ(c["type"], "DATETIME") << ss(k);
            } else if (!dflt.isNull()) {
                // Keeps the default as SQL source text, so 0 and 0.0 are different entries:
                // financial_periods.totalRevenue must read "0.0" while sell_fees.amount must read
                // "0".
                defaults[k] = dflt;
            }
            // Only a primary key called "id" is skipped. The primary key of sync_metadata is
            // tableName, so it does reach the set and has to be listed in kNotNull.
            if (c["notnull"] == 1 && !(name == "id" && c["pk"] == 1)) notNull << k;
            // The id of sync_queue is an INTEGER row number that SQLite assigns, so the rules for
            // text ids do not fit it. In the other tables that have an id, it must be the first
            // column, TEXT, NOT NULL and the primary key.
            if (name == "id" && table != "sync_queue") {
                EXPECT_EQ(c["cid"], 0) << ss(k);
                EXPECT_EQ(c["type"], "TEXT") << ss(k);
                EXPECT_EQ(c["notnull"], 1) << ss(k);
                EXPECT_EQ(c["pk"], 1) << ss(k);
            }
        }
    }
    EXPECT_EQ(defaults, kDefaults);
    EXPECT_EQ(notNull, kNotNull);
}

// Whole column lists of a sample of tables, type and constraints included.
TEST_F(FreshDatabaseTest, SampleTablesHaveTheirExactColumnLists)
{
    // The lists are compared as text with the stored CREATE statement, so column order, spacing,
    // the order of constraints and the spelling of a default all count. Even "DEFAULT 0" in place
    // of "DEFAULT 0.0" fails.
    const std::map<QString, QString> expected = {
        {"users",
         "id TEXT PRIMARY KEY NOT NULL, name TEXT, username TEXT, roles TEXT, password TEXT, syncStatus INTEGER DEFAULT 0, "
         "lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP'"},
        {"items",
         "id TEXT PRIMARY KEY NOT NULL, name TEXT, nameEn TEXT, taxPerc REAL, price REAL, type TEXT, unit TEXT NOT NULL, "
         "image TEXT, category TEXT, categoryName TEXT, qty REAL, lowStockThreshold INTEGER, qtyReminderEnabled INTEGER, "
         "expiryReminderEnabled INTEGER, isProductionItem INTEGER DEFAULT 0, reorderIndex INTEGER, syncStatus INTEGER "
         "DEFAULT 0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP', deleted INTEGER NOT NULL DEFAULT 0"},
        {"sales",
         "id TEXT PRIMARY KEY NOT NULL, invoiceId TEXT, invoiceNo TEXT, customer TEXT, customerName TEXT, customerTaxNo "
         "TEXT, customerPhone TEXT, user TEXT, userName TEXT, type TEXT, cash REAL, ePayment REAL, tax REAL, discount "
         "REAL, total REAL, paid REAL, address TEXT, tableId TEXT, tableName TEXT, waiter TEXT, waiterName TEXT, "
         "orderType TEXT DEFAULT 'dineIn', status TEXT DEFAULT 'closed', createdAt DATETIME, syncStatus INTEGER DEFAULT "
         "0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP'"},
        {"purchases_items",
         "id TEXT PRIMARY KEY NOT NULL, item TEXT, unit TEXT, unitName TEXT, unitNameEn TEXT, name TEXT, nameEn TEXT, qty "
         "REAL, price REAL, tax REAL, invoiceId TEXT, syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT "
         "'CURRENT_TIMESTAMP', expiryDate DATETIME"},
        {"device",
         "id TEXT PRIMARY KEY NOT NULL, uuid TEXT NOT NULL, companyName TEXT NOT NULL, shopName TEXT NOT NULL, shopNameEn "
         "TEXT, regNo TEXT, taxNo TEXT, currentSell TEXT NOT NULL, currentBuy TEXT NOT NULL, currentBond TEXT NOT NULL, "
         "currentJournalEntry TEXT NOT NULL DEFAULT '000000000', globalDiscountPerc REAL NOT NULL DEFAULT 0, "
         "costAccountingEnabled INTEGER DEFAULT 0, defaultLaborRate REAL DEFAULT 0, defaultMachineRate REAL DEFAULT 0, "
         "taxPerc REAL NOT NULL, address TEXT, addressEn TEXT, note TEXT, logo TEXT, contacts TEXT, closeEvery INTEGER "
         "NOT NULL DEFAULT 3, lastClosing DATETIME NOT NULL DEFAULT '2025-05-12 00:00:00', createdAt DATETIME NOT NULL "
         "DEFAULT '2025-05-12 00:00:00', syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT "
         "'CURRENT_TIMESTAMP', gainOnDisposalAccountId TEXT, lossOnDisposalAccountId TEXT, posTerminalMode INTEGER "
         "DEFAULT 0, primaryHost TEXT, primaryDeviceId TEXT, primaryDeviceName TEXT"},
        {"financial_periods",
         "id TEXT PRIMARY KEY NOT NULL, periodName TEXT NOT NULL, startDate DATETIME NOT NULL, endDate DATETIME NOT NULL, "
         "status TEXT NOT NULL DEFAULT 'open', openingBalances TEXT, closingBalances TEXT, totalRevenue REAL NOT NULL "
         "DEFAULT 0.0, totalExpenses REAL NOT NULL DEFAULT 0.0, netIncome REAL NOT NULL DEFAULT 0.0, totalAssets REAL "
         "NOT NULL DEFAULT 0.0, totalLiabilities REAL NOT NULL DEFAULT 0.0, totalEquity REAL NOT NULL DEFAULT 0.0, "
         "closedBy TEXT, closedAt DATETIME, notes TEXT, adjustmentEntries TEXT, isYearEnd INTEGER NOT NULL DEFAULT 0, "
         "createdAt DATETIME NOT NULL, syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT "
         "'CURRENT_TIMESTAMP', beginningInventoryValue REAL, endingInventoryValue REAL, endingInventoryNote TEXT"},
        {"sync_queue",
         "id INTEGER PRIMARY KEY AUTOINCREMENT, tableName TEXT NOT NULL, recordId TEXT NOT NULL, operation TEXT NOT "
         "NULL, syncData TEXT, retryCount INTEGER DEFAULT 0, createdAt DATETIME DEFAULT 'CURRENT_TIMESTAMP', lastAttempt "
         "DATETIME"},
        {"sync_metadata",
         "tableName TEXT PRIMARY KEY NOT NULL, lastSync DATETIME NOT NULL, lastError TEXT, errorCount INTEGER DEFAULT 0, "
         "lastSuccessfulSync DATETIME, totalRecordsSynced INTEGER DEFAULT 0"},
        {"stock_movements",
         "id TEXT PRIMARY KEY NOT NULL, itemUnit TEXT NOT NULL, type TEXT NOT NULL, quantity REAL NOT NULL, "
         "priceAtTransaction REAL, reference TEXT, notes TEXT, user TEXT NOT NULL, workOrderId TEXT, costCenterId TEXT, "
         "productionRunId TEXT, createdAt DATETIME NOT NULL, syncStatus INTEGER DEFAULT 0, lastModified DATETIME "
         "DEFAULT 'CURRENT_TIMESTAMP'"},
    };
    for (const auto& [table, columns] : expected) {
        SCOPED_TRACE(ss(table));
        const auto row = db->queryOne(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"),
                                      {jText(table)});
        // A missing table ends the test here, since the next check reads the row.
        ASSERT_TRUE(row.has_value());
        // SQLite keeps the statement as written, less "IF NOT EXISTS".
        EXPECT_EQ(qs(row->at("sql")), QStringLiteral("CREATE TABLE ") + table + " (" + columns + ")");
    }
}

TEST_F(FreshDatabaseTest, SampleIndexesCoverTheirDeclaredColumns)
{
    // The two partial indexes use IS NOT 'open' so that a sale with a null status is included;
    // with <> the comparison would give null and the row would be left out. SQLite uses a partial
    // index only when the query's own condition implies the index's, so queries have to match this
    // wording.
    const std::map<QString, QString> expected = {
        {"idx_users_username", "CREATE UNIQUE INDEX idx_users_username ON users (username)"},
        {"idx_sales_open", "CREATE INDEX idx_sales_open ON sales (status, tableId)"},
        {"idx_sales_invoiceId", "CREATE INDEX idx_sales_invoiceId ON sales (invoiceId)"},
        {"idx_sales_listed_ids", "CREATE INDEX idx_sales_listed_ids ON sales (id) WHERE status IS NOT 'open'"},
        {"idx_sales_listed_amounts", "CREATE INDEX idx_sales_listed_amounts ON sales (total, id) WHERE status IS NOT 'open'"},
        {"idx_sales_user_createdAt", "CREATE INDEX idx_sales_user_createdAt ON sales (user, createdAt)"},
        {"idx_journal_entries_source", "CREATE INDEX idx_journal_entries_source ON journal_entries (sourceType, sourceId)"},
        {"idx_depreciation_runs_period", "CREATE UNIQUE INDEX idx_depreciation_runs_period ON depreciation_runs (year, month)"},
        {"idx_financial_periods_dates", "CREATE INDEX idx_financial_periods_dates ON financial_periods (startDate, endDate)"},
        {"idx_financial_periods_unique",
         "CREATE UNIQUE INDEX idx_financial_periods_unique ON financial_periods (startDate, endDate)"},
        {"idx_boms_item_active_rev", "CREATE INDEX idx_boms_item_active_rev ON boms (itemId, isActive, revision)"},
        {"idx_item_units_serialNo", "CREATE INDEX idx_item_units_serialNo ON item_units (serialNo)"},
        {"idx_item_units_pluCode", "CREATE INDEX idx_item_units_pluCode ON item_units (pluCode)"},
        {"idx_work_order_materials_wo", "CREATE INDEX idx_work_order_materials_wo ON work_order_materials (workOrderId)"},
        {"idx_units_sync", "CREATE INDEX idx_units_sync ON units (syncStatus, lastModified)"},
    };
    for (const auto& [name, sql] : expected) {
        const auto row = db->queryOne(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"),
                                      {jText(name)});
        // The trace names no index here, so the message carries the name of the one that is
        // missing.
        ASSERT_TRUE(row.has_value()) << ss(name);
        EXPECT_EQ(qs(row->at("sql")), sql);
    }
}

// Looks at the declarations alone, without a database, so a mistake is reported by column or index
// name and not as a failed CREATE statement.
TEST(TableDefinitionsTest, DeclarationsAreConsistent)
{
    const auto tables = TableDefinitions::getAllTables();
    // Has to be fatal: the loop below uses the same position in both lists, and a longer tables
    // list would read past the end of kExpectedTables.
    ASSERT_EQ(tables.size(), kExpectedTables.size());
    // Kept outside the loop because index names must differ across the whole database, whereas
    // column names only have to differ within their own table.
    QSet<QString> indexNames;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto& t = tables[i];
        EXPECT_EQ(t.name, QString::fromLatin1(kExpectedTables[i].name));
        QSet<QString> columns;
        for (const auto& c : t.columns) {
            // The names stand unquoted in the CREATE statements, so one with a space or a quote in
            // it would break the SQL.
            EXPECT_TRUE(SqliteDatabase::isPlainIdentifier(c.name)) << ss(c.name);
            EXPECT_FALSE(columns.contains(c.name)) << "duplicate column " << ss(t.name + '.' + c.name);
            columns << c.name;
            EXPECT_NE(c.type, ColumnType::blob);
        }
        for (const auto& index : t.indexes) {
            // An index carries its table's name as well as sitting in that table's list, and the
            // two have to agree. An index copied from another table with the old name left in it
            // fails here.
            EXPECT_EQ(index.tableName, t.name);
            EXPECT_FALSE(indexNames.contains(index.name)) << ss(index.name);
            indexNames << index.name;
            // The set holds only this table's columns and is complete by now, so an index over a
            // misspelt or foreign column is caught along with the index it belongs to.
            for (const auto& c : index.columns) EXPECT_TRUE(columns.contains(c)) << ss(index.name + ": " + c);
        }
    }
    // Built afresh on every call: changing one list leaves the next untouched.
    auto first = TableDefinitions::getAllTables();
    // Empties the users table in this copy only. The next call must still give its 7 columns,
    // which would fail if the function handed out a shared list.
    first[0].columns.clear();
    EXPECT_EQ(TableDefinitions::getAllTables()[0].columns.size(), 7u);
}

// ---- what the schema itself enforces ----

class SchemaRulesTest : public FreshDatabaseTest {};

TEST_F(SchemaRulesTest, LeftOutColumnsTakeTheirDefaults)
{
    // Comparing the dumped row checks the value, its JSON type and the order of the keys, which
    // follows the SELECT.
    db->insert(QStringLiteral("units"), Json{{"id", "u1"}, {"name", "kg"}});
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT syncStatus, lastModified FROM units"))->dump(),
              R"({"syncStatus":0,"lastModified":"CURRENT_TIMESTAMP"})");

    // Apart from id, a sale has no NOT NULL column, so an id alone is accepted and the row reads
    // as a closed dine-in sale.
    db->insert(QStringLiteral("sales"), Json{{"id", "s1"}});
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT orderType, status FROM sales"))->dump(),
              R"({"orderType":"dineIn","status":"closed"})");
    db->insert(QStringLiteral("sales_items"), Json{{"id", "l1"}});
    // The discount comes back as 0.0 although its default is written 0, because the column is
    // REAL; syncStatus above is INTEGER and stays 0.
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT category, discount, extras FROM sales_items"))->dump(),
              R"({"category":"","discount":0.0,"extras":""})");

    // Besides id, the row gives just the seven NOT NULL columns that have no default. The columns
    // read back below are also NOT NULL, and the insert succeeds only because their defaults fill
    // them.
    db->insert(QStringLiteral("device"), Json{{"id", "d"},
                                              {"uuid", "u"},
                                              {"companyName", "c"},
                                              {"shopName", "s"},
                                              {"currentSell", "000000000"},
                                              {"currentBuy", "000000000"},
                                              {"currentBond", "000000000"},
                                              {"taxPerc", 15.0}});
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT currentJournalEntry, globalDiscountPerc, closeEvery, lastClosing, "
                                          "createdAt FROM device"))
                  ->dump(),
              R"({"currentJournalEntry":"000000000","globalDiscountPerc":0.0,"closeEvery":3,)"
              R"("lastClosing":"2025-05-12 00:00:00","createdAt":"2025-05-12 00:00:00"})");

    // The four columns beside id are those that are NOT NULL without a default. Status and the
    // totals are NOT NULL too, but may be left out.
    db->insert(QStringLiteral("financial_periods"),
               Json{{"id", "p"}, {"periodName", "Q1"}, {"startDate", "2025-01-01"}, {"endDate", "2025-03-31"},
                    {"createdAt", "2025-04-01"}});
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT status, totalRevenue, totalEquity FROM financial_periods"))->dump(),
              R"({"status":"open","totalRevenue":0.0,"totalEquity":0.0})");
}

TEST_F(SchemaRulesTest, NotNullWithoutDefaultIsRefused)
{
    struct Case {
        const char* table;
        Json row;  // lacks one required column
    };
    // Each row lacks exactly one required column, so a refusal can be put down to that column:
    // unit, saleId, name, itemUnit, createdAt and taxPerc in turn. A column that becomes required
    // later has to be added to these rows, or they would be refused for the wrong reason.
    const std::vector<Case> cases = {
        {"items", Json{{"id", "i"}}},
        {"sell_fees", Json{{"id", "f"}, {"name", "n"}}},
        {"sell_fees", Json{{"id", "f"}, {"saleId", "s"}}},
        {"stock_movements", Json{{"id", "m"}, {"type", "IN"}, {"quantity", 1}, {"user", "u"}, {"createdAt", "t"}}},
        {"stock_movements", Json{{"id", "m"}, {"itemUnit", "i"}, {"type", "IN"}, {"quantity", 1}, {"user", "u"}}},
        {"device", Json{{"id", "d"}, {"uuid", "u"}, {"companyName", "c"}, {"shopName", "s"}, {"currentSell", "0"},
                        {"currentBuy", "0"}, {"currentBond", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.dump());
        // Reaching the line after insert means the row was accepted. That is recorded as a failure
        // without stopping the loop, so the remaining cases still run.
        try {
            db->insert(QString::fromLatin1(c.table), c.row);
            ADD_FAILURE() << "accepted";
        } catch (const SqliteError& e) {
            // This is SQLite's extended code, 19 + 5 * 256 = 1299. The plain constraint code 19
            // would be the same for a duplicate, so it could not show which rule refused the row.
            EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_NOTNULL);
        }
    }
    // With them, and the defaulted NOT NULL columns left out, it is accepted.
    db->insert(QStringLiteral("sell_fees"), Json{{"id", "f"}, {"saleId", "s"}, {"name", "n"}});
    // The query has no WHERE clause: it relies on the refused sell_fees rows above having left
    // nothing behind, so that the accepted row is the only one.
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT amount, tax FROM sell_fees"))->dump(), R"({"amount":0.0,"tax":0.0})");
}

TEST_F(SchemaRulesTest, OnlyTheSixUniqueIndexesRefuseDuplicates)
{
    // With refused set, the second insert must fail on a unique index; otherwise both rows must go
    // in. The refused cases include one table for each name in kUniqueIndexes.
    struct Case {
        const char* table;
        Json row;  // inserted twice under two ids
        bool refused;
    };
    // The shared rows fill each NOT NULL column that has no default, so that uniqueness is the
    // only rule left that can refuse the second insert.
    const Json period{{"periodName", "Q"}, {"startDate", "2025-01-01"}, {"endDate", "2025-03-31"}, {"createdAt", "t"}};
    const Json device{{"uuid", "same"},    {"companyName", "c"}, {"shopName", "s"}, {"currentSell", "0"},
                      {"currentBuy", "0"}, {"currentBond", "0"}, {"taxPerc", 15}};
    // The unique index covers year and month alone, so a second run for month 3 of 2025 is refused
    // whatever its other values are.
    const Json run{{"year", 2025},        {"month", 3},       {"runAt", "t"},     {"runByUser", "u"},
                   {"journalEntryId", "j"}, {"assetCount", 1}, {"totalAmount", 1.0}};
    const Json terminal{{"nickname", "n"}, {"token", "same"}, {"registeredAt", "t"}};
    // A repeated serial number is accepted for bonds and journal entries: the schema does not
    // enforce numbering, so whatever hands out the numbers has to keep them apart.
    const Json bond{{"serialNo", "000000001"}, {"fromAccount", "a"}, {"fromName", "a"}, {"toAccount", "b"},
                    {"toName", "b"},           {"user", "u"},        {"userName", "u"}, {"type", "t"},
                    {"price", 1.0},            {"createdAt", "t"}};
    const Json entry{{"serialNo", "000000001"}, {"date", "d"}, {"type", "manual"}, {"user", "u"}, {"userName", "u"},
                     {"createdAt", "t"}};
    // The two inserts need different ids, or the primary key would refuse the second one before
    // uniqueness of the other columns is tested. The id is set first and update overwrites equal
    // keys, so the rows passed in must not hold an id of their own.
    auto withId = [](Json row, const char* id) {
        Json out{{"id", id}};
        out.update(row);
        return out;
    };
    const std::vector<Case> cases = {
        {"users", Json{{"username", "same"}}, true},
        {"accounts", Json{{"accountNo", "12101"}}, true},
        {"depreciation_runs", run, true},
        {"financial_periods", period, true},
        {"device", device, true},
        {"pos_terminals", terminal, true},
        {"lan_request_replies",
         Json{{"terminalId", "t"}, {"requestId", "order-01"}, {"status", 200}, {"contentType", ""}, {"body", ""},
              {"createdAt", "t"}},
         true},
        {"item_units", Json{{"serialNo", "629000"}}, false},
        {"sales", Json{{"invoiceNo", "000000001"}}, false},
        {"purchases", Json{{"invoiceNo", "000000001"}}, false},
        {"bonds", bond, false},
        {"journal_entries", entry, false},
        {"price_previews", Json{{"previewNo", "PV-20250101-0001"}, {"user", "u"}, {"userName", "u"}, {"createdAt", "t"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // Stands outside the try block on purpose: if the first row is refused, the case itself is
        // incomplete, and the exception fails the test instead of passing for a duplicate.
        db->insert(table, withId(c.row, "first"));
        if (c.refused) {
            try {
                db->insert(table, withId(c.row, "second"));
                ADD_FAILURE() << "duplicate accepted";
            } catch (const SqliteError& e) {
                // The extended code for a unique index is 19 + 8 * 256 = 2067. A clash of primary
                // keys has a different one, so this also confirms that the ids were not the cause.
                EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_UNIQUE);
            }
        } else {
            // Catches an index that was made unique by mistake, for example on
            // item_units.serialNo, where two units may share one number.
            EXPECT_NO_THROW(db->insert(table, withId(c.row, "second")));
        }
    }
}

TEST_F(SchemaRulesTest, SyncQueueRowNumbersAreNeverReused)
{
    const Json row{{"tableName", "sales"}, {"recordId", "r"}, {"operation", "CREATE"}};
    db->insert(QStringLiteral("sync_queue"), row);
    // The same record may stand in the table twice as far as the schema goes, since sync_queue has
    // no unique index. Keeping one row per record is left to the code that queues the changes.
    db->insert(QStringLiteral("sync_queue"), row);
    // On a fresh file the two rows are numbered 1 and 2, so last is 2 and the insert after the
    // removal must get 3. AUTOINCREMENT remembers the highest number given out; a plain INTEGER
    // PRIMARY KEY would start again at 1 in an emptied table, and an old row number could then
    // point at a different change.
    const long long last = db->lastInsertRowId();
    db->remove(QStringLiteral("sync_queue"), QString(), {});
    db->insert(QStringLiteral("sync_queue"), row);
    EXPECT_EQ(db->lastInsertRowId(), last + 1);
    // A row inserted directly gets the literal word as its createdAt, so code that reads the queue
    // cannot count on a time there unless the writer set one.
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT retryCount, createdAt FROM sync_queue"))->dump(),
              R"({"retryCount":0,"createdAt":"CURRENT_TIMESTAMP"})");
}

}  // namespace
}  // namespace korval
