#include "korval_pos/services/database_service.h"
#include "korval_pos/services/shop_file_preparation.h"

#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/helpers/access/role_check.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace korval {

namespace {

std::unique_ptr<DatabaseService> g_instance;

const QString kDatabaseFileName = QStringLiteral("tolva.db");

// The backup's pages in place of those of `target`, on a connection of its own.
Outcome<QString> restoreInto(sqlite3* target, const QString& backup)
{
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(backup).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
        if (!copy) {
            rc = sqlite3_errcode(target);
        } else {
            rc = sqlite3_backup_step(copy, -1);
            const int finish = sqlite3_backup_finish(copy);
            rc = rc == SQLITE_DONE ? finish : rc;
        }
    }
    const QString error = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(source);
    if (rc != SQLITE_OK) return Refusal{RefusalCode::SaveFailed, {QStringLiteral("restore failed: ") + error}};
    return backup;
}

// The file as it is, kept beside before anything replaces it: through SQLite when it can
// read it, else byte for byte (SQLite would read a file cut short as zeros).
QString keepAsItIs(const QString& path)
{
    if (!FileHealth(path, QDateTime::currentDateTimeUtc()).unreadable()) {
        try {
            return ShopFileCopies::write(*SqliteDatabase::openReadOnly(path), QStringLiteral("copy"));
        } catch (const SqliteError&) {
            // damaged beyond what SQLite copies: its bytes
        }
    }
    return ShopFileCopies::writeBytes(path, QStringLiteral("copy"));
}

// How many daily copies are kept beside the shop file.
constexpr int kDailyCopiesKept = 3;

// Asked about before the file is opened or anything is written to it.
bool asksBeforeOpening(const FileHealth& health)
{
    const FileHealth::Problem problem = health.problem();
    return problem == FileHealth::Problem::Emptied || problem == FileHealth::Problem::Older ||
           problem == FileHealth::Problem::Missing || health.unreadable();
}

}  // namespace

ShopFileLostHistory::ShopFileLostHistory(QString path, FileHealth::Problem problem, QString detail, bool unreadable)
    : std::runtime_error("the shop file lost what it held when it was last closed: " + detail.toStdString()),
      m_path(std::move(path)), m_problem(problem), m_detail(std::move(detail)), m_unreadable(unreadable)
{
}

ShopFileUnwritable::ShopFileUnwritable(const QString& path, const QString& reason)
    : std::runtime_error(("cannot write " + path + QStringLiteral(": ") + reason).toStdString())
{
}

FileHealth::Problem DatabaseService::fileProblem() const
{
    return m_health ? m_health->problem() : FileHealth::Problem::None;
}

QString DatabaseService::fileProblemDetail() const { return m_health ? m_health->problemDetail() : QString(); }

Outcome<QString> DatabaseService::answerFileProblem(const User& actor, FileHealth::Choice choice)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    try {
        switch (choice) {
        case FileHealth::Choice::Export:
            return ShopFileCopies::write(database(), QStringLiteral("copy"));
        case FileHealth::Choice::RestoreBackup: {
            const std::optional<ShopFileCopies::Found> found = ShopFileCopies::newestSound(database().path());
            if (!found) return Refusal{RefusalCode::RecordMissing};
            ShopFileCopies::write(database(), QStringLiteral("copy"));  // the file as it was, kept
            // The numbers the damaged file gave, where it can still tell them.
            QJsonObject seen;
            try {
                seen = countersOfDevice();
            } catch (const std::exception&) {
                // the record's are what is known
            }
            Outcome<QString> restored = restoreInto(database().handle(), found->path);
            if (!restored) return restored;
            logLine(QStringLiteral("[database] restored from ") + found->path + QStringLiteral(" by ") + actor.name);
            if (m_health) m_health->restored(seen);
            raiseCountersToRecord();
            return restored;
        }
        case FileHealth::Choice::CarryOn:
            logLine(QStringLiteral("[database] carried on with the file as it is: ") + fileProblemDetail() +
                    QStringLiteral(" (") + actor.name + QLatin1Char(')'));
            if (m_health) m_health->answered();
            return QString();
        }
    } catch (const std::exception& e) {
        return Refusal{RefusalCode::SaveFailed, {QString::fromUtf8(e.what())}};
    }
    return QString();
}

std::optional<ShopFileCopies::Found> DatabaseService::newestSoundCopy() const
{
    return ShopFileCopies::newestSound(database().path());
}

Outcome<QString> DatabaseService::answerBeforeOpening(const QString& path, FileHealth::Choice choice)
{
    try {
        switch (choice) {
        case FileHealth::Choice::Export:
            if (!QFileInfo::exists(path)) return Refusal{RefusalCode::RecordMissing};
            return keepAsItIs(path);
        case FileHealth::Choice::RestoreBackup: {
            const std::optional<ShopFileCopies::Found> found = ShopFileCopies::newestSound(path);
            if (!found) return Refusal{RefusalCode::RecordMissing};
            if (QFileInfo(path).size() > 0) keepAsItIs(path);
            // Written whole beside, then put in the file's place: the file before may not be
            // readable, and its write-ahead log is of it, not of the copy.
            const QString restoring = path + QStringLiteral(".restoring");
            QFile::remove(restoring);
            makeOwnerOnlyFile(restoring);
            sqlite3* target = nullptr;
            int rc = sqlite3_open_v2(QFile::encodeName(restoring).constData(), &target,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            Outcome<QString> restored = rc == SQLITE_OK ? restoreInto(target, found->path)
                                                         : Outcome<QString>(Refusal{RefusalCode::SaveFailed,
                                                                                    {QString::fromUtf8(sqlite3_errstr(rc))}});
            sqlite3_close(target);
            if (!restored) {
                QFile::remove(restoring);
                return restored;
            }
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            std::error_code error;
            std::filesystem::rename(QFile::encodeName(restoring).toStdString(), QFile::encodeName(path).toStdString(), error);
            if (error) {
                QFile::remove(restoring);
                return Refusal{RefusalCode::SaveFailed, {QString::fromStdString(error.message())}};
            }
            logLine(QStringLiteral("[database] ") + path + QStringLiteral(" restored from ") + found->path);
            FileHealth(path, QDateTime::currentDateTimeUtc()).restored();
            return restored;
        }
        case FileHealth::Choice::CarryOn: {
            FileHealth health(path, QDateTime::currentDateTimeUtc());
            // SQLite cannot read it: carrying on would end in the same failure at every start.
            if (health.unreadable()) return Refusal{RefusalCode::SaveFailed, {health.problemDetail()}};
            logLine(QStringLiteral("[database] carried on with ") + path + QStringLiteral(" as it is: ") +
                    health.problemDetail());
            health.answered();
            return QString();
        }
        }
    } catch (const std::exception& e) {
        return Refusal{RefusalCode::SaveFailed, {QString::fromUtf8(e.what())}};
    }
    return QString();
}

DatabaseService::DatabaseService() = default;

DatabaseService::~DatabaseService()
{
    // What the file holds as it closes: a later start finds an older copy by it.
    if (m_health && deviceHelper) {
        try {
            const QJsonObject counters = countersOfDevice();
            if (!counters.isEmpty()) m_health->noteCounters(counters);
        } catch (const std::exception&) {
            // Without them only the size and time are compared.
        }
    }
    // What works through the data-access objects goes before them.
    m_integrityCheck.reset();
    alertCenter.reset();
    syncService.reset();
}

QJsonObject DatabaseService::countersOfDevice() const
{
    QJsonObject counters;
    const std::optional<Device> device = deviceHelper->getDevice();
    if (!device) return counters;
    const std::pair<const char*, QString> fields[] = {{"sell", device->currentSell},
                                                      {"buy", device->currentBuy},
                                                      {"bond", device->currentBond},
                                                      {"journal", device->currentJournalEntry}};
    for (const auto& [key, value] : fields) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (ok) counters.insert(QString::fromLatin1(key), n);
    }
    return counters;
}

void DatabaseService::raiseCountersToRecord()
{
    if (!m_health) return;
    const QJsonObject floor = m_health->countersFloor();
    if (floor.isEmpty()) return;
    const auto text = [&floor](const char* key) {
        const qint64 n = floor.value(QString::fromLatin1(key)).toInteger(-1);
        return n > 0 ? QString::number(n) : QString();
    };
    try {
        if (m_counters->raiseTo({.sell = text("sell"), .buy = text("buy"), .bond = text("bond"), .journalEntry = text("journal")}))
            logLine(QStringLiteral("[database] document counters raised to the last numbers given: ") +
                    QString::fromUtf8(QJsonDocument(floor).toJson(QJsonDocument::Compact)));
        m_health->countersRaised();
    } catch (const std::exception& e) {
        // Kept in the record: tried again at the next opening.
        logLine(QStringLiteral("[database] the document counters could not be raised: ") + QString::fromUtf8(e.what()));
    }
}

DatabaseService& DatabaseService::getInstance(LocalShared& settings)
{
    (void)settings;  // accepted from start-up; the database layer reads no settings
    if (!g_instance) g_instance = openAt(shopFilePath());
    return *g_instance;
}

QString shopFilePath() { return appSupportPath(kDatabaseFileName); }

std::optional<QString> whyShopFileUnwritable(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    if (::access(file.constData(), F_OK) != 0) return std::nullopt;  // made when opened
    if (::access(file.constData(), W_OK) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    // Its owner's word holds also for a process that could write it all the same (root).
    if (!(QFile::permissions(path) & QFileDevice::WriteOwner)) return QStringLiteral("its owner made it read-only");
    return std::nullopt;
}

void prepareShopFile(const QString& path, const std::function<void(PrepareStep)>& step,
                     const std::function<void(int done, int of)>& pieces)
{
    try {
        // A file emptied or older than the one last closed is asked about before anything
        // writes to it: the opening says so.
        FileHealth health(path, QDateTime::currentDateTimeUtc());
        if (asksBeforeOpening(health) || whyShopFileUnwritable(path)) return;
        const std::optional<int> version = SqliteDatabase::userVersionOf(path);
        if (!version || *version > SchemaMigrator::kSchemaVersion) return;
        auto db = SqliteDatabase::open(path);
        if (db->isReadOnly()) return;
        // A file as it was last closed and recently found whole: what is written here is
        // the application's own, and the record says so as the file closes. Else the
        // opening would take it for a file changed elsewhere and read it whole again (at a
        // million sales, seconds of a core beside the first window).
        const bool ours = !health.checkDue();
        if (ours) health.opened();
        step(PrepareStep::Schema);
        SchemaMigrator::initSchema(*db, pieces);
        step(PrepareStep::Checkpoints);
        LedgerCheckpoints(*db).keepUp(QDate::currentDate(), pieces);
        if (ours) health.noteCounters(FileHealth::countersOf(path));
        db.reset();  // closed before the record says so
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
    service->raiseCountersToRecord();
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
    // Opened for reading only, it would look usable and fail at the first sale: refused
    // before anything, its rights included, is changed.
    if (const std::optional<QString> reason = whyShopFileUnwritable(path)) {
        logLine(QStringLiteral("[database] ") + path + QStringLiteral(" cannot be written: ") + *reason);
        throw ShopFileUnwritable(path, *reason);
    }
    // Before anything could write to it (setting the journal mode does).
    auto health = std::make_unique<FileHealth>(path, QDateTime::currentDateTimeUtc());
    if (asksBeforeOpening(*health)) {
        logLine(QStringLiteral("[database] ") + path + QStringLiteral(" is not the file last closed: ") +
                health->problemDetail());
        throw ShopFileLostHistory(path, health->problem(), health->problemDetail(), health->unreadable());
    }
    SchemaMigrator::refuseNewer(SqliteDatabase::userVersionOf(path));
    openReport.fullCheckDue = health->checkDue();
    std::unique_ptr<SqliteDatabase> db;
    try {
        db = SqliteDatabase::open(path);
        // What the rights did not tell: SQLite could open it for reading only.
        if (db->isReadOnly()) {
            db.reset();
            logLine(QStringLiteral("[database] ") + path + QStringLiteral(" opens for reading only"));
            throw ShopFileUnwritable(path, QStringLiteral("it opens for reading only"));
        }
        SchemaMigrator::initSchema(*db);  // a failure closes the file again and reaches the caller
    } catch (const SqliteError& e) {
        if ((e.code() & 0xff) != SQLITE_CORRUPT && (e.code() & 0xff) != SQLITE_NOTADB) throw;
        // Damaged where opening reads: asked about at every start until a copy replaces it.
        db.reset();
        logLine(QStringLiteral("[database] ") + path + QStringLiteral(" cannot be opened: ") + QString::fromUtf8(e.what()));
        throw ShopFileLostHistory(path, FileHealth::Problem::Damaged, QString::fromUtf8(e.what()), true);
    }
    // Once a year, or after periods closed elsewhere: without them openings are still
    // right, only slower.
    try {
        LedgerCheckpoints(*db).keepUp(QDate::currentDate());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[database] the ledger's checkpoints could not be made: ") + QString::fromUtf8(e.what()));
    }
    m_database = std::move(db);
    m_health = std::move(health);
    m_health->opened();
}

void DatabaseService::checkIntegrity(std::function<void()> done)
{
    m_integrityCheck = std::make_unique<IntegrityCheck>(database().path(), kDailyCopiesKept);
    m_integrityCheck->start([this, done = std::move(done)](const QString& report, const QStringList& untrusted) {
        openReport.integrity = report;
        openReport.integrityChecked = true;
        if (report == QLatin1String("ok") && m_health) m_health->checked(QDateTime::currentDateTimeUtc());
        if (!m_integrityCheck->copyError().isEmpty())
            logLine(QStringLiteral("[database] no sound copy could be kept: ") + m_integrityCheck->copyError());
        if (report != QLatin1String("ok")) {
            logLine(QStringLiteral("[database] ") + database().path() + QStringLiteral("; integrity_check: ") + report);
            // Kept, so that every start checks again and says it until it is answered.
            if (m_health) m_health->failed(report);
        }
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
    const QString backup = ShopFileCopies::write(db, QStringLiteral("backup"));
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
