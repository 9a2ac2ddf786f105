#pragma once
// A client that speaks raw bytes to the LAN server on loopback from a thread of its own,
// while the calling (UI) thread keeps its event loop turning, as the server's handlers
// run there.
#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>

namespace korval::test {

struct RawReply {
    int status = 0;  // 0: the connection closed before a whole reply came
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// Sends the bytes on a new connection and reads one reply (headers only for HEAD).
// `pauseMs` > 0: sends the bytes, then waits that long with the connection open before
// reading (a slow peer).
// `fromHost`: the connection comes from 127.0.0.fromHost, another peer address on loopback.
RawReply rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs = 5000, bool head = false, int fromHost = 1);

// The same on the calling thread, without turning its event loop (for peer threads).
RawReply rawExchangeHere(quint16 port, const QByteArray& bytes, int timeoutMs = 5000, bool head = false,
                         int fromHost = 1);

// Runs the jobs, each on its own thread, while the event loop of this thread turns;
// returns when all are done.
void runBeside(const QList<std::function<void()>>& jobs);

// Turns this thread's event loop for the time, reading nothing.
void turnEventLoop(int ms);

// A connection kept open: for slow heads, idle peers and the connection limit.
class RawConnection {
public:
    // `receiveBuffer` > 0: its receive buffer is that small, for a peer that reads
    // little or nothing of a large reply.
    explicit RawConnection(quint16 port, int fromHost = 1, int receiveBuffer = 0);
    ~RawConnection();
    bool connected() const { return m_fd >= 0; }
    void send(const QByteArray& bytes);
    // True when the server closes the connection within the time (the event loop turns
    // meanwhile); bytes received before are kept in `received`.
    bool closedWithin(int timeoutMs);
    // Whether the server has not closed it, looking without waiting and without turning
    // the event loop (for peer threads); what it sent is kept in `received`.
    bool stillOpen();
    QByteArray received;

private:
    int m_fd = -1;
};

}  // namespace korval::test
