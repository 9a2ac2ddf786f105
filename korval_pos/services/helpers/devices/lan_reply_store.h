#pragma once
// Replies to peers' writes, kept per device and request id, so that a write sent again
// (the peer never saw the answer) is answered as before and stored only once.
#include "korval_shared/utils/date_time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace korval {

class SqliteDatabase;

class LanReplyStore {
public:
    static constexpr std::int64_t kKeptMs = 24LL * 60 * 60 * 1000;

    struct KeptReply {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        // The request it answered (requestDigest); empty: kept without one.
        QByteArray digest;
    };

    // What makes a request the same request: method, path with query and body, as the
    // hexadecimal SHA-256 of them.
    static QByteArray requestDigest(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body);

    explicit LanReplyStore(SqliteDatabase& database);

    // 8 to 64 letters, digits or "-".
    static bool validRequestId(const QString& requestId);
    // The reply kept for this device and id within kKeptMs of now, if any.
    std::optional<KeptReply> find(const QString& terminalId, const QString& requestId, const DateTime& now) const;
    // Keeps the reply; run it inside the write's own transaction, so that the write and
    // its reply are stored together or not at all.
    void keep(const QString& terminalId, const QString& requestId, const KeptReply& reply, const DateTime& now);
    // Forgets replies older than kKeptMs; how many.
    int sweep(const DateTime& now);

private:
    SqliteDatabase& m_database;
};

}  // namespace korval
