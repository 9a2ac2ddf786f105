// The upload side of the sync service: the periodic drain of the queue and the REST
// calls that carry each queued change to the cloud.
#include "korval_pos/services/sync/sync_service.h"

#include "korval_pos/app_identity.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/sync/reply_size_limit.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_shared/models/device.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <sqlite3.h>

namespace korval {

namespace {

const QString kCreate = QStringLiteral("CREATE");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kDelete = QStringLiteral("DELETE");
const QString kDefaultCloud = QStringLiteral("http://127.0.0.1:8790");

constexpr int kDrainIntervalMs = 5000;
constexpr int kConnectTimeoutMs = 10000;
constexpr int kTransferTimeoutMs = 30000;  // sending and receiving
constexpr char kConnectTimedOut[] = "korvalConnectTimedOut";

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Headers in the debug console; identifiers that let a caller act as this device are
// not printed.
QString headersText(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QStringList parts;
    for (const auto& [name, value] : headers) {
        const QByteArray lower = name.toLower();
        const bool hidden = lower == "device-id" || lower == "authorization" || lower == "cookie" ||
                            lower == "set-cookie";
        parts << QString::fromLatin1(name) + QStringLiteral(": ") +
                     (hidden ? QStringLiteral("<hidden>") : QString::fromUtf8(value));
    }
    return parts.join(QStringLiteral(", "));
}

// A settled queue row whose removal a power cut takes back is only sent again, and the
// cloud answers a repeat as already there: that removal need not wait for the disk. The
// next full commit carries it down with it.
class QueueSettleCommit {
public:
    explicit QueueSettleCommit(SqliteDatabase& db) : m_db(db), m_light(!db.inTransaction())
    {
        if (m_light) m_db.execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    ~QueueSettleCommit()
    {
        if (!m_light) return;
        try {
            m_db.execute(QStringLiteral("PRAGMA synchronous=FULL"));
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[sync] commits could not be made full again: ") + QString::fromUtf8(e.what()));
        }
    }
    QueueSettleCommit(const QueueSettleCommit&) = delete;
    QueueSettleCommit& operator=(const QueueSettleCommit&) = delete;

private:
    SqliteDatabase& m_db;
    bool m_light;
};

// The reply's own fields (success, code, minVersion): the record the cloud echoes
// under them is skipped while parsing, never built.
std::optional<Json> replyFields(const QByteArray& body)
{
    const Json::parser_callback_t topOnly = [](int depth, Json::parse_event_t event, Json&) {
        return depth == 0 ||
               (event != Json::parse_event_t::object_start && event != Json::parse_event_t::array_start);
    };
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), topOnly, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

QList<QPair<QByteArray, QByteArray>> requestHeaders(const QNetworkRequest& request)
{
    QList<QPair<QByteArray, QByteArray>> list;
    for (const QByteArray& name : request.rawHeaderList()) list.append({name, request.rawHeader(name)});
    return list;
}

}  // namespace

struct SyncService::Upload {
    // Every connection of this part uses the context, so nothing calls back once it is gone.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<QTimer> timer;
    bool baseResolved = false;
    std::optional<QUrl> restBase;
    bool isSyncing = false;
    bool deviceSocketConnected = false;
    bool clientTooOldSeen = false;
    std::optional<QString> minVersion;
    // The connection's count of written rows when the drain's call went out: the same
    // count at its answer means the record and its queue row are as they were sent.
    long long changesAtSend = -1;

    ~Upload()
    {
        context.reset();  // drops the pending callbacks first
        timer.reset();
        network.reset();
    }
};

void SyncService::UploadDeleter::operator()(Upload* upload) const { delete upload; }

struct SyncService::DrainRun {
    std::vector<SyncQueue> rows;
    std::size_t next = 0;
    DrainDone done;
    // The next row's document, built while the call before it was out; used only when
    // nothing was written in between but the drain's own settling of the queue.
    struct Prepared {
        std::size_t index = 0;
        std::optional<Json> document;
        QByteArray payload;
        long long changes = 0;
    };
    std::optional<Prepared> prepared;
    // A settling that failed while the next call was out: the drain ends at that call's answer.
    std::exception_ptr failure;
    // The work left for while the call is out (settling the row answered before it, reading
    // the next document): done once the request is sent, when the main thread is no
    // longer needed to hand it over, or at the latest before its answer is taken.
    std::function<void(DrainRun&)> whileOut;
    void runWhileOut()
    {
        if (auto work = std::exchange(whileOut, {})) work(*this);
    }
};

void SyncService::initializeUpload()
{
    m_upload.reset(new Upload());
    m_upload->network = std::make_unique<QNetworkAccessManager>();
    SyncLogService::instance().initialize();
}

QString SyncService::userAgent() { return QStringLiteral("KorvalPOS/") + applicationVersion(); }

std::optional<QUrl> SyncService::cloudBaseUrl()
{
    QString text = qEnvironmentVariable("KORVAL_CLOUD_URL").trimmed();
    if (text.isEmpty()) {
        try {
            if (const auto stored = LocalShared::getInstance().getString(QStringLiteral("cloudBaseUrl")))
                text = stored->trimmed();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[sync] settings unreadable, using the default cloud address: ") +
                    QString::fromUtf8(e.what()));
        }
    }
    if (text.isEmpty()) text = kDefaultCloud;
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QStringLiteral("https");
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() ||
        !(secure || (scheme == QStringLiteral("http") && isLoopbackHost(url.host())))) {
        logLine(QStringLiteral("[sync] cloud address refused (https, or http to this machine only): ") +
                url.toDisplayString(QUrl::RemoveUserInfo));
        return std::nullopt;
    }
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    url.setPath(path);
    return url;
}

void SyncService::setDeviceSocketConnected(bool connected) { m_upload->deviceSocketConnected = connected; }
bool SyncService::deviceSocketConnected() const { return m_upload->deviceSocketConnected; }
bool SyncService::isSyncing() const { return m_upload->isSyncing; }
bool SyncService::clientTooOldSeen() const { return m_upload->clientTooOldSeen; }
std::optional<QString> SyncService::clientMinVersion() const { return m_upload->minVersion; }

void SyncService::startAutoSync()
{
    if (isPosTerminal || m_upload->timer) return;
    m_upload->timer = std::make_unique<QTimer>();
    m_upload->timer->setInterval(kDrainIntervalMs);
    QObject::connect(m_upload->timer.get(), &QTimer::timeout, m_upload->context.get(), [this] { drainSoon(); });
    m_upload->timer->start();
    m_autoSyncRunning = true;
}

void SyncService::drainSoon()
{
    if (isPosTerminal || !m_upload->timer || !m_upload->deviceSocketConnected) return;
    syncAllTables([](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[sync] upload stopped: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            logLine(QStringLiteral("[sync] upload stopped"));
        }
    });
}

void SyncService::stopUploadTimer()
{
    m_upload->timer.reset();
    m_autoSyncRunning = false;
}

void SyncService::syncAllTables(DrainDone done)
{
    if (m_upload->isSyncing) {
        if (done) done(nullptr);
        return;
    }
    if (m_upload->clientTooOldSeen) {
        // Nothing goes up until an updated version starts; the rows wait for it.
        refreshPendingSyncCount();
        if (done) done(nullptr);
        return;
    }
    if (m_catchUpRunning) {
        // What another till changed meanwhile comes down before anything goes up.
        drainAfterCatchUp(std::move(done));
        return;
    }
    m_upload->isSyncing = true;
    auto run = std::make_shared<DrainRun>();
    run->done = std::move(done);
    try {
        for (const Json& row : m_db.query(QStringLiteral("SELECT * FROM sync_queue ORDER BY createdAt ASC"))) {
            // One damaged row must not hold back every change queued after it.
            try {
                run->rows.push_back(SyncQueue::fromMap(row));
            } catch (const ConversionError& e) {
                logLine(QStringLiteral("[sync] queue row left unsent, unreadable: ") + QString::fromUtf8(e.what()) +
                        QStringLiteral(" (") + qs(dumpJson(row)) + u')');
            }
        }
    } catch (...) {
        finishDrain(run, std::current_exception());
        return;
    }
    drainNext(run);
}

// Sends rows until one call is out; its answer continues the drain.
void SyncService::drainNext(const std::shared_ptr<DrainRun>& run)
{
    bool out = false;
    try {
        out = sendNextRow(run);
    } catch (...) {
        finishDrain(run, std::current_exception());
        return;
    }
    if (!out) {
        endDrain(run);
        return;
    }
    run->whileOut = [this](DrainRun& r) { prepareNextRow(r); };
}

// Puts the next row's call out, dropping the rows that have nothing to send on the way;
// false when no call went out (no row left, or the upload is stopped).
bool SyncService::sendNextRow(const std::shared_ptr<DrainRun>& run)
{
    while (run->next < run->rows.size()) {
        // A connection made while the drain runs brings the catalogue down first: the
        // rest waits for the next drain.
        if (m_upload->clientTooOldSeen || m_catchUpRunning) return false;
        const SyncQueue row = run->rows[run->next++];
        if (m_catalogueBehind.contains(row.tableName)) {
            run->prepared.reset();
            continue;  // could carry an old copy, or a deletion, over a newer one: stays queued
        }
        if (row.operation != kUpdate && row.operation != kCreate) {
            run->prepared.reset();
            m_upload->changesAtSend = sqlite3_total_changes64(m_db.handle());
            sendRequest("DELETE", QStringLiteral("serverDelete"), row.tableName, row.recordId, {},
                        settleOnAnswer(run, row, std::nullopt), [run] { run->runWhileOut(); });
            return true;
        }
        const bool create = row.operation == kCreate;
        std::optional<Json> document;
        QByteArray payload;
        if (run->prepared && run->prepared->index == run->next - 1) {
            document = std::move(run->prepared->document);
            payload = std::move(run->prepared->payload);
        } else {
            document = create ? getCreatedData(row) : getUpdatedData(row);
            if (document) payload = QByteArray::fromStdString(dumpJson(*document));
        }
        run->prepared.reset();
        if (!document) {
            dropUnsendableRow(row);
            continue;
        }
        m_upload->changesAtSend = sqlite3_total_changes64(m_db.handle());
        if (create)
            sendRequest("POST", QStringLiteral("serverCreate"), row.tableName, std::nullopt, payload,
                        settleOnAnswer(run, row, std::move(document)), [run] { run->runWhileOut(); });
        else
            sendRequest("PUT", QStringLiteral("serverUpdate"), row.tableName, row.recordId, payload,
                        settleOnAnswer(run, row, std::move(document)), [run] { run->runWhileOut(); });
        return true;
    }
    return false;
}

// A failure here is met again when the row's turn comes, where it ends the drain.
void SyncService::prepareNextRow(DrainRun& run)
{
    if (run.next >= run.rows.size()) return;
    const SyncQueue& row = run.rows[run.next];
    if (row.operation != kCreate && row.operation != kUpdate) return;
    try {
        std::optional<Json> document = row.operation == kCreate ? getCreatedData(row) : getUpdatedData(row);
        QByteArray payload = document ? QByteArray::fromStdString(dumpJson(*document)) : QByteArray();
        run.prepared = DrainRun::Prepared{run.next, std::move(document), std::move(payload),
                                          sqlite3_total_changes64(m_db.handle())};
    } catch (...) {
        run.prepared.reset();
    }
}

// The answer puts the next call out first; the answered row is settled while that call
// is out, always before its answer is taken.
SyncService::ResponseDone SyncService::settleOnAnswer(const std::shared_ptr<DrainRun>& run, const SyncQueue& row,
                                                      std::optional<Json> sent)
{
    return [this, run, row, sent = std::move(sent)](const SyncResponse& response) {
        run->runWhileOut();  // when the call failed before it was sent
        const long long sentAt = m_upload->changesAtSend;
        if (run->prepared && run->prepared->changes != sqlite3_total_changes64(m_db.handle())) run->prepared.reset();
        bool nextOut = false;
        if (!run->failure) {
            try {
                nextOut = sendNextRow(run);
            } catch (...) {
                run->failure = std::current_exception();
            }
        }
        auto settle = [this, row, sent, response, sentAt](DrainRun& r) {
            try {
                settleSent(row, response, sent, sentAt);
            } catch (...) {
                if (!r.failure) r.failure = std::current_exception();
            }
        };
        if (!nextOut) {
            settle(*run);
            endDrain(run);
            return;
        }
        run->whileOut = [this, row, settle = std::move(settle)](DrainRun& r) {
            const long long before = sqlite3_total_changes64(m_db.handle());
            settle(r);
            // The drain's own settling of another record is no change to the one whose call is out.
            const SyncQueue& out = r.rows[r.next - 1];
            const bool sameRecord = out.tableName == row.tableName && out.recordId == row.recordId;
            if (!sameRecord && m_upload->changesAtSend == before)
                m_upload->changesAtSend = sqlite3_total_changes64(m_db.handle());
            prepareNextRow(r);
        };
    };
}

void SyncService::endDrain(const std::shared_ptr<DrainRun>& run)
{
    if (run->failure) {
        finishDrain(run, run->failure);
        return;
    }
    if (run->next < run->rows.size()) {
        // Stopped by the cloud's refusal of this version (the rest waits for an update) or
        // by a catch-up of the catalogue (the rest goes after it).
        refreshPendingSyncCount();
        finishDrain(run, nullptr);
        return;
    }
    try {
        lastSyncTime = DateTime::now();
        refreshPendingSyncCount();
    } catch (...) {
        finishDrain(run, std::current_exception());
        return;
    }
    finishDrain(run, nullptr);
}

void SyncService::finishDrain(const std::shared_ptr<DrainRun>& run, std::exception_ptr failure)
{
    m_upload->isSyncing = false;
    // A catalogue table left behind is tried again after the drain that held its rows back.
    if (catchUpDue()) catchUpCatalogue();
    if (run->done) run->done(failure);
}

void SyncService::settleSent(const SyncQueue& row, const SyncResponse& response, const std::optional<Json>& sent,
                             long long changesAtSend)
{
    if (!sent || !response.success) {
        updateQueue(response, row);
        return;
    }
    if (changesAtSend == sqlite3_total_changes64(m_db.handle())) {
        updateQueue(response, row);
        return;
    }
    const auto latest = row.operation == kCreate ? getCreatedData(row) : getUpdatedData(row);
    const bool rowWaiting =
        m_db.queryOne(QStringLiteral("SELECT id FROM sync_queue WHERE id = ?"), {Json(*row.id)}).has_value();
    if (latest && *latest != *sent) {
        // Changed while the call was out: the cloud holds the older copy, so the row stays,
        // as an update now that the cloud has the record.
        if (rowWaiting)
            m_db.update(QStringLiteral("sync_queue"), Json{{"operation", ss(kUpdate)}}, QStringLiteral("id = ?"),
                        {Json(*row.id)});
        return;
    }
    updateQueue(response, row);
    // A local deletion during the create dropped the waiting row as never sent; the cloud
    // has the record now, so it must hear of the deletion.
    if (row.operation == kCreate && !rowWaiting && !latest)
        markForSync(row.tableName, row.recordId, kDelete);
}

void SyncService::dropUnsendableRow(const SyncQueue& row)
{
    if (!row.id) return;
    // The record is gone (the cloud deleted it) or its table has no cloud document: the
    // row could never be sent and would stay counted as waiting for ever.
    const QString why = hasCloudDocument(row.tableName) ? QStringLiteral("the record no longer exists")
                                                        : QStringLiteral("the table has no cloud document");
    // None removed: settled meanwhile (a local deletion took its place).
    if (m_db.remove(QStringLiteral("sync_queue"), QStringLiteral("id = ?"), {Json(*row.id)}) == 0) return;
    SyncLogService::instance().warning(QStringLiteral("Queued ") + row.operation + QStringLiteral(" dropped, ") + why +
                                       QStringLiteral(" (table: ") + row.tableName + QStringLiteral(", id: ") +
                                       row.recordId + u')');
}

namespace {
// The cloud document of a queued record, as sent for a create or for an update; none for
// a family that has no cloud document.
std::optional<Json> cloudDocument(const Stores& stores, const SyncQueue& row, bool create)
{
    const RecordType* family = recordTypeOfTable(row.tableName);
    if (!family || !family->uploads()) return std::nullopt;
    return family->serialise(stores, row.recordId, create);
}
}  // namespace

std::optional<Json> SyncService::getCreatedData(const SyncQueue& row) const { return cloudDocument(m_stores, row, true); }

std::optional<Json> SyncService::getUpdatedData(const SyncQueue& row) const { return cloudDocument(m_stores, row, false); }

void SyncService::updateQueue(const SyncResponse& response, const SyncQueue& row)
{
    if (!row.id) return;
    const QueueSettleCommit light(m_db);
    if (response.settlesRow()) {
        m_db.remove(QStringLiteral("sync_queue"), QStringLiteral("id = ?"), {Json(*row.id)});
        return;
    }
    SyncQueue failed = row;
    ++failed.retryCount;
    m_db.update(QStringLiteral("sync_queue"), failed.toMap(), QStringLiteral("id = ?"), {Json(*row.id)});
}

void SyncService::refreshPendingSyncCount()
{
    try {
        const auto row = m_db.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue"));
        pendingSyncCount = row ? int((*row)["n"].get<long long>()) : 0;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sync] queue count failed: ") + QString::fromUtf8(e.what()));
    }
}

void SyncService::clearSyncQueue() { m_db.execute(QStringLiteral("DELETE FROM sync_queue")); }

void SyncService::ensureDeviceInfo()
{
    if (m_cachedDevice) return;
    refreshDeviceInfo();
    // Only a record the service has not loaded yet needs the device set-up; without
    // one, that set-up would just reopen the recovery socket on every request.
    if (m_cachedDevice && !m_host.deviceSetUp()) m_host.loadDevice();
}

bool SyncService::isClientTooOld(int status, const QByteArray& body)
{
    if (status != 426) return false;
    if (const auto parsed = parseJson(body.toStdString())) {
        if (parsed->is_object()) {
            const auto code = parsed->find("code");
            if (code == parsed->end()) return false;
            const std::string text = code->is_string() ? code->get<std::string>() : code->dump();
            return text == "CLIENT_TOO_OLD";
        }
        if (!parsed->is_string()) return true;
    }
    if (body.isEmpty()) return true;
    return body.contains("CLIENT_TOO_OLD");
}

void SyncService::serverCreate(const QString& tableName, const Json& document, ResponseDone done)
{
    sendRequest("POST", QStringLiteral("serverCreate"), tableName, std::nullopt,
                QByteArray::fromStdString(dumpJson(document)), std::move(done));
}

void SyncService::serverUpdate(const QString& tableName, const Json& document, const QString& recordId,
                               ResponseDone done)
{
    sendRequest("PUT", QStringLiteral("serverUpdate"), tableName, recordId, QByteArray::fromStdString(dumpJson(document)),
                std::move(done));
}

void SyncService::serverDelete(const QString& tableName, const QString& recordId, ResponseDone done)
{
    sendRequest("DELETE", QStringLiteral("serverDelete"), tableName, recordId, {}, std::move(done));
}

QObject* SyncService::cloudContext() const { return m_upload->context.get(); }

QNetworkReply* SyncService::sendToCloud(const QByteArray& method, const QString& path, const QByteArray& payload)
{
    if (!m_upload->baseResolved) {
        m_upload->restBase = cloudBaseUrl();
        m_upload->baseResolved = true;
    }
    if (!m_upload->restBase) return nullptr;
    const QUrl url = QUrl::fromEncoded(m_upload->restBase->toEncoded() + "/sync" + path.toUtf8(), QUrl::StrictMode);

    ensureDeviceInfo();
    const QString deviceId = m_cachedDevice ? m_cachedDevice->uuid : QString();

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    if (!deviceId.isEmpty()) request.setRawHeader("device-id", deviceId.toUtf8());
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    logLine(QStringLiteral("[sync] --> ") + QString::fromLatin1(method) + u' ' + url.toDisplayString() +
            QStringLiteral(" (connect %1 ms, send %2 ms, receive %2 ms) ").arg(kConnectTimeoutMs).arg(kTransferTimeoutMs) +
            headersText(requestHeaders(request)));

    // Without a body, the request carries no outgoing data at all.
    QNetworkReply* reply = payload.isEmpty()
                               ? m_upload->network->sendCustomRequest(request, method, static_cast<QIODevice*>(nullptr))
                               : m_upload->network->sendCustomRequest(request, method, payload);
    limitReplySize(reply);
    // A pull may wait long for a whole table to be put together: only the transfer
    // time-out limits it.
    if (method == "GET") return reply;
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kConnectTimedOut, true);
        reply->abort();
    });
    // A request without a body reports no sending: its first answer shows the connection.
    for (auto signal : {&QNetworkReply::requestSent, &QNetworkReply::metaDataChanged})
        QObject::connect(reply, signal, connectTimer, &QTimer::stop);
    connectTimer->start(kConnectTimeoutMs);
    return reply;
}

QString SyncService::cloudCallError(QNetworkReply* reply)
{
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    QString error;
    if (replyTooLarge(reply))
        error = QStringLiteral("the reply is larger than %1 MiB").arg(kMaxCloudReplyBytes / (1024 * 1024));
    else if (reply->property(kConnectTimedOut).toBool())
        error = QStringLiteral("no connection within %1 s").arg(kConnectTimeoutMs / 1000);
    else if (status >= 200 && status <= 299 && reply->error() == QNetworkReply::NoError)
        return {};
    else if (status != 0)
        error = QStringLiteral("HTTP %1: ").arg(status) + reply->errorString();
    else
        error = reply->errorString();
    logLine(QStringLiteral("[sync] <-- failed ") + reply->url().toDisplayString() + QStringLiteral(": ") + error +
            (status != 0 ? QStringLiteral(" (status %1) ").arg(status) + headersText(reply->rawHeaderPairs())
                         : QString()));
    return error;
}

void SyncService::sendRequest(const QByteArray& method, const QString& operation, const QString& tableName,
                              const std::optional<QString>& recordId, const QByteArray& payload, ResponseDone done,
                              std::function<void()> sent)
{
    const QString context = QStringLiteral("table: ") + tableName +
                            (recordId ? QStringLiteral(", id: ") + *recordId : QString());
    // Answers always arrive from the event loop, so a drain never recurses row by row.
    const auto answer = [this, done](const SyncResponse& response) {
        QTimer::singleShot(0, m_upload->context.get(), [done, response] { done(response); });
    };
    const auto fail = [operation, context, answer](const QString& error) {
        SyncLogService::instance().logNetworkError(operation, error, context);
        answer(SyncResponse::networkError());
    };

    QString path = QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(tableName));
    if (recordId) path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(*recordId));
    QNetworkReply* reply = sendToCloud(method, path, payload);
    if (!reply) {
        fail(QStringLiteral("no usable cloud address"));
        return;
    }
    // Emitted once or more; the work runs once.
    if (sent) QObject::connect(reply, &QNetworkReply::requestSent, m_upload->context.get(), [sent = std::move(sent)] { sent(); });

    QObject::connect(reply, &QNetworkReply::finished, m_upload->context.get(),
                     [this, reply, operation, context, answer, fail] {
        reply->deleteLater();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        const QString error = cloudCallError(reply);
        const QByteArray body = replyBody(reply);
        const auto parsed = replyFields(body);

        if (error.isEmpty()) {
            logLine(QStringLiteral("[sync] <-- %1 ").arg(status) + reply->url().toDisplayString() + u' ' +
                    headersText(reply->rawHeaderPairs()));
            if (!parsed || !parsed->is_object()) {
                fail(QStringLiteral("HTTP %1: the reply is not a JSON object").arg(status));
                return;
            }
            try {
                answer(SyncResponse::fromMap(*parsed));
            } catch (const std::exception& e) {
                fail(QStringLiteral("HTTP %1: unreadable reply: ").arg(status) + QString::fromUtf8(e.what()));
            }
            return;
        }

        if (status != 0 && isClientTooOld(status, body) && !m_upload->clientTooOldSeen) {
            m_upload->clientTooOldSeen = true;
            if (parsed && parsed->is_object()) {
                const auto v = parsed->find("minVersion");
                if (v != parsed->end() && v->is_string()) m_upload->minVersion = qs(v->get<std::string>());
            }
            logLine(QStringLiteral("[sync] the cloud refuses this version; the upload stops until the next start"));
            SyncLogService::instance().error(QStringLiteral("Upload stopped: the cloud refuses this version"),
                                             QStringLiteral("minimum version ") +
                                                 m_upload->minVersion.value_or(QStringLiteral("not given")));
            if (onClientTooOld) onClientTooOld();
        }

        SyncResponse response = SyncResponse::networkError();
        if (status != 0 && parsed && parsed->is_object()) {
            try {
                response = SyncResponse::fromMap(*parsed);
            } catch (const std::exception&) {
                response = SyncResponse::networkError();
            }
            // A refused call is never taken as accepted, whatever the body says.
            response.success = false;
        }
        SyncLogService::instance().logNetworkError(operation, error, context);
        answer(response);
    });
}

}  // namespace korval
