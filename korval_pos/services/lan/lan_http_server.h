#pragma once
// The HTTP frame of the primary's LAN server. Parsing, limits and time limits run on
// an I/O thread of its own; every complete request is handed to the thread that made
// the server (the UI thread) and answered there, one at a time, so handlers never
// interleave and may use the database connection freely.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace korval {

struct LanRequest {
    QByteArray method;  // upper case as sent ("GET", "POST" …)
    QString path;       // decoded, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    // A WebSocket upgrade: answering 101 accepts it, anything else refuses it.
    bool webSocketUpgrade = false;

    // Trimmed value of the header, empty when absent.
    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName).trimmed(); }
};

class LanLaterReply;

struct LanReply {
    int status = 200;
    QByteArray contentType;  // empty: plain text
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // A 101 accepting a WebSocket: whose it is (a device), so that each owner holds only
    // a few and all of an owner's can be closed at once.
    QString webSocketOwner;
    // A reply made off the UI thread: set, it replaces this reply, and runs on the
    // server's one reader thread (reads of stored data that need no state of the UI
    // thread), so that a long read never holds the primary's screen.
    std::function<LanReply()> offThread;
    // `offThread` runs on the server's checking threads instead (a few at a time): a
    // costly check, such as a password's, that a menu read must not wait behind.
    bool costly = false;
    // Whose reply it is (a device). Of the costly checks, the one of the owner with the
    // fewest replies lately (refusals too) goes first, so that one owner's many never hold
    // back another's first; of the replies waiting their turn, the owner's with the most
    // gives way first for a newcomer.
    QString owner;
    // Set (and `offThread` not), it replaces this reply and runs on the thread that made
    // the server: what a reply made off it leads to that must be done there.
    std::function<LanReply()> onUiThread;
    // Set, the reply is given later by whoever holds it (a sign-in waiting its turn).
    std::shared_ptr<LanLaterReply> later;

    static LanReply text(int status, const QString& body);
    static LanReply json(const QByteArray& encoded);
};

// A reply given after its handler returned; any thread answers it, once.
class LanLaterReply {
public:
    void answer(LanReply reply);
    // Where the answer goes (the server sets it as it sends the handler's replies); an
    // answer given before waits for it.
    void whenAnswered(std::function<void(LanReply)> take);
    // The connection it was for is gone (given up for a newcomer): whoever holds it need
    // not make it. Any thread.
    void abandon() { *m_abandoned = true; }
    bool abandoned() const { return *m_abandoned; }
    // A reply made from this one's answer: abandoning it abandons this one too.
    std::shared_ptr<LanLaterReply> follower() const;

private:
    std::shared_ptr<std::atomic<bool>> m_abandoned = std::make_shared<std::atomic<bool>>(false);
    std::mutex m_mutex;
    std::optional<LanReply> m_given;
    std::function<void(LanReply)> m_take;
    bool m_answered = false;
};

// Who has had the most turns lately: the one with the fewest goes first, so that one
// owner's many tries never hold back another's first. Not thread-safe.
class LanFairTurns {
public:
    using Clock = std::chrono::steady_clock;
    explicit LanFairTurns(std::chrono::milliseconds window = std::chrono::seconds(10)) : m_window(window) {}
    // Turns the owner took within the window before `now`.
    int lately(const QString& owner, Clock::time_point now);
    void took(const QString& owner, Clock::time_point now);
    void clear() { m_taken.clear(); }

private:
    std::chrono::milliseconds m_window;
    QHash<QString, std::deque<Clock::time_point>> m_taken;
};

// The reply with `wrap` around each step that is still to make it (off the UI thread,
// on it, or answered later), down to the last: logging or failures of the route itself.
using LanReplyStep = std::function<LanReply()>;
LanReply wrapLanReplySteps(LanReply reply, std::function<LanReply(const LanReplyStep&)> wrap);
// Whether the reply is still to be made.
bool lanReplyPending(const LanReply& reply);

// A batch's answer: one reply per request, in order, and what must be done before any
// of them is sent (and before any later batch's), off the thread that made them: the
// wait for the disk to hold their commit. When that fails, every reply becomes a 500.
struct LanBatchReplies {
    LanBatchReplies() = default;
    LanBatchReplies(std::vector<LanReply> replies, std::function<bool()> beforeSending = {})
        : replies(std::move(replies)), beforeSending(std::move(beforeSending))
    {
    }
    std::vector<LanReply> replies;
    std::function<bool()> beforeSending;
};

// One route of an API: its path, POST or GET (GET also answers HEAD), its name in logs
// and failures, and whether a signed-in session is needed beside the device.
struct LanRoute {
    const char* path;
    bool post;
    const char* name;
    bool needsSession;
};
// The route with this path for the request's method, or none.
const LanRoute* findLanRoute(std::span<const LanRoute> routes, const LanRequest& request, const QString& path);

struct LanHttpLimits {
    std::size_t headBytes = 16 * 1024;
    std::size_t bodyBytes = 64 * 1024;
    // POST on this path may carry a larger body (a waiter's order of many lines).
    QString largeBodyPath = QStringLiteral("/items");
    std::size_t largeBodyBytes = 256 * 1024;
    // A new connection must send its first whole head within headTime of being
    // accepted; a kept-alive one waits idleTime for its next request, whose head then
    // has headTime from its first byte.
    std::chrono::milliseconds headTime{10'000};
    std::chrono::milliseconds idleTime{30'000};
    // A body must be whole bodyTime after its head, plus a second for each
    // bodyBytesPerSecond it declares: the small bodies the API takes within seconds,
    // a large one at no less than that rate.
    std::chrono::milliseconds bodyTime{5'000};
    std::size_t bodyBytesPerSecond = 16 * 1024;
    // A reply's bytes must keep leaving: one its peer reads nothing of for writeStallTime
    // is cut, and a whole reply has idleTime.
    std::chrono::milliseconds writeStallTime{5'000};
    int maxConnections = 128;
    // No one peer address holds more, WebSockets included. A full share, or the whole
    // cap, first closes the connection (of that address) still sending its request that
    // has sent the least for the longest, heads and bodies alike, then one whose request
    // waits its turn (a sign-in queued) of the owner with the most waiting. On a full
    // server only from an address that holds as many as the newcomer's would; with none,
    // a newcomer from another address takes the place of a reply its peer has read
    // nothing of for stuckWriteTime, of the address that holds the most connections.
    int maxPerAddress = 16;
    std::chrono::milliseconds stuckWriteTime{250};
    // A connection just accepted, until its first bytes are read or graceTime has passed,
    // gives way for a newcomer only when no other may (not even a stuck reply).
    std::chrono::milliseconds graceTime{500};
    // An owner's WebSockets beyond this close, the oldest first. All WebSockets together
    // hold at most half of maxConnections, so that requests always find a slot.
    int maxWebSocketsPerOwner = 2;
    // Costly replies (password checks) made at once, beside the UI thread.
    int checkThreads = 2;
};

class LanHttpServer {
public:
    // Runs on the constructing thread for each request; must not throw.
    using Handler = std::function<LanReply(const LanRequest&)>;
    // Runs on the constructing thread for the requests that arrived since the last
    // call, in their order, and answers each (one reply per request, in order); the
    // replies are sent once it returns, so they can wait for one commit of them all.
    using BatchHandler = std::function<LanBatchReplies(const std::vector<LanRequest>&)>;

    explicit LanHttpServer(Handler handler, LanHttpLimits limits = {});
    explicit LanHttpServer(BatchHandler handler, LanHttpLimits limits = {});
    ~LanHttpServer();
    LanHttpServer(const LanHttpServer&) = delete;
    LanHttpServer& operator=(const LanHttpServer&) = delete;

    // Binds (no port sharing) and starts the I/O thread; throws std::runtime_error with
    // the system's reason when the address cannot be bound.
    void listen(const QHostAddress& address, quint16 port);
    // Drops every connection at once and joins the I/O thread.
    void close();
    quint16 port() const { return m_port; }
    // Connections open now, WebSockets included (for tests).
    int openConnections() const;
    // Accepted WebSockets open now; the server never sends on them and drops what they
    // send. close() ends them with the rest.
    int openWebSockets() const;
    // Closes every WebSocket of the owner (a device revoked); any thread.
    void closeWebSocketsOf(const QString& owner);

    struct Core;

private:
    std::shared_ptr<Core> m_core;
    quint16 m_port = 0;
};

}  // namespace korval
