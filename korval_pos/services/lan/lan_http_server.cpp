#include "korval_pos/services/lan/lan_http_server.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace korval {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace asio = boost::asio;
using tcp = boost::asio::ip::tcp;

LanReply LanReply::text(int status, const QString& body) { return LanReply{.status = status, .body = body.toUtf8()}; }

LanReply LanReply::json(const QByteArray& encoded)
{
    return LanReply{.status = 200, .contentType = "application/json", .body = encoded};
}

void LanLaterReply::answer(LanReply reply)
{
    std::function<void(LanReply)> take;
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(m_answered, true)) return;
        if (!m_take) {
            m_given = std::move(reply);
            return;
        }
        take = m_take;
    }
    take(std::move(reply));
}

void LanLaterReply::whenAnswered(std::function<void(LanReply)> take)
{
    std::optional<LanReply> given;
    {
        const std::lock_guard lock(m_mutex);
        m_take = take;
        given = std::exchange(m_given, std::nullopt);
    }
    if (given) take(std::move(*given));
}

std::shared_ptr<LanLaterReply> LanLaterReply::follower() const
{
    auto made = std::make_shared<LanLaterReply>();
    made->m_abandoned = m_abandoned;
    return made;
}

int LanFairTurns::lately(const QString& owner, Clock::time_point now)
{
    const auto found = m_taken.find(owner);
    if (found == m_taken.end()) return 0;
    while (!found->empty() && now - found->front() >= m_window) found->pop_front();
    if (found->empty()) {
        m_taken.erase(found);
        return 0;
    }
    return static_cast<int>(found->size());
}

void LanFairTurns::took(const QString& owner, Clock::time_point now)
{
    lately(owner, now);
    m_taken[owner].push_back(now);
}

bool lanReplyPending(const LanReply& reply) { return reply.offThread || reply.onUiThread || reply.later; }

LanReply wrapLanReplySteps(LanReply reply, std::function<LanReply(const LanReplyStep&)> wrap)
{
    const auto around = [wrap](LanReplyStep step) {
        return LanReplyStep([wrap, step = std::move(step)] { return wrapLanReplySteps(wrap(step), wrap); });
    };
    if (reply.offThread) reply.offThread = around(std::move(reply.offThread));
    if (reply.onUiThread) reply.onUiThread = around(std::move(reply.onUiThread));
    if (reply.later) {
        auto outer = reply.later->follower();
        reply.later->whenAnswered([outer, around](LanReply given) {
            outer->answer(around([given = std::move(given)] { return given; })());
        });
        reply.later = std::move(outer);
    }
    return reply;
}

const LanRoute* findLanRoute(std::span<const LanRoute> routes, const LanRequest& request, const QString& path)
{
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    for (const LanRoute& route : routes)
        if (path == QLatin1String(route.path) && (route.post ? post : get)) return &route;
    return nullptr;
}

class LanHttpConnection;

// Counts the bytes read from a peer, so that the connections that send the least for the
// longest are the first to give way; it limits nothing.
class LanCountedReads {
public:
    std::uint64_t bytesRead() const { return m_read; }

private:
    friend class beast::rate_policy_access;
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
    std::size_t available_read_bytes() const noexcept { return kAll; }
    std::size_t available_write_bytes() const noexcept { return kAll; }
    void transfer_read_bytes(std::size_t n) noexcept { m_read += n; }
    void transfer_write_bytes(std::size_t) noexcept {}
    void on_timer() noexcept {}
    std::uint64_t m_read = 0;
};
using LanStream = beast::basic_stream<tcp, asio::any_io_executor, LanCountedReads>;

struct LanHttpServer::Core {
    // Declared first so that it goes last: sockets and timers are closed before it.
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    LanHttpLimits limits;
    BatchHandler handler;      // UI thread only
    QObject context;           // lives on the UI thread: requests are queued onto it
    // Requests read and not yet handed over; one hand-over is queued at a time and takes
    // all that came meanwhile.
    std::mutex waitingMutex;
    std::vector<std::pair<quint64, LanRequest>> waiting;
    bool handOverQueued = false;
    std::weak_ptr<Core> self;  // for the queued handlers, which may outlive a close
    std::unordered_map<quint64, std::shared_ptr<LanHttpConnection>> connections;  // I/O thread only
    std::unordered_map<std::string, int> perAddress;                              // I/O thread only
    // Each owner's WebSockets, oldest first; I/O thread only.
    std::unordered_map<std::string, std::vector<quint64>> webSocketsOf;
    quint64 nextId = 1;
    std::atomic<int> openCount{0};
    std::atomic<int> webSocketCount{0};
    std::thread thread;
    // Runs each batch's step before its replies go out, in the order of the batches;
    // made with the I/O thread and stopped before it.
    std::unique_ptr<asio::thread_pool> sender;
    std::atomic<int> batchesAtSender{0};
    // Makes the replies handed off the UI thread, one at a time; costly ones on the
    // checking threads, a few at a time.
    std::unique_ptr<asio::thread_pool> reader;
    std::unique_ptr<asio::thread_pool> checker;
    // Costly replies wait here for a checking thread: the owner with the fewest replies
    // lately goes first, then the one that came first. Any thread, under checksMutex.
    struct WaitingCheck {
        quint64 id;
        QString owner;
        quint64 order;
        std::function<void()> run;
    };
    std::mutex checksMutex;
    std::vector<WaitingCheck> checksWaiting;
    quint64 checksQueued = 0;
    int checksRunning = 0;
    LanFairTurns checkTurns;

    ~Core() { shutdown(); }
    void accept();
    void forget(quint64 id);
    // Closes the connection (of that address, when given) still sending its request, or
    // whose request waits its turn, that has sent the least for the longest; false when
    // none is. Those in their first moments only when `fresh`: a newcomer does not take
    // the place of one accepted just before it while another may give way.
    bool reclaim(const std::string* address, bool fresh, int atLeast = 0);
    // Closes a reply its peer has read nothing of for a while, of the address (not the
    // newcomer's) that holds the most connections; false when none is.
    bool reclaimStuckWriter(const std::string& newcomer, int atLeast);
    // Any thread: the connection's request waits its turn (a sign-in queued, a check not
    // begun), or no longer does.
    void markWaiting(quint64 id, std::shared_ptr<LanLaterReply> later, QString owner);
    void markBegun(quint64 id);
    void queueCheck(quint64 id, QString owner, std::function<void()> run);
    void beginChecks();  // checksMutex held
    // The owner's WebSockets open now.
    int heldWebSockets(const std::string& owner);
    void ownWebSocket(quint64 id, const std::string& owner);
    void closeWebSockets(const std::string& owner);
    void queue(quint64 id, LanRequest request);
    void handOver();
    void send(std::vector<std::pair<quint64, LanReply>> answers);
    static void deliver(const std::weak_ptr<Core>& weakCore, std::vector<std::pair<quint64, LanReply>> answers);
    void shutdown();
};

class LanHttpConnection : public std::enable_shared_from_this<LanHttpConnection> {
public:
    LanHttpConnection(LanHttpServer::Core& core, quint64 id, tcp::socket socket, std::string address)
        : m_core(core), m_id(id), m_stream(std::move(socket)), m_address(std::move(address))
    {
    }

    const std::string& address() const { return m_address; }
    // Still sending a request (its head or its body), refused and draining, or its
    // request waiting its turn: one that may give way for a newcomer.
    bool mayGiveWay() const { return m_receiving || m_waiting; }
    // Just accepted, its first bytes not read yet: it gives way only when no other may.
    bool inGrace(std::chrono::steady_clock::time_point now)
    {
        return m_stream.rate_policy().bytesRead() == 0 && now - m_acceptedAt < m_core.limits.graceTime;
    }
    // How long its peer has read nothing of the reply being written; none when none is.
    std::optional<std::chrono::steady_clock::duration> stuckWriting(std::chrono::steady_clock::time_point now) const
    {
        if (!m_writing) return std::nullopt;
        return now - m_writtenAt;
    }
    void wait(std::shared_ptr<LanLaterReply> later, QString owner)
    {
        m_waiting = true;
        m_waitingFor = std::move(later);
        m_waitOwner = std::move(owner);
    }
    // Whose reply it waits for, when it waits.
    const QString* waitingOwner() const { return m_waiting && !m_receiving ? &m_waitOwner : nullptr; }
    void begun()
    {
        m_waiting = false;
        m_waitingFor.reset();
    }
    // Gone while its reply waited: whoever holds the reply need not make it.
    void abandonWaiting()
    {
        if (m_waitingFor) m_waitingFor->abandon();
        m_waitingFor.reset();
    }
    // How little it has sent for how long since its request began (one byte given, so
    // that a newcomer is not taken before its first bytes are read): bytes per second,
    // lower for the idle and the slow.
    double sendingRate(std::chrono::steady_clock::time_point now)
    {
        const double seconds = std::max(1e-3, std::chrono::duration<double>(now - m_receivingSince).count());
        return static_cast<double>(m_stream.rate_policy().bytesRead() - m_receivedBefore + 1) / seconds;
    }

    void start()
    {
        // The first head is due headTime after the connection is accepted, however its
        // bytes trickle in.
        m_stream.expires_after(m_core.limits.headTime);
        m_fresh = true;
        waitForRequest();
    }
    void answer(LanReply reply)
    {
        begun();
        if (m_upgrade && reply.status == 101) return acceptWebSocket(reply.webSocketOwner.toStdString());
        // A refused upgrade is answered and closed: the peer meant to leave HTTP.
        const bool refusedUpgrade = m_upgrade.has_value();
        m_upgrade.reset();
        write(std::move(reply), refusedUpgrade ? false : m_keepAlive);
    }
    void drop()
    {
        beast::error_code ignored;
        auto& socket = m_webSocket ? beast::get_lowest_layer(*m_webSocket).socket() : m_stream.socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

private:
    // A kept-alive connection waits for its next request's first bytes at most idleTime;
    // from then on the head must be complete within headTime. A fresh one keeps the
    // deadline start() gave it.
    void waitForRequest()
    {
        m_receiving = true;
        m_receivingSince = std::chrono::steady_clock::now();
        // Bytes already read that belong to this request count as sent for it.
        m_receivedBefore = m_stream.rate_policy().bytesRead() - m_buffer.size();
        if (m_buffer.size() > 0) {
            readHead();
            return;
        }
        if (!m_fresh) m_stream.expires_after(m_core.limits.idleTime);
        m_stream.async_read_some(m_buffer.prepare(4096),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     if (ec) return self->finish();
                                     self->m_buffer.commit(n);
                                     self->readHead();
                                 });
    }

    void readHead()
    {
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_core.limits.headBytes));
        m_parser->body_limit(m_core.limits.largeBodyBytes);
        if (!std::exchange(m_fresh, false)) m_stream.expires_after(m_core.limits.headTime);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) { self->onHead(ec, n); });
    }

    void onHead(beast::error_code ec, std::size_t headBytes)
    {
        // The parser's own limit lets a head somewhat past it through when it comes in
        // pieces: the bytes it took are held to the limit as well.
        if (ec == http::error::header_limit || (!ec && headBytes > m_core.limits.headBytes))
            return refuse(431, "request header too large");
        // A declared length past the largest body any route takes is refused with the
        // head, before any of the body is read.
        if (ec == http::error::body_limit) return refuse(413, "request too large");
        if (ec) return ec == beast::error::timeout ? finish() : refuse(400, "bad request");
        auto& head = m_parser->get();
        m_keepAlive = head.keep_alive();
        if (m_parser->chunked()) return refuse(411, "length required");
        const std::size_t limit = bodyLimitFor(head);
        if (m_parser->content_length() && *m_parser->content_length() > limit) return refuse(413, "request too large");
        m_parser->body_limit(limit);
        // The body is due soon after its head, however it trickles in: a peer sending a
        // byte now and then must not hold its slot.
        const std::uint64_t declared = m_parser->content_length().value_or(0);
        const auto rate = std::max<std::size_t>(1, m_core.limits.bodyBytesPerSecond);
        m_stream.expires_after(m_core.limits.bodyTime +
                               std::chrono::milliseconds(static_cast<std::int64_t>(declared * 1000 / rate)));
        const auto expect = head.find(http::field::expect);
        const bool bodyToCome = m_parser->content_length() && *m_parser->content_length() > 0 && !m_parser->is_done();
        if (expect != head.end() && beast::iequals(expect->value(), "100-continue") && bodyToCome) {
            // The client holds its body back until told to send it.
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(m_stream, asio::buffer(kContinue.data(), kContinue.size()),
                              [self = shared_from_this()](beast::error_code ec2, std::size_t) {
                                  if (ec2) return self->finish();
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec)
    {
        if (ec == http::error::body_limit) return refuse(413, "request too large");
        if (ec) return ec == beast::error::timeout ? finish() : refuse(400, "bad request");
        m_stream.expires_never();
        m_receiving = false;
        dispatch();
    }

    std::size_t bodyLimitFor(const http::request<http::string_body>& head) const
    {
        const auto target = head.target();
        const std::string_view path(target.data(), std::min(target.size(), target.find('?')));
        const QByteArray large = m_core.limits.largeBodyPath.toUtf8();
        if (head.method() == http::verb::post && path == std::string_view(large.constData(), large.size()))
            return m_core.limits.largeBodyBytes;
        return m_core.limits.bodyBytes;
    }

    // Runs the handler on the UI thread; the reply comes back here.
    void dispatch()
    {
        auto message = m_parser->release();
        LanRequest request;
        request.method = QByteArray(message.method_string().data(), static_cast<int>(message.method_string().size()));
        const QByteArray target(message.target().data(), static_cast<int>(message.target().size()));
        const QUrl url = QUrl::fromEncoded(target);
        request.path = url.path(QUrl::FullyDecoded);
        request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        for (const auto& field : message) {
            const QByteArray name =
                QByteArray(field.name_string().data(), static_cast<int>(field.name_string().size())).toLower();
            request.headers.insert(name, QByteArray(field.value().data(), static_cast<int>(field.value().size())));
        }
        request.body = QByteArray(message.body().data(), static_cast<int>(message.body().size()));
        request.webSocketUpgrade = beast::websocket::is_upgrade(message);
        m_isHead = message.method() == http::verb::head;
        if (request.webSocketUpgrade) m_upgrade = std::move(message);

        m_core.queue(m_id, std::move(request));
    }

    // The handler accepted the upgrade: the connection becomes a WebSocket that is only
    // read (and what is read dropped) until it ends.
    void acceptWebSocket(const std::string& owner)
    {
        // WebSockets hold at most half the connections; a device already holding its
        // most only replaces its oldest.
        const bool replacesOwn = !owner.empty() && m_core.heldWebSockets(owner) >= m_core.limits.maxWebSocketsPerOwner;
        if (m_core.webSocketCount >= m_core.limits.maxConnections / 2 && !replacesOwn) {
            m_upgrade.reset();
            return refuse(503, "too many WebSockets");
        }
        if (!owner.empty()) m_core.ownWebSocket(m_id, owner);
        m_webSocket.emplace(std::move(m_stream));
        beast::get_lowest_layer(*m_webSocket).expires_never();
        m_webSocket->set_option(beast::websocket::stream_base::timeout::suggested(beast::role_type::server));
        m_webSocket->read_message_max(m_core.limits.bodyBytes);
        ++m_core.webSocketCount;
        m_countedWebSocket = true;
        m_webSocket->async_accept(*m_upgrade, [self = shared_from_this()](beast::error_code ec) {
            self->m_upgrade.reset();
            if (ec) return self->finish();
            self->readWebSocket();
        });
    }

    void readWebSocket()
    {
        m_buffer.clear();
        m_webSocket->async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->finish();
            self->readWebSocket();
        });
    }

    void refuse(int status, const char* text)
    {
        m_isHead = false;
        m_receiving = true;
        m_receivingSince = std::chrono::steady_clock::now();
        m_receivedBefore = m_stream.rate_policy().bytesRead();
        m_lingerAfterWrite = true;
        write(LanReply::text(status, QString::fromLatin1(text)), false);
    }

    // A refused peer may still be sending: closing with its bytes unread would reset the
    // connection and lose the refusal. Stop sending, drain a moment (one in all, however
    // much keeps coming), then close.
    void lingerThenClose()
    {
        if (!std::exchange(m_draining, true)) {
            beast::error_code ignored;
            m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            m_stream.expires_after(std::chrono::seconds(1));
        }
        m_buffer.clear();
        m_stream.async_read_some(m_buffer.prepare(16384), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->finish();
            self->lingerThenClose();
        });
    }

    void write(LanReply reply, bool keepAlive)
    {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->result(static_cast<unsigned>(reply.status));
        response->version(11);
        const QByteArray type = reply.contentType.isEmpty() ? QByteArray("text/plain") : reply.contentType;
        if (!reply.body.isEmpty() || !reply.contentType.isEmpty())
            response->set(http::field::content_type, (type + "; charset=utf-8").toStdString());
        for (const auto& [name, value] : reply.headers) response->set(name.toStdString(), value.toStdString());
        response->body() = reply.body.toStdString();
        response->keep_alive(keepAlive);
        response->prepare_payload();
        if (m_isHead) {
            // HEAD: the same head as GET, no body.
            response->body().clear();
            response->set(http::field::content_length, std::to_string(reply.body.size()));
        }
        auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*response);
        m_writing = true;
        m_writeStarted = m_writtenAt = std::chrono::steady_clock::now();
        writeSome(std::move(response), std::move(serializer), keepAlive);
    }

    // A piece at a time: each piece the peer takes gives it writeStallTime again for the
    // next, within idleTime for the whole reply.
    void writeSome(std::shared_ptr<http::response<http::string_body>> response,
                   std::shared_ptr<http::response_serializer<http::string_body>> serializer, bool keepAlive)
    {
        m_stream.expires_at(std::min(std::chrono::steady_clock::now() + m_core.limits.writeStallTime,
                                     m_writeStarted + m_core.limits.idleTime));
        auto& pieces = *serializer;
        http::async_write_some(
            m_stream, pieces,
            [self = shared_from_this(), response = std::move(response), serializer = std::move(serializer),
             keepAlive](beast::error_code ec, std::size_t written) mutable {
                if (!ec && !serializer->is_done()) {
                    if (written > 0) self->m_writtenAt = std::chrono::steady_clock::now();
                    return self->writeSome(std::move(response), std::move(serializer), keepAlive);
                }
                self->m_writing = false;
                if (!ec && self->m_lingerAfterWrite) return self->lingerThenClose();
                if (ec || !keepAlive) return self->finish();
                self->m_parser.reset();
                self->waitForRequest();
            });
    }

    void finish()
    {
        drop();
        if (m_countedWebSocket) {
            m_countedWebSocket = false;
            --m_core.webSocketCount;
        }
        m_core.forget(m_id);
    }

    LanHttpServer::Core& m_core;
    quint64 m_id;
    LanStream m_stream;
    std::string m_address;
    std::chrono::steady_clock::time_point m_acceptedAt = std::chrono::steady_clock::now();
    bool m_fresh = false;
    bool m_receiving = true;
    bool m_waiting = false;
    std::shared_ptr<LanLaterReply> m_waitingFor;
    QString m_waitOwner;
    bool m_writing = false;
    std::chrono::steady_clock::time_point m_writeStarted;
    std::chrono::steady_clock::time_point m_writtenAt;
    std::chrono::steady_clock::time_point m_receivingSince = std::chrono::steady_clock::now();
    std::uint64_t m_receivedBefore = 0;
    bool m_draining = false;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_keepAlive = false;
    bool m_isHead = false;
    bool m_lingerAfterWrite = false;
    std::optional<http::request<http::string_body>> m_upgrade;
    std::optional<beast::websocket::stream<LanStream>> m_webSocket;
    bool m_countedWebSocket = false;
};

void LanHttpServer::Core::accept()
{
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            beast::error_code failed;
            const std::string address = socket.remote_endpoint(failed).address().to_string();
            // A peer past its share, or the server full, gives way first where a slot only
            // waits for a head; with none, the newcomer is refused at once, not queued.
            // On a full server, only from an address that would still hold as many as the
            // newcomer's: a crowd's newcomers take the crowd's slots, not a lone tablet's.
            const int atLeast = failed ? 0 : perAddress[address] + 1;
            const bool room = !failed &&
                              (perAddress[address] < limits.maxPerAddress || reclaim(&address, false) ||
                               reclaim(&address, true)) &&
                              (static_cast<int>(connections.size()) < limits.maxConnections ||
                               reclaim(nullptr, false, atLeast) || reclaimStuckWriter(address, atLeast) ||
                               reclaim(nullptr, true, atLeast));
            if (!room) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                const quint64 id = nextId++;
                auto connection = std::make_shared<LanHttpConnection>(*this, id, std::move(socket), address);
                connections.emplace(id, connection);
                ++perAddress[address];
                openCount = static_cast<int>(connections.size());
                connection->start();
            }
        }
        accept();
    });
}

void LanHttpServer::Core::queue(quint64 id, LanRequest request)
{
    bool first = false;
    {
        const std::lock_guard lock(waitingMutex);
        waiting.emplace_back(id, std::move(request));
        first = !std::exchange(handOverQueued, true);
    }
    if (!first) return;
    QMetaObject::invokeMethod(
        &context,
        [weakCore = self] {
            if (auto core = weakCore.lock()) core->handOver();
        },
        Qt::QueuedConnection);
}

// UI thread: the waiting requests to the handler, their replies back to the I/O thread.
void LanHttpServer::Core::handOver()
{
    std::vector<std::pair<quint64, LanRequest>> taken;
    {
        const std::lock_guard lock(waitingMutex);
        taken.swap(waiting);
        handOverQueued = false;
    }
    std::vector<LanRequest> requests;
    requests.reserve(taken.size());
    for (auto& [id, request] : taken) requests.push_back(std::move(request));
    LanBatchReplies answer;
    try {
        answer = handler(requests);
    } catch (...) {
        answer = {};
    }
    std::vector<LanReply>& replies = answer.replies;
    if (replies.size() != requests.size())
        replies.assign(requests.size(), LanReply::text(500, QStringLiteral("internal error")));
    std::vector<std::pair<quint64, LanReply>> answers;
    answers.reserve(taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) answers.emplace_back(taken[i].first, std::move(replies[i]));
    if (!answer.beforeSending && batchesAtSender.load() == 0) {
        send(std::move(answers));
        return;
    }
    // Through the sender even without a step of its own: a later batch may have read
    // what an earlier one wrote, and must not be answered before that is on disk.
    ++batchesAtSender;
    asio::post(*sender, [this, step = std::move(answer.beforeSending), answers = std::move(answers)]() mutable {
        bool done = true;
        try {
            done = !step || step();
        } catch (...) {
            done = false;
        }
        if (!done)
            for (auto& [id, reply] : answers) reply = LanReply::text(500, QStringLiteral("internal error"));
        send(std::move(answers));
        --batchesAtSender;
    });
}

// Any thread: the replies to their connections, on the I/O thread.
void LanHttpServer::Core::send(std::vector<std::pair<quint64, LanReply>> answers) { deliver(self, std::move(answers)); }

namespace {
LanReply lanHttpMade(const LanReplyStep& make)
{
    try {
        return make();
    } catch (...) {
        return LanReply::text(500, QStringLiteral("internal error"));
    }
}
}  // namespace

// Any thread. A reply still to be made goes where it is made (the reader, the checking
// threads, the UI thread, or whoever answers it later) and comes back here; the rest go
// out to their connections in their order.
void LanHttpServer::Core::deliver(const std::weak_ptr<Core>& weakCore, std::vector<std::pair<quint64, LanReply>> answers)
{
    auto core = weakCore.lock();
    if (!core) return;
    std::vector<std::pair<quint64, LanReply>> ready;
    for (auto& [id, reply] : answers) {
        if (!reply.owner.isEmpty()) {
            // Every reply of an owner counts, refused ones too: the one that sends the most
            // waits for its checks the longest.
            const std::lock_guard lock(core->checksMutex);
            core->checkTurns.took(reply.owner, std::chrono::steady_clock::now());
        }
        const auto back = [weakCore, id = id](LanReply made) {
            std::vector<std::pair<quint64, LanReply>> one;
            one.emplace_back(id, std::move(made));
            deliver(weakCore, std::move(one));
        };
        if (reply.offThread && reply.costly) {
            core->markWaiting(id, nullptr, reply.owner);
            core->queueCheck(id, std::move(reply.owner),
                             [back, make = std::move(reply.offThread)] { back(lanHttpMade(make)); });
        } else if (reply.offThread) {
            if (core->reader) asio::post(*core->reader, [back, make = std::move(reply.offThread)] { back(lanHttpMade(make)); });
        } else if (reply.onUiThread) {
            QMetaObject::invokeMethod(
                &core->context, [back, make = std::move(reply.onUiThread)] { back(lanHttpMade(make)); }, Qt::QueuedConnection);
        } else if (reply.later) {
            core->markWaiting(id, reply.later, reply.owner);
            reply.later->whenAnswered(back);
        } else {
            ready.emplace_back(id, std::move(reply));
        }
    }
    if (ready.empty()) return;
    asio::post(core->ioc, [weakCore, ready = std::move(ready)]() mutable {
        auto alive = weakCore.lock();
        if (!alive) return;
        for (auto& [id, reply] : ready)
            if (const auto found = alive->connections.find(id); found != alive->connections.end())
                found->second->answer(std::move(reply));
    });
}

void LanHttpServer::Core::markWaiting(quint64 id, std::shared_ptr<LanLaterReply> later, QString owner)
{
    asio::post(ioc, [weakCore = self, id, later = std::move(later), owner = std::move(owner)]() mutable {
        auto core = weakCore.lock();
        if (!core) return;
        if (const auto found = core->connections.find(id); found != core->connections.end())
            found->second->wait(std::move(later), std::move(owner));
        else if (later)
            later->abandon();
    });
}

void LanHttpServer::Core::markBegun(quint64 id)
{
    asio::post(ioc, [weakCore = self, id] {
        auto core = weakCore.lock();
        if (!core) return;
        if (const auto found = core->connections.find(id); found != core->connections.end()) found->second->begun();
    });
}

void LanHttpServer::Core::queueCheck(quint64 id, QString owner, std::function<void()> run)
{
    const std::lock_guard lock(checksMutex);
    checksWaiting.push_back({id, std::move(owner), checksQueued++, std::move(run)});
    beginChecks();
}

void LanHttpServer::Core::beginChecks()
{
    const auto now = std::chrono::steady_clock::now();
    while (checker && checksRunning < std::max(1, limits.checkThreads) && !checksWaiting.empty()) {
        auto next = checksWaiting.begin();
        int nextTurns = checkTurns.lately(next->owner, now);
        for (auto it = std::next(checksWaiting.begin()); it != checksWaiting.end(); ++it) {
            const int turns = checkTurns.lately(it->owner, now);
            if (turns < nextTurns || (turns == nextTurns && it->order < next->order)) {
                next = it;
                nextTurns = turns;
            }
        }
        WaitingCheck check = std::move(*next);
        checksWaiting.erase(next);
        ++checksRunning;
        markBegun(check.id);
        asio::post(*checker, [this, run = std::move(check.run)] {
            run();
            const std::lock_guard lock(checksMutex);
            --checksRunning;
            beginChecks();
        });
    }
}

void LanHttpServer::Core::forget(quint64 id)
{
    const auto found = connections.find(id);
    if (found == connections.end()) return;
    found->second->abandonWaiting();
    const auto share = perAddress.find(found->second->address());
    if (share != perAddress.end() && --share->second <= 0) perAddress.erase(share);
    connections.erase(found);
    openCount = static_cast<int>(connections.size());
}

bool LanHttpServer::Core::reclaim(const std::string* address, bool fresh, int atLeast)
{
    // Idle connections, slow heads and slow bodies alike: whoever sends least for its
    // time goes first, so that a trickle holds a slot no longer than silence does. Then
    // the replies waiting their turn, first those of the owner that has the most waiting:
    // a device's storm of queued sign-ins gives way before another's one.
    const auto now = std::chrono::steady_clock::now();
    QHash<QString, int> waitingOf;
    for (const auto& [id, connection] : connections)
        if (const QString* owner = connection->waitingOwner()) ++waitingOf[*owner];
    std::shared_ptr<LanHttpConnection> chosen;
    quint64 chosenId = 0;
    std::pair<int, double> chosenKey;
    for (const auto& [id, connection] : connections) {
        if ((address && connection->address() != *address) || !connection->mayGiveWay()) continue;
        if (!fresh && connection->inGrace(now)) continue;
        if (const auto held = perAddress.find(connection->address()); held == perAddress.end() || held->second < atLeast)
            continue;
        const QString* owner = connection->waitingOwner();
        const std::pair<int, double> key{owner ? -waitingOf.value(*owner) : std::numeric_limits<int>::min(),
                                         connection->sendingRate(now)};
        if (!chosen || key < chosenKey) {
            chosen = connection;
            chosenId = id;
            chosenKey = key;
        }
    }
    if (!chosen) return false;
    chosen->drop();
    forget(chosenId);
    return true;
}

bool LanHttpServer::Core::reclaimStuckWriter(const std::string& newcomer, int atLeast)
{
    // A reply no one reads holds its slot for writeStallTime at most; meanwhile the
    // address that holds the most gives way before a newcomer from elsewhere is refused.
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<LanHttpConnection> chosen;
    quint64 chosenId = 0;
    int chosenShare = 0;
    std::chrono::steady_clock::duration chosenStuck{};
    for (const auto& [id, connection] : connections) {
        if (connection->address() == newcomer) continue;
        const auto stuck = connection->stuckWriting(now);
        if (!stuck || *stuck < limits.stuckWriteTime) continue;
        const auto held = perAddress.find(connection->address());
        const int share = held == perAddress.end() ? 0 : held->second;
        if (share < atLeast) continue;
        if (!chosen || share > chosenShare || (share == chosenShare && *stuck > chosenStuck)) {
            chosen = connection;
            chosenId = id;
            chosenShare = share;
            chosenStuck = *stuck;
        }
    }
    if (!chosen) return false;
    chosen->drop();
    forget(chosenId);
    return true;
}

int LanHttpServer::Core::heldWebSockets(const std::string& owner)
{
    const auto own = webSocketsOf.find(owner);
    if (own == webSocketsOf.end()) return 0;
    std::erase_if(own->second, [this](quint64 kept) { return !connections.contains(kept); });
    return static_cast<int>(own->second.size());
}

void LanHttpServer::Core::ownWebSocket(quint64 id, const std::string& owner)
{
    std::vector<quint64>& own = webSocketsOf[owner];
    // Ids of sockets gone meanwhile are dropped from the list first.
    std::erase_if(own, [this](quint64 kept) { return !connections.contains(kept); });
    own.push_back(id);
    while (static_cast<int>(own.size()) > std::max(1, limits.maxWebSocketsPerOwner)) {
        const quint64 oldest = own.front();
        own.erase(own.begin());
        if (const auto found = connections.find(oldest); found != connections.end()) found->second->drop();
    }
}

void LanHttpServer::Core::closeWebSockets(const std::string& owner)
{
    const auto own = webSocketsOf.find(owner);
    if (own == webSocketsOf.end()) return;
    for (const quint64 id : own->second)
        if (const auto found = connections.find(id); found != connections.end()) found->second->drop();
    webSocketsOf.erase(own);
}

void LanHttpServer::Core::shutdown()
{
    // Steps not begun are dropped with their replies: the connections go too.
    if (sender) {
        sender->stop();
        sender->join();
    }
    for (auto* pool : {reader.get(), checker.get()}) {
        if (!pool) continue;
        pool->stop();
        pool->join();
    }
    if (thread.joinable()) {
        asio::post(ioc, [this] {
            beast::error_code ignored;
            acceptor.close(ignored);
            for (auto& [id, connection] : connections) connection->drop();
        });
        ioc.stop();
        thread.join();
    }
    beast::error_code ignored;
    acceptor.close(ignored);
    for (auto& [id, connection] : connections) connection->drop();
    connections.clear();
    openCount = 0;
    webSocketCount = 0;
}

LanHttpServer::LanHttpServer(Handler handler, LanHttpLimits limits)
    : LanHttpServer(
          BatchHandler([handler = std::move(handler)](const std::vector<LanRequest>& requests) {
              std::vector<LanReply> replies;
              replies.reserve(requests.size());
              for (const LanRequest& request : requests) {
                  try {
                      replies.push_back(handler(request));
                  } catch (...) {
                      replies.push_back(LanReply::text(500, QStringLiteral("internal error")));
                  }
              }
              return replies;
          }),
          std::move(limits))
{
}

LanHttpServer::LanHttpServer(BatchHandler handler, LanHttpLimits limits) : m_core(std::make_shared<Core>())
{
    m_core->self = m_core;
    m_core->handler = std::move(handler);
    m_core->limits = std::move(limits);
}

LanHttpServer::~LanHttpServer() { close(); }

void LanHttpServer::listen(const QHostAddress& address, quint16 port)
{
    if (!m_core) throw std::runtime_error("server closed");
    if (m_core->thread.joinable()) throw std::runtime_error("already listening");
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address.toString().toStdString(), ec);
    if (ec) throw std::runtime_error("invalid address: " + ec.message());
    const tcp::endpoint endpoint(ip, port);
    auto& acceptor = m_core->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restart bind while the last run's connections linger in TIME_WAIT; a port
    // another program listens on is still refused.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        throw std::runtime_error(ec.message());
    }
    m_port = acceptor.local_endpoint().port();
    m_core->accept();
    m_core->sender = std::make_unique<asio::thread_pool>(1);
    m_core->reader = std::make_unique<asio::thread_pool>(1);
    m_core->checker = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(1, m_core->limits.checkThreads)));
    m_core->thread = std::thread([core = m_core.get()] {
        for (;;) {
            try {
                core->ioc.run();
                return;
            } catch (const std::exception&) {
                // One connection's fault must not end the server: go on serving the rest.
            }
        }
    });
}

void LanHttpServer::close()
{
    if (!m_core) return;
    m_core->shutdown();
    // Requests already queued for the UI thread find no server and are dropped.
    m_core.reset();
    m_port = 0;
}

int LanHttpServer::openConnections() const { return m_core ? m_core->openCount.load() : 0; }

int LanHttpServer::openWebSockets() const { return m_core ? m_core->webSocketCount.load() : 0; }

void LanHttpServer::closeWebSocketsOf(const QString& owner)
{
    if (!m_core || owner.isEmpty()) return;
    asio::post(m_core->ioc, [weakCore = std::weak_ptr<Core>(m_core), owner = owner.toStdString()] {
        if (auto core = weakCore.lock()) core->closeWebSockets(owner);
    });
}

}  // namespace korval
