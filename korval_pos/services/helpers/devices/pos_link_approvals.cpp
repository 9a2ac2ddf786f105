/*
 * Keeps a waiting link as two rows: the terminal in pos_terminals and a mark in pos_pending_links
 * that holds its id. Approving deletes only the mark, while rejecting and expiring also put a
 * revocation date on the terminal through revokePending. Overdue links are dealt with when expire
 * runs, which linkPending and approve do before they look at the marks. isPending, pendingIds and
 * listTerminals read the marks as they stand, so an overdue link still shows there until it is
 * expired.
 */
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/json.h"

namespace korval {

PosLinkApprovals::PosLinkApprovals(SqliteDatabase& database) : m_database(database) {}

Outcome<PosTerminal> PosLinkApprovals::linkPending(const PosTerminal& terminal, const DateTime& now)
{
    SqliteDatabase::Transaction tx(m_database);
    // Overdue links go before the count, so that they take up no places: with five marks of which
    // one is overdue, four are counted and the new link gets in.
    expire(now);
    const auto waiting = m_database.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM pos_pending_links"));
    if (waiting && (*waiting)["n"].get<long long>() >= kMaxPending) return Refusal{RefusalCode::TooManyPendingLinks};
    const Json row = terminal.toMap();
    m_database.insert(QStringLiteral("pos_terminals"), row);
    Json pending = Json::object();
    // The mark takes its id from the row being inserted, so both tables and the returned terminal
    // agree on it.
    pending["terminalId"] = row["id"];
    pending["requestedAt"] = jText(now.toIso());
    m_database.insert(QStringLiteral("pos_pending_links"), pending);
    tx.commit();
    return PosTerminal::fromMap(row);
}

bool PosLinkApprovals::isPending(const QString& terminalId) const
{
    return m_database
        .queryOne(QStringLiteral("SELECT 1 AS one FROM pos_pending_links WHERE terminalId = ?"), {jText(terminalId)})
        .has_value();
}

std::vector<QString> PosLinkApprovals::pendingIds() const
{
    std::vector<QString> ids;
    for (const Json& row : m_database.query(
             QStringLiteral("SELECT terminalId FROM pos_pending_links ORDER BY requestedAt ASC, terminalId ASC")))
        ids.push_back(qs(row["terminalId"].get<std::string>()));
    return ids;
}

Outcome<int> PosLinkApprovals::approve(const User& actor, const QString& terminalId, const DateTime& now)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    // An overdue link loses its mark here, so the removal below finds no row and the answer is
    // RecordMissing.
    expire(now);
    const int removed = m_database.remove(QStringLiteral("pos_pending_links"), QStringLiteral("terminalId = ?"),
                                          {jText(terminalId)});
    if (removed == 0) return Refusal{RefusalCode::RecordMissing};
    return removed;
}

Outcome<int> PosLinkApprovals::reject(const User& actor, const QString& terminalId)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    const int revoked = revokePending(QStringLiteral("terminalId = ?"), {jText(terminalId)});
    if (revoked == 0) return Refusal{RefusalCode::RecordMissing};
    return revoked;
}

int PosLinkApprovals::expire(const DateTime& now)
{
    // At 12:10:00 the limit is 12:00:00: a link requested at 11:59:59 goes, one from exactly
    // 12:00:00 stays. The dates are compared as text, which needs both written in the same ISO
    // form.
    return revokePending(QStringLiteral("requestedAt < ?"), {jText(now.addMs(-kPendingLifeMs).toIso())});
}

// The condition becomes part of the SQL of both the SELECT and the DELETE, so it may name only
// columns of pos_pending_links; values belong in args.
int PosLinkApprovals::revokePending(const QString& where, const std::vector<Json>& args)
{
    SqliteDatabase::Transaction tx(m_database);
    const Json stamp = jText(DateTime::now().toIso());
    int revoked = 0;
    for (const Json& row : m_database.query(QStringLiteral("SELECT terminalId FROM pos_pending_links WHERE ") + where, args)) {
        Json values = Json::object();
        values["revokedAt"] = stamp;
        values["lastModified"] = stamp;
        // A terminal revoked earlier keeps its first date and adds nothing to the count.
        revoked += m_database.update(QStringLiteral("pos_terminals"), values,
                                     QStringLiteral("id = ? AND revokedAt IS NULL"), {row["terminalId"]});
    }
    // The marks go last because the loop finds its terminals through them.
    m_database.remove(QStringLiteral("pos_pending_links"), where, args);
    tx.commit();
    return revoked;
}

QString PosLinkApprovals::linkCode(const QString& tokenDigest)
{
    bool ok = false;
    // Twelve hexadecimal digits are 48 bits, so they fit the integer. A digest starting
    // "0000000f4241" is 1000001, whose remainder 1 is padded to "000001"; text that is not
    // hexadecimal gives "000000".
    const quint64 value = tokenDigest.left(12).toULongLong(&ok, 16);
    return QStringLiteral("%1").arg(ok ? value % 1000000 : 0, 6, 10, QLatin1Char('0'));
}

std::vector<PosLinkApprovals::Listed> PosLinkApprovals::listTerminals() const
{
    std::vector<Listed> listed;
    for (const Json& row : m_database.query(QStringLiteral(
             "SELECT t.*, p.terminalId IS NOT NULL AS pending FROM pos_terminals t "
             "LEFT JOIN pos_pending_links p ON p.terminalId = t.id ORDER BY t.registeredAt DESC"))) {
        PosTerminal terminal = PosTerminal::fromMap(row);
        // The code is worked out before the terminal is moved into the list, while its token can
        // still be read.
        const QString code = linkCode(terminal.token);
        listed.push_back({std::move(terminal), row["pending"].get<long long>() != 0, code});
    }
    return listed;
}

}  // namespace korval
