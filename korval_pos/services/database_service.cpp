#include "korval_pos/services/database_service.h"

#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/accounting/depreciation_run_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/fixed_asset_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/sql_filter.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/journal_entry.h"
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

// Tables the cloud's partial reset empties, in this order.
const QStringList kResetTables = {
    QStringLiteral("sales"),          QStringLiteral("sales_items"),     QStringLiteral("purchases"),
    QStringLiteral("purchases_items"), QStringLiteral("bonds"),          QStringLiteral("stock_movements"),
    QStringLiteral("sessions"),       QStringLiteral("financial_periods"), QStringLiteral("price_previews"),
    QStringLiteral("price_preview_items"), QStringLiteral("purchase_orders"), QStringLiteral("purchase_order_items"),
};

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

DatabaseService::DatabaseService() : alertStack(AlertStack::instance()) {}

DatabaseService::~DatabaseService()
{
    // The objects that hold the database go before it.
    alertCenter.reset();
    databaseListener.reset();
    syncService.reset();
    deviceHelper.reset();
    accountHelper.reset();
}

DatabaseService& DatabaseService::getInstance(LocalShared& settings)
{
    (void)settings;  // accepted from start-up; the database layer reads no settings
    if (!g_instance) g_instance = openAt(appSupportPath(kDatabaseFileName));
    return *g_instance;
}

DatabaseService* DatabaseService::instance() { return g_instance.get(); }

void DatabaseService::shutdownInstance() { g_instance.reset(); }

std::unique_ptr<DatabaseService> DatabaseService::openAt(const QString& path)
{
    std::unique_ptr<DatabaseService> service(new DatabaseService());
    service->openDatabase(path);
    service->initializeHelpers();
    service->initSync();
    service->databaseListener = std::make_unique<DatabaseListener>();
    service->restoreOpenSession();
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
    auto db = SqliteDatabase::open(path);
    openReport.readOnly = db->isReadOnly();
    try {
        openReport.integrity = db->quickCheck();
    } catch (const SqliteError& e) {
        openReport.integrity = QString::fromUtf8(e.what());
    }
    if (!openReport.healthy())
        logLine(QStringLiteral("[database] ") + path + (openReport.readOnly ? QStringLiteral(" is read-only; ") : QStringLiteral("; ")) +
                QStringLiteral("quick_check: ") + openReport.integrity);
    SchemaMigrator::initSchema(*db);  // a failure closes the file again and reaches the caller
    m_database = std::move(db);
}

void DatabaseService::initializeHelpers()
{
    SqliteDatabase& db = database();
    // The other data-access objects are created here, in the order listed in the
    // header, as their classes are written.
    accountHelper = std::make_unique<AccountHelper>(db, *this);
    bondHelper = std::make_unique<BondHelper>(db, *this);
    journalEntryHelper = std::make_unique<JournalEntryHelper>(db, *this);
    fixedAssetHelper = std::make_unique<FixedAssetHelper>(db, *this);
    depreciationRunHelper = std::make_unique<DepreciationRunHelper>(db, *this);
    restaurantTableHelper = std::make_unique<RestaurantTableHelper>(db, *this);
    feeDefinitionHelper = std::make_unique<FeeDefinitionHelper>(db, *this);
    userHelper = std::make_unique<UserHelper>(db, *this);
    itemHelper = std::make_unique<ItemHelper>(db, *this);
    categoryHelper = std::make_unique<CategoryHelper>(db, *this);
    salesHelper = std::make_unique<SalesHelper>(db, *this);
    purchaseHelper = std::make_unique<PurchaseHelper>(db, *this);
    sessionHelper = std::make_unique<SessionHelper>(db, *this);
    deviceHelper = std::make_unique<DeviceHelper>(db, *this);
    financialPeriodHelper = std::make_unique<FinancialPeriodHelper>(db, *this);
    stockMovementHelper = std::make_unique<StockMovementHelper>(db, *this);
    unitHelper = std::make_unique<UnitHelper>(db, *this);
    posPrinterHelper = std::make_unique<PosPrinterHelper>(db, *this);
    posTerminalHelper = std::make_unique<PosTerminalHelper>(db);
    pricePreviewHelper = std::make_unique<PricePreviewHelper>(db);
    purchaseOrderHelper = std::make_unique<PurchaseOrderHelper>(db);
    stockAlertHelper = std::make_unique<StockAlertHelper>(db, *this);
}

void DatabaseService::initSync() { syncService = std::make_unique<SyncService>(database(), *this); }

void DatabaseService::setupListeners()
{
    DatabaseListener& l = *databaseListener;
    SyncService* sync = syncService.get();
    const auto queue = [sync](const char* table, const char* operation) {
        return [sync, table, operation](const auto& record) {
            sync->markForSync(QString::fromLatin1(table), idText(record.id), QString::fromLatin1(operation));
        };
    };
    const auto queueDeletion = [sync](const char* table) {
        return [sync, table](const QString& id) {
            sync->markForSync(QString::fromLatin1(table), id, QStringLiteral("DELETE"));
        };
    };
    l.onAccountUpdated = queue("accounts", "UPDATE");
    l.onAccountCreated = queue("accounts", "CREATE");
    l.onUserUpdated = queue("users", "UPDATE");
    l.onUserCreated = queue("users", "CREATE");
    l.onItemUpdated = queue("items", "UPDATE");
    l.onItemCreated = queue("items", "CREATE");
    l.onCategoryUpdated = queue("categories", "UPDATE");
    l.onCategoryCreated = queue("categories", "CREATE");
    l.onSaleCreated = queue("sales", "CREATE");
    l.onPurchaseCreated = queue("purchases", "CREATE");
    l.onSessionUpdated = queue("sessions", "UPDATE");
    l.onFinancialPeriodUpdated = queue("financial_periods", "UPDATE");
    l.onFinancialPeriodCreated = queue("financial_periods", "CREATE");
    l.onStockMovementCreated = queue("stock_movements", "CREATE");
    l.onUnitUpdated = queue("units", "UPDATE");
    l.onItemDeleted = queueDeletion("items");
    l.onCategoryDeleted = queueDeletion("categories");
    l.onSessionCreated = queue("sessions", "CREATE");
    l.onBondCreated = queue("bonds", "CREATE");
    // Journal entries have no cloud document: the queue keeps none of these.
    l.onJournalEntryCreated = queue("journal_entries", "CREATE");
    l.onJournalEntryUpdated = queue("journal_entries", "UPDATE");
    l.onUnitCreated = queue("units", "CREATE");
    l.onDeviceUpdated = [this](const Device& saved) {
        // The stored row is already queued with the write; memory follows the commit.
        database().afterCommit([this, saved] {
            device = saved;
            syncService->refreshDeviceInfo();
        });
        syncService->markForSync(QStringLiteral("devices"), idText(saved.id), QStringLiteral("UPDATE"));
    };
    l.onStockChanged = [this](const Item& item, double) {
        // Every stock change (documents, movements, production, unit factors) lands here;
        // the alerts look at the stock only once it is committed.
        if (!item.id) return;
        const QString itemId = *item.id;
        database().afterCommit([this, itemId] {
            stockAlertHelper->checkItemStockLevel(itemId);
            if (alertCenter) alertCenter->incrementalUpdate(itemId);
        });
    };
    // onScalePriceChanged is set by the app state.
}

void DatabaseService::restoreOpenSession()
{
    // The shift an earlier run left open (of any user) is the current one until someone
    // signs in (setUser then takes that user's own).
    if (auto open = sessionHelper->openedSessions()) session = std::move(open);
}

void DatabaseService::initDevice()
{
    device = deviceHelper->getDevice();
    if (device) {
        const QString path = device->logo.value_or(QString());
        if (path.isEmpty()) {
            logo.reset();
        } else {
            try {
                QFile file(path);
                if (file.exists()) {
                    if (!file.open(QIODevice::ReadOnly))
                        throw std::runtime_error(file.errorString().toStdString());
                    logo = file.readAll();
                }
            } catch (const std::exception& e) {
                logLine(QStringLiteral("Error loading logo: ") + QString::fromUtf8(e.what()));
                logo.reset();
            }
        }
        syncService->initializeSyncSocket();
        applicationStarted();
    } else {
        syncService->initializeRecoverySocket();
    }
}

void DatabaseService::reloadAccountsCache()
{
    std::vector<Account> accounts;
    for (const Json& row : database().query(QStringLiteral("SELECT * FROM accounts")))
        accounts.push_back(Account::fromMap(row));
    accountsCache = std::move(accounts);
}

void DatabaseService::applicationStarted()
{
    reloadAccountsCache();
    syncService->startAutoSync();
    printersCache = posPrinterHelper->getAvailablePrinters();
}

void DatabaseService::setUser(const std::optional<User>& signedIn)
{
    if (!signedIn) {
        user.reset();  // signing out leaves the shift alone
        return;
    }
    const QString userId = idText(signedIn->id);
    // Another user's shift is not this user's: their sales go to their own shift, which
    // is opened now when they have none. A refused one leaves no current shift. A
    // database failure signs nobody in.
    if (!session || session->user != userId) {
        if (auto own = sessionHelper->getUserActiveSession(userId))
            session = std::move(own);
        else
            session = sessionHelper->createSession(
                Session{.user = userId, .userName = signedIn->name, .started = DateTime::now()});
    }
    user = signedIn;
}

const Device& DatabaseService::requireDevice() const
{
    if (!device) throw std::logic_error("no device record: document numbers are not available");
    return *device;
}

Device DatabaseService::counterDevice() const
{
    const Device& committed = requireDevice();
    // Memory follows only after the commit: counters advanced earlier in this
    // transaction are in the stored row alone.
    if (m_database && m_database->inTransaction() && deviceHelper) {
        if (auto stored = deviceHelper->getDevice()) return *stored;
    }
    return committed;
}

QString DatabaseService::getCurrentSellNo() const { return nextDocumentNumber(counterDevice().currentSell); }
QString DatabaseService::getCurrentBuyNo() const { return nextDocumentNumber(counterDevice().currentBuy); }
QString DatabaseService::getCurrentBondNo() const { return nextDocumentNumber(counterDevice().currentBond); }
QString DatabaseService::getCurrentJournalEntryNo() const
{
    const Device d = counterDevice();
    return nextJournalEntryNumber(d.currentJournalEntry, d.currentBond);
}

void DatabaseService::increaseCounter(QString Device::*counter, const QString& next)
{
    // A copy: the in-memory record changes only when the save commits (onDeviceUpdated).
    Device changed = counterDevice();
    changed.*counter = next;
    deviceHelper->updateDevice(changed);
}

void DatabaseService::increaseSell()
{
    if (device) increaseCounter(&Device::currentSell, getCurrentSellNo());
}
void DatabaseService::increaseBuy()
{
    if (device) increaseCounter(&Device::currentBuy, getCurrentBuyNo());
}
void DatabaseService::increaseBond()
{
    if (device) increaseCounter(&Device::currentBond, getCurrentBondNo());
}
void DatabaseService::increaseJournalEntry()
{
    if (device) increaseCounter(&Device::currentJournalEntry, getCurrentJournalEntryNo());
}

const Account* DatabaseService::cachedAccountById(const QString& id) const
{
    for (const Account& a : accountsCache)
        if (a.id && *a.id == id) return &a;
    return nullptr;
}

const Account* DatabaseService::cachedAccountByNo(const QString& accountNo) const
{
    for (const Account& a : accountsCache)
        if (a.accountNo == accountNo) return &a;
    return nullptr;
}

void DatabaseService::balanceTo(const QString& accountId, double amount) { postBalance(accountId, amount, true); }
void DatabaseService::balanceFrom(const QString& accountId, double amount) { postBalance(accountId, amount, false); }

void DatabaseService::postBalance(const QString& accountId, double amount, bool debit)
{
    SqliteDatabase& db = database();
    SqliteDatabase::Transaction tx(db);
    std::vector<Account> saved;
    QSet<QString> visited;  // a chart whose parents loop back stops at the repeat
    const Account* level = cachedAccountById(accountId);
    while (level && level->id && !visited.contains(*level->id)) {
        const QString id = *level->id;
        visited.insert(id);
        // The stored row is the base, so that several postings in one transaction add up
        // (the cache is only brought up to date after the commit).
        if (const auto row = db.queryOne(QStringLiteral("SELECT * FROM accounts WHERE id = ?"), {jText(id)})) {
            Account account = Account::fromMap(*row);
            const bool grows = (account.type == QLatin1String("debtor")) == debit;
            account.balance += grows ? amount : -amount;
            Json values = account.toMap();
            values["syncStatus"] = 0;
            values["lastModified"] = ss(DateTime::now().toIso());
            db.update(QStringLiteral("accounts"), values, QStringLiteral("id = ?"), {jText(id)});
            if (const auto back = db.queryOne(QStringLiteral("SELECT * FROM accounts WHERE id = ?"), {jText(id)})) {
                saved.push_back(Account::fromMap(*back));
                DatabaseListener::fire(databaseListener->onAccountUpdated, saved.back());
            }
        }
        level = level->parentNo ? cachedAccountByNo(*level->parentNo) : nullptr;
    }
    db.afterCommit([this, saved] {
        for (const Account& account : saved) {
            for (Account& cached : accountsCache) {
                if (cached.id == account.id) {
                    cached = account;
                    break;
                }
            }
        }
    });
    tx.commit();
}

QString DatabaseService::partialReset()
{
    SqliteDatabase& db = database();
    if (db.inTransaction()) throw std::logic_error("the partial reset runs on its own, not inside a transaction");
    logLine(QStringLiteral("[partialReset] starting…"));
    const QString backup = backupBeside(db);
    logLine(QStringLiteral("[partialReset] backup written: ") + backup);

    QStringList counts;
    int zeroed = 0;
    {
        SqliteDatabase::Transaction tx(db);
        for (const QString& table : kResetTables) {
            const int n = db.remove(table, QString(), {});
            counts.append(table + QStringLiteral(": ") + QString::number(n));
        }
        db.execute(QStringLiteral("UPDATE accounts SET balance = 0"));
        zeroed = db.changes();
        db.execute(QStringLiteral("UPDATE device SET currentSell = '000000000', currentBuy = '000000000', "
                                  "currentBond = '000000000'"));
        // Upload rows of what no longer exists would be sent for ever.
        std::vector<Json> names;
        for (const QString& table : kResetTables) names.push_back(jText(table));
        db.execute(QStringLiteral("DELETE FROM sync_queue WHERE tableName IN (") +
                       SqlText::placeholders(static_cast<int>(names.size())).text() + QStringLiteral(")"),
                   names);
        logLine(QStringLiteral("[partialReset] rows deleted — ") + counts.join(QStringLiteral(", ")) +
                QStringLiteral("; accounts zeroed: ") + QString::number(zeroed));
        tx.commit();
    }
    device = deviceHelper->getDevice();
    reloadAccountsCache();
    logLine(QStringLiteral("[partialReset] complete — in-memory caches refreshed."));
    return backup;
}

}  // namespace korval
