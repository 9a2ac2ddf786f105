#pragma once
// A POS terminal's one client of its primary's terminal API. The link (device token,
// primary address) lives in secure storage and survives restarts; the signed-in user's
// session lives in memory only. Every call is asynchronous on the calling thread's event
// loop and ends in exactly one call of its callback, with the decoded reply or an error.
#include "korval_shared/utils/json.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace korval {

class SecureStorage;

// Why a call failed. `Reply` is any refusal the primary answered; the others name the
// refusals a terminal acts on, and the failures without an answer.
enum class PosApiFailure {
    NoHost,         // no primary address known; nothing was sent
    Reply,          // an error reply (or a success the client could not use)
    SessionEnded,   // 401 on the user session: sign in again
    Revoked,        // the primary no longer knows this device
    Pending,        // 403 "awaiting approval"
    BadReply,       // a success whose body is not what the route answers
    Timeout,        // no whole reply in time
    Network,        // no connection, or it broke
};

class PosApiException {
public:
    PosApiFailure failure = PosApiFailure::Reply;
    int status = 0;   // the reply's HTTP status; 0 without a reply; 500 for an unreadable success
    QString message;  // the primary's own sentence, or the client's / platform's

    // "PosApiException(" status "): " message for a reply; the platform's text otherwise.
    QString toString() const;
};

// A call's outcome: the decoded body (null for an empty one) or the failure.
struct PosApiResult {
    std::optional<PosApiException> error;
    Json value;
    bool ok() const { return !error.has_value(); }
};

class PosTerminalApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 4242;
    static constexpr int kTimeoutMs = 8000;
    // The catalogue of a large shop fits; anything beyond is refused before it is held.
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

    static constexpr const char* kTokenKey = "pos_terminal_device_token";
    static constexpr const char* kHostKey = "pos_terminal_primary_host";
    static constexpr const char* kPortKey = "pos_terminal_primary_port";

    using Done = std::function<void(const PosApiResult&)>;

    // The process's one client, over the system keyring; tests put their own.
    static PosTerminalApiClient& instance();
    static void setInstance(PosTerminalApiClient* client);

    explicit PosTerminalApiClient(SecureStorage& storage, QObject* parent = nullptr);
    ~PosTerminalApiClient() override;

    // Reads token, host and port from storage; a port that is missing or not a number
    // gives 4242. The session is left as it is.
    void bootstrap();
    bool hasDeviceToken() const { return m_deviceToken && !m_deviceToken->isEmpty(); }
    bool hasSession() const { return m_sessionToken.has_value(); }
    std::optional<QString> primaryHost() const { return m_primaryHost; }
    int primaryPort() const { return m_primaryPort; }
    // Keeps the host and port (the primary's is always 4242; tests bind another); token
    // and session stay. False when storage refused.
    bool setPrimaryHost(const QString& host, int port = kDefaultPort);
    // "—" without a host, else host:port.
    QString describeEndpoint() const;
    // The computer's name; "POS Terminal" when it has none.
    static QString defaultNickname();

    // POST "/api/pos/link"; keeps the reply's "token" (text) and answers the whole reply.
    void link(const QString& nickname, Done done);
    // GET "/api/pos/link-status": the value is true once approved on the primary.
    void linkStatus(Done done);
    // GET "/api/pos/users": an array of users.
    void fetchUsers(Done done);
    // POST "/api/pos/login"; keeps the reply's "sessionToken" (text).
    void login(const QString& username, const QString& password, Done done);
    // Tells the primary when a session is held; the session is forgotten in every case.
    void logout(std::function<void()> done = {});
    // GET "/api/pos/config"; true when it answers, false on any failure.
    void ping(std::function<void(bool)> done);
    // GET of a signed-in route under "/api/pos" (such as "/config" or "/items").
    void get(const QString& path, Done done);
    // The six-digit code the primary shows beside a pending link of this device's token;
    // empty without a token.
    QString linkCode() const;
    // Forgets and removes the link and the session; the primary is not told.
    void unlink();

    // Changed by tests: the time a whole exchange may take.
    int timeoutMs = kTimeoutMs;

private:
    enum class Expect { Any, Object, Array };
    void send(const QByteArray& method, const QString& path, const std::optional<Json>& body, Expect expect, Done done);
    void finish(QNetworkReply* reply, Expect expect, const Done& done);

    SecureStorage& m_storage;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<QString> m_deviceToken;
    std::optional<QString> m_primaryHost;
    int m_primaryPort = kDefaultPort;
    std::optional<QString> m_sessionToken;
};

}  // namespace korval
