/*
 * Remembers the replies given to terminals' requests for a limited time, keyed by terminal and
 * request id, so that a repeated request can be answered with the kept reply. The caller supplies
 * the current time, from which find and sweep derive the same cutoff. A digest of the request is
 * stored with its reply; find returns it without comparing it, so that check belongs to the
 * caller.
 */
#include "korval_pos/services/helpers/devices/lan_reply_store.h"

#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/json.h"

#include <QCryptographicHash>

namespace korval {

LanReplyStore::LanReplyStore(SqliteDatabase& database) : m_database(database) {}

bool LanReplyStore::validRequestId(const QString& requestId)
{
    // Both bounds are accepted: "ab12-cd" with 7 characters is refused, "ab12-cd3" with 8 passes.
    if (requestId.size() < 8 || requestId.size() > 64) return false;
    for (const QChar c : requestId) {
        const char16_t u = c.unicode();
        // Explicit ASCII ranges, since QChar's own letter and digit tests would also accept other
        // scripts.
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok) return false;
    }
    return true;
}

QByteArray LanReplyStore::requestDigest(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Lengths first, so that no two requests run together into the same bytes.
    const QByteArray path = pathAndQuery.toUtf8();
    for (const QByteArray* part : {&method, &path, &body}) {
        // Path "/a" with body "b" is hashed as "2:/a1:b", path "/ab" with an empty body as
        // "3:/ab0:". Sizes count UTF-8 bytes, not characters.
        hash.addData(QByteArray::number(part->size()) + ':');
        hash.addData(*part);
    }
    return hash.result().toHex();
}

std::optional<LanReplyStore::KeptReply> LanReplyStore::find(const QString& terminalId, const QString& requestId,
                                                            const DateTime& now) const
{
    // createdAt is compared as text, which needs the cutoff and the stored times to be written
    // alike, here both by toIso. A reply past the cutoff is not found even if sweep has not
    // removed it yet.
    const auto row = m_database.queryOne(
        QStringLiteral("SELECT status, contentType, body, digest FROM lan_request_replies "
                       "WHERE terminalId = ? AND requestId = ? AND createdAt >= ?"),
        {jText(terminalId), jText(requestId), jText(now.addMs(-kKeptMs).toIso())});
    if (!row) return std::nullopt;
    // A row without a text digest yields an empty one instead of throwing; the other columns must
    // hold their types.
    return KeptReply{.status = (*row)["status"].get<int>(),
                     .contentType = QByteArray::fromStdString((*row)["contentType"].get<std::string>()),
                     .body = QByteArray::fromStdString((*row)["body"].get<std::string>()),
                     .digest = QByteArray::fromStdString((*row)["digest"].is_string() ? (*row)["digest"].get<std::string>()
                                                                                     : std::string())};
}

void LanReplyStore::keep(const QString& terminalId, const QString& requestId, const KeptReply& reply,
                         const DateTime& now)
{
    // An expired reply under the same id gives way to the new one (the pair is unique).
    m_database.execute(QStringLiteral("INSERT OR REPLACE INTO lan_request_replies "
                                      "(id, terminalId, requestId, status, contentType, body, createdAt, digest) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {jText(BsonId::generate()), jText(terminalId), jText(requestId), reply.status,
                        reply.contentType.toStdString(), reply.body.toStdString(), jText(now.toIso()),
                        reply.digest.toStdString()});
}

int LanReplyStore::sweep(const DateTime& now)
{
    // Strictly older than the cutoff, so a reply exactly at it, which find still returns, is kept.
    return m_database.remove(QStringLiteral("lan_request_replies"), QStringLiteral("createdAt < ?"),
                             {jText(now.addMs(-kKeptMs).toIso())});
}

}  // namespace korval
