/*
 * Describes each record family that sync deals with in one list and answers lookups over it. An
 * entry ties a table to its cloud types, its line tables, its check and the functions that make a
 * cloud document, apply a pushed change or store pulled documents. The action handler finds its
 * entry by cloud type, the validator and the upload queue by table, and they act on what the entry
 * holds. The list is built at first use and shared from then on; a `ScopedRecordType` adds an
 * entry for as long as it lives.
 */
#include "korval_pos/services/sync/record_types.h"

#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/depreciation_run_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/fixed_asset_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/value_readers.h"

#include <algorithm>
#include <stdexcept>

namespace korval {

namespace {

using Conflict = SqliteDatabase::Conflict;

// Takes the two cloud forms as pointers to member functions, so one helper serves the different
// model classes. A record that was not found gives no document. Families with a single cloud form
// pass the same function twice, and `forCreate` then makes no difference.
template <class Record>
std::optional<Json> documentOf(const std::optional<Record>& record, Json (Record::*create)() const,
                               Json (Record::*update)() const, bool forCreate)
{
    if (!record) return std::nullopt;
    return forCreate ? ((*record).*create)() : ((*record).*update)();
}

// The cloud's own document as a row: "id" from "_id", "syncStatus" 1.
Json copyAsRow(const Json& document)
{
    // Stops a text, number or list before any field is read from it. The exception also ends the
    // caller's loop, so the documents after this one are not stored.
    if (!document.is_object()) throw std::invalid_argument("a pulled document is not a JSON object");
    return serverCopy(document);
}

// Stores every pulled document through the family's pushed-change applier, which keeps
// what only this device knows (balances, stock, local item settings) and never deletes a
// different row that shares a unique number or name.
void storeThroughUpsert(const Stores& s, const RecordType& type, const Json& documents)
{
    // A family that uses this must set `applyUpsert`. When one document throws, the ones before it
    // have already been handed to the applier.
    for (const Json& d : documents) type.applyUpsert(s, d);
}

// Inserts the rows of documents not stored yet; stored ones keep what this device
// knows.
template <class Record>
void insertNew(const Stores& s, const RecordType& type, const Json& documents,
               Record (*read)(const Json& document))
{
    // Reading and inserting take turns here: if `read` throws at the third document, the first two
    // have already been inserted. `Ignore` drops a row that conflicts with a stored one, so a pull
    // brings no changes to records already here.
    for (const Json& d : documents) s.database.insert(type.table, read(d).toMap(), Conflict::Ignore);
}

// Every document is read before any is stored: one unreadable document stores none.
template <class Document>
void storeWithLines(SqliteDatabase& db, const RecordType& type, const Json& documents,
                    const std::function<void(const Document&, const QString&)>& onAdded)
{
    // The type must name at least one line table, because the lines go to `lineTables.front()`.
    std::vector<Document> records;
    for (const Json& d : documents) records.push_back(Document::fromServer(d));
    for (const Document& record : records) {
        Json row = record.toMap();
        const QString id = qs(row.value("id", std::string()));
        // Each document has its own transaction: its row, its lines and what `onAdded` inserts are
        // committed together. Documents committed earlier stay when a later one fails.
        SqliteDatabase::Transaction tx(db);
        db.insert(type.table, row, Conflict::Ignore);
        // Has to be asked right after the document's own insert, since the line inserts below
        // change the count. With `Ignore`, 0 means that a conflicting row was already stored. A
        // sale pulled twice is added the first time only; the second time its lines with an id are
        // offered again and those without one are skipped.
        const bool added = db.changes() > 0;
        // A line without an id would get a new one at every pull: only a new document takes it.
        for (const auto& line : record.items)
            if (added || line.id) db.insert(type.lineTables.front(), line.toMap(id), Conflict::Ignore);
        // The callback may be empty, as it is for purchases. Calling it for new documents only
        // keeps rows without an id of their own from being added again at each pull.
        if (added && onAdded) onAdded(record, id);
        tx.commit();
    }
}

// Rows that stand alone: the row goes and nothing else.
void removeRow(const Stores& s, const QString& table, const QString& id)
{
    // The deletion came from the cloud, so it is written through `writeFromCloud` and not as a
    // change made on this device. An id that is not stored removes nothing.
    s.database.writeFromCloud([&] { s.database.remove(table, QStringLiteral("id = ?"), {jText(id)}); });
}

// The fields of an entry must follow the declaration order of `RecordType`, and a field left out
// takes its default. The functions stored in the entries capture nothing and are handed the stores
// at each call, so the list is not tied to one open database. The order of entries counts as well:
// lookups return the first match, and the reset's tables come out in this order.
std::vector<RecordType> buildRecordTypes()
{
    std::vector<RecordType> types;

    // --- the full recovery's families, in its order ---------------------------------
    types.push_back({
        .table = QStringLiteral("users"),
        .family = RecordFamily::Users,
        .cloudTypes = {QStringLiteral("user")},
        .serialise = [](const Stores& s, const QString& id, bool create) {
            // A user has one cloud form, so creation and update send the same document.
            return documentOf(s.users.findUser(id), &User::toServerUpdate, &User::toServerUpdate, create);
        },
        // A deletion goes up too: the other tills take the user's roles and password away.
        .queues = RecordOp::Create | RecordOp::Update | RecordOp::Delete,
        .applyUpsert = [](const Stores& s, const Json& d) { s.users.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.users.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = storeThroughUpsert,
        .catchUpStep = 4,
        .catchUpDeletes = true,
    });
    // Three cloud types share this table and one applier: "item", "service" and "add". Step 3 puts
    // items after units (1) and categories (2) in the catch-up.
    types.push_back({
        .table = QStringLiteral("items"),
        .family = RecordFamily::Items,
        .cloudTypes = {QStringLiteral("item"), QStringLiteral("service"), QStringLiteral("add")},
        .lineTables = {QStringLiteral("item_units")},
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.items.findItemById(id), &Item::toServerCreate, &Item::toServerUpdate, create);
        },
        .queues = RecordOp::Create | RecordOp::Update | RecordOp::Delete,
        .applyUpsert = [](const Stores& s, const Json& d) { s.items.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.items.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            // The result is dropped on purpose; the pass is there for the exception `fromServer`
            // throws. Without it, an unreadable third item would be found only after two had been
            // stored.
            for (const Json& d : documents) Item::fromServer(d);  // one unreadable item stores none
            storeThroughUpsert(s, t, documents);
        },
        .catchUpStep = 3,
    });
    // Changes travel both ways, deletions included. There is no check of its own, so the validator
    // applies just its general rules.
    types.push_back({
        .table = QStringLiteral("categories"),
        .family = RecordFamily::Categories,
        .cloudTypes = {QStringLiteral("category")},
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.categories.findCategory(id), &Category::toServerUpdate, &Category::toServerUpdate,
                              create);
        },
        .queues = RecordOp::Create | RecordOp::Update | RecordOp::Delete,
        .applyUpsert = [](const Stores& s, const Json& d) { s.categories.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.categories.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = storeThroughUpsert,
        .catchUpStep = 2,
    });
    // First in the catch-up. A deletion from the cloud is applied here, but `Delete` is not among
    // the queued operations.
    types.push_back({
        .table = QStringLiteral("units"),
        .family = RecordFamily::Units,
        .cloudTypes = {QStringLiteral("unit")},
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.units.findUnit(id), &Unit::toServerUpdate, &Unit::toServerUpdate, create);
        },
        .queues = RecordOp::Create | RecordOp::Update,
        .applyUpsert = [](const Stores& s, const Json& d) { s.units.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.units.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = storeThroughUpsert,
        .catchUpStep = 1,
        .gaps = "units are never deleted on the device",
    });
    // Caught up at step 5, ahead of financial periods (6), purchases (7) and bonds (8). Pushed
    // journal entries depend on this family too: the validator refuses one whose account is not
    // stored.
    types.push_back({
        .table = QStringLiteral("accounts"),
        .family = RecordFamily::Accounts,
        .cloudTypes = {QStringLiteral("account")},
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.accounts.findAccount(id), &Account::toServerCreate, &Account::toServerUpdate, create);
        },
        // A deletion goes up too: the other tills archive what their documents name.
        .queues = RecordOp::Create | RecordOp::Update | RecordOp::Delete,
        .applyUpsert = [](const Stores& s, const Json& d) { s.accounts.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.accounts.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = storeThroughUpsert,
        .catchUpStep = 5,
        .catchUpDeletes = true,
    });
    // A pushed period goes through the helper's upsert, while a pulled one is only inserted when
    // it is new. A pull therefore leaves a period already stored as it is.
    types.push_back({
        .table = QStringLiteral("financial_periods"),
        .family = RecordFamily::FinancialPeriods,
        .cloudTypes = {QStringLiteral("financial_period")},
        .emptiedByReset = true,
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.financialPeriods.getFinancialPeriodById(id), &FinancialPeriod::toServerCreate,
                              &FinancialPeriod::toServerCreate, create);
        },
        .queues = RecordOp::Create | RecordOp::Update,
        .applyUpsert = [](const Stores& s, const Json& d) { s.financialPeriods.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.financialPeriods.applyServerDelete(id); },
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            insertNew<FinancialPeriod>(s, t, documents, &FinancialPeriod::fromServer);
        },
        .catchUpStep = 6,
        .gaps = "the cloud deletes a period only by action, never by \"data-deleted\"; periods are "
                "closed, never deleted, on the device",
    });
    // Without `cloudTypes` this entry cannot be found by cloud type, so a pushed shift action is
    // logged as unknown. `applyDelete` remains for deletions that name the table.
    types.push_back({
        .table = QStringLiteral("sessions"),
        .family = RecordFamily::Sessions,
        .emptiedByReset = true,
        // Only this device's own shifts go up: another till's is that till's to send.
        .serialise = [](const Stores& s, const QString& id, bool) { return s.sessions.ownShiftDocument(id); },
        .queues = RecordOp::Create | RecordOp::Update,
        .applyDelete = [](const Stores& s, const QString& id) { removeRow(s, QStringLiteral("sessions"), id); },
        .deletedByTable = true,
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            // Each keeps the device that opened it: a shift of another till is never resumed here.
            for (const Json& d : documents) {
                Json row = Session::fromMap(copyAsRow(d)).toMap();
                // Set after the round trip through `Session`, straight from the cloud document, so
                // it replaces whatever `toMap` gave for the device. A device that is missing or
                // not text is stored as null.
                const auto device = d.find("device");
                row["device"] = device != d.end() && device->is_string() ? *device : Json();
                s.database.insert(t.table, row, Conflict::Ignore);
            }
        },
        .gaps = "shifts are this device's own: the cloud pushes no action for them",
    });
    // Only new sales are queued for upload; a later update of the row is not. Having no cloud
    // type, the entry cannot be reached by a pushed action.
    types.push_back({
        .table = QStringLiteral("sales"),
        .family = RecordFamily::Sales,
        .lineTables = {QStringLiteral("sales_items"), QStringLiteral("sell_fees")},
        .emptiedByReset = true,
        .problem = [](const CloudDocumentValidator&, const Json& d) -> std::optional<QString> {
            using V = CloudDocumentValidator;
            // The document's own amounts come first, then its item lines, then its fees; the first
            // problem found is the one reported.
            if (auto p = V::amountsProblem(d, {"cash", "ePayment", "tax", "discount", "total", "paid"})) return p;
            // A return stores the quantities it takes back as negative ones.
            const bool isReturn = documentTypeOf(Read::lenientText(d, "type")) == DocumentType::Return;
            // `isReturn` decides whether negative quantities pass: a line with qty -1 is accepted
            // in a return and refused in any other sale.
            if (auto p = V::tradeLinesProblem(d, "items", {"price", "tax", "discount"}, isReturn)) return p;
            return V::lineAmountsProblem(d, "fees", {"amount", "tax"});
        },
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.sales.findSale(id), &Sell::toServerCreate, &Sell::toServerUpdate, create);
        },
        .queues = RecordOp::Create,
        // Each family removes what belongs to the record with it (a sale's lines and
        // postings), as its own delete does.
        .applyDelete = [](const Stores& s, const QString& id) { s.sales.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            // Fees have no identity of their own in a document: only a new sale takes them.
            SqliteDatabase& db = s.database;
            // The order of `lineTables` matters: `storeWithLines` writes the items to the first
            // table, and the fees go to the second. Swapping the two names would send both kinds
            // of row to the wrong table.
            const QString fees = t.lineTables.at(1);
            // `Sell` has to be named because the compiler cannot deduce it from a lambda. The
            // lambda refers to local variables, which works because `storeWithLines` calls it only
            // before returning.
            storeWithLines<Sell>(db, t, documents, [&db, &fees](const Sell& sale, const QString& id) {
                // Runs inside the transaction `storeWithLines` opened for this sale, so the fees
                // are committed with the sale or not at all.
                for (const auto& fee : sale.fees) db.insert(fees, fee.toMap(id), Conflict::Ignore);
            });
        },
        .namesItems = RecordType::ItemsNamed::ByLines,
        .gaps = "sales are made on devices: the cloud pushes no action for them",
    });
    // Reached by two paths: a pushed purchase goes through the helper's upsert, and pulled ones
    // are inserted with their lines by `storeWithLines`.
    types.push_back({
        .table = QStringLiteral("purchases"),
        .family = RecordFamily::Purchases,
        .cloudTypes = {QStringLiteral("purchase")},
        .lineTables = {QStringLiteral("purchases_items")},
        .emptiedByReset = true,
        .problem = [](const CloudDocumentValidator&, const Json& d) -> std::optional<QString> {
            using V = CloudDocumentValidator;
            if (auto p = V::amountsProblem(d, {"cash", "ePayment", "tax", "discount", "total"})) return p;
            // The last argument refuses a negative quantity in any purchase line; there is no
            // exception for returns as there is for sales.
            return V::tradeLinesProblem(d, "items", {"price", "tax"}, false);
        },
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.purchases.findPurchase(id), &Buy::toServerCreate, &Buy::toServerUpdate, create);
        },
        .queues = RecordOp::Create,
        .applyUpsert = [](const Stores& s, const Json& d) { s.purchases.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.purchases.applyServerDelete(id); },
        .deletedByTable = true,
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            // The empty callback says that a purchase has no further rows beyond its lines.
            storeWithLines<Buy>(s.database, t, documents, {});
        },
        .namesItems = RecordType::ItemsNamed::ByLines,
        .catchUpStep = 7,
    });
    // Last in the catch-up, at step 8. A pushed bond goes through the bond helper, unlike a pulled
    // one.
    types.push_back({
        .table = QStringLiteral("bonds"),
        .family = RecordFamily::Bonds,
        .cloudTypes = {QStringLiteral("bond")},
        .emptiedByReset = true,
        .problem = [](const CloudDocumentValidator&, const Json& d) {
            return CloudDocumentValidator::amountsProblem(d, {"price"});
        },
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.bonds.findBond(id), &Bond::toServerUpdate, &Bond::toServerUpdate, create);
        },
        .queues = RecordOp::Create,
        .applyUpsert = [](const Stores& s, const Json& d) { s.bonds.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.bonds.applyServerDelete(id); },
        .deletedByTable = true,
        // Stored as they are: the pulled balances already hold their postings.
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            // Inserts straight into the table and leaves the bond helper out, so nothing is posted
            // from here.
            insertNew<Bond>(s, t, documents, &Bond::fromServer);
        },
        .catchUpStep = 8,
    });
    // Movements go up when they are created and come down by pull. With no cloud type, a pushed
    // action cannot reach them.
    types.push_back({
        .table = QStringLiteral("stock_movements"),
        .family = RecordFamily::StockMovements,
        .emptiedByReset = true,
        .serialise = [](const Stores& s, const QString& id, bool create) {
            return documentOf(s.stockMovements.findStockMovement(id), &StockMovement::toServerUpdate,
                              &StockMovement::toServerUpdate, create);
        },
        .queues = RecordOp::Create,
        .applyDelete = [](const Stores& s, const QString& id) {
            removeRow(s, QStringLiteral("stock_movements"), id);
        },
        .deletedByTable = true,
        .storePulled = [](const Stores& s, const RecordType& t, const Json& documents) {
            insertNew<StockMovement>(s, t, documents, [](const Json& d) {
                Json row = copyAsRow(d);
                // The cloud document holds this value under "item", so it is copied to "itemUnit"
                // before `fromMap` reads the row. A document without "item" gets null there.
                row["itemUnit"] = d.value("item", Json());
                return StockMovement::fromMap(row);
            });
        },
        .namesItems = RecordType::ItemsNamed::ByDocument,
        .gaps = "movements follow the documents that make them: the cloud pushes no action for them",
    });

    // --- families the cloud only pushes ----------------------------------------------
    const char* pushedOnly = "kept by the cloud: no cloud document is made of it here, it is not pulled and "
                             "\"data-deleted\" does not name it";
    // The check needs the validator object itself, because it looks up each line's account in the
    // database; the checks for sales, purchases and bonds get by with static functions. It runs
    // before `applyUpsert`, so a refused entry leaves nothing behind.
    types.push_back({
        .table = QStringLiteral("journal_entries"),
        .family = RecordFamily::JournalEntries,
        .cloudTypes = {QStringLiteral("journal_entry")},
        .lineTables = {QStringLiteral("journal_entry_lines")},
        .problem = [](const CloudDocumentValidator& v, const Json& d) { return v.journalEntryProblem(d); },
        .applyUpsert = [](const Stores& s, const Json& d) { s.journalEntries.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.journalEntries.applyServerDelete(id); },
        .gaps = pushedOnly,
    });
    // Has no check of its own: a pushed asset only has to meet the general limits on texts and
    // numbers.
    types.push_back({
        .table = QStringLiteral("fixed_assets"),
        .family = RecordFamily::FixedAssets,
        .cloudTypes = {QStringLiteral("fixed_asset")},
        .applyUpsert = [](const Stores& s, const Json& d) { s.fixedAssets.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.fixedAssets.applyServerDelete(id); },
        .gaps = pushedOnly,
    });
    types.push_back({
        .table = QStringLiteral("depreciation_runs"),
        .family = RecordFamily::DepreciationRuns,
        .cloudTypes = {QStringLiteral("depreciation_run")},
        .applyUpsert = [](const Stores& s, const Json& d) { s.depreciationRuns.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.depreciationRuns.applyServerDelete(id); },
        .gaps = pushedOnly,
    });
    // Of the families the cloud only pushes, this is the one that queues anything. An upload of a
    // deletion needs just the id, so no `serialise` is set.
    types.push_back({
        .table = QStringLiteral("restaurant_tables"),
        .family = RecordFamily::RestaurantTables,
        .cloudTypes = {QStringLiteral("restaurant_table")},
        // Only the deletion of a table is told to the cloud; it keeps the tables themselves.
        .queues = RecordOp::Delete,
        .applyUpsert = [](const Stores& s, const Json& d) { s.restaurantTables.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.restaurantTables.applyServerDelete(id); },
        .gaps = pushedOnly,
    });
    types.push_back({
        .table = QStringLiteral("fee_definitions"),
        .family = RecordFamily::FeeDefinitions,
        .cloudTypes = {QStringLiteral("fee_definition")},
        .applyUpsert = [](const Stores& s, const Json& d) { s.feeDefinitions.applyServerUpsert(d); },
        .applyDelete = [](const Stores& s, const QString& id) { s.feeDefinitions.applyServerDelete(id); },
        .gaps = pushedOnly,
    });
    // Listed although it has no appliers, so that the type is known: a pushed device action is
    // logged as unhandled, not as unknown, and stores nothing.
    types.push_back({
        .table = QStringLiteral("devices"),
        .family = RecordFamily::Devices,
        .cloudTypes = {QStringLiteral("device")},
        .gaps = "the device record is restored by pairing and stays this device's: pushed device actions "
                "are only logged",
    });
    return types;
}

// A static inside a function is built at the first call, so other files can use the list during
// their own start-up. The language guards that first build against concurrent calls, but not later
// changes: a `ScopedRecordType` must not come or go while another thread reads the list.
std::vector<RecordType>& registry()
{
    static std::vector<RecordType> types = buildRecordTypes();
    return types;
}

}  // namespace

// Gives the shared list itself, read-only, and not a copy, so entries added for a while show up
// here as well.
const std::vector<RecordType>& recordTypes() { return registry(); }

// One table may have one entry only: a lookup would never reach a second one, and the destructor,
// which removes by table name, would take both. When this throws the destructor does not run, so
// the entry already registered stays.
ScopedRecordType::ScopedRecordType(RecordType type) : m_table(type.table)
{
    if (recordTypeOfTable(type.table)) throw std::logic_error("the family of " + ss(type.table) + " is registered");
    // Growing the list may move its entries, so a pointer from an earlier lookup must not be used
    // after this.
    registry().push_back(std::move(type));
}

ScopedRecordType::~ScopedRecordType()
{
    // Removes by name and not by position, so several of these may end in any order. Pointers into
    // the list have to be looked up again afterwards.
    std::erase_if(registry(), [this](const RecordType& type) { return type.table == m_table; });
}

// Each table is followed by its line tables: sales adds sales, sales_items and sell_fees. Families
// that do not set the flag, such as items and accounts, are left out and keep their rows.
QStringList tablesEmptiedByReset()
{
    QStringList tables;
    for (const RecordType& type : recordTypes())
        if (type.emptiedByReset) tables << type.table << type.lineTables;
    return tables;
}

// Only families with a step above 0 take part. The steps set above give units, categories, items,
// users, accounts, financial_periods, purchases and bonds, whatever their place in the list.
QStringList catchUpTables()
{
    std::vector<const RecordType*> shared;
    for (const RecordType& type : recordTypes())
        if (type.catchUpStep > 0) shared.push_back(&type);
    // A stable sort keeps families with the same step in the order of the list, so the result does
    // not vary between calls.
    std::stable_sort(shared.begin(), shared.end(),
                     [](const RecordType* a, const RecordType* b) { return a->catchUpStep < b->catchUpStep; });
    QStringList tables;
    for (const RecordType* type : shared) tables << type->table;
    return tables;
}

// Null means that the table has no family, and callers must test for it. The pointer leads into
// the shared list and holds until that list changes.
const RecordType* recordTypeOfTable(const QString& table)
{
    for (const RecordType& type : recordTypes())
        if (type.table == table) return &type;
    return nullptr;
}

// Several cloud types may lead to one entry: "service" and "add" both give items. Families without
// cloud types, such as sales, cannot be found this way, and null then makes the action handler log
// the action as unknown.
const RecordType* recordTypeOfCloudType(const QString& cloudType)
{
    for (const RecordType& type : recordTypes())
        if (type.cloudTypes.contains(cloudType)) return &type;
    return nullptr;
}

// Connects local record changes to the upload queue. `queue` is copied into the subscription, so
// the caller's function object may go away, but whatever it refers to must last as long as the
// subscription does.
void subscribeUploadQueue(DatabaseListener& listener,
                          const std::function<void(const QString&, const QString&, const QString&)>& queue)
{
    listener.onRecordChanged.subscribe([queue](const RecordChange& change) {
        const RecordType* type = recordTypeOfTable(change.table);
        // Drops changes to tables without an entry and operations the family does not queue. An
        // updated sale stops here because sales queue `Create` only, while a deleted restaurant
        // table is passed on.
        if (type && type->queues.contains(change.operation))
            queue(change.table, change.id, recordOpText(change.operation));
    });
}

}  // namespace korval
