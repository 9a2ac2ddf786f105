/*
 * Carries a terminal's calls to the primary over HTTP and turns the outcome of each into a
 * PosApiResult for a callback. The request methods give send() a path and body; send() adds the
 * tokens held at that moment, starts a deadline and hands the ended reply to finish(), which makes
 * it a value or a typed error. The device token, host and port are mirrored in secure storage and
 * read back by bootstrap(), while the session token is held in memory only. A host must be loaded
 * or set before the first request, otherwise the request ends as NoHost.
 */
#include "korval_pos/services/lan/pos_terminal_api_client.h"

#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_pos/services/secure_storage.h"
#include "korval_pos/services/sync/reply_size_limit.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace korval {

namespace {

// The deadline sets this property on a reply before aborting it, so that finish() can report
// Timeout instead of the error the abort leaves behind.
constexpr char kPosClientTimedOut[] = "korvalTimedOut";

PosApiException posClientError(PosApiFailure failure, int status, QString message)
{
    return PosApiException{.failure = failure, .status = status, .message = std::move(message)};
}

// What a refusal means to the terminal, read from the primary's own sentence.
PosApiFailure posClientRefusalKind(int status, const QString& body)
{
    // The primary's wording decides, and case matters. "device token" is looked for first, so a
    // sentence naming both a device token and a session counts as Revoked. A change of these
    // phrases on the primary would turn the refusal into a plain Reply.
    if (status == 401) {
        if (body.contains(QLatin1String("device token"))) return PosApiFailure::Revoked;
        if (body.contains(QLatin1String("session"))) return PosApiFailure::SessionEnded;
        return PosApiFailure::Reply;
    }
    if (status == 403) {
        // This one must match the whole trimmed body, while "revoked" may stand anywhere in it.
        if (body == QLatin1String("awaiting approval")) return PosApiFailure::Pending;
        if (body.contains(QLatin1String("revoked"))) return PosApiFailure::Revoked;
    }
    return PosApiFailure::Reply;
}

}  // namespace

QString PosApiException::toString() const
{
    // These two have no HTTP status worth showing. NoHost does go through the format below and
    // reads "PosApiException(0): no primary host configured".
    if (failure == PosApiFailure::Timeout || failure == PosApiFailure::Network) return message;
    return QStringLiteral("PosApiException(%1): %2").arg(status).arg(message);
}

namespace {
// Not owned: whoever sets it must clear it with null before destroying the client, and instance()
// then returns the shared one again.
PosTerminalApiClient* posClientOverride = nullptr;
}  // namespace

PosTerminalApiClient& PosTerminalApiClient::instance()
{
    if (posClientOverride) return *posClientOverride;
    // Kept to the very end: destroyed after the application object, the keyring's thread and
    // the network manager would outlive what they stand on.
    static auto* storage = new KeychainSecureStorage;
    // Built on the first call that finds no override. It starts without the stored link, which
    // bootstrap() loads.
    static auto* client = new PosTerminalApiClient(*storage);
    return *client;
}

void PosTerminalApiClient::setInstance(PosTerminalApiClient* client) { posClientOverride = client; }

// The primary keeps just the digest of a device token, so the code is derived from the digest here
// too; both sides can then reach the same code. Empty while no token is held.
QString PosTerminalApiClient::linkCode() const
{
    if (!hasDeviceToken()) return {};
    return PosLinkApprovals::linkCode(PosRouter::hashToken(*m_deviceToken));
}

PosTerminalApiClient::PosTerminalApiClient(SecureStorage& storage, QObject* parent)
    : QObject(parent), m_storage(storage), m_network(std::make_unique<QNetworkAccessManager>())
{
    // The primary is on the shop's own network; a proxy of the environment would carry
    // the device token off it.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

// Callbacks of requests still under way are dropped, not called with an error.
PosTerminalApiClient::~PosTerminalApiClient()
{
    // Replies still on their way end as the manager goes; none may reach this half-gone client.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) reply->disconnect(this);
}

void PosTerminalApiClient::bootstrap()
{
    m_deviceToken = m_storage.read(QLatin1String(kTokenKey));
    m_primaryHost = m_storage.read(QLatin1String(kHostKey));
    const auto port = m_storage.read(QLatin1String(kPortKey));
    // Stays false when no port is stored, so a missing port takes the default just as "abc", "0"
    // or "70000" do; "8080" is taken as it is.
    bool ok = false;
    const int parsed = port ? port->toInt(&ok) : 0;
    m_primaryPort = ok && parsed > 0 && parsed <= 65535 ? parsed : kDefaultPort;
}

// The new endpoint applies at once, whatever the writes do. False means that at least one of them
// failed, so the next bootstrap() may not find this endpoint. Both writes are tried even if the
// first fails.
bool PosTerminalApiClient::setPrimaryHost(const QString& host, int port)
{
    m_primaryHost = host;
    m_primaryPort = port;
    const bool hostKept = m_storage.write(QLatin1String(kHostKey), host);
    const bool portKept = m_storage.write(QLatin1String(kPortKey), QString::number(port));
    return hostKept && portKept;
}

QString PosTerminalApiClient::describeEndpoint() const
{
    if (!m_primaryHost) return QStringLiteral("—");
    return *m_primaryHost + QLatin1Char(':') + QString::number(m_primaryPort);
}

QString PosTerminalApiClient::defaultNickname()
{
    const QString name = QHostInfo::localHostName().trimmed();
    return name.isEmpty() ? QStringLiteral("POS Terminal") : name;
}

void PosTerminalApiClient::link(const QString& nickname, Done done)
{
    const QPointer<PosTerminalApiClient> self(this);
    send("POST", QStringLiteral("/api/pos/link"), Json{{"nickname", ss(nickname)}}, Expect::Object,
         [self, done = std::move(done)](const PosApiResult& result) {
             if (!result.ok() || !self) return done(result);
             // The token is checked before anything is changed, so a faulty reply leaves an
             // earlier token in place. It is held before `done` runs, so a request made from the
             // callback already carries it.
             const auto token = result.value.find("token");
             if (token == result.value.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
                 return done(PosApiResult{.error = posClientError(PosApiFailure::BadReply, 500,
                                                                  QStringLiteral("link reply has no token"))});
             }
             self->m_deviceToken = qs(token->get<std::string>());
             // A refused write leaves the token held for this run only; the link still worked.
             self->m_storage.write(QLatin1String(kTokenKey), *self->m_deviceToken);
             done(result);
         });
}

void PosTerminalApiClient::linkStatus(Done done)
{
    send("GET", QStringLiteral("/api/pos/link-status"), std::nullopt, Expect::Object,
         [done = std::move(done)](const PosApiResult& result) {
             if (!result.ok()) return done(result);
             const auto approved = result.value.find("approved");
             if (approved == result.value.end() || !approved->is_boolean()) {
                 return done(PosApiResult{.error = posClientError(PosApiFailure::BadReply, 500,
                                                                  QStringLiteral("link status has no \"approved\""))});
             }
             // The callback gets the bare boolean, not the object. {"approved": false} is
             // therefore a successful result whose value is false; callers must look at both.
             done(PosApiResult{.value = *approved});
         });
}

void PosTerminalApiClient::fetchUsers(Done done)
{
    send("GET", QStringLiteral("/api/pos/users"), std::nullopt, Expect::Array, std::move(done));
}

void PosTerminalApiClient::login(const QString& username, const QString& password, Done done)
{
    const QPointer<PosTerminalApiClient> self(this);
    send("POST", QStringLiteral("/api/pos/login"), Json{{"username", ss(username)}, {"password", ss(password)}},
         Expect::Object, [self, done = std::move(done)](const PosApiResult& result) {
             if (!result.ok() || !self) return done(result);
             const auto token = result.value.find("sessionToken");
             if (token == result.value.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
                 return done(PosApiResult{.error = posClientError(PosApiFailure::BadReply, 500,
                                                                  QStringLiteral("login reply has no session"))});
             }
             // Held before `done` runs, so the callback can send requests under the new session at
             // once.
             self->m_sessionToken = qs(token->get<std::string>());
             done(result);
         });
}

// Without a session `done` runs before this returns; otherwise it runs after the reply, and a
// failed logout is not reported. An empty `done` is accepted here, whereas the other requests need
// a callable one.
void PosTerminalApiClient::logout(std::function<void()> done)
{
    if (!m_sessionToken) {
        if (done) done();
        return;
    }
    // The request carries the session; forgetting it now means a sign-in that overlaps
    // the logout keeps its own.
    send("POST", QStringLiteral("/api/pos/logout"), Json::object(), Expect::Any,
         [done = std::move(done)](const PosApiResult&) {
             if (done) done();
         });
    // Must follow send(), which copies the token into the header during the call; cleared earlier,
    // the logout would go out without its session.
    m_sessionToken.reset();
}

// A refusal gives false as well, so false does not prove that the primary is out of reach.
void PosTerminalApiClient::ping(std::function<void(bool)> done)
{
    send("GET", QStringLiteral("/api/pos/config"), std::nullopt, Expect::Any,
         [done = std::move(done)](const PosApiResult& result) { done(result.ok()); });
}

// `path` must begin with a slash. It is set as a decoded path, so a "?" in it is encoded as part
// of the path and starts no query.
void PosTerminalApiClient::get(const QString& path, Done done)
{
    send("GET", QStringLiteral("/api/pos") + path, std::nullopt, Expect::Any, std::move(done));
}

// The port in memory stays, which does no harm: without a host send() ends as NoHost. The primary
// is not told, and requests already sent keep their tokens.
void PosTerminalApiClient::unlink()
{
    m_deviceToken.reset();
    m_primaryHost.reset();
    m_sessionToken.reset();
    m_storage.remove(QLatin1String(kTokenKey));
    m_storage.remove(QLatin1String(kHostKey));
    m_storage.remove(QLatin1String(kPortKey));
}

void PosTerminalApiClient::send(const QByteArray& method, const QString& path, const std::optional<Json>& body,
                                Expect expect, Done done)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    if (m_primaryHost) url.setHost(*m_primaryHost);
    url.setPort(m_primaryPort);
    url.setPath(path);
    if (!m_primaryHost || m_primaryHost->isEmpty() || !url.isValid() || url.host().isEmpty()) {
        // Answered from the event loop like every other outcome, so callers see one order.
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done(PosApiResult{.error = posClientError(PosApiFailure::NoHost, 0, QStringLiteral("no primary host configured"))});
        });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A redirect could take the tokens to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Both names must equal PosRouter's kDeviceTokenHeader and kSessionHeader.
    if (m_deviceToken) request.setRawHeader(QByteArrayLiteral("x-pos-device-token"), m_deviceToken->toUtf8());
    if (m_sessionToken) request.setRawHeader(QByteArrayLiteral("x-pos-user-session"), m_sessionToken->toUtf8());

    QNetworkReply* reply = body ? m_network->sendCustomRequest(request, method, QByteArray::fromStdString(dumpJson(*body)))
                                : m_network->sendCustomRequest(request, method);
    limitReplySize(reply, kMaxReplyBytes);
    // The whole exchange is bounded, not only a pause in it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        // Set before abort(), which emits finished() itself: finish() would otherwise run without
        // seeing the mark.
        reply->setProperty(kPosClientTimedOut, true);
        reply->abort();
    });
    // The timer is a child of the reply and goes with it, so it cannot fire on a deleted one.
    deadline->start(timeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, expect, sent = m_sessionToken, done = std::move(done)] {
        // Deferred, because this runs inside the reply's own signal and finish() still reads from
        // it.
        reply->deleteLater();
        // A refusal of a session already replaced by a newer sign-in leaves the newer one.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401 && sent == m_sessionToken)
            m_sessionToken.reset();
        // Comes after the session is cleared, so a callback told of a 401 no longer finds the
        // refused token held.
        finish(reply, expect, done);
    });
}

void PosTerminalApiClient::finish(QNetworkReply* reply, Expect expect, const Done& done)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Size and deadline are judged before the status: a reply cut off after its headers can
    // already carry 200, and its partial body would be taken for bad JSON.
    if (replyTooLarge(reply)) {
        return done(PosApiResult{.error = posClientError(PosApiFailure::BadReply, status ? status : 500,
                                                         QStringLiteral("reply too large"))});
    }
    if (reply->property(kPosClientTimedOut).toBool()) {
        return done(PosApiResult{.error = posClientError(PosApiFailure::Timeout, 0, QStringLiteral("request timed out"))});
    }
    // No status line arrived, so the primary gave no HTTP answer at all.
    if (status == 0) {
        return done(PosApiResult{.error = posClientError(PosApiFailure::Network, 0, reply->errorString())});
    }
    const QByteArray bytes = replyBody(reply);
    // A refusal's body is the primary's sentence; a long or binary one is not shown whole.
    const QString text = QString::fromUtf8(bytes.left(500)).trimmed();
    // Redirects land here too, since they are not followed: a 302 with an empty body becomes a
    // Reply error with the message "http 302".
    if (status < 200 || status > 299) {
        QString message = text;
        if (message.isEmpty()) message = status == 401 ? QStringLiteral("unauthorized") : QStringLiteral("http %1").arg(status);
        return done(PosApiResult{.error = posClientError(posClientRefusalKind(status, text), status, message)});
    }
    if (bytes.isEmpty()) {
        // An empty success is enough for calls such as logout, which expect no particular shape.
        // For the others the 500 below is made up here; the primary sent a 2xx.
        if (expect == Expect::Any) return done(PosApiResult{});
        return done(PosApiResult{.error = posClientError(PosApiFailure::BadReply, 500, QStringLiteral("empty reply"))});
    }
    std::optional<Json> parsed = parseJson(bytes.toStdString(), static_cast<std::size_t>(kMaxReplyBytes));
    if (!parsed) {
        return done(PosApiResult{.error = posClientError(PosApiFailure::BadReply, 500,
                                                         QStringLiteral("bad JSON: the reply is not valid JSON"))});
    }
    // Checked here so that link(), login() and linkStatus() can call find() on the value knowing
    // it is an object.
    if ((expect == Expect::Object && !parsed->is_object()) || (expect == Expect::Array && !parsed->is_array())) {
        return done(PosApiResult{.error = posClientError(
                                     PosApiFailure::BadReply, 500,
                                     expect == Expect::Object ? QStringLiteral("reply is not a JSON object")
                                                              : QStringLiteral("reply is not a JSON array"))});
    }
    done(PosApiResult{.value = std::move(*parsed)});
}

}  // namespace korval
