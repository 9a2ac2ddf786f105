/*
 * Stores linked terminals and finds them by token digest. Revoking only dates the row:
 * findActiveByToken then passes it over, but the row stays and its digest still counts as taken in
 * createTerminal. Creating and revoking check the acting user, each for a different role, while
 * the lookups and recordLastSeen take no user and leave that to the caller.
 */
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"

#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/log.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("pos_terminals");
}

PosTerminalHelper::PosTerminalHelper(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

Outcome<PosTerminal> PosTerminalHelper::createTerminal(const User& actor, const PosTerminal& terminal)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    try {
        const Json row = terminal.toMap();
        database().insert(kTable, row);
        return PosTerminal::fromMap(row);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        logLine(QStringLiteral("PosTerminalHelper.createTerminal error: ") + error);
        // The cause is found by looking for the digest in the table, not by reading the error
        // text, which differs between failures.
        if (existsValue(kTable, QStringLiteral("token"), jText(terminal.token))) return Refusal{RefusalCode::TerminalTokenTaken};
        return Refusal{RefusalCode::DocumentNotPosted, {error}};
    }
}

// Only the digest and the revocation date are looked at, so a link still waiting for approval is
// found too; PosLinkApprovals::isPending tells the two apart.
std::optional<PosTerminal> PosTerminalHelper::findActiveByToken(const QString& tokenDigest) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT * FROM pos_terminals WHERE token = ? AND revokedAt IS NULL LIMIT 1"),
        {jText(tokenDigest)});
    if (!row) return std::nullopt;
    return PosTerminal::fromMap(*row);
}

void PosTerminalHelper::recordLastSeen(const QString& id)
{
    Json values = Json::object();
    values["lastSeenAt"] = jText(DateTime::now().toIso());
    database().update(kTable, values, QStringLiteral("id = ?"), {jText(id)});
}

Outcome<int> PosTerminalHelper::revokeTerminal(const User& actor, const QString& id)
{
    if (auto refused = missingRole(actor, {QStringLiteral("posManage")})) return *refused;
    // One stamp serves both columns. SQLite works out every SET expression from the row as it was,
    // so the CASE still sees the old revokedAt.
    const Json now = jText(DateTime::now().toIso());
    // A device revoked again keeps the day it was first revoked.
    database().execute(QStringLiteral("UPDATE pos_terminals SET lastModified = CASE WHEN revokedAt IS NULL THEN ? "
                                      "ELSE lastModified END, revokedAt = COALESCE(revokedAt, ?) WHERE id = ?"),
                       {now, now, jText(id)});
    // Rows matched count even when their values stay the same, so a terminal revoked earlier gives
    // 1. Another write in between would replace this number.
    return database().changes();
}

std::vector<PosTerminal> PosTerminalHelper::findAll() const
{
    return catchingRead(QStringLiteral("PosTerminalHelper.findAll error: "), [&] {
        return toRecords<PosTerminal>(selectRows(kTable, Filter::all(), Page{.orderBy = "registeredAt DESC"}));
    });
}

}  // namespace korval
