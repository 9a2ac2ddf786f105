/*
 * Keeps a Socket.IO session over a single WebSocket and opens it again with growing delays when it
 * breaks. A connection passes three gates in order: the socket opens, the server's Engine.IO open
 * packet arrives, then the namespace is confirmed; only after the last does the state become
 * Connected. Incoming frames are queued and handled in short slices from the event loop, going
 * from the Engine.IO character to the Socket.IO packet to the event handlers or a waiting
 * acknowledgement. Losses, timeouts and refusals meet in onTransportLost, which cleans up and
 * chooses between another attempt and giving up. Callbacks and slots may call back into the
 * client, so state is re-read after many of them.
 */
#include "korval_pos/services/sync/socket_io_client.h"

#include <QNetworkRequest>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSslError>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <exception>

namespace korval {

namespace {

// Engine.IO packet types (the first character of every text frame).
constexpr QChar kEngineOpen = u'0';
constexpr QChar kEngineClose = u'1';
// The server pings and this side answers; silence from the server is what the ping timer measures.
constexpr QChar kEnginePing = u'2';
constexpr QChar kEnginePong = u'3';
constexpr QChar kEngineMessage = u'4';
constexpr QChar kEngineNoop = u'6';

// Socket.IO packet types (the character after the Engine.IO message type).
enum PacketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

// How long a closing transport may take to say goodbye before it is cut.
constexpr int kCloseGraceMs = 2000;

// The largest frame or message taken from the server: what parseJson would read.
constexpr qint64 kMaxIncomingBytes = static_cast<qint64>(kJsonMaxBytes);

// The path of the address names the namespace, while the HTTP path comes from the options.
// "/till//" gives "/till"; "/" and an empty path both give "/".
QString namespaceOf(const QUrl& address)
{
    QString path = address.path();
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

}  // namespace

SocketIoClient::SocketIoClient(const QUrl& address, QObject* parent) : SocketIoClient(address, Options{}, parent) {}

// Only prepares the timers; nothing is opened until connectToServer. All are single-shot, so
// whoever needs another round has to start them again.
SocketIoClient::SocketIoClient(const QUrl& address, Options options, QObject* parent)
    : QObject(parent), m_address(address), m_namespace(namespaceOf(address)), m_options(std::move(options))
{
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    // Runs until the namespace is confirmed, not just until the socket opens, so a server that
    // accepts the socket and then says nothing also ends here.
    connect(m_connectTimer, &QTimer::timeout, this, [this] { onTransportLost(QStringLiteral("timeout")); });

    m_pingTimer = new QTimer(this);
    m_pingTimer->setSingleShot(true);
    connect(m_pingTimer, &QTimer::timeout, this, [this] { onTransportLost(QStringLiteral("ping timeout")); });

    // A timer rather than a posted call: timers run once nothing else waits in the loop.
    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    connect(m_readTimer, &QTimer::timeout, this, [this] { readIncoming(kReadSliceMs); });

    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::WaitingToReconnect) return;
        emit reconnectAttempt(m_attempts);
        // Checked again because a slot of reconnectAttempt may have disconnected, or called
        // connectToServer, which has then opened a transport already.
        if (m_state == State::WaitingToReconnect) openTransport();
    });
}

// Waiting acknowledgement callbacks are dropped here without being called, as what they refer to
// may be going away too. The socket's signals are cut before the abort so that none reaches a
// half-destroyed client.
SocketIoClient::~SocketIoClient()
{
    m_state = State::Disconnected;
    for (auto& [id, pending] : m_acks) delete pending.timer;
    m_acks.clear();
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

QUrl SocketIoClient::engineUrl() const
{
    QUrl url;
    const QString scheme = m_address.scheme().toLower();
    url.setScheme(scheme == u"https" || scheme == u"wss" ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(m_address.host());
    // -1 means the address names no port; the scheme's default then applies.
    if (m_address.port() != -1) url.setPort(m_address.port());
    url.setPath(m_options.path);

    // Encoded by hand: QUrlQuery leaves "&", "=" and "+" of a value as they are.
    QStringList parts{QStringLiteral("EIO=4"), QStringLiteral("transport=websocket")};
    for (const auto& [key, value] : m_options.query) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                     QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // The parts are already percent-encoded, "a&b" as "a%26b", and strict mode takes them as they
    // stand.
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    return url;
}

// Does nothing while connecting or connected. During a back-off it cuts the wait short and starts
// the attempt count afresh.
void SocketIoClient::connectToServer()
{
    if (m_state == State::Connecting || m_state == State::Connected) return;
    m_reconnectTimer->stop();
    m_attempts = 0;
    openTransport();
}

// Ends the session for good: no retry follows, unread and unsent messages are discarded, and
// waiting acknowledgements get an empty result. The disconnected signal comes only if the
// namespace had been connected.
void SocketIoClient::disconnectFromServer()
{
    const bool wasConnected = m_state == State::Connected;
    m_reconnectTimer->stop();
    m_connectTimer->stop();
    m_pingTimer->stop();

    if (m_socket && wasConnected) {
        sendPacket(Disconnect, QString());
        QWebSocket* socket = m_socket;
        // From here the old socket closes on its own, cut off from the client, so a new connection
        // can be opened meanwhile without late signals from the old one disturbing it.
        QObject::disconnect(socket, nullptr, this, nullptr);
        m_socket = nullptr;
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QWebSocket> guard(socket);
        // The socket is the timer's context, so nothing runs if the close completed and the socket
        // was deleted within the grace time.
        QTimer::singleShot(kCloseGraceMs, socket, [guard] {
            if (guard) {
                guard->abort();
                guard->deleteLater();
            }
        });
        socket->close(QWebSocketProtocol::CloseCodeNormal);
    } else {
        dropTransport();
    }

    // Set before the callbacks below run, so an event they try to send is refused instead of
    // buffered.
    m_state = State::Disconnected;
    m_engineOpen = false;
    m_sessionId.clear();
    m_attempts = 0;
    m_buffer.clear();
    // Left on purpose: what has not been read yet is not wanted any more.
    m_incoming.clear();
    m_readTimer->stop();
    failPendingAcks();
    if (wasConnected) emit disconnected(QStringLiteral("io client disconnect"));
}

// True means handed to the socket or buffered, not that the server received it.
bool SocketIoClient::emitEvent(const QString& event, const Json& args)
{
    return sendOrBuffer(event, args, std::nullopt);
}

// When this returns false the callback is never called. Otherwise it gets the reply, or an empty
// result on timeout or when the connection ends. With a timeout of 0 or less no timer runs; a
// positive one counts from this call, including time spent in the buffer.
bool SocketIoClient::emitWithAck(const QString& event, const Json& args, AckCallback callback, int timeoutMs)
{
    const int id = m_nextAckId++;
    if (!sendOrBuffer(event, args, id)) return false;

    PendingAck pending{std::move(callback), nullptr};
    if (timeoutMs > 0) {
        pending.timer = new QTimer(this);
        pending.timer->setSingleShot(true);
        connect(pending.timer, &QTimer::timeout, this, [this, id] {
            auto it = m_acks.find(id);
            if (it == m_acks.end()) return;
            PendingAck expired = std::move(it->second);
            // Removed before the callback runs, so a late reply finds no entry and is ignored, and
            // the callback may send again.
            m_acks.erase(it);
            expired.timer->deleteLater();
            if (expired.callback) expired.callback(std::nullopt);
        });
        pending.timer->start(timeoutMs);
    }
    // Registering after sending is soon enough: a reply is queued and handled later from the event
    // loop, not inside the send.
    m_acks.emplace(id, std::move(pending));
    return true;
}

void SocketIoClient::on(const QString& event, EventHandler handler) { m_handlers[event].push_back(std::move(handler)); }

// Removes all handlers of the event; a dispatch already under way still finishes with its own
// copy.
void SocketIoClient::off(const QString& event) { m_handlers.erase(event); }

// Doubles the base delay per attempt, then spreads it at random, then caps it. With a base of
// 1000, a maximum of 5000 and no spread, attempts 1 to 4 wait 1000, 2000, 4000 and 5000 ms.
int SocketIoClient::reconnectDelayFor(int attempt) const
{
    const double minimum = std::max(0, m_options.reconnectionDelayMs);
    // A maximum set below the base delay is raised to it.
    const double maximum = std::max(m_options.reconnectionDelayMaxMs, m_options.reconnectionDelayMs);
    double ms = minimum * std::pow(2.0, std::clamp(attempt - 1, 0, 30));
    if (m_options.randomizationFactor > 0) {
        const double rand = QRandomGenerator::global()->generateDouble();
        const double deviation = std::floor(rand * m_options.randomizationFactor * ms);
        // One random number gives both size and direction: the parity of its first decimal digit
        // decides. With factor 0.5 and 2000 ms, 0.25 takes off 250 (digit 2, even) and 0.75 adds
        // 750 (digit 7, odd).
        ms = (static_cast<int>(std::floor(rand * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    return static_cast<int>(std::min(ms, maximum));
}

// ---- transport ----------------------------------------------------------------

void SocketIoClient::openTransport()
{
    dropTransport();
    m_state = State::Connecting;
    m_engineOpen = false;
    // Otherwise an earlier socket's error would be given as the reason for this one's end.
    m_lastTransportError.clear();

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    // Checked on each frame's header, before its payload is read: a huge frame is
    // refused at once instead of being gathered in memory on the UI thread.
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    // A message may be split over many frames that each pass the frame limit, so the sum needs its
    // own.
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    if (m_options.sslConfiguration) socket->setSslConfiguration(*m_options.sslConfiguration);

    connect(socket, &QWebSocket::textMessageReceived, this, &SocketIoClient::onTextMessage);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this] {
        // An empty entry keeps the binary frame's place in the queue, so its error is reported in
        // order with the messages around it.
        m_incoming.emplace_back(std::nullopt);
        if (!m_reading && !m_readTimer->isActive()) m_readTimer->start(0);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != m_socket) return;
        if (!m_lastTransportError.isEmpty()) onTransportLost(m_lastTransportError);
        else if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            onTransportLost(QStringLiteral("message too large: ") + socket->closeReason());
        else onTransportLost(QStringLiteral("transport close"));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket] {
        if (socket != m_socket) return;
        m_lastTransportError = socket->errorString();
        // Acted on at once, without waiting for a disconnected signal; if one still follows, the
        // socket is no longer m_socket.
        onTransportLost(m_lastTransportError);
    });
    // Reported, never ignored: the handshake then fails and the connection with it.
    connect(socket, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& e : errors) texts << e.errorString();
        emit errorOccurred(QStringLiteral("TLS: ") + texts.join(QStringLiteral("; ")));
    });

    m_connectTimer->start(std::max(1, m_options.connectTimeoutMs));
    socket->open(QNetworkRequest(engineUrl()));
}

// The pointer is cleared and the signals cut before the abort, so the abort cannot lead back into
// onTransportLost. Deletion is deferred because the call may come from one of the socket's own
// signals.
void SocketIoClient::dropTransport()
{
    if (!m_socket) return;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

// One loss may be reported several times, as an error, a close or a timeout; the state check lets
// only the first through.
void SocketIoClient::onTransportLost(const QString& reason)
{
    if (m_state == State::Disconnected || m_state == State::WaitingToReconnect) return;
    // What the connection brought before it went comes first.
    readIncoming(-1);
    // Reading the queue may have run a handler that disconnected, or met a close packet that
    // already dealt with this loss.
    if (m_state == State::Disconnected || m_state == State::WaitingToReconnect) return;
    const bool wasConnected = m_state == State::Connected;
    // Read before scheduleReconnect raises the count. It is zero after a successful connection, so
    // this is true only when a retry itself failed.
    const bool wasReconnecting = m_attempts > 0;

    dropTransport();
    m_connectTimer->stop();
    m_pingTimer->stop();
    m_engineOpen = false;
    m_sessionId.clear();
    failPendingAcks();

    // Decide the next step before telling anyone: a listener may disconnect or
    // reconnect from inside its slot.
    const bool retry = m_options.reconnection &&
                       (m_options.reconnectionAttempts < 0 || m_attempts < m_options.reconnectionAttempts);
    // A negative limit means no end. With a limit of 3, losses at counts 0, 1 and 2 each schedule
    // a retry and the one at 3 gives up. Buffered events outlive a retry but not giving up.
    if (retry) {
        scheduleReconnect();
    } else {
        m_state = State::Disconnected;
        m_buffer.clear();
    }

    const QString shown = wasConnected && !m_lastTransportError.isEmpty() && reason == m_lastTransportError
                              ? QStringLiteral("transport error")
                              : reason;
    if (wasConnected) {
        emit disconnected(shown);
    } else {
        // Before the namespace was confirmed there is no session to report as disconnected, so the
        // failure goes out as connectError, with the socket's full error text.
        emit connectError(reason);
        if (wasReconnecting) emit reconnectError(reason);
    }
}

void SocketIoClient::scheduleReconnect()
{
    // Raised before the delay is worked out, so the first retry counts as attempt 1 and waits the
    // base delay.
    ++m_attempts;
    m_state = State::WaitingToReconnect;
    m_reconnectTimer->start(reconnectDelayFor(m_attempts));
}

void SocketIoClient::failPendingAcks()
{
    // Taken out first: a callback may send again and add to m_acks, which would upset a loop over
    // it. A timer that still fires before its deletion finds no entry and does nothing.
    auto pending = std::move(m_acks);
    m_acks.clear();
    for (auto& [id, ack] : pending) {
        if (ack.timer) ack.timer->deleteLater();
    }
    for (auto& [id, ack] : pending) {
        if (ack.callback) ack.callback(std::nullopt);
    }
}

void SocketIoClient::resetPingWatch()
{
    // Each ping allows another interval plus the timeout: with the fallback values 25000 + 20000 =
    // 45000 ms. Other traffic does not extend it.
    m_pingTimer->start(std::max(1, m_pingIntervalMs + m_pingTimeoutMs));
}

void SocketIoClient::sendEngine(const QString& text)
{
    // Without a socket the text is dropped, as when a ping is still read after the transport went.
    if (m_socket) m_socket->sendTextMessage(text);
}

// The root namespace is left out of the text. Event data 12["sale",5] becomes 4212["sale",5]
// there, and 42/till,12["sale",5] in namespace "/till".
void SocketIoClient::sendPacket(int type, const QString& ackAndData)
{
    QString text = QString(kEngineMessage) + QString::number(type);
    if (m_namespace != u"/") text += m_namespace + u',';
    sendEngine(text + ackAndData);
}

// ---- receiving ----------------------------------------------------------------

void SocketIoClient::onTextMessage(const QString& message)
{
    m_incoming.push_back(message);
    // While readIncoming is running no timer is needed: it looks at the queue again before it
    // returns.
    if (!m_reading && !m_readTimer->isActive()) m_readTimer->start(0);
}

// Handles queued messages for about sliceMs, or all of them when negative. The clock is checked
// between messages, so one slow handler can overrun the slice.
void SocketIoClient::readIncoming(int sliceMs)
{
    // A handler can lead back here through onTransportLost or a nested event loop; the outer loop
    // then carries on, and messages stay in order.
    if (m_reading) return;
    m_reading = true;
    QElapsedTimer clock;
    clock.start();
    // A handler may disconnect (which empties the queue) or lose the transport.
    while (!m_incoming.empty() && (sliceMs < 0 || clock.elapsed() < sliceMs)) {
        const std::optional<QString> message = std::move(m_incoming.front());
        m_incoming.pop_front();
        if (message) handleMessage(*message);
        else emit errorOccurred(QStringLiteral("binary frames are not supported"));
    }
    m_reading = false;
    // The rest waits for the next turn of the event loop, which lets the UI run in between.
    if (!m_incoming.empty() && !m_readTimer->isActive()) m_readTimer->start(0);
}

void SocketIoClient::handleMessage(const QString& message)
{
    if (message.isEmpty()) return;
    const QChar kind = message.front();
    const QString rest = message.mid(1);
    if (kind == kEngineOpen) {
        onEngineOpen(rest);
    } else if (kind == kEnginePing) {
        resetPingWatch();
        // The pong returns the ping's payload: "2probe" is answered with "3probe".
        sendEngine(QString(kEnginePong) + rest);
    } else if (kind == kEngineMessage) {
        // Packets ahead of the handshake are ignored, and so are those left over from a lost
        // connection, since a loss clears the flag.
        if (m_engineOpen) onSocketIoPacket(rest);
    } else if (kind == kEngineClose) {
        onTransportLost(QStringLiteral("transport close"));
    } else if (kind == kEnginePong || kind == kEngineNoop) {
        // nothing to do
    } else {
        emit errorOccurred(QStringLiteral("unknown Engine.IO packet: ") + message.left(40));
    }
}

void SocketIoClient::onEngineOpen(const QString& payload)
{
    const auto handshake = parseJson(payload);
    if (!handshake || !handshake->is_object()) {
        onTransportLost(QStringLiteral("invalid Engine.IO handshake"));
        return;
    }
    const auto readMs = [&](const char* key, int fallback) {
        const auto it = handshake->find(key);
        // A missing value, or one that is not a JSON integer, such as "25000" in quotes, gives the
        // fallback.
        return it != handshake->end() && it->is_number_integer() ? it->get<int>() : fallback;
    };
    m_pingIntervalMs = readMs("pingInterval", 25000);
    m_pingTimeoutMs = readMs("pingTimeout", 20000);
    m_engineOpen = true;
    resetPingWatch();
    // The socket is usable now, but the state stays Connecting until the server answers this with
    // its own connect packet.
    sendPacket(Connect, m_options.auth ? qs(dumpJson(*m_options.auth)) : QString());
}

// Reads type, optional namespace up to a comma, optional acknowledgement id, then optional JSON.
// In 2/till,12["sale",5] the type is 2, the namespace "/till", the id 12, and the data starts at
// the bracket.
void SocketIoClient::onSocketIoPacket(const QString& packet)
{
    if (packet.isEmpty() || !packet.front().isDigit()) {
        emit errorOccurred(QStringLiteral("unreadable Socket.IO packet"));
        return;
    }
    const int type = packet.front().digitValue();
    qsizetype i = 1;
    if (type == BinaryEvent || type == BinaryAck) {
        emit errorOccurred(QStringLiteral("binary Socket.IO packets are not supported"));
        return;
    }

    QString nsp = QStringLiteral("/");
    if (i < packet.size() && packet.at(i) == u'/') {
        const qsizetype comma = packet.indexOf(u',', i);
        // Without a comma the rest of the packet is the namespace, as in "1/till", and there is no
        // id or data.
        nsp = comma < 0 ? packet.mid(i) : packet.mid(i, comma - i);
        i = comma < 0 ? packet.size() : comma + 1;
    }
    if (nsp != m_namespace) return;

    std::optional<int> ackId;
    const qsizetype idStart = i;
    while (i < packet.size() && packet.at(i).isDigit()) ++i;
    if (i > idStart) ackId = packet.mid(idStart, i - idStart).toInt();

    Json data;
    if (i < packet.size()) {
        auto parsed = parseJson(packet.mid(i));
        if (!parsed) {
            emit errorOccurred(QStringLiteral("Socket.IO packet with unreadable JSON"));
            return;
        }
        data = std::move(*parsed);
    }

    switch (type) {
    case Connect:
        // A repeated connect packet on a connected session is ignored, so the buffer and the
        // signals are not run twice.
        if (m_state == State::Connecting) onNamespaceConnected(data);
        break;
    case Disconnect:
        // The server closed the namespace. Unlike the reference client this one comes
        // back, with the usual back-off: a device that stayed away would stop uploading.
        onTransportLost(QStringLiteral("io server disconnect"));
        break;
    case Event: {
        if (!data.is_array() || data.empty() || !data.front().is_string()) {
            emit errorOccurred(QStringLiteral("Socket.IO event without a name"));
            return;
        }
        const QString name = qs(data.front().get<std::string>());
        Json args = Json::array();
        for (auto it = std::next(data.begin()); it != data.end(); ++it) args.push_back(*it);
        dispatch(name, args);
        break;
    }
    case Ack: {
        if (!ackId) return;
        auto it = m_acks.find(*ackId);
        if (it == m_acks.end()) return;
        PendingAck pending = std::move(it->second);
        m_acks.erase(it);
        if (pending.timer) pending.timer->deleteLater();
        // Callbacks can rely on an array: a reply that is not one is wrapped, so 5 arrives as [5].
        if (pending.callback) pending.callback(data.is_array() ? data : Json::array({data}));
        break;
    }
    case ConnectError: {
        // {"message":"refused"} gives the text refused; any other payload is shown whole as JSON.
        QString message;
        if (data.is_object() && data.contains("message") && data["message"].is_string())
            message = qs(data["message"].get<std::string>());
        else
            message = qs(dumpJson(data));
        // A refusal is tried again with the usual back-off, as a lost connection is.
        onTransportLost(message);
        break;
    }
    default:
        // Reached by the digits 7 to 9 only.
        emit errorOccurred(QStringLiteral("unknown Socket.IO packet type %1").arg(type));
    }
}

void SocketIoClient::onNamespaceConnected(const Json& payload)
{
    m_connectTimer->stop();
    m_state = State::Connected;
    m_sessionId = payload.is_object() && payload.contains("sid") && payload["sid"].is_string()
                      ? qs(payload["sid"].get<std::string>())
                      : QString();
    const int attempts = m_attempts;
    m_attempts = 0;
    // Buffered events go out before the signals below, so they precede whatever the slots send.
    flushBuffer();
    if (attempts > 0) emit reconnected(attempts);
    // A slot of reconnected may have disconnected again.
    if (m_state == State::Connected) emit connected();
}

void SocketIoClient::flushBuffer()
{
    auto buffered = std::move(m_buffer);
    m_buffer.clear();
    // The bodies were finished when buffered, acknowledgement ids included, and go out in the
    // order they were emitted.
    for (const QString& body : buffered) sendPacket(Event, body);
}

// An array in args is spread into separate arguments, anything else is one argument: for "sale",
// [1,2] gives ["sale",1,2] and {"a":1} gives ["sale",{"a":1}]. To send an array as one argument,
// wrap it in another.
bool SocketIoClient::sendOrBuffer(const QString& event, const Json& args, std::optional<int> ackId)
{
    Json frame = Json::array();
    frame.push_back(ss(event));
    if (args.is_array()) {
        for (const Json& a : args) frame.push_back(a);
    } else {
        frame.push_back(args);
    }
    const QString body = (ackId ? QString::number(*ackId) : QString()) + qs(dumpJson(frame));

    if (m_state == State::Connected) {
        sendPacket(Event, body);
        return true;
    }
    // Covers the back-off wait as well as connecting; a disconnected client buffers nothing.
    if (m_state != State::Disconnected && m_options.bufferWhileConnecting) {
        m_buffer.push_back(body);
        return true;
    }
    return false;
}

// The general signal goes out first, then the event's own handlers in the order they were added.
void SocketIoClient::dispatch(const QString& event, const Json& args)
{
    emit eventReceived(event, args);
    const auto it = m_handlers.find(event);
    if (it == m_handlers.end()) return;
    // A handler may add or remove handlers.
    const std::vector<EventHandler> handlers = it->second;
    for (const EventHandler& handler : handlers) {
        try {
            handler(args);
        } catch (const std::exception& e) {
            // Caught per handler, so one that throws does not keep the later ones from the event.
            emit errorOccurred(QStringLiteral("handler of \"%1\" failed: %2").arg(event, QString::fromUtf8(e.what())));
        }
    }
}

}  // namespace korval
