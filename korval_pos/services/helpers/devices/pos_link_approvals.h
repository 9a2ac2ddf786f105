#pragma once
// Links of terminals and waiter apps that wait for the shop's approval. A link made on
// the network is pending until someone holding "settingsManage" approves it on the
// primary; until then its device token opens nothing. Pending links that nobody
// answers expire, and only a few may wait at once, so a stranger cannot fill the list.
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/pos_terminal.h"

#include <QString>

#include <vector>

namespace korval {

class SqliteDatabase;
struct User;

class PosLinkApprovals {
public:
    static constexpr int kMaxPending = 5;
    static constexpr std::int64_t kPendingLifeMs = 10 * 60 * 1000;

    explicit PosLinkApprovals(SqliteDatabase& database);

    // Stores the terminal and its pending mark in one transaction, after expiring
    // links that waited too long. TooManyPendingLinks (nothing written) when
    // kMaxPending still wait.
    Outcome<PosTerminal> linkPending(const PosTerminal& terminal, const DateTime& now);
    bool isPending(const QString& terminalId) const;
    // Terminal ids waiting now, oldest first.
    std::vector<QString> pendingIds() const;
    // Approve: the terminal is accepted from now on. Reject: it is revoked. Both need
    // "settingsManage" (MissingRole) and a link still pending (RecordMissing); a link
    // that waited too long is expired first, so it cannot be approved late.
    Outcome<int> approve(const User& actor, const QString& terminalId, const DateTime& now = DateTime::now());
    Outcome<int> reject(const User& actor, const QString& terminalId);
    // Revokes the links pending since before now − kPendingLifeMs; how many.
    int expire(const DateTime& now);

    // The six digits both screens show, so the owner knows which device to approve:
    // taken from the token's digest, which the terminal can compute from its token.
    static QString linkCode(const QString& tokenDigest);

    // A terminal as the owner manages it: waiting for approval (with its code) or not.
    struct Listed {
        PosTerminal terminal;
        bool pending = false;
        QString code;
    };
    // Every terminal, revoked ones included, newest link first, in one query. Throws
    // when the read fails, so that a screen says so rather than show an empty list.
    std::vector<Listed> listTerminals() const;

private:
    int revokePending(const QString& where, const std::vector<Json>& args);
    SqliteDatabase& m_database;
};

}  // namespace korval
