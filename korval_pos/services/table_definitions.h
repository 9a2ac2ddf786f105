#pragma once
// The declared database: every table with its columns and indexes. This is a stored
// format: files made by earlier versions are brought up to it by the migration, so
// a declaration is only ever added to, never changed.
#include "korval_pos/services/models/schema_model.h"

#include <vector>

namespace korval {

class TableDefinitions {
public:
    // The 35 tables in creation order, built afresh on each call.
    static std::vector<DatabaseTable> getAllTables();

    // The item search index beside the tables: a plain table of each item's searched
    // text (Arabic and English name, its units' barcodes one per line) keyed by the
    // item's rowid, a trigram full-text index over it, and the triggers that keep both in
    // step with "items" and "item_units". Every object's name starts with
    // kItemSearchPrefix; the statements run in order on a file that has none of them.
    static constexpr const char* kItemSearchPrefix = "item_search";
    static QStringList itemSearchIndexSql();
    // The statement that fills the index from the stored items, once, when it is created.
    static QString itemSearchFillSql();
    // Names of the objects itemSearchIndexSql creates (tables and triggers).
    static QStringList itemSearchObjects();
    // A bulk insert of items and sale units may leave the index behind and catch up once:
    // the two insert triggers it may drop (names, then their statements, as declared),
    // the statement that indexes the items after a rowid (argument 1), and the one that
    // rewrites the barcodes of items up to a rowid (argument 1) that gained sale units
    // after a rowid (argument 2).
    static QStringList itemSearchInsertTriggers();
    static QStringList itemSearchInsertTriggerSql();
    static QString itemSearchFillAfterSql();
    static QString itemSearchBarcodesAfterSql();

    // A full-text index beside the tables, kept in step by triggers: every object's
    // name starts with `prefix`, which is the full-text table's own name; `statements`
    // run in order on a file that has none of them; `fillSql` fills it from the stored
    // rows once, when it is created; `objects` names what the statements create (tables
    // and triggers), one object per statement, in their order. `contentTable` holds one
    // row per row of `sourceTable`, the text the full-text table indexes.
    struct SearchIndex {
        QString prefix;
        QStringList statements;
        QString fillSql;
        QStringList objects;
        QString sourceTable;
        QString contentTable;
    };
    static SearchIndex itemSearchIndex();
    // The sales list's search: the number, the customer and the user of every sale
    // document by the sale's rowid, with a trigram index over them, so that a search
    // reads the few documents it finds instead of every document.
    static constexpr const char* kSalesSearchPrefix = "sales_search";
    static SearchIndex salesSearchIndex();
    // Every such index, in creation order.
    static std::vector<SearchIndex> searchIndexes();

    // The number of listed sale documents (every one but open table orders), kept by
    // triggers so that the sales list need not count a million rows on each page turn.
    // `statements` create the table and its triggers, one object of `objects` each, in
    // order; `fillSql` (one statement or several) fills it from the stored rows once, when they are created.
    struct KeptCount {
        QStringList statements;
        QStringList objects;
        QString fillSql;
    };
    static KeptCount listedSalesCount();
    // Marks along the sales list's two orders (by id, by amount), every kListMarkRows
    // listed documents or so, each with the number of documents up to the next mark,
    // kept by triggers: a page deep in the list starts at the nearest mark instead of
    // counting every document before it.
    static constexpr int kListMarkRows = 1000;
    static KeptCount salesListMarks();
    // Every posting of the ledger (journal lines and both sides of each voucher) in whole
    // cents with its entry's date, kept by triggers: the statements and the general
    // ledger read a range of an account, or of every account, as one index range.
    static KeptCount ledgerPostings();
    // Where every 1,000th line of an account falls in ledger order (its posting's key) and
    // the account's debits and credits through it: a cache the general ledger fills as it
    // reads, so that a part far into a long account starts from the block before it.
    // Triggers on "ledger_postings" drop an account's blocks from a changed posting on.
    static KeptCount ledgerLineBlocks();
    // Each account's sums of every posting before a cut-off, kept right by triggers on the
    // postings whatever writes them (a document dated before a cut-off, an edit, a
    // delete): an opening is the nearest checkpoint plus the postings after it. Empty
    // when made; LedgerCheckpoints adds the cut-offs.
    static KeptCount ledgerCheckpoints();

private:
    static DatabaseTable createUsersTable();
    static DatabaseTable createCategoriesTable();
    static DatabaseTable createItemsTable();
    static DatabaseTable createItemUnitsTable();
    static DatabaseTable createUnitsTable();
    static DatabaseTable createAccountsTable();
    static DatabaseTable createSessionsTable();
    static DatabaseTable createSalesTable();
    static DatabaseTable createSalesItemsTable();
    static DatabaseTable createSellFeesTable();
    static DatabaseTable createPurchasesTable();
    static DatabaseTable createPurchasesItemsTable();
    static DatabaseTable createBondsTable();
    static DatabaseTable createJournalEntriesTable();
    static DatabaseTable createJournalEntryLinesTable();
    static DatabaseTable createFixedAssetsTable();
    static DatabaseTable createDepreciationRunsTable();
    static DatabaseTable createRestaurantTablesTable();
    static DatabaseTable createFeeDefinitionsTable();
    static DatabaseTable createDeviceTable();
    static DatabaseTable createStockMovementsTable();
    static DatabaseTable createFinancialPeriodsTable();
    static DatabaseTable createSyncQueueTable();
    static DatabaseTable createSyncMetadataTable();
    static DatabaseTable createPosPrinterTable();
    static DatabaseTable createPosTerminalsTable();
    static DatabaseTable createPricePreviewsTable();
    static DatabaseTable createPricePreviewItemsTable();
    static DatabaseTable createPurchaseOrdersTable();
    static DatabaseTable createPurchaseOrderItemsTable();
    static DatabaseTable createCostCentersTable();
    static DatabaseTable createBomsTable();
    static DatabaseTable createBomItemsTable();
    static DatabaseTable createWorkOrdersTable();
    static DatabaseTable createWorkOrderMaterialsTable();
};

}  // namespace korval
