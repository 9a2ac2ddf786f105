#pragma once
// The terminal API of the primary in LAN mode, under "/api/pos": linking (pending until
// approved on the primary), signing users in and out, and reading the configuration
// and catalogue. Device tokens are kept only as digests; user sessions live in memory.
#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/pos_terminal.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/json_fwd.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace korval {

class DatabaseService;
class LanReader;
class PosLinkApprovals;
class PosTerminalHelper;

class PosRouter {
public:
    // The request header that carries a terminal's device token.
    static constexpr const char* kDeviceTokenHeader = "x-pos-device-token";
    static constexpr const char* kSessionHeader = "x-pos-user-session";
    static constexpr std::int64_t kSessionLifeMs = 12LL * 60 * 60 * 1000;
    static constexpr int kMaxSessionsPerDevice = 20;
    static constexpr int kFailuresAllowed = 5;
    static constexpr std::int64_t kFailureWindowMs = 5LL * 60 * 1000;
    static constexpr std::int64_t kLockoutMs = 5LL * 60 * 1000;
    // Sign-ins waiting their turn behind one of the same device, or of the same user
    // name; past either, 429 with a second to wait. On a full name, a device that has
    // sent fewer tries lately takes the place of the device that has sent the most.
    static constexpr int kSignInsWaitingPerDevice = 8;
    static constexpr int kSignInsWaitingPerName = 16;
    static constexpr std::int64_t kSignInsWaitingRetryMs = 1000;

    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits.
    static QString hashToken(const QString& token);

    // A new device token: a version-4 UUID from the system's cryptographic random
    // source, as 32 lower-case hexadecimal digits without hyphens.
    static QString newDeviceToken();

    struct LinkedTerminal {
        PosTerminal terminal;  // as stored: its "token" is the digest
        QString deviceToken;   // handed to the terminal once, never stored
    };
    // Links a terminal under a new token, accepted at once by `actor` (who must hold
    // "settingsManage"); none when it could not be stored.
    static std::optional<LinkedTerminal> linkTerminal(const User& actor, PosTerminalHelper& terminals,
                                                      const QString& nickname);

    struct TokenCheck {
        std::optional<PosTerminal> terminal;  // set when accepted
        int status = 200;                     // 401 when refused
        QString error;                        // the refusal's message
        bool accepted() const { return terminal.has_value(); }
    };
    // Checks the token of a request's header (none: the header is absent). An
    // accepted terminal's contact time is recorded; a failure to record it does not
    // refuse the request.
    static TokenCheck checkDeviceToken(PosTerminalHelper& terminals, const std::optional<QString>& headerToken);

    PosRouter(DatabaseService& database, std::function<std::optional<Device>()> device,
              std::function<std::optional<Session>()> workSession);
    ~PosRouter();

    // The answer to a request whose path under "/api/pos" is `path`; none when no route
    // of this API has that path. `routeName` is set before the handler runs, so that a
    // failure escaping it can be named. HEAD is taken as GET.
    std::optional<LanReply> handle(const LanRequest& request, const QString& path, QString& routeName);

    // The shop's settings both APIs give: "taxPerc", "shopName", "shopNameEn", "address",
    // "currency" (null device fields and tax 0 without a device record).
    static Json shopConfig(const std::optional<Device>& device);

    // A device's "last seen" is written at most this often: a write on every request
    // cost each of them an update of the devices.
    static constexpr std::int64_t kLastSeenEveryMs = 60 * 1000;

    // Where the catalogue's rows are read, beside the UI thread; none: on the UI
    // thread's connection.
    std::shared_ptr<LanReader> reader;

    // Called when a device signs its last session out.
    std::function<void(const QString& terminalId)> deviceSignedOut;

    // Time as the router sees it; tests move it on.
    std::function<DateTime()> clock = [] { return DateTime::now(); };

    int sessionCount() const { return static_cast<int>(m_sessions.size()); }
    // Sign-ins waiting their turn behind one of the same device or name.
    int signInsWaiting() const { return static_cast<int>(m_waitingSignIns.size()); }

    // What the waiter API shares with this one: the same linked devices, approvals,
    // sessions and sign-in throttling.
    struct UserSession {
        QString terminalId;
        QString userId;
        DateTime expiresAt;
    };
    struct Caller {
        PosTerminal terminal;
        std::optional<UserSession> session;
    };
    // The accepted caller, or the refusal to answer with. `linkStatus`: a pending device
    // passes (only its link status is read).
    std::variant<Caller, LanReply> authorise(const LanRequest& request, bool linkStatus, bool needsSession);
    struct SignedIn {
        QString sessionToken;
        DateTime expiresAt;
        User user;
    };
    // Checks the body's user name and password for the device and opens a session, which
    // `answer` puts in the route's reply. The password is checked beside the UI thread, a
    // few at a time, and one at a time for each device and each user name (so that every
    // failure counts before the next try is judged); what it leads to is written here, on
    // the UI thread. The reply is refused at once or made later. Of the tries waiting,
    // the one whose device has sent the fewest lately goes first: a device's next try
    // waits behind other devices' first.
    LanReply signIn(const LanRequest& request, const PosTerminal& terminal,
                    std::function<LanReply(const SignedIn&)> answer);
    // Whether the typed password is the stored user's (none: an unknown name, which costs
    // a check too); runs beside the UI thread. Tests replace it.
    std::function<bool(const std::optional<User>& user, const QString& typed)> passwordMatches;
    // Forgets the sign-ins being checked or waiting their turn: the server that was to
    // answer them stopped.
    void forgetSignInsUnderWay();

private:
    struct SignInAttempt {
        QString terminalId;
        QString username;
        QString password;
        std::function<LanReply(const SignedIn&)> answer;
        std::shared_ptr<LanLaterReply> later;  // while it waits its turn
        quint64 round = 0;
    };
    // The device's lockout left, in milliseconds; none when it is not locked out.
    std::optional<std::int64_t> lockoutLeft(const QString& terminalId);
    LanReply signInTry(const LanRequest& request, const PosTerminal& terminal,
                       std::function<LanReply(const SignedIn&)> answer);
    LanReply startSignIn(SignInAttempt attempt);
    LanReply finishSignIn(const SignInAttempt& attempt, const std::optional<User>& checked, std::optional<bool> matched);
    LanReply judgeSignIn(const SignInAttempt& attempt, const std::optional<User>& checked, bool matched);
    void releaseSignIn(const SignInAttempt& attempt);

    LanReply postLink(const LanRequest& request);
    LanReply postLogin(const LanRequest& request, const PosTerminal& terminal);
    LanReply postLogout(const LanRequest& request, const PosTerminal& terminal);
    LanReply getConfig() const;
    LanReply getUsers() const;
    LanReply getRows(const QString& routeName) const;
    LanReply getCurrentSession() const;

    void sweepSessions(const DateTime& now);

    DatabaseService& m_database;
    std::function<std::optional<Device>()> m_device;
    std::function<std::optional<Session>()> m_workSession;
    std::unique_ptr<PosLinkApprovals> m_approvals;
    QHash<QString, UserSession> m_sessions;                  // by session token
    QHash<QString, std::deque<DateTime>> m_loginFailures;    // by terminal id
    QHash<QString, DateTime> m_lockedUntil;                  // by terminal id
    QHash<QString, DateTime> m_lastSeenWritten;              // by terminal id, router time
    QSet<QString> m_checkingDevices;                         // a sign-in's password is being checked
    QSet<QString> m_checkingNames;
    std::deque<SignInAttempt> m_waitingSignIns;              // in their order
    LanFairTurns m_signInTurns;                              // by terminal id
    quint64 m_signInRound = 0;
    // Steps queued for the UI thread find the router gone through it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace korval
