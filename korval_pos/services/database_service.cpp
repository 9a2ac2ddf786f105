#include "korval_pos/services/database_service.h"
#include "korval_pos/services/shop_file_preparation.h"

#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/depreciation_run_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/fixed_asset_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_checkpoints.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/helpers/production/manufacturing_helper.h"
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_pos/services/helpers/production/work_order_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/helpers/sql_filter.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <stdexcept>

namespace korval {

namespace {

std::unique_ptr<DatabaseService> g_instance;

const QString kDatabaseFileName = QStringLiteral("tolva.db");

// A copy of the whole database through SQLite's backup API, beside the file and named
// with the date and time: "tolva-backup-20250312-142501.db".
QString backupBeside(SqliteDatabase& db)
{
    const QFileInfo source(db.path());
    const QString stamp = DateTime::now().toQDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = source.completeBaseName() + QStringLiteral("-backup-") + stamp;
    QString target = source.dir().filePath(base + QStringLiteral(".db"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = source.dir().filePath(base + QStringLiteral("-%1.db").arg(n));

    makeOwnerOnlyFile(target);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db.handle(), "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = finish;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    if (rc != SQLITE_OK) error = copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        QFile::remove(target);
        throw SqliteError(rc, "database backup failed: " + error);
    }
    return target;
}

}  // namespace

DatabaseService::DatabaseService() = default;

DatabaseService::~DatabaseService()
{
    // What works through the data-access objects goes before them.
    m_integrityCheck.reset();
    alertCenter.reset();
    syncService.reset();
}

DatabaseService& DatabaseService::getInstance(LocalShared& settings)
{
    (void)settings;  // accepted from start-up; the database layer reads no settings
    if (!g_instance) g_instance = openAt(shopFilePath());
    return *g_instance;
}

QString shopFilePath() { return appSupportPath(kDatabaseFileName); }

void prepareShopFile(const QString& path, const std::function<void(PrepareStep)>& step)
{
    try {
        const std::optional<int> version = SqliteDatabase::userVersionOf(path);
        if (!version || *version > SchemaMigrator::kSchemaVersion) return;
        auto db = SqliteDatabase::open(path);
        if (db->isReadOnly()) return;
        step(PrepareStep::Schema);
        SchemaMigrator::initSchema(*db);
        step(PrepareStep::Checkpoints);
        LedgerCheckpoints(*db).keepUp(QDate::currentDate());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[database] bringing ") + path + QStringLiteral(" up to date before opening failed: ") +
                QString::fromUtf8(e.what()));
    }
}

DatabaseService* DatabaseService::instance() { return g_instance.get(); }

void DatabaseService::shutdownInstance() { g_instance.reset(); }

std::unique_ptr<DatabaseService> DatabaseService::openAt(const QString& path)
{
    std::unique_ptr<DatabaseService> service(new DatabaseService());
    service->openDatabase(path);
    service->buildDataAccess();
    service->buildSync();
    service->setupListeners();
    service->initDevice();
    return service;
}

SqliteDatabase& DatabaseService::database() const
{
    if (!m_database) throw std::logic_error("the database is not open yet");
    return *m_database;
}

void DatabaseService::openDatabase(const QString& path)
{
    // Before anything could write to it (setting the journal mode does).
    SchemaMigrator::refuseNewer(SqliteDatabase::userVersionOf(path));
    auto health = std::make_unique<FileHealth>(path, QDateTime::currentDateTimeUtc());
    openReport.fullCheckDue = health->checkDue();
    auto db = SqliteDatabase::open(path);
    openReport.readOnly = db->isReadOnly();
    if (openReport.readOnly) logLine(QStringLiteral("[database] ") + path + QStringLiteral(" is read-only"));
    SchemaMigrator::initSchema(*db);  // a failure closes the file again and reaches the caller
    if (!openReport.readOnly) {
        // Once a year, or after periods closed elsewhere: without them openings are
        // still right, only slower.
        try {
            LedgerCheckpoints(*db).keepUp(QDate::currentDate());
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[database] the ledger's checkpoints could not be made: ") + QString::fromUtf8(e.what()));
        }
    }
    m_database = std::move(db);
    m_health = std::move(health);
    if (!openReport.readOnly) m_health->opened();
}

void DatabaseService::checkIntegrity(std::function<void()> done)
{
    m_integrityCheck = std::make_unique<IntegrityCheck>(database().path());
    m_integrityCheck->start([this, done = std::move(done)](const QString& report, const QStringList& untrusted) {
        openReport.integrity = report;
        openReport.integrityChecked = true;
        if (report == QLatin1String("ok") && m_health) m_health->checked(QDateTime::currentDateTimeUtc());
        if (report != QLatin1String("ok"))
            logLine(QStringLiteral("[database] ") + database().path() + QStringLiteral("; quick_check: ") + report);
        // Looked at again here, counts and all, and built again when still wrong.
        for (const TableDefinitions::SearchIndex& index : TableDefinitions::searchIndexes()) {
            if (!untrusted.contains(index.prefix)) continue;
            try {
                SchemaMigrator::ensureSearchIndex(database(), index);
            } catch (const std::exception& e) {
                logLine(QStringLiteral("[database] the search index ") + index.prefix +
                        QStringLiteral(" could not be built again: ") + QString::fromUtf8(e.what()));
            }
        }
        if (done) done();
    });
}

void DatabaseService::buildDataAccess()
{
    SqliteDatabase& db = database();
    // The listener's slots are wired once everything exists (setupListeners).
    databaseListener = std::make_unique<DatabaseListener>();
    DatabaseListener* l = databaseListener.get();

    deviceHelper = std::make_unique<DeviceHelper>(db, l);
    m_counters = std::make_unique<DocumentCounters>(db, *deviceHelper);
    m_ledger = std::make_unique<Ledger>(db, l);
    stockMovementHelper = std::make_unique<StockMovementHelper>(db, l);
    m_stockLedger = std::make_unique<StockLedger>(db, l, *stockMovementHelper);

    accountHelper = std::make_unique<AccountHelper>(db, l, *m_ledger);
    bondHelper = std::make_unique<BondHelper>(db, l, *m_ledger, *m_counters);
    journalEntryHelper = std::make_unique<JournalEntryHelper>(db, l, *m_ledger, *m_counters);
    fixedAssetHelper = std::make_unique<FixedAssetHelper>(db, l);
    depreciationRunHelper = std::make_unique<DepreciationRunHelper>(db, l);
    ledgerReader = std::make_unique<LedgerReader>(db);
    financialPeriodHelper = std::make_unique<FinancialPeriodHelper>(db, l, *m_ledger, *ledgerReader, *deviceHelper);

    itemHelper = std::make_unique<ItemHelper>(db, l, *m_stockLedger);
    unitHelper = std::make_unique<UnitHelper>(db, l);
    categoryHelper = std::make_unique<CategoryHelper>(db, l);
    stockAlertHelper = std::make_unique<StockAlertHelper>(db, l);
    m_itemWriter = std::make_unique<ItemCatalogueWriter>(db, *itemHelper, *categoryHelper, *unitHelper, *m_stockLedger,
                                                         *deviceHelper);

    salesHelper = std::make_unique<SalesHelper>(db, l, *m_ledger, *m_counters, *m_stockLedger, *journalEntryHelper);
    sessionHelper = std::make_unique<SessionHelper>(db, l, *salesHelper);
    restaurantTableHelper = std::make_unique<RestaurantTableHelper>(db, l);
    feeDefinitionHelper = std::make_unique<FeeDefinitionHelper>(db, l);
    pricePreviewHelper = std::make_unique<PricePreviewHelper>(db);

    purchaseHelper = std::make_unique<PurchaseHelper>(db, l, *m_ledger, *m_counters, *m_stockLedger,
                                                      *stockMovementHelper, *bondHelper);
    purchaseOrderHelper = std::make_unique<PurchaseOrderHelper>(db);

    userHelper = std::make_unique<UserHelper>(db, l);
    posPrinterHelper = std::make_unique<PosPrinterHelper>(db, l, printersCache);
    posTerminalHelper = std::make_unique<PosTerminalHelper>(db);

    bomHelper = std::make_unique<BomHelper>(db, l);
    workOrderHelper = std::make_unique<WorkOrderHelper>(db);
    productionHelper = std::make_unique<ProductionHelper>(db, l, *m_ledger, *m_counters, *m_stockLedger,
                                                          *journalEntryHelper, *itemHelper, *bomHelper, *deviceHelper);
    manufacturingHelper = std::make_unique<ManufacturingHelper>(db, l, *accountHelper, *m_ledger, *deviceHelper);
}

void DatabaseService::buildSync()
{
    syncService = std::make_unique<SyncService>(
        storesOf(*this), SyncService::Host{.deviceSetUp = [this] { return m_deviceSetUp; },
                                  .loadDevice = [this] { initDevice(); },
                                  .reloadCaches = [this] { applicationStarted(); },
                                  .partialReset = [this] { partialReset(); }});
}

void DatabaseService::setupListeners()
{
    DatabaseListener& l = *databaseListener;
    // The upload queue is one subscriber: each synced family queues its own changes.
    SyncService* sync = syncService.get();
    subscribeUploadQueue(l, [sync](const QString& table, const QString& id, const QString& operation) {
        sync->markForSync(table, id, operation);
    });
    l.onDeviceUpdated.subscribe([this](const Device&) {
        // Memory follows the commit.
        database().afterCommit([this] { syncService->refreshDeviceInfo(); });
    });
    l.onStockChanged.subscribe([this](const Item& item, double) {
        // Every stock change (documents, movements, production, unit factors) lands here;
        // the alerts look at the stock only once it is committed. The centre alone raises
        // the card, once per crossing of the threshold.
        if (!item.id) return;
        const QString itemId = *item.id;
        database().afterCommit([this, itemId] {
            if (alertCenter) alertCenter->incrementalUpdate(itemId);
        });
    });
    // onScalePriceChanged is set by the app state.
}

void DatabaseService::initDevice()
{
    m_deviceSetUp = deviceHelper->getDevice().has_value();
    if (m_deviceSetUp) {
        syncService->initializeSyncSocket();
        applicationStarted();
    } else {
        syncService->initializeRecoverySocket();
    }
    onDeviceLoaded();
}

void DatabaseService::applicationStarted()
{
    m_ledger->reloadAccounts();
    syncService->startAutoSync();
    printersCache = posPrinterHelper->getAvailablePrinters();
}

QString DatabaseService::partialReset()
{
    SqliteDatabase& db = database();
    if (db.inTransaction()) throw std::logic_error("the partial reset runs on its own, not inside a transaction");
    logLine(QStringLiteral("[partialReset] starting…"));
    const QString backup = backupBeside(db);
    logLine(QStringLiteral("[partialReset] backup written: ") + backup);

    // The synced families the reset names, then this device's own quotes of both kinds.
    const QStringList emptied =
        tablesEmptiedByReset() + pricePreviewHelper->tableNames() + purchaseOrderHelper->tableNames();
    QStringList counts;
    int zeroed = 0;
    {
        SqliteDatabase::Transaction tx(db);
        for (const QString& table : emptied) {
            const int n = db.remove(table, QString(), {});
            counts.append(table + QStringLiteral(": ") + QString::number(n));
        }
        db.execute(QStringLiteral("UPDATE accounts SET balance = 0"));
        zeroed = db.changes();
        db.execute(QStringLiteral("UPDATE device SET currentSell = '000000000', currentBuy = '000000000', "
                                  "currentBond = '000000000'"));
        // Upload rows of what no longer exists would be sent for ever.
        std::vector<Json> names;
        for (const QString& table : emptied) names.push_back(jText(table));
        db.execute(QStringLiteral("DELETE FROM sync_queue WHERE tableName IN (") +
                       SqlText::placeholders(static_cast<int>(names.size())).text() + QStringLiteral(")"),
                   names);
        logLine(QStringLiteral("[partialReset] rows deleted — ") + counts.join(QStringLiteral(", ")) +
                QStringLiteral("; accounts zeroed: ") + QString::number(zeroed));
        tx.commit();
    }
    onDeviceLoaded();
    m_ledger->reloadAccounts();
    logLine(QStringLiteral("[partialReset] complete — in-memory caches refreshed."));
    return backup;
}

}  // namespace korval
