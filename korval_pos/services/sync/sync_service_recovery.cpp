// Getting the cloud's data back: table pulls, the full recovery of a paired
// installation, the "/recover" socket and the restore of the device record.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/account_helper.h"
#include "korval_pos/services/helpers/category_helper.h"
#include "korval_pos/services/helpers/device_helper.h"
#include "korval_pos/services/helpers/item_helper.h"
#include "korval_pos/services/helpers/unit_helper.h"
#include "korval_pos/services/helpers/user_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace korval {

namespace {

// A GET that could not be completed by retrying (cancelled, unreadable reply).
class PullFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the event loop for a while: pushes and the user's work go on meanwhile.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The cloud's own document as a row: "id" from "_id", "syncStatus" 1.
Json copyAsRow(const Json& document)
{
    if (!document.is_object()) throw std::invalid_argument("a pulled document is not a JSON object");
    return serverCopy(document);
}

using Conflict = SqliteDatabase::Conflict;

// Every document is read before any is stored: one unreadable document stores none.
template <class Document>
void storeWithLines(SqliteDatabase& db, const QString& table, const QString& linesTable, const Json& documents,
                    const std::function<void(const Document&, const QString&)>& onAdded)
{
    std::vector<Document> records;
    for (const Json& d : documents) records.push_back(Document::fromServer(d));
    for (const Document& record : records) {
        Json row = record.toMap();
        const QString id = qs(row.value("id", std::string()));
        SqliteDatabase::Transaction tx(db);
        db.insert(table, row, Conflict::Ignore);
        const bool added = db.changes() > 0;
        // A line without an id would get a new one at every pull: only a new document takes it.
        for (const auto& line : record.items)
            if (added || line.id) db.insert(linesTable, line.toMap(id), Conflict::Ignore);
        if (added && onAdded) onAdded(record, id);
        tx.commit();
    }
}

}  // namespace

// --- GET ------------------------------------------------------------------------------

SyncService::HttpResult SyncService::cloudGet(const QString& path)
{
    HttpResult result;
    const QUrl base = cloudBaseUrl().value_or(QUrl());
    if (base.isEmpty()) {
        result.error = QStringLiteral("no cloud address");
        return result;
    }
    QUrl url = base;
    url.setPath(base.path() + QStringLiteral("/sync") + path);
    if (!m_network) m_network = new QNetworkAccessManager();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("User-Agent", kUserAgent.toUtf8());
    ensureDeviceInfo();
    QString uuid = m_cachedDevice ? m_cachedDevice->uuid : QString();
    if (uuid.isEmpty() && m_service.device) uuid = m_service.device->uuid;
    if (!uuid.isEmpty()) request.setRawHeader("device-id", uuid.toUtf8());
    request.setTransferTimeout(30000);

    QNetworkReply* reply = m_network->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) result.error = reply->errorString();
    reply->deleteLater();
    logLine(QStringLiteral("GET ") + url.toString() + QStringLiteral(" -> ") + QString::number(result.status) +
            (result.error.isEmpty() ? QString() : QStringLiteral(" ") + result.error));
    return result;
}

Json SyncService::getWithRetry(const QString& path)
{
    const int generation = m_pullGeneration;
    for (int attempt = 0;; ++attempt) {
        const HttpResult reply = cloudGet(path);
        if (reply.status >= 200 && reply.status < 300) {
            auto body = parseJson(reply.body.toStdString());
            if (!body) throw PullFailure("the cloud's reply is not JSON");
            return *body;
        }
        const int delay = retryDelayMs ? retryDelayMs(attempt)
                                       : std::min(30000, 500 * (1 << std::min(attempt, 6)));
        if (generation != m_pullGeneration) throw PullFailure("the pull was stopped");
        waitMs(delay);
        if (generation != m_pullGeneration) throw PullFailure("the pull was stopped");
    }
}

void SyncService::cancelPulls() { ++m_pullGeneration; }

// --- pulls ----------------------------------------------------------------------------

bool SyncService::recoverDataFromServer(const QString& table)
{
    RecoveryScope recovering(*this);
    try {
        const Json documents = getWithRetry(QStringLiteral("/") + table);
        storePulledTable(table, documents);
        return true;
    } catch (const PullFailure& e) {
        SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Network error during recoverDataFromServer (table: ") + table +
                                         QStringLiteral("): ") + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("recoverDataFromServer failed: ") + QString::fromUtf8(e.what()));
    }
    logLine(QStringLiteral("Pull of ") + table + QStringLiteral(" failed"));
    return false;
}

void SyncService::storePulledTable(const QString& table, const Json& pulled)
{
    if (!pulled.is_array()) throw std::invalid_argument("the pulled " + ss(table) + " are not a JSON array");
    const Json documents = CloudDocumentValidator(m_db).admitted(table, pulled);
    DatabaseService& s = m_service;
    auto forEach = [&](auto&& store) {
        for (const Json& document : documents) store(document);
    };

    // Replacing tables go through their appliers, which keep what only this device
    // knows (balances, stock, local item settings) and never delete a different row
    // that shares a unique number or user name.
    if (table == QLatin1String("users")) {
        forEach([&](const Json& d) { s.userHelper->applyServerUpsert(d); });
    } else if (table == QLatin1String("items")) {
        for (const Json& d : documents) Item::fromServer(d);  // one unreadable item stores none
        forEach([&](const Json& d) { s.itemHelper->applyServerUpsert(d); });
    } else if (table == QLatin1String("categories")) {
        forEach([&](const Json& d) { s.categoryHelper->applyServerUpsert(d); });
    } else if (table == QLatin1String("units")) {
        forEach([&](const Json& d) { s.unitHelper->applyServerUpsert(d); });
    } else if (table == QLatin1String("accounts")) {
        forEach([&](const Json& d) { s.accountHelper->applyServerUpsert(d); });
    } else if (table == QLatin1String("financial_periods")) {
        forEach([&](const Json& d) {
            m_db.insert(table, FinancialPeriod::fromServer(d).toMap(), Conflict::Ignore);
        });
    } else if (table == QLatin1String("sessions")) {
        forEach([&](const Json& d) { m_db.insert(table, Session::fromMap(copyAsRow(d)).toMap(), Conflict::Ignore); });
    } else if (table == QLatin1String("bonds")) {
        // Stored as they are: the pulled balances already hold their postings.
        forEach([&](const Json& d) { m_db.insert(table, Bond::fromServer(d).toMap(), Conflict::Ignore); });
    } else if (table == QLatin1String("stock_movements")) {
        forEach([&](const Json& d) {
            Json row = copyAsRow(d);
            row["itemUnit"] = d.value("item", Json());
            m_db.insert(table, StockMovement::fromMap(row).toMap(), Conflict::Ignore);
        });
    } else if (table == QLatin1String("sales")) {
        // Fees have no identity of their own in a document: only a new sale takes them.
        storeWithLines<Sell>(m_db, table, QStringLiteral("sales_items"), documents,
                             [this](const Sell& sale, const QString& id) {
                                 for (const auto& fee : sale.fees)
                                     m_db.insert(QStringLiteral("sell_fees"), fee.toMap(id), Conflict::Ignore);
                             });
    } else if (table == QLatin1String("purchases")) {
        storeWithLines<Buy>(m_db, table, QStringLiteral("purchases_items"), documents, {});
    }
    // Any other table: nothing of it is kept here.
}

const QStringList& SyncService::fullRecoveryTables()
{
    static const QStringList tables = {
        QStringLiteral("users"),    QStringLiteral("items"),    QStringLiteral("categories"),
        QStringLiteral("units"),    QStringLiteral("accounts"), QStringLiteral("financial_periods"),
        QStringLiteral("sessions"), QStringLiteral("sales"),    QStringLiteral("purchases"),
        QStringLiteral("bonds"),    QStringLiteral("stock_movements"),
    };
    return tables;
}

SyncService::RecoveryProgress SyncService::recoverAll(RecoveryProgress progress,
                                                      const std::function<void(const RecoveryProgress&)>& onProgress)
{
    // Before the pulls: nothing queued earlier may overwrite what the cloud holds.
    clearSyncQueue();
    const QStringList& tables = fullRecoveryTables();
    qsizetype start = progress.failedTable.isEmpty() ? 0 : tables.indexOf(progress.failedTable);
    if (start < 0) start = 0;
    progress.failedTable.clear();
    for (qsizetype i = start; i < tables.size(); ++i) {
        const QString& table = tables[i];
        if (progress.doneTables.contains(table)) continue;
        if (!recoverDataFromServer(table)) {
            progress.failedTable = table;
            logLine(QStringLiteral("Recovery stopped at table ") + table);
            if (onProgress) onProgress(progress);
            return progress;
        }
        progress.doneTables << table;
        if (onProgress) onProgress(progress);
    }
    rebuildStockFromMovements();
    m_service.applicationStarted();
    return progress;
}

void SyncService::rebuildStockFromMovements()
{
    RecoveryScope recovering(*this);
    m_db.execute(QStringLiteral(
        "UPDATE items SET qty = (SELECT COALESCE(SUM(CASE m.type WHEN 'IN' THEN m.quantity "
        "WHEN 'OUT' THEN -m.quantity ELSE 0 END), 0) FROM stock_movements m WHERE m.itemUnit = items.id) "
        "WHERE EXISTS (SELECT 1 FROM stock_movements m WHERE m.itemUnit = items.id)"));
}


// --- device recovery ------------------------------------------------------------------

void SyncService::initializeRecoverySocket()
{
    m_recoverySocketRequested = true;
    try {
        const QString id = m_cachedDevice && !m_cachedDevice->uuid.isEmpty() ? m_cachedDevice->uuid
                                                                             : QStringLiteral("anon");
        if (m_recoverySocket) {
            if (m_recoverySocketId == id && m_recoverySocket->isActive()) return;
            SocketIoClient* old = m_recoverySocket.data();
            m_recoverySocket = nullptr;
            QObject::disconnect(old, nullptr, nullptr, nullptr);
            old->disconnectFromServer();
            old->deleteLater();
        }
        const QUrl base = cloudBaseUrl().value_or(QUrl());
        if (base.isEmpty()) return;
        m_recoverySocketId = id;
        QUrl address = base;
        address.setPath(base.path() + QStringLiteral("/recover"));
        logLine(QStringLiteral("Attempting to connect recovery socket to: ") + address.toString());

        SocketIoClient::Options options;
        options.reconnectionDelayMs = 500;
        auto* socket = new SocketIoClient(address, options);
        m_recoverySocket = socket;
        QObject::connect(socket, &SocketIoClient::connected, socket, [] {
            logLine(QStringLiteral("Recovery socket connected to recover namespace successfully"));
            SyncLogService::instance().log(SyncLogLevel::info, QStringLiteral("Recovery socket connected"));
        });
        QObject::connect(socket, &SocketIoClient::connectError, socket, [](const QString& error) {
            logLine(QStringLiteral("Recovery socket connect error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Recovery socket connect error: ") + error);
        });
        QObject::connect(socket, &SocketIoClient::disconnected, socket, [](const QString&) {
            logLine(QStringLiteral("Recovery socket disconnected"));
            SyncLogService::instance().log(SyncLogLevel::warning, QStringLiteral("Recovery socket disconnected"));
        });
        QObject::connect(socket, &SocketIoClient::errorOccurred, socket, [](const QString& error) {
            logLine(QStringLiteral("Recovery socket error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Recovery socket error: ") + error);
        });
        QObject::connect(socket, &SocketIoClient::reconnectError, socket, [](const QString& error) {
            logLine(QStringLiteral("Recovery socket reconnect error: ") + error);
            SyncLogService::instance().log(SyncLogLevel::error, QStringLiteral("Recovery socket reconnect error: ") + error);
        });
        socket->connectToServer();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Recovery socket initialization failed: ") + QString::fromUtf8(e.what()));
        SyncLogService::instance().log(SyncLogLevel::error,
                QStringLiteral("Recovery socket initialization failed: ") + QString::fromUtf8(e.what()));
    }
}

bool SyncService::handleDeviceRecovery(const Json& document)
{
    try {
        if (!CloudDocumentValidator(m_db).admit(QStringLiteral("devices"), document)) return false;
        const Device device = Device::fromServer(document);
        m_service.deviceHelper->createDevice(device);
        m_cachedDevice.reset();
        ensureDeviceInfo();
        return m_cachedDevice != nullptr;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Device recovery failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void SyncService::pairWithRecoveryId(const QString& recoveryId, std::function<void(bool)> done)
{
    if (!m_recoverySocket) initializeRecoverySocket();
    SocketIoClient* socket = m_recoverySocket.data();
    if (!socket) {
        if (done) done(false);
        return;
    }
    auto join = [socket, recoveryId] {
        Json payload = Json::object();
        payload["recoveryUuid"] = ss(recoveryId);
        socket->emitEvent(QStringLiteral("join:recovery"), Json::array({payload}));
    };
    QObject::connect(socket, &SocketIoClient::connected, socket, join);
    if (socket->isConnected()) join();
    socket->on(recoveryId, [this, socket, recoveryId, done](const Json& args) {
        const Json document = args.is_array() && !args.empty() ? args[0] : Json();
        const bool stored = document.is_object() && handleDeviceRecovery(document);
        if (stored) socket->off(recoveryId);
        if (done) done(stored);
    });
}

}  // namespace korval
