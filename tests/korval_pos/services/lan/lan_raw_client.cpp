/*
 * Talks to a loopback server through plain POSIX sockets, so a test decides the exact bytes, the
 * peer address and the receive buffer. A single exchange connects, sends, reads until a whole
 * reply parses, the peer closes or the time ends, and then closes its socket; a kept connection
 * owns its descriptor until it is destroyed. Waiting reads started from the UI thread run on a
 * side thread while Qt events are processed, since blocking there would also stop the server's
 * handlers. Failure to connect shows as status 0 or a descriptor of -1.
 */
#include "lan_raw_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace korval::test {

namespace {

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int lanRawConnect(quint16 port, int fromHost = 1, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Set before connecting, because TCP settles its window scaling during the handshake.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (fromHost != 1) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(fromHost & 0xff));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes until the peer closes or the time runs out; stops early once `enough` says so.
QByteArray lanRawRead(int fd, int timeoutMs, const std::function<bool(const QByteArray&)>& enough, bool* closed)
{
    QByteArray in;
    QElapsedTimer timer;
    timer.start();
    *closed = false;
    while (!enough(in) && timer.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        // Polling in steps of 20 ms brings the loop back to its time check even when the peer
        // stays silent.
        if (::poll(&p, 1, 20) <= 0) continue;
        char buffer[16384];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed.
        if (n <= 0) {
            *closed = true;
            break;
        }
        in.append(buffer, static_cast<int>(n));
    }
    return in;
}

void lanRawSendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // A call may take only part of the bytes, hence the loop; MSG_NOSIGNAL keeps a peer that
        // has closed from ending the test process with SIGPIPE.
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += n;
    }
}

// Parses a whole reply out of `in`, or says it is not whole yet.
bool lanRawParse(const QByteArray& in, bool head, RawReply* reply)
{
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0) return false;
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // removes.
    const QList<QByteArray> lines = in.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    RawReply out;
    out.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) out.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A HEAD reply may announce a length but carries no body, so waiting for one would run into
    // the timeout. A missing header counts as 0.
    const qsizetype length = head ? 0 : out.headers.value("content-length").toLongLong();
    if (in.size() - end - 4 < length) return false;
    out.body = in.mid(end + 4, length);
    *reply = out;
    return true;
}

}  // namespace

// The threads are joined only after the counter reaches zero, so the join never holds up the event
// loop while a job still needs the server. The counter lives on this stack, which is valid because
// the joins come before the return.
void runBeside(const QList<std::function<void()>>& jobs)
{
    std::atomic<int> left{static_cast<int>(jobs.size())};
    std::vector<std::thread> threads;
    for (const auto& job : jobs)
        threads.emplace_back([job, &left] {
            job();
            --left;
        });
    while (left > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto& t : threads) t.join();
}

void turnEventLoop(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

RawReply rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs, bool head, int fromHost)
{
    RawReply reply;
    runBeside({[&] { reply = rawExchangeHere(port, bytes, timeoutMs, head, fromHost); }});
    return reply;
}

RawReply rawExchangeHere(quint16 port, const QByteArray& bytes, int timeoutMs, bool head, int fromHost)
{
    RawReply reply;
    {
        const int fd = lanRawConnect(port, fromHost);
        if (fd < 0) return reply;
        lanRawSendAll(fd, bytes);
        bool closed = false;
        RawReply parsed;
        const QByteArray in = lanRawRead(
            fd, timeoutMs, [&](const QByteArray& data) { return lanRawParse(data, head, &parsed); }, &closed);
        // Parsing again covers a read that ended by close or timeout: an incomplete reply leaves
        // the status at 0.
        if (lanRawParse(in, head, &parsed)) {
            reply = parsed;
        }
        ::close(fd);
    }
    return reply;
}

RawConnection::RawConnection(quint16 port, int fromHost, int receiveBuffer)
    : m_fd(lanRawConnect(port, fromHost, receiveBuffer))
{
}

RawConnection::~RawConnection()
{
    if (m_fd >= 0) ::close(m_fd);
}

void RawConnection::send(const QByteArray& bytes)
{
    if (m_fd >= 0) lanRawSendAll(m_fd, bytes);
}

bool RawConnection::closedWithin(int timeoutMs)
{
    bool closed = false;
    // The condition never says enough, so this reads on until the close or the timeout, which also
    // lets a reply held up by a full buffer move again.
    runBeside({[&] { received += lanRawRead(m_fd, timeoutMs, [](const QByteArray&) { return false; }, &closed); }});
    return closed;
}

bool RawConnection::stillOpen()
{
    if (m_fd < 0) return false;
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        // Bytes still unread come ahead of the close, so they are drained first; only when nothing
        // is waiting does the connection count as open.
        if (::poll(&p, 1, 0) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return false;
        received.append(buffer, static_cast<int>(n));
    }
}

}  // namespace korval::test
