#pragma once
// The one owner of the local database: opens or creates "tolva.db" in the
// application-support folder, builds the data-access objects and wires them to each
// other, to the change listener and to the sync service, and keeps the printers cache.
// The shell's state (device record, signed-in user, shift, logo) lives in AppProvider.
// Include it where these objects are built; the data-access objects and sync never
// reach it.
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_shared/utils/outcome.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/pos_printer.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/user.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korval {

class AccountHelper;
class AlertCenter;
class BomHelper;
class BondHelper;
class CategoryHelper;
class DatabaseListener;
class DepreciationRunHelper;
class DeviceHelper;
class DocumentCounters;
class FeeDefinitionHelper;
class FinancialPeriodHelper;
class FixedAssetHelper;
class FileHealth;
class IntegrityCheck;
class ItemCatalogueWriter;
class ItemHelper;
class JournalEntryHelper;
class Ledger;
class LedgerReader;
class LocalShared;
class ManufacturingHelper;
class PosPrinterHelper;
class PosTerminalHelper;
class PricePreviewHelper;
class ProductionHelper;
class PurchaseHelper;
class PurchaseOrderHelper;
class RestaurantTableHelper;
class SalesHelper;
class SessionHelper;
class SqliteDatabase;
class StockAlertHelper;
class StockLedger;
class StockMovementHelper;
class SyncService;
class UnitHelper;
class UserHelper;
class WorkOrderHelper;

// The shop file lost what it held when it was last closed (FileHealth: emptied, missing,
// or an older copy in its place), or is damaged so that it cannot be read: it is not
// opened, nothing is written to it, until the user has answered
// (DatabaseService::answerBeforeOpening). Asked again at every start until then.
class ShopFileLostHistory : public std::runtime_error {
public:
    ShopFileLostHistory(QString path, FileHealth::Problem problem, QString detail, bool unreadable = false);
    QString path() const { return m_path; }
    FileHealth::Problem problem() const { return m_problem; }
    QString detail() const { return m_detail; }
    // Damaged so that it cannot be opened: carrying on with it is no answer.
    bool unreadable() const { return m_unreadable; }

private:
    QString m_path;
    FileHealth::Problem m_problem;
    QString m_detail;
    bool m_unreadable;
};

class DatabaseService {
    // Its record is written last, once the file is closed and has its final time.
    std::unique_ptr<FileHealth> m_health;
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

    // What is wrong with the file, for start-up to warn about: PRAGMA integrity_check did
    // not answer "ok" (its report, or the error that stopped it), known once checkIntegrity
    // has answered.
    struct OpenReport {
        QString integrity = QStringLiteral("ok");
        bool integrityChecked = false;
        // The whole-file check is due (FileHealth): none found the file whole in the last
        // day, or the last session stopped without closing it, or it was changed outside.
        bool fullCheckDue = true;
        bool healthy() const { return integrity == QLatin1String("ok"); }
    };
    OpenReport openReport;
    // A problem of the file nobody with the settings right has answered (a damaged file,
    // known from an earlier check or from this start's), with its detail; None once
    // answered or once a check finds the file whole.
    FileHealth::Problem fileProblem() const;
    QString fileProblemDetail() const;
    // The answer, for an acting user holding "settingsManage" (else MissingRole, nothing
    // done): Export writes a copy beside the file and gives its path, the problem still
    // standing; RestoreBackup puts the newest sound backup beside the file in its place
    // (the file as it was is copied beside first) and gives the backup's path, after which
    // the application must start again; CarryOn keeps the file as it is. RecordMissing
    // when no sound copy is beside the file (ShopFileCopies::newestSound: daily copies,
    // backups and exports); SaveFailed (the detail) when a copy fails.
    Outcome<QString> answerFileProblem(const User& actor, FileHealth::Choice choice);
    // The same answers for a file that is not open (ShopFileLostHistory). No user can be
    // asked: the users are in the file. A missing file has nothing to export
    // (RecordMissing); carrying on with one starts a new shop; carrying on with an
    // unreadable file is refused (SaveFailed, SQLite's words).
    static Outcome<QString> answerBeforeOpening(const QString& path, FileHealth::Choice choice);
    // What a restore would put in place of the open file: the newest sound copy beside it.
    std::optional<ShopFileCopies::Found> newestSoundCopy() const;
    // Checks the whole file beside the application (IntegrityCheck: its own read-only
    // connection, its own thread, once the event loop turns), then fills
    // openReport.integrity, logs a damaged file, builds again a large search index whose
    // row counts disagree, records a whole file (FileHealth) and runs `done` on this
    // thread. Opening does not read every page: a large shop would wait seconds for its
    // window.
    void checkIntegrity(std::function<void()> done = {});

    // Runs once the device row may have changed wholesale (start, pairing, a recovery,
    // a reset): who holds a copy of it reads it again.
    Signal<> onDeviceLoaded;
    // Every printer, read instead of the table; the printers data access keeps it in step.
    std::vector<PosPrinter> printersCache;

    // Reports of the data-access objects, and the slots the service wires to the upload
    // queue, the device record and the stock alerts.
    std::unique_ptr<DatabaseListener> databaseListener;

    // The account balances with the cached chart; the document counters; stock in
    // primary units.
    Ledger& ledger() const { return *m_ledger; }
    DocumentCounters& counters() const { return *m_counters; }
    StockLedger& stockLedger() const { return *m_stockLedger; }
    // The item form's save, over the catalogue's data access.
    ItemCatalogueWriter& itemWriter() const { return *m_itemWriter; }

    // Data-access objects, one per table family.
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
    std::unique_ptr<LedgerReader> ledgerReader;
    std::unique_ptr<StockMovementHelper> stockMovementHelper;
    std::unique_ptr<UnitHelper> unitHelper;
    std::unique_ptr<PosPrinterHelper> posPrinterHelper;
    std::unique_ptr<PosTerminalHelper> posTerminalHelper;
    std::unique_ptr<PricePreviewHelper> pricePreviewHelper;
    std::unique_ptr<PurchaseOrderHelper> purchaseOrderHelper;
    std::unique_ptr<StockAlertHelper> stockAlertHelper;
    std::unique_ptr<BomHelper> bomHelper;
    std::unique_ptr<WorkOrderHelper> workOrderHelper;
    std::unique_ptr<ProductionHelper> productionHelper;
    std::unique_ptr<ManufacturingHelper> manufacturingHelper;

    std::unique_ptr<SyncService> syncService;
    // Set by start-up right after getInstance; none before.
    std::shared_ptr<AlertCenter> alertCenter;

    // Loads the device record; with one, starts the device socket and runs
    // applicationStarted; without one, starts the recovery socket.
    void initDevice();
    // Reloads the accounts cache, starts automatic upload, reloads the printers cache.
    void applicationStarted();

    // The cloud's request to empty the trade tables. A copy of the database is first
    // written beside it (backup API); the emptying is one transaction. Returns the
    // copy's path. Failures throw and change nothing.
    QString partialReset();

private:
    DatabaseService();
    void openDatabase(const QString& path);
    // Builds every data-access object over the open database, each given what it uses.
    void buildDataAccess();
    void buildSync();
    void setupListeners();
    // The device row's four document counters, as FileHealth keeps them.
    QJsonObject countersOfDevice() const;
    // A file put back from a copy, or an older file carried on with, gets at least the
    // numbers the record last knew (FileHealth::countersFloor): none is given twice.
    void raiseCountersToRecord();

    std::unique_ptr<Ledger> m_ledger;
    std::unique_ptr<DocumentCounters> m_counters;
    std::unique_ptr<StockLedger> m_stockLedger;
    std::unique_ptr<ItemCatalogueWriter> m_itemWriter;
    std::unique_ptr<IntegrityCheck> m_integrityCheck;
    // initDevice found a device row and started what runs under it.
    bool m_deviceSetUp = false;
};

}  // namespace korval
