/*
 * Declares the till's SQLite schema as data: base tables with their columns and indexes, and the
 * SQL of derived tables that triggers keep in step with them. Small helpers turn terse
 * declarations into definitions, which getAllTables() collects; the later methods return create
 * statements, object names and mostly a fill query for text search, the count and page marks of
 * listed sales, and the ledger. Nothing here runs SQL. Base tables have to exist before the
 * triggers placed on them, and a structure's statements come before its fill. The sales marks read
 * the filled sales count, while checkpoints and line blocks put triggers on ledger_postings, so
 * that table comes before both.
 */
#include "korval_pos/services/table_definitions.h"

namespace korval {

namespace {

using enum ColumnType;

// Bits that are combined with | in a declaration and taken apart again by col(). PrimaryKey |
// NotNull is 3, which contains bits 1 and 2 but not 4, so such a column is not auto-incremented. A
// new flag needs the next free power of two.
enum Flags : unsigned { None = 0, NotNull = 1, PrimaryKey = 2, AutoIncrement = 4 };

// Builds a column from the compact form used throughout the tables below. A column is nullable and
// has no default unless the call says so. PrimaryKey does not imply NotNull here: both bits are
// passed where both are wanted, as idColumn() does.
DatabaseColumn col(const char* name, ColumnType type, unsigned flags = None, ColumnDefault defaultValue = {})
{
    // Designated initialisers must follow the order in which DatabaseColumn declares its members,
    // so reordering that struct stops this from compiling. fromLatin1 reads one byte as one
    // character, which suits the plain ASCII names used here.
    return DatabaseColumn{.name = QString::fromLatin1(name),
                          .type = type,
                          .notNull = (flags & NotNull) != 0,
                          .primaryKey = (flags & PrimaryKey) != 0,
                          .autoIncrement = (flags & AutoIncrement) != 0,
                          .defaultValue = std::move(defaultValue)};
}

// The columns most tables share.
DatabaseColumn idColumn() { return col("id", text, PrimaryKey | NotNull); }
// A row inserted without a syncStatus starts at 0. Many tables index this column together with
// lastModified: the status comes first, so the rows in one state are found by a single seek and
// come out in order of their change time.
DatabaseColumn syncStatusColumn() { return col("syncStatus", integer, None, 0); }
// The default is the quoted word, not the SQL keyword: a constant, so the column
// can be added to a table that has rows.
DatabaseColumn lastModifiedColumn() { return col("lastModified", datetime, None, "CURRENT_TIMESTAMP"); }

// A short form of an index, filled by position in the lists below. The member order is therefore
// part of the format: a partial index that is not unique has to write out false in third place
// before it can give its where text in the fourth.
struct IndexDecl {
    const char* name;
    QStringList columns;
    bool unique = false;
    const char* where = nullptr;  // a partial index: the rows it holds
};
// Gives the third position of an IndexDecl a readable word. Leaving the position out keeps the
// member's default, false.
constexpr bool Unique = true;

// Turns a table's short declaration into a DatabaseTable. The columns are taken by value and moved
// in; the index declarations are only read, because the strings of the result are built from them.
DatabaseTable table(const char* name, std::vector<DatabaseColumn> columns, const std::vector<IndexDecl>& indexes)
{
    // The table's name is set first because the indexes added below copy it as their tableName.
    // This way a declaration names its table once and an index cannot be attached to another one
    // by a typing slip.
    DatabaseTable t{.name = QString::fromLatin1(name), .columns = std::move(columns), .indexes = {}};
    // A null where becomes a null QString, which marks a full index. Testing the pointer here
    // keeps the two cases apart: declarations without a condition never carry text in that member.
    for (const auto& index : indexes)
        t.indexes.push_back(DatabaseIndex{
            .name = QString::fromLatin1(index.name), .tableName = t.name, .columns = index.columns, .unique = index.unique,
            .where = index.where ? QString::fromLatin1(index.where) : QString()});
    return t;
}

// A link waits here, by its terminal, until the primary approves or rejects it; a
// terminal without a row is approved.
DatabaseTable tableDefinitionsPendingLinks()
{
    // The terminal's id is itself the primary key, so a terminal has at most one waiting link.
    // Asking again has to replace or update that row, since a second plain insert is refused.
    return table("pos_pending_links",
                 {
                     col("terminalId", text, PrimaryKey | NotNull),
                     col("requestedAt", datetime, NotNull),
                 },
                 {});
}

// A peer's write sent again under the same request id gets the kept reply.
DatabaseTable tableDefinitionsLanReplies()
{
    // The unique key joins terminal and request id, so two terminals may use the same request id
    // without meeting each other's reply, while one terminal cannot have two replies under one id.
    // The index on createdAt finds rows by age without scanning the stored bodies. The digest
    // column is NOT NULL with a constant default, which is what SQLite demands of such a column
    // when it is added to a table that has rows.
    return table("lan_request_replies",
                 {
                     idColumn(),
                     col("terminalId", text, NotNull),
                     col("requestId", text, NotNull),
                     col("status", integer, NotNull),
                     col("contentType", text, NotNull),
                     col("body", text, NotNull),
                     col("createdAt", datetime, NotNull),
                     // What the reply answered: the SHA-256 of method, path with query and
                     // body. Empty for replies kept before it was kept.
                     col("digest", text, NotNull, ""),
                 },
                 {
                     {"idx_lan_request_replies_key", {"terminalId", "requestId"}, Unique},
                     {"idx_lan_request_replies_created", {"createdAt"}},
                 });
}

}  // namespace

// Builds the definitions afresh at each call and returns them by value. A new create method has no
// effect until it is added to this list. The tables behind the search indexes, the sales count and
// marks, and the ledger postings are not in it: they come with their own SQL from the methods
// further down, since virtual tables, triggers and WITHOUT ROWID do not fit a DatabaseTable.
std::vector<DatabaseTable> TableDefinitions::getAllTables()
{
    return {
        createUsersTable(),
        createCategoriesTable(),
        createItemsTable(),
        createItemUnitsTable(),
        createUnitsTable(),
        createAccountsTable(),
        createSessionsTable(),
        createSalesTable(),
        createSalesItemsTable(),
        createSellFeesTable(),
        createPurchasesTable(),
        createPurchasesItemsTable(),
        createBondsTable(),
        createJournalEntriesTable(),
        createJournalEntryLinesTable(),
        createFixedAssetsTable(),
        createDepreciationRunsTable(),
        createRestaurantTablesTable(),
        createFeeDefinitionsTable(),
        createDeviceTable(),
        createStockMovementsTable(),
        createFinancialPeriodsTable(),
        createSyncQueueTable(),
        createSyncMetadataTable(),
        createPosPrinterTable(),
        createPosTerminalsTable(),
        createPricePreviewsTable(),
        createPricePreviewItemsTable(),
        createPurchaseOrdersTable(),
        createPurchaseOrderItemsTable(),
        createCostCentersTable(),
        createBomsTable(),
        createBomItemsTable(),
        createWorkOrdersTable(),
        createWorkOrderMaterialsTable(),
        tableDefinitionsPendingLinks(),
        tableDefinitionsLanReplies(),
    };
}

// ---- catalogue ----

DatabaseTable TableDefinitions::createUsersTable()
{
    // The unique index refuses a second user with the same username. SQLite treats NULLs as
    // different from one another in a unique index, so several users without a username can still
    // be stored.
    return table("users",
                 {
                     idColumn(),
                     col("name", text),
                     col("username", text),
                     col("roles", text),
                     col("password", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_users_username", {"username"}, Unique},
                     {"idx_users_sync", {"syncStatus", "lastModified"}},
                 });
}

// A category stored without a reorderIndex gets 9999. In ascending order it therefore comes after
// those given a smaller place, and several such categories tie, so a reader that needs a stable
// order has to add a second sort key.
DatabaseTable TableDefinitions::createCategoriesTable()
{
    return table("categories",
                 {
                     idColumn(),
                     col("name", text),
                     col("nameEn", text),
                     col("type", text),
                     col("image", text),
                     col("globalDiscountEnabled", integer, None, 0),
                     col("reorderIndex", integer, None, 9999),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_categories_type", {"type"}},
                     {"idx_categories_reorderIndex", {"reorderIndex"}},
                     {"idx_categories_sync", {"syncStatus", "lastModified"}},
                 });
}

// The item search triggers further down name this table's id, name and nameEn, so renaming one of
// them means changing that SQL as well. They link to an item by its rowid, not by its text id,
// which is why the table must keep its implicit rowid and cannot become WITHOUT ROWID. The deleted
// flag is NOT NULL with default 0, so an item counts as present unless it is marked.
DatabaseTable TableDefinitions::createItemsTable()
{
    return table("items",
                 {
                     idColumn(),
                     col("name", text),
                     col("nameEn", text),
                     col("taxPerc", real),
                     col("price", real),
                     col("type", text),
                     col("unit", text, NotNull),
                     col("image", text),
                     col("category", text),
                     col("categoryName", text),
                     col("qty", real),
                     col("lowStockThreshold", integer),
                     col("qtyReminderEnabled", integer),
                     col("expiryReminderEnabled", integer),
                     col("isProductionItem", integer, None, 0),
                     col("reorderIndex", integer),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                     // 1: deleted on the cloud but named by this till's documents.
                     col("deleted", integer, NotNull, 0),
                 },
                 {
                     {"idx_items_category", {"category"}},
                     {"idx_items_type", {"type"}},
                     {"idx_items_name", {"name"}},
                     {"idx_items_sync", {"syncStatus", "lastModified"}},
                 });
}

// The item column holds items.id, and serialNo is the barcode that item search collects. The index
// on item matters beyond lookups: the search triggers gather an item's barcodes again whenever a
// unit is added, removed, moved or given another barcode. The index on serialNo is not unique, so
// a barcode may belong to several units and a lookup must be ready for more than one row.
DatabaseTable TableDefinitions::createItemUnitsTable()
{
    return table("item_units",
                 {
                     idColumn(),
                     col("item", text),
                     col("unitId", text),
                     col("name", text),
                     col("nameEn", text),
                     col("serialNo", text),
                     col("price", real),
                     col("minSellPrice", real),
                     col("qty", real),
                     col("purchasePrice", real),
                     col("isScaleItem", integer, None, 0),
                     col("pluCode", text),
                     col("scaleUnit", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_item_units_item", {"item"}},
                     {"idx_item_units_unitId", {"unitId"}},
                     {"idx_item_units_serialNo", {"serialNo"}},
                     {"idx_item_units_pluCode", {"pluCode"}},  // a scale label's candidates
                     {"idx_item_units_sync", {"syncStatus", "lastModified"}},
                 });
}

// Nothing makes a unit's name unique here: two units may share a name and are told apart by id
// alone.
DatabaseTable TableDefinitions::createUnitsTable()
{
    return table("units",
                 {
                     idColumn(),
                     col("name", text),
                     col("nameEn", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_units_sync", {"syncStatus", "lastModified"}},
                 });
}

// ---- ledger ----

DatabaseTable TableDefinitions::createAccountsTable()
{
    // The unique index on accountNo lets a number be used once, though rows with a NULL number do
    // not clash. The ledger tables refer to an account by its id, so their triggers do not react
    // when an account's number or name changes.
    return table("accounts",
                 {
                     idColumn(),
                     col("name", text),
                     col("accountNo", text),
                     col("isGeneral", integer),
                     col("isPrimary", integer),
                     col("type", text),
                     col("subType", text),
                     col("phone", text),
                     col("balance", real),
                     col("creditLimit", real),
                     col("relatedTo", text),
                     col("taxNo", text),
                     col("parentNo", text),
                     col("address", text),
                     col("archived", integer, None, 0),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_accounts_accountNo", {"accountNo"}, Unique},
                     {"idx_accounts_type", {"type"}},
                     {"idx_accounts_parentNo", {"parentNo"}},
                     {"idx_accounts_sync", {"syncStatus", "lastModified"}},
                 });
}

// ---- trade ----

DatabaseTable TableDefinitions::createSessionsTable()
{
    // Both times are nullable, so a shift can be stored with a start and no finish yet. The device
    // column is nullable too and stands last, which allows it to be added to an existing table
    // without rewriting its rows.
    return table("sessions",
                 {
                     idColumn(),
                     col("user", text),
                     col("userName", text),
                     col("started", datetime),
                     col("finished", datetime),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                     // The uuid of the device that opened the shift; its own shifts only.
                     col("device", text),
                 },
                 {
                     {"idx_sessions_user", {"user"}},
                     {"idx_sessions_started", {"started"}},
                     {"idx_sessions_sync", {"syncStatus", "lastModified"}},
                 });
}

// A document stored without a status gets the default 'closed' and so counts as listed; one with
// an explicit NULL also does, because the test throughout is "status IS NOT 'open'" and not "<>".
// SQLite uses a partial index only when the query's own condition implies the index's, so a query
// should repeat that text. The two idx_sales_listed indexes also carry the work of the page marks
// below, which step 1000 rows along the id order or the amount order.
DatabaseTable TableDefinitions::createSalesTable()
{
    return table("sales",
                 {
                     idColumn(),
                     col("invoiceId", text),
                     col("invoiceNo", text),
                     col("customer", text),
                     col("customerName", text),
                     col("customerTaxNo", text),
                     col("customerPhone", text),
                     col("user", text),
                     col("userName", text),
                     col("type", text),
                     col("cash", real),
                     col("ePayment", real),
                     col("tax", real),
                     col("discount", real),
                     col("total", real),
                     col("paid", real),
                     col("address", text),
                     col("tableId", text),
                     col("tableName", text),
                     col("waiter", text),
                     col("waiterName", text),
                     col("orderType", text, None, "dineIn"),
                     col("status", text, None, "closed"),
                     col("createdAt", datetime),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_sales_invoiceNo", {"invoiceNo"}},
                     {"idx_sales_customer", {"customer"}},
                     {"idx_sales_createdAt", {"createdAt"}},
                     // A shift's documents: one user's in a span of time.
                     {"idx_sales_user_createdAt", {"user", "createdAt"}},
                     // The shift report's figures, read from the index alone; documents set
                     // aside are never in a shift.
                     {"idx_sales_shift",
                      {"user", "createdAt", "type", "invoiceId", "total", "cash", "ePayment", "tax", "paid", "syncStatus"},
                      false,
                      "syncStatus != -2"},
                     {"idx_sales_sync", {"syncStatus", "lastModified"}},
                     {"idx_sales_open", {"status", "tableId"}},
                     // Returns and notes name their sale.
                     {"idx_sales_invoiceId", {"invoiceId"}},
                     // The list's page in id order: only the listed documents, so that a jump
                     // deep into the list counts index entries without testing each one.
                     {"idx_sales_listed_ids", {"id"}, false, "status IS NOT 'open'"},
                     // The same by amount: its pages start after a page's last (total, id).
                     {"idx_sales_listed_amounts", {"total", "id"}, false, "status IS NOT 'open'"},
                 });
}

// The line has its own columns for the item's name, unit names and price beside the item id, so a
// document can be shown without a join to the items. The index on invoiceId gathers the lines of a
// document; the one on item finds where an item was sold. sourceLineId is nullable, since an
// ordinary sale line has no line it returns.
DatabaseTable TableDefinitions::createSalesItemsTable()
{
    return table("sales_items",
                 {
                     idColumn(),
                     col("item", text),
                     col("category", text, NotNull, ""),
                     col("unit", text),
                     col("unitName", text),
                     col("unitNameEn", text),
                     col("name", text),
                     col("nameEn", text),
                     col("qty", real),
                     col("price", real),
                     col("tax", real),
                     col("discount", real, None, 0),
                     col("invoiceId", text),
                     col("extras", text, None, ""),
                     // A return line's sale line (see SellItem::sourceLineId).
                     col("sourceLineId", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_sales_items_invoiceId", {"invoiceId"}},
                     {"idx_sales_items_item", {"item"}},
                     {"idx_sales_items_sync", {"syncStatus", "lastModified"}},
                 });
}

// Amount and tax are NOT NULL with default 0, so adding them up for a sale never turns into NULL.
// A fee stored without the flags is untaxed, refundable and not a discount. The feeDefinitionId
// may be NULL, but a name is required, so a fee stays readable without its definition.
DatabaseTable TableDefinitions::createSellFeesTable()
{
    return table("sell_fees",
                 {
                     idColumn(),
                     col("saleId", text, NotNull),
                     col("feeDefinitionId", text),
                     col("name", text, NotNull),
                     col("nameEn", text),
                     col("amount", real, NotNull, 0),
                     col("tax", real, NotNull, 0),
                     col("accountId", text),
                     col("accountNo", text),
                     col("accountName", text),
                     col("taxable", integer, None, 0),
                     col("refundable", integer, None, 1),
                     col("isDiscount", integer, None, 0),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_sell_fees_saleId", {"saleId"}},
                 });
}

// Shaped like the sales table but without a status, so there is no open state and no partial
// index. The number is indexed neither alone nor as unique: a lookup by invoiceNo reads the table,
// and the table itself does not refuse a repeated number.
DatabaseTable TableDefinitions::createPurchasesTable()
{
    return table("purchases",
                 {
                     idColumn(),
                     col("invoiceId", text),
                     col("supplier", text),
                     col("supplierName", text),
                     col("supplierTaxNo", text),
                     col("supplierInvoiceNo", text),
                     col("user", text),
                     col("userName", text),
                     col("invoiceNo", text),
                     col("type", text),
                     col("cash", real),
                     col("ePayment", real),
                     col("tax", real),
                     col("discount", real),
                     col("total", real),
                     col("createdAt", datetime),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_purchases_supplier", {"supplier"}},
                     {"idx_purchases_user", {"user"}},
                     {"idx_purchases_createdAt", {"createdAt"}},
                     {"idx_purchases_sync", {"syncStatus", "lastModified"}},
                 });
}

// The invoiceId ties a line to its purchase, and its index collects the lines of one document. The
// expiry date belongs to the bought line, not to the item, so two deliveries of one item can carry
// different dates; it stays NULL where none applies.
DatabaseTable TableDefinitions::createPurchasesItemsTable()
{
    return table("purchases_items",
                 {
                     idColumn(),
                     col("item", text),
                     col("unit", text),
                     col("unitName", text),
                     col("unitNameEn", text),
                     col("name", text),
                     col("nameEn", text),
                     col("qty", real),
                     col("price", real),
                     col("tax", real),
                     col("invoiceId", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                     col("expiryDate", datetime),
                 },
                 {
                     {"idx_purchases_items_invoiceId", {"invoiceId"}},
                     {"idx_purchases_items_item", {"item"}},
                     {"idx_purchases_items_sync", {"syncStatus", "lastModified"}},
                 });
}

// ---- vouchers, journal, assets ----

DatabaseTable TableDefinitions::createBondsTable()
{
    // A voucher becomes two rows of ledger_postings through the triggers below: toAccount is
    // debited and fromAccount credited, both with the price. The columns those triggers copy are
    // NOT NULL here because ledger_postings is NOT NULL there too: a NULL that got through would
    // make the trigger, and with it the voucher's own write, fail. Its createdAt serves as the
    // posting date.
    return table("bonds",
                 {
                     idColumn(),
                     col("serialNo", text, NotNull, ""),
                     col("fromAccount", text, NotNull),
                     col("fromName", text, NotNull),
                     col("toAccount", text, NotNull),
                     col("toName", text, NotNull),
                     col("user", text, NotNull),
                     col("userName", text, NotNull),
                     col("type", text, NotNull),
                     col("price", real, NotNull),
                     col("note", text),
                     col("createdAt", datetime, NotNull),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_bonds_serialNo", {"serialNo"}},
                     {"idx_bonds_fromAccount", {"fromAccount"}},
                     {"idx_bonds_toAccount", {"toAccount"}},
                     {"idx_bonds_user", {"user"}},
                     {"idx_bonds_createdAt", {"createdAt"}},
                     {"idx_bonds_sync", {"syncStatus", "lastModified"}},
                 });
}

// The head of a journal entry holds the date and serial number, while accounts and amounts stand
// in its lines. The ledger triggers watch id, serialNo and date, the head's share of a posting, so
// editing a note costs the ledger nothing. The paired index on sourceType and sourceId finds the
// entry made for a given document; an entry without such a source leaves both NULL.
DatabaseTable TableDefinitions::createJournalEntriesTable()
{
    return table("journal_entries",
                 {
                     idColumn(),
                     col("serialNo", text, NotNull, ""),
                     col("date", datetime, NotNull),
                     col("type", text, NotNull),
                     col("sourceType", text),
                     col("sourceId", text),
                     col("user", text, NotNull),
                     col("userName", text, NotNull),
                     col("note", text),
                     col("createdAt", datetime, NotNull),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_journal_entries_serialNo", {"serialNo"}},
                     {"idx_journal_entries_date", {"date"}},
                     {"idx_journal_entries_type", {"type"}},
                     {"idx_journal_entries_source", {"sourceType", "sourceId"}},
                     {"idx_journal_entries_user", {"user"}},
                     {"idx_journal_entries_createdAt", {"createdAt"}},
                     {"idx_journal_entries_sync", {"syncStatus", "lastModified"}},
                 });
}

// The index on journalEntryId is used whenever an entry is stored or changed, because the ledger
// triggers then collect its lines by it. Debit and credit are kept as real numbers here and
// rounded to whole cents line by line on their way into ledger_postings. The lines have no sync
// columns of their own, so a change to one has to be tracked on its entry.
DatabaseTable TableDefinitions::createJournalEntryLinesTable()
{
    return table("journal_entry_lines",
                 {
                     idColumn(),
                     col("journalEntryId", text, NotNull),
                     col("accountId", text, NotNull),
                     col("accountNo", text, NotNull, ""),
                     col("accountName", text, NotNull, ""),
                     col("debit", real, NotNull, 0),
                     col("credit", real, NotNull, 0),
                     col("costCenter", text),
                     col("note", text),
                 },
                 {
                     {"idx_journal_entry_lines_je", {"journalEntryId"}},
                     {"idx_journal_entry_lines_account", {"accountId"}},
                 });
}

// Cost, life in months and the three account ids have no default, so an asset cannot be stored
// without them. The disposal columns are nullable and apply only once an asset has been disposed
// of. A new row counts as active with nothing depreciated so far.
DatabaseTable TableDefinitions::createFixedAssetsTable()
{
    return table("fixed_assets",
                 {
                     idColumn(),
                     col("name", text, NotNull),
                     col("nameEn", text),
                     col("category", text, NotNull),
                     col("acquisitionDate", datetime, NotNull),
                     col("acquisitionCost", real, NotNull),
                     col("salvageValue", real, NotNull, 0),
                     col("usefulLifeMonths", integer, NotNull),
                     col("assetAccountId", text, NotNull),
                     col("accumDeprAccountId", text, NotNull),
                     col("deprExpenseAccountId", text, NotNull),
                     col("status", text, NotNull, "active"),
                     col("disposalDate", datetime),
                     col("disposalProceeds", real),
                     col("disposalJournalEntryId", text),
                     col("disposalNotes", text),
                     col("accumulatedDepreciation", real, NotNull, 0),
                     col("notes", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_fixed_assets_status", {"status"}},
                     {"idx_fixed_assets_category", {"category"}},
                     {"idx_fixed_assets_acquisitionDate", {"acquisitionDate"}},
                     {"idx_fixed_assets_sync", {"syncStatus", "lastModified"}},
                 });
}

// The unique index on year and month allows one run for a month: a second insert for year 2030,
// month 4 fails, whatever the id of its row. That holds even when two callers start a run
// together, because SQLite makes the check as part of the insert. The journal entry id is
// required, so the entry's id has to be known before the run is stored.
DatabaseTable TableDefinitions::createDepreciationRunsTable()
{
    return table("depreciation_runs",
                 {
                     idColumn(),
                     col("year", integer, NotNull),
                     col("month", integer, NotNull),
                     col("runAt", datetime, NotNull),
                     col("runByUser", text, NotNull),
                     col("journalEntryId", text, NotNull),
                     col("assetCount", integer, NotNull),
                     col("totalAmount", real, NotNull),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_depreciation_runs_period", {"year", "month"}, Unique},
                     {"idx_depreciation_runs_sync", {"syncStatus", "lastModified"}},
                 });
}

// ---- restaurant and fees ----

DatabaseTable TableDefinitions::createRestaurantTablesTable()
{
    // The index begins with active and continues with reorderIndex, so the active tables can be
    // read in display order without a sort. A table added without a place gets 9999 and comes
    // after those with a smaller one.
    return table("restaurant_tables",
                 {
                     idColumn(),
                     col("name", text, NotNull),
                     col("nameEn", text),
                     col("reorderIndex", integer, NotNull, 9999),
                     col("active", integer, NotNull, 1),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                     col("createdAt", datetime, None, "CURRENT_TIMESTAMP"),
                 },
                 {
                     {"idx_restaurant_tables_active_order", {"active", "reorderIndex"}},
                     {"idx_restaurant_tables_sync", {"syncStatus", "lastModified"}},
                 });
}

// The defaults make a harmless fee: fixed, with an amount of 0, not applied automatically,
// refundable and active. Percent and fixedAmount both exist in each row whatever the calcMode, so
// the mode has to be read before either figure is used.
DatabaseTable TableDefinitions::createFeeDefinitionsTable()
{
    return table("fee_definitions",
                 {
                     idColumn(),
                     col("name", text, NotNull),
                     col("nameEn", text),
                     col("calcMode", text, NotNull, "fixed"),
                     col("percent", real, NotNull, 0),
                     col("fixedAmount", real, NotNull, 0),
                     col("taxable", integer, NotNull, 0),
                     col("refundable", integer, NotNull, 1),
                     col("isDiscount", integer, NotNull, 0),
                     col("autoApply", integer, NotNull, 0),
                     col("accountId", text, NotNull, ""),
                     col("accountNo", text, None, ""),
                     col("accountName", text, None, ""),
                     col("sortOrder", integer, NotNull, 9999),
                     col("isActive", integer, NotNull, 1),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_fee_definitions_active_sort", {"isActive", "sortOrder"}},
                     {"idx_fee_definitions_sync", {"syncStatus", "lastModified"}},
                 });
}

// ---- device, stock, periods ----

DatabaseTable TableDefinitions::createDeviceTable()
{
    // The running numbers are text, not integers: the default of nine zeros would collapse to 0 in
    // an integer column and lose its width. Columns without a default, such as uuid, the names and
    // taxPerc, have to be supplied by whoever creates the row. Those after lastModified are
    // nullable or carry a default, so they can be added to a table that already has its row.
    return table("device",
                 {
                     idColumn(),
                     col("uuid", text, NotNull),
                     col("companyName", text, NotNull),
                     col("shopName", text, NotNull),
                     col("shopNameEn", text),
                     col("regNo", text),
                     col("taxNo", text),
                     col("currentSell", text, NotNull),
                     col("currentBuy", text, NotNull),
                     col("currentBond", text, NotNull),
                     col("currentJournalEntry", text, NotNull, "000000000"),
                     col("globalDiscountPerc", real, NotNull, 0),
                     col("costAccountingEnabled", integer, None, 0),
                     col("defaultLaborRate", real, None, 0),
                     col("defaultMachineRate", real, None, 0),
                     col("taxPerc", real, NotNull),
                     col("address", text),
                     col("addressEn", text),
                     col("note", text),
                     col("logo", text),
                     col("contacts", text),
                     col("closeEvery", integer, NotNull, 3),
                     col("lastClosing", datetime, NotNull, "2025-05-12 00:00:00"),
                     col("createdAt", datetime, NotNull, "2025-05-12 00:00:00"),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                     col("gainOnDisposalAccountId", text),
                     col("lossOnDisposalAccountId", text),
                     col("posTerminalMode", integer, None, 0),
                     col("primaryHost", text),
                     col("primaryDeviceId", text),
                     col("primaryDeviceName", text),
                 },
                 {
                     {"idx_device_uuid", {"uuid"}, Unique},
                 });
}

// A movement refers to an item unit, not to an item, so an item's stock history is reached through
// its units. The index on type and createdAt serves one kind of movement over a span of time: the
// fixed value comes first and the range second, the order an index needs to narrow by both. Work
// order, cost centre and production run stay NULL for movements outside production.
DatabaseTable TableDefinitions::createStockMovementsTable()
{
    return table("stock_movements",
                 {
                     idColumn(),
                     col("itemUnit", text, NotNull),
                     col("type", text, NotNull),
                     col("quantity", real, NotNull),
                     col("priceAtTransaction", real),
                     col("reference", text),
                     col("notes", text),
                     col("user", text, NotNull),
                     col("workOrderId", text),
                     col("costCenterId", text),
                     col("productionRunId", text),
                     col("createdAt", datetime, NotNull),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_stock_movements_itemUnit", {"itemUnit"}},
                     {"idx_stock_movements_type", {"type"}},
                     {"idx_stock_movements_createdAt", {"createdAt"}},
                     {"idx_stock_movements_type_createdAt", {"type", "createdAt"}},
                     {"idx_stock_movements_sync", {"syncStatus", "lastModified"}},
                 });
}

// The unique index refuses a second period with exactly the same start and end. It does not
// compare ranges: January alone and January to March differ in their end and both fit, so overlap
// has to be judged by the code that opens a period. The totals start at 0.0, while the inventory
// values stay NULL until they are known, which keeps "not counted" apart from a value of zero.
DatabaseTable TableDefinitions::createFinancialPeriodsTable()
{
    return table("financial_periods",
                 {
                     idColumn(),
                     col("periodName", text, NotNull),
                     col("startDate", datetime, NotNull),
                     col("endDate", datetime, NotNull),
                     col("status", text, NotNull, "open"),
                     col("openingBalances", text),
                     col("closingBalances", text),
                     col("totalRevenue", real, NotNull, 0.0),
                     col("totalExpenses", real, NotNull, 0.0),
                     col("netIncome", real, NotNull, 0.0),
                     col("totalAssets", real, NotNull, 0.0),
                     col("totalLiabilities", real, NotNull, 0.0),
                     col("totalEquity", real, NotNull, 0.0),
                     col("closedBy", text),
                     col("closedAt", datetime),
                     col("notes", text),
                     col("adjustmentEntries", text),
                     col("isYearEnd", integer, NotNull, 0),
                     col("createdAt", datetime, NotNull),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                     col("beginningInventoryValue", real),
                     col("endingInventoryValue", real),
                     col("endingInventoryNote", text),
                 },
                 {
                     {"idx_financial_periods_dates", {"startDate", "endDate"}},
                     {"idx_financial_periods_status", {"status"}},
                     {"idx_financial_periods_year_end", {"isYearEnd"}},
                     {"idx_financial_periods_unique", {"startDate", "endDate"}, Unique},
                 });
}

// ---- service tables ----

DatabaseTable TableDefinitions::createSyncQueueTable()
{
    // The id is an integer, unlike the text ids elsewhere, because SQLite accepts AUTOINCREMENT
    // only on an INTEGER PRIMARY KEY. Its values grow and are not reused after a delete, so
    // reading by id gives the order of queueing. The index on table and record is not unique: one
    // record may wait here several times, once for each queued operation.
    return table("sync_queue",
                 {
                     col("id", integer, PrimaryKey | AutoIncrement),
                     col("tableName", text, NotNull),
                     col("recordId", text, NotNull),
                     col("operation", text, NotNull),
                     col("syncData", text),
                     col("retryCount", integer, None, 0),
                     col("createdAt", datetime, None, "CURRENT_TIMESTAMP"),
                     col("lastAttempt", datetime),
                 },
                 {
                     {"idx_sync_queue_table", {"tableName"}},
                     {"idx_sync_queue_record", {"tableName", "recordId"}},
                     {"idx_sync_queue_retry", {"retryCount"}},
                     {"idx_sync_queue_created", {"createdAt"}},
                 });
}

// The table name is the primary key, so a table has one row that is updated rather than a history.
// lastSync is required and has no default; lastSuccessfulSync may stay NULL, which tells a table
// that has never succeeded from one that has.
DatabaseTable TableDefinitions::createSyncMetadataTable()
{
    return table("sync_metadata",
                 {
                     col("tableName", text, PrimaryKey | NotNull),
                     col("lastSync", datetime, NotNull),
                     col("lastError", text),
                     col("errorCount", integer, None, 0),
                     col("lastSuccessfulSync", datetime),
                     col("totalRecordsSynced", integer, None, 0),
                 },
                 {});
}

// There are no sync columns, so the table offers sync nothing to track. The index on isPrimary
// does not limit how many printers carry the flag; setting a new primary has to clear the old one.
// The kind may be NULL, which readers must allow for.
DatabaseTable TableDefinitions::createPosPrinterTable()
{
    return table("pos_printers",
                 {
                     idColumn(),
                     col("name", text, NotNull),
                     col("address", text, NotNull),
                     col("type", text, NotNull),
                     col("isPrimary", integer, NotNull, 0),
                     col("categories", text, NotNull, ""),
                     col("kind", text),
                 },
                 {
                     {"idx_pos_printers_name", {"name"}},
                     {"idx_pos_printers_type", {"type"}},
                     {"idx_pos_printers_primary", {"isPrimary"}},
                 });
}

// The unique token leads to one terminal at most, so a lookup by token needs no tie-break. A
// revoked terminal keeps its row and its token with revokedAt set, hence a lookup by token alone
// also finds revoked ones and has to test that column.
DatabaseTable TableDefinitions::createPosTerminalsTable()
{
    return table("pos_terminals",
                 {
                     idColumn(),
                     col("nickname", text, NotNull),
                     col("token", text, NotNull),
                     col("registeredAt", datetime, NotNull),
                     col("lastSeenAt", datetime),
                     col("revokedAt", datetime),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_pos_terminals_token", {"token"}, Unique},
                     {"idx_pos_terminals_revoked", {"revokedAt"}},
                 });
}

// ---- price previews and purchase orders ----

DatabaseTable TableDefinitions::createPricePreviewsTable()
{
    // Totals start at 0, so the head can be stored before its lines are added up. previewNo has an
    // ordinary index, not a unique one. Without sync columns there is no state here from which an
    // upload could be tracked.
    return table("price_previews",
                 {
                     idColumn(),
                     col("previewNo", text, NotNull),
                     col("customer", text),
                     col("customerName", text),
                     col("customerTaxNo", text),
                     col("user", text, NotNull),
                     col("userName", text, NotNull),
                     col("tax", real, NotNull, 0),
                     col("discount", real, NotNull, 0),
                     col("total", real, NotNull, 0),
                     col("notes", text),
                     col("createdAt", datetime, NotNull),
                 },
                 {
                     {"idx_price_previews_previewNo", {"previewNo"}},
                     {"idx_price_previews_customer", {"customer"}},
                     {"idx_price_previews_user", {"user"}},
                     {"idx_price_previews_createdAt", {"createdAt"}},
                 });
}

// Name, unit and price are required on the line itself, so a preview keeps the text and figures it
// was stored with. Both the tax amount and the tax rate have columns; a change to price or
// quantity has to keep the two consistent.
DatabaseTable TableDefinitions::createPricePreviewItemsTable()
{
    return table("price_preview_items",
                 {
                     idColumn(),
                     col("previewId", text, NotNull),
                     col("item", text, NotNull),
                     col("name", text, NotNull),
                     col("unit", text, NotNull),
                     col("unitName", text, NotNull),
                     col("qty", real, NotNull),
                     col("price", real, NotNull),
                     col("tax", real, NotNull, 0),
                     col("taxPerc", real, NotNull, 0),
                     col("discount", real, NotNull, 0),
                 },
                 {
                     {"idx_price_preview_items_previewId", {"previewId"}},
                     {"idx_price_preview_items_item", {"item"}},
                 });
}

// The buying counterpart of price_previews: the same shape, with a supplier in place of the
// customer. The supplier is nullable, so an order can be stored before one is chosen, while the
// user is required.
DatabaseTable TableDefinitions::createPurchaseOrdersTable()
{
    return table("purchase_orders",
                 {
                     idColumn(),
                     col("orderNo", text, NotNull),
                     col("supplier", text),
                     col("supplierName", text),
                     col("supplierTaxNo", text),
                     col("user", text, NotNull),
                     col("userName", text, NotNull),
                     col("tax", real, NotNull, 0),
                     col("discount", real, NotNull, 0),
                     col("total", real, NotNull, 0),
                     col("notes", text),
                     col("createdAt", datetime, NotNull),
                 },
                 {
                     {"idx_purchase_orders_orderNo", {"orderNo"}},
                     {"idx_purchase_orders_supplier", {"supplier"}},
                     {"idx_purchase_orders_user", {"user"}},
                     {"idx_purchase_orders_createdAt", {"createdAt"}},
                 });
}

// Has the same columns as price_preview_items, apart from the orderId that ties a line to its
// order. No foreign key is declared, so deleting an order leaves its lines behind unless the
// caller deletes them too.
DatabaseTable TableDefinitions::createPurchaseOrderItemsTable()
{
    return table("purchase_order_items",
                 {
                     idColumn(),
                     col("orderId", text, NotNull),
                     col("item", text, NotNull),
                     col("name", text, NotNull),
                     col("unit", text, NotNull),
                     col("unitName", text, NotNull),
                     col("qty", real, NotNull),
                     col("price", real, NotNull),
                     col("tax", real, NotNull, 0),
                     col("taxPerc", real, NotNull, 0),
                     col("discount", real, NotNull, 0),
                 },
                 {
                     {"idx_purchase_order_items_orderId", {"orderId"}},
                     {"idx_purchase_order_items_item", {"item"}},
                 });
}

// ---- cost centres and production ----

DatabaseTable TableDefinitions::createCostCentersTable()
{
    // A NULL parentId fits a centre at the top; the index on it finds the centres directly under a
    // given one, one level per query. Archiving is a flag, which leaves the id valid for the
    // records that refer to it. The first index reads centres of one archived state in their sort
    // order.
    return table("cost_centers",
                 {
                     idColumn(),
                     col("name", text, NotNull),
                     col("nameEn", text),
                     col("parentId", text),
                     col("archived", integer, None, 0),
                     col("sortOrder", integer, None, 9999),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_cost_centers_archived_sort", {"archived", "sortOrder"}},
                     {"idx_cost_centers_parent", {"parentId"}},
                     {"idx_cost_centers_sync", {"syncStatus", "lastModified"}},
                 });
}

// An item may have several rows, told apart by revision. In the index the item and isActive come
// first and revision last, so the newest active revision is found by one seek to the end of that
// range. Nothing in the table stops two rows of an item from being active at once, so readers have
// to choose, for instance by the highest revision.
DatabaseTable TableDefinitions::createBomsTable()
{
    return table("boms",
                 {
                     idColumn(),
                     col("itemId", text, NotNull),
                     col("revision", integer, None, 1),
                     col("isActive", integer, None, 1),
                     col("notes", text),
                     col("estimatedLaborHours", real),
                     col("estimatedMachineHours", real),
                     col("overheadPerUnit", real),
                     col("productionMode", text, None, "auto"),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_boms_item_active_rev", {"itemId", "isActive", "revision"}},
                     {"idx_boms_sync", {"syncStatus", "lastModified"}},
                 });
}

// The itemId here is the component, while the produced item stands in the boms row named by bomId;
// the index on itemId answers the reverse question of where a component is used. A component has a
// lastModified but no syncStatus, so its upload state has to be kept on the parent.
DatabaseTable TableDefinitions::createBomItemsTable()
{
    return table("bom_items",
                 {
                     idColumn(),
                     col("bomId", text, NotNull),
                     col("itemId", text, NotNull),
                     col("qty", real, NotNull, 0),
                     col("unitId", text),
                     col("scrapPerc", real),
                     col("notes", text),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_bom_items_bom", {"bomId"}},
                     {"idx_bom_items_item", {"itemId"}},
                 });
}

// Quantities start at 0 and the status at 'open', so an order can be stored with little more than
// its id and item. Ordered, completed and scrapped amounts are separate columns, and the table
// does not check them against each other. The index on status and startDate reads the orders of
// one state by their start.
DatabaseTable TableDefinitions::createWorkOrdersTable()
{
    return table("work_orders",
                 {
                     idColumn(),
                     col("serialNo", text),
                     col("itemId", text, NotNull),
                     col("qtyOrdered", real, None, 0),
                     col("qtyCompleted", real, None, 0),
                     col("qtyScrap", real, None, 0),
                     col("status", text, None, "open"),
                     col("costCenterId", text),
                     col("bomId", text),
                     col("productionUnitId", text),
                     col("startDate", datetime),
                     col("endDate", datetime),
                     col("notes", text),
                     syncStatusColumn(),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_work_orders_status_start", {"status", "startDate"}},
                     {"idx_work_orders_item", {"itemId"}},
                     {"idx_work_orders_cost_center", {"costCenterId"}},
                     {"idx_work_orders_sync", {"syncStatus", "lastModified"}},
                 });
}

// Records what was issued to a work order, with the cost per unit as it stood in that row, so
// later price changes do not alter it. The stockMovementId links to the movement that took the
// goods out and may be NULL when there is none yet.
DatabaseTable TableDefinitions::createWorkOrderMaterialsTable()
{
    return table("work_order_materials",
                 {
                     idColumn(),
                     col("workOrderId", text, NotNull),
                     col("itemId", text, NotNull),
                     col("unitId", text),
                     col("qtyIssued", real, None, 0),
                     col("costPerUnit", real, None, 0),
                     col("stockMovementId", text),
                     lastModifiedColumn(),
                 },
                 {
                     {"idx_work_order_materials_wo", {"workOrderId"}},
                     {"idx_work_order_materials_item", {"itemId"}},
                 });
}

// ---- the item search index --------------------------------------------------------

namespace {

// An item's barcodes, one per line: a search never spans two of them.
#define KORVAL_ITEM_BARCODES(ITEM_ID) \
    "(SELECT group_concat(serialNo, char(10)) FROM item_units WHERE item = " ITEM_ID " AND serialNo <> '')"

// Item text travels in two steps: triggers on items and item_units write item_search_text, and
// that table's own triggers write the FTS5 index. FTS5 has to be given the exact old values to
// remove an entry, and the middle table is what still holds them. Barcodes are joined by line
// breaks: codes 111 and 222 become two lines, so a search for 1122 finds nothing. A unit stored
// before its item matches no row and is picked up when the item arrives; one moved to another item
// refreshes both. Trigram matching needs at least three characters.
const char* const kItemSearchStatements[] = {
    "CREATE TABLE item_search_text (itemRow INTEGER PRIMARY KEY, name TEXT, nameEn TEXT, barcodes TEXT)",
    "CREATE VIRTUAL TABLE item_search USING fts5(name, nameEn, barcodes, content='item_search_text', "
    "content_rowid='itemRow', tokenize='trigram')",
    // The full-text index follows its content table.
    "CREATE TRIGGER item_search_text_insert AFTER INSERT ON item_search_text BEGIN "
    "INSERT INTO item_search (rowid, name, nameEn, barcodes) VALUES (new.itemRow, new.name, new.nameEn, new.barcodes); "
    "END",
    "CREATE TRIGGER item_search_text_delete AFTER DELETE ON item_search_text BEGIN "
    "INSERT INTO item_search (item_search, rowid, name, nameEn, barcodes) "
    "VALUES ('delete', old.itemRow, old.name, old.nameEn, old.barcodes); "
    "END",
    "CREATE TRIGGER item_search_text_update AFTER UPDATE ON item_search_text BEGIN "
    "INSERT INTO item_search (item_search, rowid, name, nameEn, barcodes) "
    "VALUES ('delete', old.itemRow, old.name, old.nameEn, old.barcodes); "
    "INSERT INTO item_search (rowid, name, nameEn, barcodes) VALUES (new.itemRow, new.name, new.nameEn, new.barcodes); "
    "END",
    // The content table follows the items. A row left at the new rowid (by a write that
    // bypassed the triggers) is replaced rather than making the item's insert fail.
    "CREATE TRIGGER item_search_items_insert AFTER INSERT ON items BEGIN "
    "DELETE FROM item_search_text WHERE itemRow = new.rowid; "
    "INSERT INTO item_search_text (itemRow, name, nameEn, barcodes) "
    "VALUES (new.rowid, new.name, new.nameEn, " KORVAL_ITEM_BARCODES("new.id") "); "
    "END",
    // Stock and price updates (every sale) leave the index alone.
    "CREATE TRIGGER item_search_items_update AFTER UPDATE OF id, name, nameEn ON items "
    "WHEN old.id IS NOT new.id OR old.name IS NOT new.name OR old.nameEn IS NOT new.nameEn BEGIN "
    "DELETE FROM item_search_text WHERE itemRow IN (old.rowid, new.rowid); "
    "INSERT INTO item_search_text (itemRow, name, nameEn, barcodes) "
    "VALUES (new.rowid, new.name, new.nameEn, " KORVAL_ITEM_BARCODES("new.id") "); "
    "END",
    "CREATE TRIGGER item_search_items_delete AFTER DELETE ON items BEGIN "
    "DELETE FROM item_search_text WHERE itemRow = old.rowid; "
    "END",
    "CREATE TRIGGER item_search_units_insert AFTER INSERT ON item_units BEGIN "
    "UPDATE item_search_text SET barcodes = " KORVAL_ITEM_BARCODES("new.item")
    " WHERE itemRow = (SELECT rowid FROM items WHERE id = new.item); "
    "END",
    "CREATE TRIGGER item_search_units_update AFTER UPDATE OF item, serialNo ON item_units "
    "WHEN old.item IS NOT new.item OR old.serialNo IS NOT new.serialNo BEGIN "
    "UPDATE item_search_text SET barcodes = " KORVAL_ITEM_BARCODES("old.item")
    " WHERE itemRow = (SELECT rowid FROM items WHERE id = old.item); "
    "UPDATE item_search_text SET barcodes = " KORVAL_ITEM_BARCODES("new.item")
    " WHERE itemRow = (SELECT rowid FROM items WHERE id = new.item); "
    "END",
    "CREATE TRIGGER item_search_units_delete AFTER DELETE ON item_units BEGIN "
    "UPDATE item_search_text SET barcodes = " KORVAL_ITEM_BARCODES("old.item")
    " WHERE itemRow = (SELECT rowid FROM items WHERE id = old.item); "
    "END",
};

}  // namespace

// Returns the statements in the order they must run: the content table, the full-text table that
// names it, then the triggers. A trigger's body contains semicolons, so an entry has to be
// executed whole and not split on them.
QStringList TableDefinitions::itemSearchIndexSql()
{
    QStringList out;
    for (const char* sql : kItemSearchStatements) out << QString::fromLatin1(sql);
    return out;
}

// Fills the content table for the items already stored. It writes nothing to the full-text table
// itself: the insert trigger on item_search_text does that row by row, so the triggers must exist
// before this runs. The content table has to be empty, because an itemRow that is already present
// breaks its primary key and fails the statement.
QString TableDefinitions::itemSearchFillSql()
{
    return QStringLiteral("INSERT INTO item_search_text (itemRow, name, nameEn, barcodes) "
                          "SELECT rowid, name, nameEn, " KORVAL_ITEM_BARCODES("items.id") " FROM items");
}

// Indexes only the items above a bound rowid, which suits a bulk load made while the insert
// triggers were off. The value to bind is the highest items rowid before the load: with 500, items
// 501 and later are added, barcodes included, and the earlier ones are left alone. Too low a value
// runs into rows already there and fails on the primary key.
QString TableDefinitions::itemSearchFillAfterSql()
{
    return QStringLiteral("INSERT INTO item_search_text (itemRow, name, nameEn, barcodes) "
                          "SELECT rowid, name, nameEn, " KORVAL_ITEM_BARCODES("items.id") " FROM items WHERE rowid > ?");
}

// Goes with itemSearchFillAfterSql() for items that were there before a load but gained units in
// it. The first value bound is the old highest rowid of items, the second that of item_units. With
// 500 and 900, unit 901 of item row 12 has that item's barcodes collected again, while unit 902 of
// item row 510 is passed over, since the fill already took it in.
QString TableDefinitions::itemSearchBarcodesAfterSql()
{
    // The barcodes are gathered afresh rather than appended to, so running the statement twice
    // gives the same text. Updating item_search_text fires its update trigger, which replaces the
    // entry in the full-text index.
    return QStringLiteral("UPDATE item_search_text SET barcodes = (SELECT " KORVAL_ITEM_BARCODES("items.id")
                          " FROM items WHERE items.rowid = item_search_text.itemRow) "
                          "WHERE itemRow IN (SELECT rowid FROM items WHERE rowid <= ? AND id IN "
                          "(SELECT item FROM item_units WHERE rowid > ?))");
}

#undef KORVAL_ITEM_BARCODES

// The two triggers that fire for each new item or unit row, and so cost the most in a bulk load.
// The update and delete triggers are not named, nor are those on item_search_text: the catch-up
// statements above rely on the latter to reach the full-text index.
QStringList TableDefinitions::itemSearchInsertTriggers()
{
    return {QStringLiteral("item_search_items_insert"), QStringLiteral("item_search_units_insert")};
}

// Picks the statements that create the triggers named above out of kItemSearchStatements, so a
// trigger dropped for a load comes back with the very text it was first made with. The name is
// compared with a space after it; without that, a name that begins another trigger's name would
// match both. A name that matches no statement is passed over silently, so the two lists must be
// renamed together.
QStringList TableDefinitions::itemSearchInsertTriggerSql()
{
    QStringList out;
    for (const QString& name : itemSearchInsertTriggers())
        for (const char* sql : kItemSearchStatements)
            if (QString::fromLatin1(sql).startsWith(QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ')))
                out << QString::fromLatin1(sql);
    return out;
}

// The names are written out by hand and must agree with the CREATE statements: a trigger added
// there belongs here as well. The shadow tables FTS5 keeps for item_search are not named, because
// SQLite makes and drops them together with the virtual table.
QStringList TableDefinitions::itemSearchObjects()
{
    return {QStringLiteral("item_search_text"),          QStringLiteral("item_search"),
            QStringLiteral("item_search_text_insert"),   QStringLiteral("item_search_text_delete"),
            QStringLiteral("item_search_text_update"),   QStringLiteral("item_search_items_insert"),
            QStringLiteral("item_search_items_update"),  QStringLiteral("item_search_items_delete"),
            QStringLiteral("item_search_units_insert"),  QStringLiteral("item_search_units_update"),
            QStringLiteral("item_search_units_delete")};
}

// Bundles what a caller needs to build, check and fill the index. The values go by position: name
// prefix, create statements, fill query, object names, then the indexed table and the content
// table. Several of them are strings, so a swapped pair would still compile.
TableDefinitions::SearchIndex TableDefinitions::itemSearchIndex()
{
    return {QString::fromLatin1(kItemSearchPrefix), itemSearchIndexSql(), itemSearchFillSql(), itemSearchObjects(),
            QStringLiteral("items"), QStringLiteral("item_search_text")};
}

// ---- the sales search index -------------------------------------------------------

namespace {

// The searched columns of a sale document, as the sales list matches them.
#define KORVAL_SALE_SEARCHED(ROW) ROW ".invoiceNo, " ROW ".customerName, " ROW ".userName"

// Works in the same two steps as the item index, but from a single table, with no barcodes to
// gather. The macro gives the three searched columns for a row name, so "new" becomes
// new.invoiceNo, new.customerName, new.userName; that order has to match the column lists in front
// of it. The old values come from sales_search_text and not from sales, so what is removed from
// the full-text index is what was put in. IS NOT in the WHEN clause also notices a change to or
// from NULL.
const char* const kSalesSearchStatements[] = {
    "CREATE TABLE sales_search_text (saleRow INTEGER PRIMARY KEY, invoiceNo TEXT, customerName TEXT, userName TEXT)",
    "CREATE VIRTUAL TABLE sales_search USING fts5(invoiceNo, customerName, userName, content='sales_search_text', "
    "content_rowid='saleRow', tokenize='trigram')",
    // The full-text index follows its content table.
    "CREATE TRIGGER sales_search_text_insert AFTER INSERT ON sales_search_text BEGIN "
    "INSERT INTO sales_search (rowid, invoiceNo, customerName, userName) "
    "VALUES (new.saleRow, " KORVAL_SALE_SEARCHED("new") "); "
    "END",
    "CREATE TRIGGER sales_search_text_delete AFTER DELETE ON sales_search_text BEGIN "
    "INSERT INTO sales_search (sales_search, rowid, invoiceNo, customerName, userName) "
    "VALUES ('delete', old.saleRow, " KORVAL_SALE_SEARCHED("old") "); "
    "END",
    "CREATE TRIGGER sales_search_text_update AFTER UPDATE ON sales_search_text BEGIN "
    "INSERT INTO sales_search (sales_search, rowid, invoiceNo, customerName, userName) "
    "VALUES ('delete', old.saleRow, " KORVAL_SALE_SEARCHED("old") "); "
    "INSERT INTO sales_search (rowid, invoiceNo, customerName, userName) "
    "VALUES (new.saleRow, " KORVAL_SALE_SEARCHED("new") "); "
    "END",
    // The content table follows the documents. A row left at the new rowid (a document
    // replaced in place, whose delete fires no trigger) is replaced too.
    "CREATE TRIGGER sales_search_sales_insert AFTER INSERT ON sales BEGIN "
    "DELETE FROM sales_search_text WHERE saleRow = new.rowid; "
    "INSERT INTO sales_search_text (saleRow, invoiceNo, customerName, userName) "
    "VALUES (new.rowid, " KORVAL_SALE_SEARCHED("new") "); "
    "END",
    // Status and payment updates (a table order closed, an upload marked) leave it alone.
    "CREATE TRIGGER sales_search_sales_update AFTER UPDATE OF invoiceNo, customerName, userName ON sales "
    "WHEN old.invoiceNo IS NOT new.invoiceNo OR old.customerName IS NOT new.customerName "
    "OR old.userName IS NOT new.userName BEGIN "
    "DELETE FROM sales_search_text WHERE saleRow IN (old.rowid, new.rowid); "
    "INSERT INTO sales_search_text (saleRow, invoiceNo, customerName, userName) "
    "VALUES (new.rowid, " KORVAL_SALE_SEARCHED("new") "); "
    "END",
    "CREATE TRIGGER sales_search_sales_delete AFTER DELETE ON sales BEGIN "
    "DELETE FROM sales_search_text WHERE saleRow = old.rowid; "
    "END",
};

}  // namespace

// Builds the same bundle as itemSearchIndex(), but in one place, as no other method needs its
// parts. The fill goes through the trigger on sales_search_text and therefore runs after the
// statements, on an empty content table.
TableDefinitions::SearchIndex TableDefinitions::salesSearchIndex()
{
    // The statements and the object names start empty and are appended below; the other members
    // are given by position.
    SearchIndex index{QString::fromLatin1(kSalesSearchPrefix), {},
                      QStringLiteral("INSERT INTO sales_search_text (saleRow, invoiceNo, customerName, userName) "
                                     "SELECT rowid, " KORVAL_SALE_SEARCHED("sales") " FROM sales"),
                      {},
                      QStringLiteral("sales"),
                      QStringLiteral("sales_search_text")};
    // Order is kept: the tables come before the triggers that are created on them.
    for (const char* sql : kSalesSearchStatements) index.statements << QString::fromLatin1(sql);
    // These names repeat those in the CREATE statements above and have to be changed along with
    // them.
    for (const char* name : {"sales_search_text", "sales_search", "sales_search_text_insert", "sales_search_text_delete",
                             "sales_search_text_update", "sales_search_sales_insert", "sales_search_sales_update",
                             "sales_search_sales_delete"})
        index.objects << QString::fromLatin1(name);
    return index;
}

#undef KORVAL_SALE_SEARCHED

// Keeps the number of listed sales in a table of one row, so the list need not count the
// documents. The CHECK on "one", together with the primary key, prevents a second row. Until the
// fill has inserted that row, the triggers' updates touch nothing, and the fill then counts what
// is stored, so creating the triggers first does not count a sale twice.
TableDefinitions::KeptCount TableDefinitions::listedSalesCount()
{
    // "IS NOT": rows the cloud sent may carry no status at all.
#define KORVAL_LISTED(ROW) "(" ROW ".status IS NOT 'open')"
    // IS NOT yields 1 or 0 and never NULL, so the listed test can be used as a number. Closing an
    // open order adds 1 - 0, reopening a document adds 0 - 1. A change from NULL to 'closed' is 1
    // on both sides, so the trigger does not fire. Watching status alone spares the other updates
    // of a sale.
    static const char* const statements[] = {
        "CREATE TABLE sales_listed_count (one INTEGER PRIMARY KEY CHECK (one = 1), n INTEGER NOT NULL)",
        "CREATE TRIGGER sales_listed_count_insert AFTER INSERT ON sales WHEN " KORVAL_LISTED("new") " BEGIN "
        "UPDATE sales_listed_count SET n = n + 1; "
        "END",
        "CREATE TRIGGER sales_listed_count_delete AFTER DELETE ON sales WHEN " KORVAL_LISTED("old") " BEGIN "
        "UPDATE sales_listed_count SET n = n - 1; "
        "END",
        // An open order closed joins the list; a document reopened leaves it.
        "CREATE TRIGGER sales_listed_count_update AFTER UPDATE OF status ON sales "
        "WHEN " KORVAL_LISTED("old") " IS NOT " KORVAL_LISTED("new") " BEGIN "
        "UPDATE sales_listed_count SET n = n + " KORVAL_LISTED("new") " - " KORVAL_LISTED("old") "; "
        "END",
    };
#undef KORVAL_LISTED
    // The first member, the statements, is left empty for the loop below; then come the object
    // names and the fill. The fill's condition is the same test as KORVAL_LISTED, and the two must
    // stay the same, or the count starts out wrong and the triggers carry the error on.
    KeptCount count{{}, {QStringLiteral("sales_listed_count"), QStringLiteral("sales_listed_count_insert"),
                         QStringLiteral("sales_listed_count_delete"), QStringLiteral("sales_listed_count_update")},
                     QStringLiteral("INSERT INTO sales_listed_count (one, n) "
                                    "SELECT 1, COUNT(*) FROM sales WHERE status IS NOT 'open'")};
    for (const char* sql : statements) count.statements << QString::fromLatin1(sql);
    return count;
}

// Sort 0 is the id order, sort 1 the amount order (total, id). A mark begins a block of
// the listed documents in that order and holds how many the block has; the first mark
// of each sort stands before every key (-9e999 is minus infinity). A block that reaches
// twice kListMarkRows is split at its kListMarkRows-th row. A NULL total is in no block.
// A split that finds no row there (marks out of step) adds nothing rather than failing
// the sale: the list uses marks only while they add up to its count.
#define KORVAL_LISTED(ROW) "(" ROW ".status IS NOT 'open')"
// Finds the block a document belongs to: the last mark at or before its key. With id-order marks
// at the start, 'f' and 'p', document 'k' belongs to 'f' and 'b' to the start. Going backwards
// through the primary key with LIMIT 1 makes it one seek however many marks there are. A NULL
// total makes the comparison NULL, so no mark is found and the update that asked changes nothing.
#define KORVAL_BLOCK(SORT, TOTAL, ID)                                                                \
    "(SELECT sort, k, id FROM sales_list_marks WHERE sort = " SORT " AND (k, id) <= (" TOTAL ", " ID ") " \
    "ORDER BY sort DESC, k DESC, id DESC LIMIT 1)"
// Counts a document into its block in both orders. In the id order k is the constant 0, so the id
// alone decides there. WHEN is SQL text put in front of AND: "1" applies it in any case, while a
// parenthesised test makes the step conditional inside a trigger that serves several cases.
#define KORVAL_MARK_ADD(ROW, WHEN)                                                                                   \
    "UPDATE sales_list_marks SET n = n + 1 WHERE " WHEN " AND (sort, k, id) = " KORVAL_BLOCK("0", "0", ROW ".id") "; " \
    "UPDATE sales_list_marks SET n = n + 1 WHERE " WHEN " AND (sort, k, id) = "                                       \
    KORVAL_BLOCK("1", ROW ".total", ROW ".id") "; "
// The reverse of KORVAL_MARK_ADD, to be given the row as it was before the change so that the same
// block is found. A block may fall to 0 and keeps its mark: nothing here merges small blocks, and
// a page lookup can simply step over an empty one.
#define KORVAL_MARK_TAKE(ROW, WHEN)                                                                                   \
    "UPDATE sales_list_marks SET n = n - 1 WHERE " WHEN " AND (sort, k, id) = " KORVAL_BLOCK("0", "0", ROW ".id") "; " \
    "UPDATE sales_list_marks SET n = n - 1 WHERE " WHEN " AND (sort, k, id) = "                                       \
    KORVAL_BLOCK("1", ROW ".total", ROW ".id") "; "

// Returns the marks that let the sales list jump to a row by adding up block sizes instead of
// walking the documents. Row 2300, for example, is reached by passing two blocks of 1000 and then
// going 300 rows into the third. The fill reads sales_listed_count, so listedSalesCount() has to
// be created and filled first.
TableDefinitions::KeptCount TableDefinitions::salesListMarks()
{
    // The block size is written as digits inside the SQL text, where the constant cannot reach.
    // Changing kListMarkRows stops the build here until the statements and the fill have been
    // changed with it.
    static_assert(kListMarkRows == 1000, "the statements below say 1000 and 2000");
    // At n = 2000 the split skips 1000 rows from the mark's key and starts a new block at the next
    // one: it gets 2000 - 1000 = 1000, and the old block is set to 1000. That last update fires no
    // further split, as 1000 is below the limit. The sales triggers run after the write, so the
    // document that filled the block is already among the rows being stepped through. When a total
    // goes from 50 to 80, the document leaves the block around 50 and joins the one around 80; its
    // id block loses one and regains it.
    static const char* const statements[] = {
        "CREATE TABLE sales_list_marks (sort INTEGER NOT NULL, k REAL NOT NULL, id TEXT NOT NULL, n INTEGER NOT NULL, "
        "PRIMARY KEY (sort, k, id)) WITHOUT ROWID",
        // A block grown to twice its size is split at its 1000th document; a write of a
        // sale runs only the two counts.
        "CREATE TRIGGER sales_list_marks_split AFTER UPDATE OF n ON sales_list_marks WHEN new.n >= 2000 BEGIN "
        "INSERT OR IGNORE INTO sales_list_marks (sort, k, id, n) SELECT 0, 0, s.id, new.n - 1000 FROM (SELECT id FROM "
        "sales WHERE status IS NOT 'open' AND id >= new.id ORDER BY id LIMIT 1 OFFSET 1000) s WHERE new.sort = 0; "
        "INSERT OR IGNORE INTO sales_list_marks (sort, k, id, n) SELECT 1, s.total, s.id, new.n - 1000 FROM (SELECT "
        "total, id FROM sales WHERE status IS NOT 'open' AND (total, id) >= (new.k, new.id) ORDER BY total, id "
        "LIMIT 1 OFFSET 1000) s WHERE new.sort = 1; "
        "UPDATE sales_list_marks SET n = 1000 WHERE sort = new.sort AND k = new.k AND id = new.id; "
        "END",
        "CREATE TRIGGER sales_list_marks_insert AFTER INSERT ON sales WHEN " KORVAL_LISTED("new") " BEGIN "
        KORVAL_MARK_ADD("new", "1") "END",
        "CREATE TRIGGER sales_list_marks_delete AFTER DELETE ON sales WHEN " KORVAL_LISTED("old") " BEGIN "
        KORVAL_MARK_TAKE("old", "1") "END",
        "CREATE TRIGGER sales_list_marks_update AFTER UPDATE OF status, total, id ON sales "
        "WHEN " KORVAL_LISTED("old") " IS NOT " KORVAL_LISTED("new") " OR old.total IS NOT new.total "
        "OR old.id IS NOT new.id BEGIN "
        KORVAL_MARK_TAKE("old", KORVAL_LISTED("old")) KORVAL_MARK_ADD("new", KORVAL_LISTED("new")) "END",
    };
    // With 2500 listed documents the fill sets the two starting marks, then marks at rows 1001 and
    // 2001. All counts become 1000, and the last block of each order is corrected to 2500 - 1000 *
    // 2 = 500. With none listed, the starting mark is the last one and gets 0. The amount order
    // counts only documents with a total. The text holds several statements, so the caller has to
    // run it to its end and not stop after the first.
    KeptCount marks{{},
                    {QStringLiteral("sales_list_marks"), QStringLiteral("sales_list_marks_split"),
                     QStringLiteral("sales_list_marks_insert"), QStringLiteral("sales_list_marks_delete"),
                     QStringLiteral("sales_list_marks_update")},
                    // Every 1000th document of each order from the 1001st on, then the
                    // blocks' counts: 1000 each, the rest in the last one.
                    QStringLiteral(
                        "INSERT INTO sales_list_marks (sort, k, id, n) VALUES (0, -9e999, '', 0), (1, -9e999, '', 0); "
                        "INSERT INTO sales_list_marks (sort, k, id, n) SELECT 0, 0, id, 0 FROM (SELECT id, "
                        "row_number() OVER (ORDER BY id) AS r FROM sales WHERE status IS NOT 'open') WHERE r % 1000 = 1 AND r > 1; "
                        "INSERT INTO sales_list_marks (sort, k, id, n) SELECT 1, total, id, 0 FROM (SELECT total, id, "
                        "row_number() OVER (ORDER BY total, id) AS r FROM sales WHERE status IS NOT 'open' "
                        "AND total IS NOT NULL) WHERE r % 1000 = 1 AND r > 1; "
                        "UPDATE sales_list_marks SET n = 1000; "
                        "UPDATE sales_list_marks SET n = (CASE sort WHEN 0 THEN (SELECT n FROM sales_listed_count) "
                        "ELSE (SELECT COUNT(*) FROM sales WHERE status IS NOT 'open' AND total IS NOT NULL) END) "
                        "- 1000 * ((SELECT COUNT(*) FROM sales_list_marks m WHERE m.sort = sales_list_marks.sort) - 1) "
                        "WHERE NOT EXISTS (SELECT 1 FROM sales_list_marks m WHERE m.sort = sales_list_marks.sort "
                        "AND (m.k, m.id) > (sales_list_marks.k, sales_list_marks.id))")};
    for (const char* sql : statements) marks.statements << QString::fromLatin1(sql);
    return marks;
}

#undef KORVAL_MARK_TAKE
#undef KORVAL_MARK_ADD
#undef KORVAL_BLOCK
#undef KORVAL_LISTED

// kind: 0 a journal line, 1 a voucher's debit side (its `toAccount`), 2 its credit side.
// lineRow is the journal line's or the voucher's rowid: the order they were stored.
#define KORVAL_CENTS(X) "CAST(round(" X " * 100) AS INTEGER)"
// The column list is shared by the queries below, which must supply their values in exactly this
// order. OR REPLACE makes it harmless to post the same line or voucher again: the key finds the
// earlier posting and the new one takes its place.
#define KORVAL_POSTINGS_INSERT \
    "INSERT OR REPLACE INTO ledger_postings (key, kind, sourceId, serialNo, date, accountId, debit, credit, lineRow) "
// The posting of one journal line: amounts and account come from the line, the date and serial
// number from its entry, and the caller appends the FROM part. The 'j' before the line's id keeps
// its key apart from voucher keys, which begin with 'b'. Amounts are rounded before the cast,
// because 0.29 * 100 is slightly under 29 as a double and the cast alone would give 28. Whole
// cents then add up without drift.
#define KORVAL_LINE_POSTINGS(LINE, ENTRY)                                                                       \
    "SELECT 'j' || " LINE ".id, 0, " ENTRY ".id, " ENTRY ".serialNo, " ENTRY ".date, " LINE ".accountId, "        \
    KORVAL_CENTS(LINE ".debit") ", " KORVAL_CENTS(LINE ".credit") ", " LINE ".rowid "
// Gives two postings for a voucher. One with id v1 and price 25.5 becomes 'bv1+', debiting
// toAccount with 2550, and 'bv1-', crediting fromAccount with 2550, so the two sides always
// balance. FROM is empty inside a trigger, where the row is at hand as new, and names the table
// when all vouchers are read.
#define KORVAL_VOUCHER_POSTINGS(B, FROM)                                                                        \
    "SELECT 'b' || " B ".id || '+', 1, " B ".id, " B ".serialNo, " B ".createdAt, " B ".toAccount, "               \
    KORVAL_CENTS(B ".price") ", 0, " B ".rowid" FROM " UNION ALL "                                                \
    "SELECT 'b' || " B ".id || '-', 2, " B ".id, " B ".serialNo, " B ".createdAt, " B ".fromAccount, 0, "         \
    KORVAL_CENTS(B ".price") ", " B ".rowid" FROM

// Brings journal lines and vouchers together in one table of postings, so the ledger reads a
// single source with amounts in cents. Triggers on the three source tables keep it up to date;
// other code should write to those tables and not to the postings.
TableDefinitions::KeptCount TableDefinitions::ledgerPostings()
{
    // A changed line or entry first loses its old postings and is then posted again, so a line
    // moved to an entry that does not exist ends up with none instead of keeping a stale one. The
    // kind in the deletes matters: an entry and a voucher with the same id share a sourceId, and
    // without the test one would remove the other's postings. The date is TEXT, so ranges compare
    // as text, and journal dates and voucher times have to be written in one format to sort
    // together.
    static const char* const statements[] = {
        "CREATE TABLE ledger_postings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, sourceId TEXT NOT NULL, "
        "serialNo TEXT NOT NULL, date TEXT NOT NULL, accountId TEXT NOT NULL, debit INTEGER NOT NULL, "
        "credit INTEGER NOT NULL, lineRow INTEGER NOT NULL)",
        // One account's range in ledger order, sums included, without the table.
        "CREATE INDEX ledger_postings_account ON ledger_postings "
        "(accountId, date, serialNo, kind, lineRow, debit, credit)",
        // Every account's sums over a range.
        "CREATE INDEX ledger_postings_date ON ledger_postings (date, accountId, debit, credit)",
        "CREATE INDEX ledger_postings_source ON ledger_postings (sourceId, kind)",
        // Lines may be written before or after their entry: whichever comes second
        // brings the posting.
        "CREATE TRIGGER ledger_line_insert AFTER INSERT ON journal_entry_lines BEGIN "
        KORVAL_POSTINGS_INSERT KORVAL_LINE_POSTINGS("new", "e") " FROM journal_entries e WHERE e.id = new.journalEntryId; "
        "END",
        "CREATE TRIGGER ledger_line_update AFTER UPDATE ON journal_entry_lines BEGIN "
        "DELETE FROM ledger_postings WHERE key = 'j' || old.id; "
        KORVAL_POSTINGS_INSERT KORVAL_LINE_POSTINGS("new", "e") " FROM journal_entries e WHERE e.id = new.journalEntryId; "
        "END",
        "CREATE TRIGGER ledger_line_delete AFTER DELETE ON journal_entry_lines BEGIN "
        "DELETE FROM ledger_postings WHERE key = 'j' || old.id; "
        "END",
        "CREATE TRIGGER ledger_entry_insert AFTER INSERT ON journal_entries BEGIN "
        KORVAL_POSTINGS_INSERT KORVAL_LINE_POSTINGS("l", "new") " FROM journal_entry_lines l WHERE l.journalEntryId = new.id; "
        "END",
        "CREATE TRIGGER ledger_entry_update AFTER UPDATE OF id, serialNo, date ON journal_entries BEGIN "
        "DELETE FROM ledger_postings WHERE sourceId = old.id AND kind = 0; "
        KORVAL_POSTINGS_INSERT KORVAL_LINE_POSTINGS("l", "new") " FROM journal_entry_lines l WHERE l.journalEntryId = new.id; "
        "END",
        "CREATE TRIGGER ledger_entry_delete AFTER DELETE ON journal_entries BEGIN "
        "DELETE FROM ledger_postings WHERE sourceId = old.id AND kind = 0; "
        "END",
        "CREATE TRIGGER ledger_voucher_insert AFTER INSERT ON bonds BEGIN "
        KORVAL_POSTINGS_INSERT KORVAL_VOUCHER_POSTINGS("new", "") "; "
        "END",
        "CREATE TRIGGER ledger_voucher_update AFTER UPDATE ON bonds BEGIN "
        "DELETE FROM ledger_postings WHERE sourceId = old.id AND kind IN (1, 2); "
        KORVAL_POSTINGS_INSERT KORVAL_VOUCHER_POSTINGS("new", "") "; "
        "END",
        "CREATE TRIGGER ledger_voucher_delete AFTER DELETE ON bonds BEGIN "
        "DELETE FROM ledger_postings WHERE sourceId = old.id AND kind IN (1, 2); "
        "END",
    };
    // The names include the indexes as well as the table and triggers. In the fill the join leaves
    // out lines whose entry is not stored; ledger_entry_insert posts them when it arrives. Because
    // of OR REPLACE the fill may run over existing postings, but it does not remove those whose
    // source has gone.
    KeptCount kept{{},
                   {QStringLiteral("ledger_postings"), QStringLiteral("ledger_postings_account"),
                    QStringLiteral("ledger_postings_date"), QStringLiteral("ledger_postings_source"),
                    QStringLiteral("ledger_line_insert"), QStringLiteral("ledger_line_update"),
                    QStringLiteral("ledger_line_delete"), QStringLiteral("ledger_entry_insert"),
                    QStringLiteral("ledger_entry_update"), QStringLiteral("ledger_entry_delete"),
                    QStringLiteral("ledger_voucher_insert"), QStringLiteral("ledger_voucher_update"),
                    QStringLiteral("ledger_voucher_delete")},
                   QStringLiteral(KORVAL_POSTINGS_INSERT KORVAL_LINE_POSTINGS("l", "e")
                                  "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journalEntryId "
                                  "UNION ALL " KORVAL_VOUCHER_POSTINGS("b", " FROM bonds b"))};
    for (const char* sql : statements) kept.statements << QString::fromLatin1(sql);
    return kept;
}

// Adds a posting's sums (SIGN "+") or takes them off ("-") in every checkpoint whose
// cut-off comes after its date.
#define KORVAL_CHECKPOINTS_MOVE(ROW, SIGN)                                                                       \
    "INSERT INTO ledger_checkpoint_sums (cutoff, accountId, debit, credit, n) "                                  \
    "SELECT cutoff, " ROW ".accountId, " SIGN ROW ".debit, " SIGN ROW ".credit, " SIGN "1 "                       \
    "FROM ledger_checkpoints WHERE cutoff > " ROW ".date "                                                        \
    "ON CONFLICT (cutoff, accountId) DO UPDATE SET debit = debit + excluded.debit, "                              \
    "credit = credit + excluded.credit, n = n + excluded.n; "

// Keeps, for chosen cut-offs, the sums of each account's postings dated before them, so a balance
// can start from a checkpoint and add only what follows. It needs ledger_postings, on which its
// triggers are placed.
TableDefinitions::KeptCount TableDefinitions::ledgerCheckpoints()
{
    // With cut-offs at day 10 and day 20, a posting of 500 dated day 15 changes only the sums for
    // day 20; one dated exactly day 20 changes neither, as the cut-off must be later than the
    // date. ON CONFLICT adds to an account's row or starts it. Without checkpoints the select
    // gives no rows and a posting costs next to nothing. An update takes the old figures off and
    // adds the new ones, which also covers a change of account or date.
    static const char* const statements[] = {
        "CREATE TABLE ledger_checkpoints (cutoff TEXT PRIMARY KEY) WITHOUT ROWID",
        // n: how many postings the sums hold, so that an account whose postings all went
        // away reads as absent, as it would summed from the postings.
        "CREATE TABLE ledger_checkpoint_sums (cutoff TEXT NOT NULL, accountId TEXT NOT NULL, debit INTEGER NOT NULL, "
        "credit INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (cutoff, accountId)) WITHOUT ROWID",
        // A posting written again under its key (INSERT OR REPLACE) leaves by a delete
        // first, so that its old sums are taken off whatever SQLite's trigger settings.
        "CREATE TRIGGER ledger_checkpoint_posting_replace BEFORE INSERT ON ledger_postings BEGIN "
        "DELETE FROM ledger_postings WHERE key = new.key; "
        "END",
        "CREATE TRIGGER ledger_checkpoint_posting_insert AFTER INSERT ON ledger_postings BEGIN "
        KORVAL_CHECKPOINTS_MOVE("new", "") "END",
        "CREATE TRIGGER ledger_checkpoint_posting_update AFTER UPDATE ON ledger_postings BEGIN "
        KORVAL_CHECKPOINTS_MOVE("old", "-") KORVAL_CHECKPOINTS_MOVE("new", "") "END",
        "CREATE TRIGGER ledger_checkpoint_posting_delete AFTER DELETE ON ledger_postings BEGIN "
        KORVAL_CHECKPOINTS_MOVE("old", "-") "END",
    };
    // Made by LedgerCheckpoints, never here: a file starts without any.
    KeptCount kept{{},
                   {QStringLiteral("ledger_checkpoints"), QStringLiteral("ledger_checkpoint_sums"),
                    QStringLiteral("ledger_checkpoint_posting_replace"), QStringLiteral("ledger_checkpoint_posting_insert"),
                    QStringLiteral("ledger_checkpoint_posting_update"), QStringLiteral("ledger_checkpoint_posting_delete")},
                   {}};
    // The fill stays empty, so a checkpoint added later has to bring its sums with it: the
    // triggers record only what changes from then on, not the postings already stored.
    for (const char* sql : statements) kept.statements << QString::fromLatin1(sql);
    return kept;
}

#undef KORVAL_CHECKPOINTS_MOVE
#undef KORVAL_VOUCHER_POSTINGS
#undef KORVAL_LINE_POSTINGS
#undef KORVAL_POSTINGS_INSERT
#undef KORVAL_CENTS

// Any posting stored, changed or taken away makes the blocks at or after its place in its
// account wrong; the ones before it stand. A REPLACE takes the row with the same key away
// without a delete trigger, hence the look at it before each insert.
#define KORVAL_BLOCKS_FROM(ACCOUNT, KEY)                                                                         \
    "DELETE FROM ledger_line_blocks WHERE accountId = " ACCOUNT " AND (date, serialNo, kind, lineRow) >= " KEY "; "
// A posting's place within its account. The columns and their order are those of the
// ledger_postings_account index after accountId, and of the blocks' primary key; if one changes,
// all three must, or blocks are dropped from the wrong place on.
#define KORVAL_POSTING_KEY(ROW) "(" ROW ".date, " ROW ".serialNo, " ROW ".kind, " ROW ".lineRow)"

// Holds partial results over runs of an account's ledger lines, so a reader deep in a long account
// need not start from its first line. The triggers only ever remove blocks and never adjust them:
// a missing block costs time, a wrong one would give wrong figures.
TableDefinitions::KeptCount TableDefinitions::ledgerLineBlocks()
{
    // With blocks at places 10, 20 and 30 of an account, a posting stored at 25 removes the one at
    // 30 and leaves the other two. The insert trigger runs before the write because a replaced
    // posting is still there to be looked up; for a new key the lookup gives NULL and removes
    // nothing. If the checkpoint trigger has deleted the old posting first, the delete trigger
    // here has already dropped its blocks, so the result does not depend on which runs first. An
    // update clears from both the old and the new place, as the account may have changed.
    static const char* const statements[] = {
        "CREATE TABLE ledger_line_blocks (accountId TEXT NOT NULL, date TEXT NOT NULL, serialNo TEXT NOT NULL, "
        "kind INTEGER NOT NULL, lineRow INTEGER NOT NULL, lines INTEGER NOT NULL, debit INTEGER NOT NULL, "
        "credit INTEGER NOT NULL, PRIMARY KEY (accountId, date, serialNo, kind, lineRow)) WITHOUT ROWID",
        "CREATE INDEX ledger_line_blocks_lines ON ledger_line_blocks (accountId, lines)",
        "CREATE TRIGGER ledger_line_blocks_insert BEFORE INSERT ON ledger_postings BEGIN "
        KORVAL_BLOCKS_FROM("new.accountId", KORVAL_POSTING_KEY("new"))
        KORVAL_BLOCKS_FROM("(SELECT accountId FROM ledger_postings WHERE key = new.key)",
                           "(SELECT date, serialNo, kind, lineRow FROM ledger_postings WHERE key = new.key)")
        "END",
        "CREATE TRIGGER ledger_line_blocks_update AFTER UPDATE ON ledger_postings BEGIN "
        KORVAL_BLOCKS_FROM("old.accountId", KORVAL_POSTING_KEY("old"))
        KORVAL_BLOCKS_FROM("new.accountId", KORVAL_POSTING_KEY("new"))
        "END",
        "CREATE TRIGGER ledger_line_blocks_delete AFTER DELETE ON ledger_postings BEGIN "
        KORVAL_BLOCKS_FROM("old.accountId", KORVAL_POSTING_KEY("old"))
        "END",
    };
    // The fill empties the table, which is a valid start: without blocks the ledger is read from
    // the postings. The statement is also a way to discard the blocks at any time.
    KeptCount kept{{},
                   {QStringLiteral("ledger_line_blocks"), QStringLiteral("ledger_line_blocks_lines"),
                    QStringLiteral("ledger_line_blocks_insert"), QStringLiteral("ledger_line_blocks_update"),
                    QStringLiteral("ledger_line_blocks_delete")},
                   // Found as the general ledger reads, not when the file is opened.
                   QStringLiteral("DELETE FROM ledger_line_blocks")};
    for (const char* sql : statements) kept.statements << QString::fromLatin1(sql);
    return kept;
}

#undef KORVAL_POSTING_KEY
#undef KORVAL_BLOCKS_FROM

// Gives the two text indexes in one list, so a caller can create, check and fill them by the same
// steps. The count, marks and ledger structures are not in it; they have another type and depend
// on being set up in order.
std::vector<TableDefinitions::SearchIndex> TableDefinitions::searchIndexes() { return {itemSearchIndex(), salesSearchIndex()}; }

}  // namespace korval
