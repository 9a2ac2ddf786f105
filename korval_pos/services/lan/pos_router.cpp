/*
 * Answers the API requests of linked devices: handle matches the route, authorise turns the device
 * and session tokens into a Caller, and the route's method makes the reply. A sign-in goes a
 * longer way: signInTry refuses it, queues it or passes it to startSignIn, whose reply checks the
 * password off the UI thread and comes back to finishSignIn; judgeSignIn then counts a failure or
 * opens a session, and releaseSignIn starts the tries that waited. Sessions, failures, lockouts
 * and the queue are used without a lock, so whatever touches them must run on the UI thread.
 */
#include "korval_pos/services/lan/pos_router.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/lan/lan_reader.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <variant>

namespace korval {

namespace {

LanReply posRouterJson(const Json& value) { return LanReply::json(QByteArray::fromStdString(dumpJson(value))); }

// A sign-in that must wait: 429 with the whole seconds left in "retry-after".
LanReply posRouterTooMany(std::int64_t waitMs)
{
    LanReply reply = LanReply::text(429, QStringLiteral("too many attempts"));
    // Rounded up, so that a device waiting as told does not come back too early: 1001 ms gives
    // (1001 + 999) / 1000 = 2. With 0 ms left it still says 1.
    reply.headers.push_back({"retry-after", QByteArray::number(std::max<std::int64_t>(1, (waitMs + 999) / 1000))});
    return reply;
}

// The body as a JSON object; none when it is not one.
std::optional<Json> posRouterObject(const LanRequest& request)
{
    auto parsed = parseJson(request.body.toStdString());
    // Valid JSON of another kind, such as [1] or "x", is turned down as well: the callers look
    // members up by key.
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// A text member; a number or anything else that is not text counts as missing.
QString posRouterText(const Json& object, const char* key)
{
    // Missing and empty come out the same, an empty string, so callers need just one isEmpty
    // check.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    return qs(found->get<std::string>());
}

// The members are picked one by one because User also holds the stored password, which must not go
// out with them.
Json posRouterUserWire(const User& user, bool withRoles)
{
    Json out = Json::object();
    out["_id"] = jText(user.id);
    out["name"] = ss(user.name);
    out["username"] = ss(user.username);
    if (withRoles) {
        Json roles = Json::array();
        for (const QString& role : user.roles) roles.push_back(ss(role));
        out["roles"] = roles;
    }
    return out;
}

template <typename Records>
Json posRouterRows(const Records& records)
{
    Json rows = Json::array();
    for (const auto& record : records) rows.push_back(record.toMap());
    return rows;
}

}  // namespace

// The same token gives the same hash, which is what lets findActiveByToken look a device up
// without the token itself being stored. With another hash here, the devices already linked would
// no longer be found.
QString PosRouter::hashToken(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Gives 32 hex digits without dashes, 122 of the 128 bits random. Session tokens are made here
// too.
QString PosRouter::newDeviceToken()
{
    std::array<quint32, 4> words{};
    // system() is the operating system's cryptographic source; a token guessed from a
    // seeded generator would let anyone on the network act as a terminal.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    // The mask clears the bits that the version takes and keeps the rest: 0xab becomes 0x0b, then
    // 0x4b. In byte 8, 0xff becomes 0x3f, then 0xbf.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return QString::fromLatin1(bytes.toHex());
}

// Links a terminal on behalf of a signed-in user, without the wait for approval that postLink
// starts. The result is the one place the plain token is found afterwards, as the stored terminal
// holds its hash; the caller must pass it on or the device has to be linked again. None when
// createTerminal refuses.
std::optional<PosRouter::LinkedTerminal> PosRouter::linkTerminal(const User& actor, PosTerminalHelper& terminals,
                                                                 const QString& nickname)
{
    const QString token = newDeviceToken();
    auto stored = terminals.createTerminal(actor, PosTerminal{.nickname = nickname, .token = hashToken(token)});
    if (!stored) return std::nullopt;
    return LinkedTerminal{.terminal = *stored, .deviceToken = token};
}

// An absent header and an empty one get the same 401. On success `terminal` is set and `error`
// stays empty.
PosRouter::TokenCheck PosRouter::checkDeviceToken(PosTerminalHelper& terminals,
                                                  const std::optional<QString>& headerToken)
{
    if (!headerToken || headerToken->isEmpty())
        return TokenCheck{.status = 401, .error = QStringLiteral("missing device token")};
    auto terminal = terminals.findActiveByToken(hashToken(*headerToken));
    if (!terminal) return TokenCheck{.status = 401, .error = QStringLiteral("invalid or revoked device token")};
    if (terminal->id) {
        // Being seen is a note beside the check: when it cannot be written, that is logged and the
        // token still counts as valid.
        try {
            terminals.recordLastSeen(*terminal->id);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("PosTerminalHelper.recordLastSeen error: ") + QString::fromUtf8(e.what()));
        }
    }
    return TokenCheck{.terminal = std::move(terminal)};
}

PosRouter::PosRouter(DatabaseService& database, std::function<std::optional<Device>()> device,
                     std::function<std::optional<Session>()> workSession)
    : m_database(database),
      m_device(std::move(device)),
      m_workSession(std::move(workSession)),
      m_approvals(std::make_unique<PosLinkApprovals>(database.database()))
{
    // startSignIn copies this function into its reply and it runs on the server's checking
    // threads, several at once perhaps, so a replacement must not touch the router or other state
    // of the UI thread.
    passwordMatches = [](const std::optional<User>& user, const QString& typed) {
        return UserHelper::passwordMatches(user, typed);
    };
}

PosRouter::~PosRouter() = default;

// None means that the path is not one of these routes and the caller may look elsewhere.
// `routeName` is set before the tokens are checked, so that a refusal can be logged under its
// route as well.
std::optional<LanReply> PosRouter::handle(const LanRequest& request, const QString& path, QString& routeName)
{
    // Handled ahead of the table because authorise would refuse it: a device that asks to be
    // linked has no token yet.
    if (request.method == "POST" && path == QLatin1String("/link")) {
        routeName = QStringLiteral("link");
        return postLink(request);
    }

    // Each row gives path, whether it is a POST, name, and whether a user session is needed. Login
    // and the list of users must do without one, since they are called before anybody has signed
    // in.
    static const LanRoute kRoutes[] = {
        {"/link-status", false, "linkStatus", false},
        {"/login", true, "login", false},
        {"/logout", true, "logout", false},
        {"/config", false, "config", true},
        {"/users", false, "users", false},
        {"/items", false, "items", true},
        {"/categories", false, "categories", true},
        {"/customers", false, "customers", true},
        {"/accounts/payment", false, "paymentAccounts", true},
        {"/services", false, "services", true},
        {"/sell-fees", false, "sellFees", true},
        {"/units", false, "units", true},
        {"/sessions/current", false, "currentSession", true},
    };
    const LanRoute* route = findLanRoute(kRoutes, request, path);
    if (!route) return std::nullopt;
    routeName = QString::fromLatin1(route->name);
    const QString name = routeName;

    // A device awaiting approval passes for linkStatus alone; the other routes answer it 403.
    auto checked = authorise(request, name == QLatin1String("linkStatus"), route->needsSession);
    if (auto* refusal = std::get_if<LanReply>(&checked)) return *refusal;
    // Refers into `checked`, which therefore has to live until the reply is made.
    const Caller& caller = std::get<Caller>(checked);

    if (name == QLatin1String("linkStatus")) return posRouterJson(Json{{"approved", !m_approvals->isPending(*caller.terminal.id)}});
    if (name == QLatin1String("login")) return postLogin(request, caller.terminal);
    if (name == QLatin1String("logout")) return postLogout(request, caller.terminal);
    if (name == QLatin1String("config")) return getConfig();
    if (name == QLatin1String("users")) return getUsers();
    if (name == QLatin1String("currentSession")) return getCurrentSession();
    // Whatever has no branch above ends here, and getRows takes a name it does not know for
    // paymentAccounts: a new route in the table needs its own branch in one of the two.
    return getRows(name);
}

// Checks from the outside in: the device token, its approval, then the user session where the
// route needs one. The first that fails decides the refusal.
std::variant<PosRouter::Caller, LanReply> PosRouter::authorise(const LanRequest& request, bool linkStatus,
                                                                bool needsSession)
{
    const QString token = QString::fromUtf8(request.header(kDeviceTokenHeader));
    if (token.isEmpty()) return LanReply::text(401, QStringLiteral("missing device token"));
    auto terminal = m_database.posTerminalHelper->findActiveByToken(hashToken(token));
    if (terminal && m_approvals->isPending(*terminal->id)) {
        // A link that waited too long is revoked here, and its token refused with it.
        if (m_approvals->expire(clock()) > 0) terminal = m_database.posTerminalHelper->findActiveByToken(hashToken(token));
        // Asked again because expire may just have revoked this very link; the token then finds no
        // terminal and falls through to the 401 below.
        if (terminal && m_approvals->isPending(*terminal->id)) {
            if (linkStatus) return Caller{.terminal = *terminal};
            return LanReply::text(403, QStringLiteral("awaiting approval"));
        }
    }
    if (!terminal) return LanReply::text(401, QStringLiteral("invalid or revoked device token"));
    const DateTime now = clock();
    const auto written = m_lastSeenWritten.constFind(*terminal->id);
    // Writes at most once per kLastSeenEveryMs for each terminal, so that a device asking often
    // does not cause a database write per request. A clock set back makes `now` earlier than the
    // last write, and that writes at once instead of waiting for the old time to come round.
    if (written == m_lastSeenWritten.constEnd() || now < *written || now >= written->addMs(kLastSeenEveryMs)) {
        try {
            m_database.posTerminalHelper->recordLastSeen(*terminal->id);
            // Noted after the write succeeded: a failed one is tried again at the device's next
            // request.
            m_lastSeenWritten.insert(*terminal->id, now);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("PosTerminalHelper.recordLastSeen error: ") + QString::fromUtf8(e.what()));
        }
    }
    Caller caller{.terminal = *terminal};
    if (!needsSession) return caller;

    const QString sessionToken = QString::fromUtf8(request.header(kSessionHeader));
    if (sessionToken.isEmpty()) return LanReply::text(401, QStringLiteral("missing user session"));
    const auto found = m_sessions.find(sessionToken);
    // A session belongs to the device it was opened on. Its token sent from another device gets
    // the same answer as an unknown one.
    if (found == m_sessions.end() || found->terminalId != *terminal->id)
        return LanReply::text(401, QStringLiteral("invalid user session"));
    // At expiresAt exactly the session still holds, the same edge as in sweepSessions.
    if (clock() > found->expiresAt) {
        m_sessions.erase(found);
        return LanReply::text(401, QStringLiteral("session expired"));
    }
    caller.session = *found;
    return caller;
}

// Registers a device that nobody has approved yet. The reply carries the plain token, while the
// hash alone is stored; until approval the token is good for asking /link-status.
LanReply PosRouter::postLink(const LanRequest& request)
{
    const auto body = posRouterObject(request);
    if (!body) return LanReply::text(400, QStringLiteral("body must be a JSON object"));
    const QString nickname = posRouterText(*body, "nickname").trimmed();
    if (nickname.isEmpty()) return LanReply::text(400, QStringLiteral("nickname required"));

    const QString token = newDeviceToken();
    const DateTime now = clock();
    PosTerminal terminal{.nickname = nickname, .token = hashToken(token), .registeredAt = now, .lastModified = now};
    auto stored = m_approvals->linkPending(terminal, now);
    if (!stored) {
        if (stored.refusal().code == RefusalCode::TooManyPendingLinks)
            return LanReply::text(429, QStringLiteral("too many pending links"));
        return LanReply::text(500, QStringLiteral("failed to register terminal"));
    }
    // With no device set up the shop's members are sent as null rather than left out, so the reply
    // keeps its shape.
    const auto device = m_device ? m_device() : std::nullopt;
    Json out = Json::object();
    out["token"] = ss(token);
    out["terminalId"] = jText(stored->id);
    out["deviceId"] = device ? jText(device->id) : Json(nullptr);
    out["companyName"] = device ? Json(ss(device->companyName)) : Json(nullptr);
    out["shopName"] = device ? Json(ss(device->shopName)) : Json(nullptr);
    out["taxNo"] = device ? jText(device->taxNo) : Json(nullptr);
    // Made from the token as stored, the hash, and not from the plain one.
    out["code"] = ss(PosLinkApprovals::linkCode(stored->token));
    return posRouterJson(out);
}

LanReply PosRouter::postLogin(const LanRequest& request, const PosTerminal& terminal)
{
    // The lambda captures nothing, because it may run long after this handler has returned and the
    // request is gone. judgeSignIn calls it once the session exists; refusals are made elsewhere.
    return signIn(request, terminal, [](const SignedIn& done) {
        Json out = Json::object();
        out["sessionToken"] = ss(done.sessionToken);
        out["expiresAt"] = ss(done.expiresAt.toIso());
        out["user"] = posRouterUserWire(done.user, true);
        return posRouterJson(out);
    });
}

// Milliseconds until the device may try again, or none when it is not locked out. Locked until
// 12:05:00.000 and asked at 12:04:58.500, it gives 1500, which posRouterTooMany turns into 2
// seconds. With less than a millisecond left the value is 0, still a lockout and not the same as
// none. A lockout that has run out is removed here.
std::optional<std::int64_t> PosRouter::lockoutLeft(const QString& terminalId)
{
    const DateTime now = clock();
    const auto locked = m_lockedUntil.find(terminalId);
    if (locked == m_lockedUntil.end()) return std::nullopt;
    if (now < *locked) return (locked->microsSinceEpoch() - now.microsSinceEpoch()) / 1000;
    m_lockedUntil.erase(locked);
    return std::nullopt;
}

LanReply PosRouter::signIn(const LanRequest& request, const PosTerminal& terminal,
                           std::function<LanReply(const SignedIn&)> answer)
{
    // Every try is the device's, refused or not: the server shares the checks by them.
    LanReply reply = signInTry(request, terminal, std::move(answer));
    reply.owner = *terminal.id;
    return reply;
}

// Ends in one of three ways: an answer at once, a place in the queue with a reply given later, or
// a check started now. A lockout or an unusable body is answered before the try is counted as a
// turn.
LanReply PosRouter::signInTry(const LanRequest& request, const PosTerminal& terminal,
                              std::function<LanReply(const SignedIn&)> answer)
{
    const QString terminalId = *terminal.id;
    if (const auto left = lockoutLeft(terminalId)) return posRouterTooMany(*left);
    const auto body = posRouterObject(request);
    if (!body) return LanReply::text(400, QStringLiteral("body must be a JSON object"));
    const QString username = posRouterText(*body, "username").trimmed();
    // Not trimmed like the user name: spaces at either end are part of the password.
    const QString password = posRouterText(*body, "password");
    if (username.isEmpty() || password.isEmpty()) return LanReply::text(400, QStringLiteral("username/password required"));

    SignInAttempt attempt{.terminalId = terminalId, .username = username, .password = password,
                          .answer = std::move(answer), .round = m_signInRound};
    // Every try counts, refused or not: a device that sends many is the one that waits.
    m_signInTurns.took(terminalId, LanFairTurns::Clock::now());
    // One check at a time for a device and for a user name. A failure is counted when its check is
    // judged, so tries checked side by side would all pass the throttles before the first failure
    // was known.
    if (m_checkingDevices.contains(terminalId) || m_checkingNames.contains(username)) {
        // Tries whose connection was given up for a newcomer wait no more.
        std::erase_if(m_waitingSignIns, [](const SignInAttempt& waiting) { return waiting.later->abandoned(); });
        const auto ofDevice = std::count_if(m_waitingSignIns.begin(), m_waitingSignIns.end(),
                                            [&](const SignInAttempt& waiting) { return waiting.terminalId == terminalId; });
        // Counted after the abandoned tries are gone, so that connections already closed do not
        // use up the device's places.
        if (ofDevice >= kSignInsWaitingPerDevice) return posRouterTooMany(kSignInsWaitingRetryMs);
        const auto ofName = std::count_if(m_waitingSignIns.begin(), m_waitingSignIns.end(),
                                          [&](const SignInAttempt& waiting) { return waiting.username == username; });
        if (ofName >= kSignInsWaitingPerName) {
            // The name's queue is full: the last try of the device that has sent the most
            // lately gives way, when that is more than this device has.
            const auto now = LanFairTurns::Clock::now();
            // Example: this device has 2 turns, the present one included, and the name's queue
            // holds tries of A with 2, B with 5 and C with 5. A is passed over, B is taken, and C
            // replaces it as the later of two equals. Had nobody more than 2, none would be found
            // and the newcomer would be refused.
            auto givesWay = m_waitingSignIns.end();
            int mostTurns = m_signInTurns.lately(terminalId, now);
            for (auto it = m_waitingSignIns.begin(); it != m_waitingSignIns.end(); ++it) {
                if (it->username != username) continue;
                const int turns = m_signInTurns.lately(it->terminalId, now);
                if (turns > mostTurns || (givesWay != m_waitingSignIns.end() && turns == mostTurns)) {
                    givesWay = it;
                    mostTurns = turns;
                }
            }
            if (givesWay == m_waitingSignIns.end()) return posRouterTooMany(kSignInsWaitingRetryMs);
            // Taken out first, because the erase destroys the attempt that holds it.
            const std::shared_ptr<LanLaterReply> refused = std::move(givesWay->later);
            m_waitingSignIns.erase(givesWay);
            refused->answer(posRouterTooMany(kSignInsWaitingRetryMs));
        }
        // Shared by two holders: the queued attempt, through which releaseSignIn answers, and the
        // reply, through which the server waits.
        attempt.later = std::make_shared<LanLaterReply>();
        // Must copy `later` before the attempt is moved into the queue on the next line.
        LanReply waiting{.owner = terminalId, .later = attempt.later};
        m_waitingSignIns.push_back(std::move(attempt));
        return waiting;
    }
    return startSignIn(std::move(attempt));
}

// UI thread: the throttles as they stand now; a password to check goes beside the UI
// thread, and its device and user name wait for its outcome.
LanReply PosRouter::startSignIn(SignInAttempt attempt)
{
    // Asked here again for the tries that waited: the one before them may have locked the device
    // in the meantime.
    if (const auto left = lockoutLeft(attempt.terminalId)) return posRouterTooMany(*left);
    // The user name waits after wrong passwords from any device: that is said as it is,
    // and the password is neither checked nor counted against this device.
    using Place = UserHelper::SignInPlace;
    if (const auto wait = m_database.userHelper->retryDelay(attempt.username, Place::Lan); wait.count() > 0)
        return posRouterTooMany(wait.count());
    // An unknown name goes on without a user. Its check is judged as failed and answered like a
    // wrong password, so the reply does not tell which names exist.
    std::optional<User> user = m_database.userHelper->findUserByUsername(attempt.username);
    // Marked after the last refusal and the lookup, so that leaving early leaves no mark behind.
    // From here on the device and the name stay taken until releaseSignIn frees them.
    m_checkingDevices.insert(attempt.terminalId);
    m_checkingNames.insert(attempt.username);
    // Copied out now, since the attempt is moved into the lambda before `owner` is filled in.
    QString owner = attempt.terminalId;
    // The first step works on copies alone and merely passes `this` along; the router is not
    // touched until the second step runs on the UI thread.
    return LanReply{
        .offThread =
            [this, alive = std::weak_ptr<int>(m_alive), matches = passwordMatches, user = std::move(user),
             attempt = std::move(attempt)] {
                // Stays empty when the check throws. That is kept apart from false, which would
                // count as a wrong password against the device and the name. The exception stops
                // here so that the step on the UI thread still follows and frees both.
                std::optional<bool> matched;
                try {
                    matched = matches(user, attempt.password);
                } catch (...) {
                }
                return LanReply{.onUiThread = [this, alive, user, attempt, matched] {
                    // The router may have been destroyed while the password was checked; `alive`
                    // tells before `this` is used.
                    if (!alive.lock()) return LanReply::text(500, QStringLiteral("internal error"));
                    return finishSignIn(attempt, user, matched);
                }};
            },
        .costly = true,
        .owner = std::move(owner)};
}

LanReply PosRouter::finishSignIn(const SignInAttempt& attempt, const std::optional<User>& checked,
                                 std::optional<bool> matched)
{
    // Whatever comes of it, the device and the name are free again for the next try.
    LanReply reply;
    // Held back until releaseSignIn has run, then thrown on, so that a failure still reaches the
    // route's caller but blocks neither the device nor the name.
    std::exception_ptr failed;
    try {
        if (!matched) throw std::runtime_error("the password could not be checked");
        reply = judgeSignIn(attempt, checked, *matched);
    } catch (...) {
        failed = std::current_exception();
    }
    // Comes after the judging: the tries started here must meet the failure or lockout that this
    // one has just caused.
    releaseSignIn(attempt);
    if (failed) std::rethrow_exception(failed);
    return reply;
}

// Decides a checked try and keeps the count for both throttles. A success makes room among the
// device's sessions, opens a new one and lets the attempt's `answer` write the reply.
LanReply PosRouter::judgeSignIn(const SignInAttempt& attempt, const std::optional<User>& checked, bool matched)
{
    const QString& terminalId = attempt.terminalId;
    const DateTime now = clock();
    // The user as stored now: a password changed or a user removed while it was checked
    // does not let the old one in.
    const std::optional<User> user =
        matched && checked && checked->id ? m_database.userHelper->findUser(*checked->id) : std::nullopt;
    // Compares the stored password with the one that was checked: if it was changed meanwhile, the
    // try fails even though the typed one matched.
    const bool signedIn = user && user->id && user->password == checked->password;
    // This count belongs to the user name, whatever the device; m_loginFailures below belongs to
    // the device, whatever the name.
    m_database.userHelper->recordSignIn(attempt.username, signedIn, UserHelper::SignInPlace::Lan);
    if (!signedIn) {
        auto& failures = m_loginFailures[terminalId];
        // Times are added at the back, so the oldest stand in front and dropping those older than
        // kFailureWindowMs leaves the failures that still count.
        failures.push_back(now);
        while (!failures.empty() && failures.front() < now.addMs(-kFailureWindowMs)) failures.pop_front();
        if (static_cast<int>(failures.size()) >= kFailuresAllowed) {
            // The try that reaches the limit is itself still answered 401; the next one meets the
            // lockout and gets 429.
            m_lockedUntil.insert(terminalId, now.addMs(kLockoutMs));
            // The count starts afresh after the lockout. `failures` refers into the removed entry
            // and must not be used past this line.
            m_loginFailures.remove(terminalId);
        }
        return LanReply::text(401, QStringLiteral("invalid credentials"));
    }
    m_loginFailures.remove(terminalId);

    // Swept before counting, so that expired sessions do not push out live ones.
    sweepSessions(now);
    // A device keeps at most kMaxSessionsPerDevice: the one ending soonest gives way.
    QList<QString> own;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        if (it->terminalId == terminalId) own.push_back(it.key());
    // Leaves room for the session about to be added: with a limit of 3 and 3 open, one goes and
    // the new one makes 3 again.
    while (own.size() >= kMaxSessionsPerDevice) {
        auto oldest = std::min_element(own.begin(), own.end(), [this](const QString& a, const QString& b) {
            return m_sessions.value(a).expiresAt < m_sessions.value(b).expiresAt;
        });
        // Removed from the sessions first, while `oldest` still points at the key; the erase below
        // ends that iterator.
        m_sessions.remove(*oldest);
        own.erase(oldest);
    }
    const QString sessionToken = newDeviceToken();
    const DateTime expiresAt = now.addMs(kSessionLifeMs);
    m_sessions.insert(sessionToken, UserSession{.terminalId = terminalId, .userId = *user->id, .expiresAt = expiresAt});
    return attempt.answer(SignedIn{.sessionToken = sessionToken, .expiresAt = expiresAt, .user = *user});
}

// Frees the device and name of a finished try and starts the waiting ones that this lets through.
void PosRouter::releaseSignIn(const SignInAttempt& attempt)
{
    // A try begun before forgetSignInsUnderWay carries an older round. Its marks were cleared
    // then, and the same names may by now be marked by a newer try, which it must not free.
    if (attempt.round != m_signInRound) return;
    m_checkingDevices.remove(attempt.terminalId);
    m_checkingNames.remove(attempt.username);
    // The tries that waited for this device or name start, each judged by the throttles
    // as they now stand: first the one whose device has sent the fewest lately, then
    // the one that came first.
    std::erase_if(m_waitingSignIns, [](const SignInAttempt& waiting) { return waiting.later->abandoned(); });
    // One try per pass, as each one started blocks others. Say ann from A, bob from A and ann from
    // B wait, with 4 turns for A and 1 for B. Ann from B starts first; then ann from A is blocked
    // by the name, but bob from A can start. Ann from A waits on. Every pass takes one try out, so
    // the loop ends.
    for (;;) {
        const auto now = LanFairTurns::Clock::now();
        auto chosen = m_waitingSignIns.end();
        int chosenTurns = 0;
        for (auto it = m_waitingSignIns.begin(); it != m_waitingSignIns.end(); ++it) {
            if (m_checkingDevices.contains(it->terminalId) || m_checkingNames.contains(it->username)) continue;
            const int turns = m_signInTurns.lately(it->terminalId, now);
            if (chosen == m_waitingSignIns.end() || turns < chosenTurns) {
                chosen = it;
                chosenTurns = turns;
            }
        }
        if (chosen == m_waitingSignIns.end()) break;
        SignInAttempt next = std::move(*chosen);
        m_waitingSignIns.erase(chosen);
        // Taken before the attempt is moved on, since startSignIn hands its reply back and the
        // answer is given here.
        const std::shared_ptr<LanLaterReply> later = std::move(next.later);
        LanReply started;
        // A throw must not get out of the loop: this device would be left without an answer and
        // the tries behind it would not be started.
        try {
            started = startSignIn(std::move(next));
        } catch (const std::exception& e) {
            // Failed as the route fails, where its failures are caught.
            started = LanReply{.onUiThread = [why = std::string(e.what())]() -> LanReply { throw std::runtime_error(why); }};
        }
        // Often not a finished reply but one with `offThread` set, which the server then carries
        // on with as if the handler had returned it.
        later->answer(std::move(started));
    }
}

// Lets new sign-ins start with no marks, queue or turns from before. Checks already running still
// come back and are judged, but the raised round keeps them from releasing anything. Sessions,
// failures and lockouts stay as they are.
void PosRouter::forgetSignInsUnderWay()
{
    ++m_signInRound;
    m_checkingDevices.clear();
    m_checkingNames.clear();
    m_waitingSignIns.clear();
    m_signInTurns.clear();
}

// Answers ok even when the token is missing, unknown or another device's, so a logout sent twice
// succeeds twice.
LanReply PosRouter::postLogout(const LanRequest& request, const PosTerminal& terminal)
{
    const QString sessionToken = QString::fromUtf8(request.header(kSessionHeader));
    // Only the caller's own session: a token seen on the network cannot sign others out.
    const auto found = m_sessions.find(sessionToken);
    if (!sessionToken.isEmpty() && found != m_sessions.end() && found->terminalId == *terminal.id) m_sessions.erase(found);
    // Expired sessions go first, or one of them would pass for a user still signed in and keep the
    // sockets open.
    sweepSessions(clock());
    // The device's last session ended: its sockets go with it.
    const bool signedIn = std::any_of(m_sessions.cbegin(), m_sessions.cend(),
                                      [&](const UserSession& kept) { return kept.terminalId == *terminal.id; });
    if (!signedIn && deviceSignedOut) deviceSignedOut(*terminal.id);
    return posRouterJson(Json{{"ok", true}});
}

void PosRouter::sweepSessions(const DateTime& now)
{
    // erase returns the entry after the removed one, so the loop steps forward by itself just when
    // it keeps an entry.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) it = now > it->expiresAt ? m_sessions.erase(it) : std::next(it);
}

// Without a device the tax is 0 and the shop's texts are null, so the members are the same either
// way.
Json PosRouter::shopConfig(const std::optional<Device>& device)
{
    Json out = Json::object();
    out["taxPerc"] = device ? device->taxPerc : 0.0;
    out["shopName"] = device ? Json(ss(device->shopName)) : Json(nullptr);
    out["shopNameEn"] = device ? jText(device->shopNameEn) : Json(nullptr);
    out["address"] = device ? jText(device->address) : Json(nullptr);
    out["currency"] = "SDG";
    return out;
}

LanReply PosRouter::getConfig() const
{
    const auto device = m_device ? m_device() : std::nullopt;
    Json out = shopConfig(device);
    out["companyName"] = device ? Json(ss(device->companyName)) : Json(nullptr);
    out["taxNo"] = device ? jText(device->taxNo) : Json(nullptr);
    // From the same clock that sets and ends sessions, so a device whose own clock is off can
    // measure expiresAt against it.
    out["serverTime"] = ss(clock().toIso());
    return posRouterJson(out);
}

LanReply PosRouter::getUsers() const
{
    Json out = Json::array();
    for (const User& user : m_database.userHelper->findUsers(Filter::all())) out.push_back(posRouterUserWire(user, true));
    return posRouterJson(out);
}

LanReply PosRouter::getRows(const QString& routeName) const
{
    // The catalogue's rows, on the reader connection beside the UI thread when there is
    // one: a catalogue of thousands of items held the primary's screen while it was read.
    const auto catalogue = [routeName](const ItemHelper& items, const CategoryHelper& categories, const UnitHelper& units,
                                       const FeeDefinitionHelper& fees) -> std::optional<LanReply> {
        if (routeName == QLatin1String("items")) return posRouterJson(posRouterRows(items.findItemsOfType(QStringLiteral("item"))));
        if (routeName == QLatin1String("services"))
            return posRouterJson(posRouterRows(items.findItemsOfType(QStringLiteral("service"))));
        if (routeName == QLatin1String("categories")) return posRouterJson(posRouterRows(categories.findCategories(Filter::all())));
        if (routeName == QLatin1String("sellFees")) return posRouterJson(posRouterRows(fees.findFees(true)));
        if (routeName == QLatin1String("units")) return posRouterJson(posRouterRows(units.findUnits(Filter::all())));
        return std::nullopt;
    };
    // Must name exactly the routes that the lambda above answers: its result is dereferenced
    // unchecked, and a name listed here alone would dereference an empty optional.
    const bool fromCatalogue = routeName == QLatin1String("items") || routeName == QLatin1String("services") ||
                               routeName == QLatin1String("categories") || routeName == QLatin1String("sellFees") ||
                               routeName == QLatin1String("units");
    // The reply runs after this method has returned, on another thread, so it holds copies of
    // `reader` and the lambda, and not `this`. It sees what is committed by the time it runs.
    if (fromCatalogue && reader)
        return LanReply{.offThread = [reading = reader, catalogue] {
            return reading->read([&](LanReader::Helpers& on) { return *catalogue(on.items, on.categories, on.units, on.fees); });
        }};
    if (fromCatalogue)
        return *catalogue(*m_database.itemHelper, *m_database.categoryHelper, *m_database.unitHelper,
                          *m_database.feeDefinitionHelper);
    // Answered here and not on the reader, because the chart cached by the ledger belongs to the
    // UI thread.
    if (routeName == QLatin1String("customers")) {
        // The customers, read from the cached chart.
        std::vector<Account> customers;
        // Takes the accounts directly under the customers' account; those deeper in the tree have
        // another parentNo.
        for (const Account& account : m_database.ledger().accounts())
            if (account.parentNo == QLatin1String(FixedAccountNo::customers)) customers.push_back(account);
        return posRouterJson(posRouterRows(customers));
    }
    // paymentAccounts: from the cached chart, no query.
    Json rows = Json::array();
    for (const Account& account : m_database.ledger().accounts())
        if (account.subType == QLatin1String("cash") || account.subType == QLatin1String("bank") ||
            account.subType == QLatin1String("budget"))
            rows.push_back(account.toMap());
    return posRouterJson(rows);
}

// This is the shop's work session from m_workSession, not the sign-in session behind a token. With
// none open, or the last one finished, the reply is a 200 with JSON null.
LanReply PosRouter::getCurrentSession() const
{
    const auto session = m_workSession ? m_workSession() : std::nullopt;
    if (!session || session->finished) return posRouterJson(Json(nullptr));
    Json out = Json::object();
    out["_id"] = jText(session->id);
    out["user"] = ss(session->user);
    out["userName"] = ss(session->userName);
    out["started"] = ss(session->started.toIso());
    return posRouterJson(out);
}

}  // namespace korval
