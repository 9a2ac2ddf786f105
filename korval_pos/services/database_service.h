#pragma once
// The one owner of the local database: opens or creates "tolva.db" in the
// application-support folder, owns the data-access objects, the sync service and the
// change listener, and keeps the state the whole application shares (device record,
// signed-in user, open session, logo, accounts and printers caches). The document
// counters and the upward posting of account balances live here too.
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/pos_printer.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/user.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace korval {

class AccountHelper;
class AlertCenter;
class BondHelper;
class CategoryHelper;
class DepreciationRunHelper;
class DeviceHelper;
class FeeDefinitionHelper;
class FinancialPeriodHelper;
class FixedAssetHelper;
class ItemHelper;
class JournalEntryHelper;
class LocalShared;
class PosPrinterHelper;
class PosTerminalHelper;
class PricePreviewHelper;
class PurchaseHelper;
class PurchaseOrderHelper;
class RestaurantTableHelper;
class SalesHelper;
class SessionHelper;
class StockAlertHelper;
class StockMovementHelper;
class UnitHelper;
class UserHelper;

class DatabaseService {
    // Declared first so that it is closed last, after everything that uses it.
    std::unique_ptr<SqliteDatabase> m_database;

public:
    // The process-wide service; the first call opens "tolva.db" in the
    // application-support folder and sets everything up. Failures throw (start-up
    // does not catch them); a file of a newer schema version throws DatabaseTooNewError
    // and is left exactly as it was. Later calls return the same service; the store is unused.
    static DatabaseService& getInstance(LocalShared& settings);
    // The process-wide service, or none before getInstance.
    static DatabaseService* instance();
    // Closes the process-wide service (at exit, and between tests).
    static void shutdownInstance();

    // A service over the database file at `path`, apart from the process-wide one.
    static std::unique_ptr<DatabaseService> openAt(const QString& path);

    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // The open database; a programming error before it is opened.
    SqliteDatabase& database() const;

    // What opening found wrong with the file, for start-up to warn about: it could only
    // be opened for reading; PRAGMA quick_check did not answer "ok" (its report, or the
    // error that stopped it).
    struct OpenReport {
        bool readOnly = false;
        QString integrity = QStringLiteral("ok");
        bool healthy() const { return !readOnly && integrity == QLatin1String("ok"); }
    };
    OpenReport openReport;

    std::optional<Device> device;
    std::optional<Session> session;
    std::optional<User> user;
    std::optional<QByteArray> logo;
    // Every printer and every account, read instead of the tables. The accounts data
    // access edits these lists in place; balance posting replaces entries after commit.
    std::vector<PosPrinter> printersCache;
    std::vector<Account> accountsCache;
    AlertStack& alertStack;

    // Data-access objects, created once by initializeHelpers in this order:
    // accountHelper, bondHelper, journalEntryHelper, fixedAssetHelper,
    // depreciationRunHelper, restaurantTableHelper, bomHelper, workOrderHelper,
    // manufacturingHelper, productionHelper, feeDefinitionHelper, userHelper, itemHelper,
    // categoryHelper, salesHelper, purchaseHelper, sessionHelper, deviceHelper,
    // financialPeriodHelper, stockMovementHelper, unitHelper, posPrinterHelper,
    // posTerminalHelper, pricePreviewHelper, purchaseOrderHelper, stockAlertHelper.
    // Each table family adds its field here as its class is written.
    std::unique_ptr<AccountHelper> accountHelper;
    std::unique_ptr<BondHelper> bondHelper;
    std::unique_ptr<JournalEntryHelper> journalEntryHelper;
    std::unique_ptr<FixedAssetHelper> fixedAssetHelper;
    std::unique_ptr<DepreciationRunHelper> depreciationRunHelper;
    std::unique_ptr<RestaurantTableHelper> restaurantTableHelper;
    std::unique_ptr<FeeDefinitionHelper> feeDefinitionHelper;
    std::unique_ptr<UserHelper> userHelper;
    std::unique_ptr<ItemHelper> itemHelper;
    std::unique_ptr<CategoryHelper> categoryHelper;
    std::unique_ptr<SalesHelper> salesHelper;
    std::unique_ptr<PurchaseHelper> purchaseHelper;
    std::unique_ptr<SessionHelper> sessionHelper;
    std::unique_ptr<DeviceHelper> deviceHelper;
    std::unique_ptr<FinancialPeriodHelper> financialPeriodHelper;
    std::unique_ptr<StockMovementHelper> stockMovementHelper;
    std::unique_ptr<UnitHelper> unitHelper;
    std::unique_ptr<PosPrinterHelper> posPrinterHelper;
    std::unique_ptr<PosTerminalHelper> posTerminalHelper;
    std::unique_ptr<PricePreviewHelper> pricePreviewHelper;
    std::unique_ptr<PurchaseOrderHelper> purchaseOrderHelper;
    std::unique_ptr<StockAlertHelper> stockAlertHelper;

    std::unique_ptr<SyncService> syncService;
    std::unique_ptr<DatabaseListener> databaseListener;
    // Set by start-up right after getInstance; none before.
    std::shared_ptr<AlertCenter> alertCenter;

    // Loads the device record; with one, starts the device socket and runs
    // applicationStarted; without one, starts the recovery socket.
    void initDevice();
    // Reloads the accounts cache, starts automatic upload, reloads the printers cache.
    void applicationStarted();
    // The signed-in user (none signs out). A shift belongs to its user: signing in makes
    // the user's own open shift the current one, opening one when the user has none.
    void setUser(const std::optional<User>& signedIn);
    void setSession(const std::optional<Session>& current) { session = current; }
    void showAlert(const MessageData& message, bool isError) { alertStack.showAlert(message, isError); }

    // The cloud's request to empty the trade tables. A copy of the database is first
    // written beside it (backup API); the emptying is one transaction. Returns the
    // copy's path. Failures throw and change nothing.
    QString partialReset();

    // Document counters: the next number as nine digits (nothing stored). A getter
    // needs the device record.
    QString getCurrentSellNo() const;
    QString getCurrentBuyNo() const;
    QString getCurrentBondNo() const;
    QString getCurrentJournalEntryNo() const;
    // Store the next number. Call them inside the document's transaction: the counter
    // then moves only when the document commits. Inside a transaction the getters read
    // the stored record, so one transaction can number several documents of a kind (and
    // advancing one counter keeps the others' earlier advances). No device record:
    // nothing happens.
    void increaseSell();
    void increaseBuy();
    void increaseBond();
    void increaseJournalEntry();

    // Debit (balanceTo) or credit (balanceFrom) of an account and every account above
    // it in the chart, each by its own "debtor"/other rule; each saved account is
    // announced (queued for upload). One transaction: a failure changes no balance.
    // The cache takes the re-read accounts after the commit. An account missing from
    // the cache changes nothing.
    void balanceTo(const QString& accountId, double amount);
    void balanceFrom(const QString& accountId, double amount);

    // Every row of "accounts" into accountsCache.
    void reloadAccountsCache();

private:
    DatabaseService();
    void openDatabase(const QString& path);
    void initializeHelpers();
    void initSync();
    void restoreOpenSession();
    void setupListeners();
    void postBalance(const QString& accountId, double amount, bool debit);
    const Account* cachedAccountById(const QString& id) const;
    const Account* cachedAccountByNo(const QString& accountNo) const;
    void increaseCounter(QString Device::*counter, const QString& next);
    const Device& requireDevice() const;
    Device counterDevice() const;
};

}  // namespace korval
