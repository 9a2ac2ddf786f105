#pragma once
// A Socket.IO client (Engine.IO 4, Socket.IO 5) over the WebSocket transport only,
// one namespace per connection, as the cloud's device and recovery sockets need.
//
// The address is given the way Socket.IO clients take it: scheme, host and port of the
// server, and the namespace as the path ("https://cloud.example/device"); an empty path
// is the main namespace "/". http/https become ws/wss. Certificates of a wss address are
// validated as for any TLS connection; a private CA can be added through
// Options::sslConfiguration, validation cannot be switched off.
//
// Lifecycle: connectToServer() opens; an unexpected loss (transport closed or failed,
// no ping from the server in time), a namespace refusal (CONNECT_ERROR) and a
// disconnection by the server are followed by reconnection with exponential back-off
// and jitter until disconnectFromServer(). (The reference client gives up after the last
// two; a device must keep trying to come back.)
//
// Frames and messages from the server above 16 MiB are refused before they are read
// and end the connection (a reconnection follows). Packets whose JSON parseJson refuses
// (nested too deep, too long) are dropped and reported through errorOccurred.
//
// Messages are read in their order from the event loop, a few milliseconds' worth at a
// time (kReadSliceMs): a burst of thousands never holds the loop, and whatever else
// waits there (input, painting, timers) gets its turn in between. A connection's
// messages are all read before its loss is reported.
#include "korval_shared/utils/json.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <deque>
#include <map>
#include <optional>
#include <vector>

class QTimer;
class QWebSocket;

namespace korval {

class SocketIoClient : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Extra parameters of the handshake URL; the server reads them as the
        // handshake query.
        QList<QPair<QString, QString>> query{};
        // Payload of the namespace CONNECT packet; none sends no payload.
        std::optional<Json> auth{};
        QString path = QStringLiteral("/socket.io/");
        bool reconnection = true;
        int reconnectionAttempts = -1;  // below 0: without end
        int reconnectionDelayMs = 1000;
        int reconnectionDelayMaxMs = 5000;
        double randomizationFactor = 0.5;  // 0 gives exact delays
        // Time for the WebSocket, the Engine.IO handshake and the namespace answer.
        int connectTimeoutMs = 20000;
        // Only meaningful for wss; used as given (e.g. extra CA certificates).
        std::optional<QSslConfiguration> sslConfiguration{};
        // Emits made while the connection is being (re)established are sent once
        // connected, as the reference client does; off drops them.
        bool bufferWhileConnecting = true;
    };

    // Handlers get the event's arguments as a JSON array (possibly empty).
    using EventHandler = std::function<void(const Json& args)>;
    // The acknowledgement's arguments as a JSON array; none on time-out or disconnection.
    using AckCallback = std::function<void(const std::optional<Json>& args)>;

    explicit SocketIoClient(const QUrl& address, QObject* parent = nullptr);
    SocketIoClient(const QUrl& address, Options options, QObject* parent = nullptr);
    ~SocketIoClient() override;

    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    QUrl address() const { return m_address; }
    QString nameSpace() const { return m_namespace; }
    // The ws/wss URL of the Engine.IO endpoint with the query parameters.
    QUrl engineUrl() const;

    // Opens the connection; nothing when it is already connected or being established.
    void connectToServer();
    // Leaves the namespace, closes the transport and stops any reconnection.
    void disconnectFromServer();

    bool isConnected() const { return m_state == State::Connected; }
    // Connected, connecting, or waiting to reconnect.
    bool isActive() const { return m_state != State::Disconnected; }
    // The namespace session id the server gave, empty when not connected.
    QString sessionId() const { return m_sessionId; }

    // Sends an event with its arguments (a JSON array; anything else is sent as the one
    // argument). False when it could neither be sent nor buffered.
    bool emitEvent(const QString& event, const Json& args = Json::array());
    // The same, asking the server for an acknowledgement. timeoutMs <= 0 waits until
    // the connection ends.
    bool emitWithAck(const QString& event, const Json& args, AckCallback callback, int timeoutMs = 10000);

    // Several handlers may listen to one event; they run in the order added.
    void on(const QString& event, EventHandler handler);
    void off(const QString& event);

    // Milliseconds before reconnection attempt n (1-based), jitter included.
    int reconnectDelayFor(int attempt) const;

    static constexpr int kReadSliceMs = 4;

signals:
    void connected();
    // Before the namespace was joined: the reason (refusal message, transport error,
    // time-out). Also for every failed reconnection attempt.
    void connectError(const QString& message);
    // After having been connected: "io client disconnect", "io server disconnect",
    // "transport close", "transport error", "ping timeout" or "message too large: ...".
    void disconnected(const QString& reason);
    // Problems that do not end the connection (unreadable packet, TLS errors, ...).
    void errorOccurred(const QString& message);
    void reconnectAttempt(int attempt);
    void reconnectError(const QString& message);
    void reconnected(int attempts);
    void eventReceived(const QString& event, const Json& args);

private:
    enum class State { Disconnected, Connecting, Connected, WaitingToReconnect };

    struct PendingAck {
        AckCallback callback;
        QTimer* timer = nullptr;
    };

    void openTransport();
    void dropTransport();
    void onTextMessage(const QString& message);
    // Reads waiting messages, for at most `sliceMs` (below 0: all of them).
    void readIncoming(int sliceMs);
    void handleMessage(const QString& message);
    void onEngineOpen(const QString& payload);
    void onSocketIoPacket(const QString& packet);
    void onNamespaceConnected(const Json& payload);
    void onTransportLost(const QString& reason);
    void scheduleReconnect();
    void failPendingAcks();
    void resetPingWatch();
    void sendEngine(const QString& text);
    void sendPacket(int type, const QString& ackAndData);
    void flushBuffer();
    void dispatch(const QString& event, const Json& args);
    bool sendOrBuffer(const QString& event, const Json& args, std::optional<int> ackId);

    QUrl m_address;
    QString m_namespace;
    Options m_options;

    State m_state = State::Disconnected;
    bool m_engineOpen = false;
    bool m_wasReconnecting = false;
    int m_attempts = 0;
    QString m_sessionId;
    int m_pingIntervalMs = 25000;
    int m_pingTimeoutMs = 20000;
    QString m_lastTransportError;

    QPointer<QWebSocket> m_socket;
    QTimer* m_connectTimer = nullptr;
    QTimer* m_pingTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    QTimer* m_readTimer = nullptr;
    std::deque<std::optional<QString>> m_incoming;  // none: a binary frame, kept in its place
    bool m_reading = false;

    int m_nextAckId = 0;
    std::map<int, PendingAck> m_acks;
    std::vector<QString> m_buffer;  // encoded packets waiting for the namespace
    std::map<QString, std::vector<EventHandler>> m_handlers;
};

}  // namespace korval
