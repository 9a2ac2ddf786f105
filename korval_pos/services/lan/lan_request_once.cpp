/*
 * Looks for a reply kept under the terminal and request id and gives it back; with none, runs the
 * write and keeps its reply in the same transaction, so that both are stored or neither is.
 */
#include "korval_pos/services/lan/lan_request_once.h"

#include "korval_pos/services/helpers/devices/lan_reply_store.h"
#include "korval_pos/services/sqlite_database.h"

namespace korval {

LanRequestOnce::LanRequestOnce(SqliteDatabase& database, std::optional<DateTime>& lastSweep)
    : m_database(database), m_lastSweep(lastSweep)
{
}

LanReply LanRequestOnce::run(const QString& terminalId, const LanRequest& request, const DateTime& now,
                             const std::function<LanReply()>& write)
{
    const QString requestId = QString::fromUtf8(request.header(kHeader));
    if (!LanReplyStore::validRequestId(requestId)) return LanReply::text(400, QStringLiteral("x-request-id required"));
    const QString query = request.query.toString(QUrl::FullyEncoded);
    // The query is part of what is compared: /a?x=1 and /a?x=2 under one id are different
    // requests.
    const QByteArray digest =
        LanReplyStore::requestDigest(request.method, query.isEmpty() ? request.path : request.path + u'?' + query, request.body);
    LanReplyStore store(m_database);
    if (const auto kept = store.find(terminalId, requestId, now)) {
        // The id names one request: another under it must not pass for the first.
        if (!kept->digest.isEmpty() && kept->digest != digest)
            return LanReply::text(409, QStringLiteral("x-request-id used for another request"));
        return LanReply{.status = kept->status, .contentType = kept->contentType, .body = kept->body};
    }

    SqliteDatabase::Transaction tx(m_database);
    LanReply reply = write();
    if (reply.status < 200 || reply.status > 299) return reply;  // rolled back with the scope
    // Also due when the clock was set back: after a sweep at 12:00:30, a write at 12:01:29 does
    // not sweep, one at 12:01:30 does, and so does one at 11:59:00.
    const bool sweep = !m_lastSweep || now < *m_lastSweep || now >= m_lastSweep->addMs(kSweepEveryMs);
    if (sweep) store.sweep(now);
    store.keep(terminalId, requestId,
               {.status = reply.status, .contentType = reply.contentType, .body = reply.body, .digest = digest}, now);
    tx.commit();
    // Noted after the commit, so that a sweep rolled back stays due.
    if (sweep) m_lastSweep = now;
    return reply;
}

}  // namespace korval
