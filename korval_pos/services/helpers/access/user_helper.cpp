/*
 * Reads and writes the stored users, decides sign-ins and applies the cloud's user changes. A
 * sign-in runs through retryDelay, the lookup, passwordMatches and recordSignIn in that order, and
 * a caller that takes the steps itself must keep it. The failure counts live in memory only, one
 * map for each place, so a restart clears them. Local writes ask for the role first and then for
 * the rules of role_rules, judged on the stored row where there is one. Cloud changes skip those
 * rules and run inside writeFromCloud, in a transaction.
 */
#include "korval_pos/services/helpers/access/user_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/password_hash.h"

#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>

namespace korval {

namespace {
const QString kTable = QStringLiteral("users");
const QString kUserManage = QStringLiteral("userManage");

qint64 steadyNowMs()
{
    // Started once, on the first call. It measures elapsed time and not the time of day, so
    // setting the system clock neither ends nor prolongs a wait.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Offset so that the first reading is never 0.
    return timer.elapsed() + 1;
}
}  // namespace

UserHelper::UserHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener), clock(steadyNowMs)
{
}

std::optional<User> UserHelper::findUser(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return User::fromMap(*row);
}

std::vector<User> UserHelper::findUsers(const Filter& filter, const Page& page) const
{
    return catchingRead(QStringLiteral("Error finding users: "),
                        [&] { return toRecords<User>(selectRows(kTable, filter, page)); });
}

long long UserHelper::countUsers(const Filter& filter) const { return countRows(kTable, filter); }

ListPage<User> UserHelper::listUsers(const ListQuery& query) const
{
    static const ListShape shape{.searched = {likeOn("name"), likeOn("username")}, .nameColumn = SqlText("name")};
    const ListSql sql = listSql(shape, query);
    // The count uses the filter without the page, so it is the total of all matches and not the
    // length of this page.
    return {findUsers(sql.filter, sql.page), countUsers(sql.filter)};
}

std::optional<User> UserHelper::findUserByUsername(const QString& username) const
{
    const auto rows = selectRows(kTable, Filter("username = ?", {jText(username)}), Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    return User::fromMap(rows.front());
}

bool UserHelper::userExists(const QString& username) const
{
    return existsValue(kTable, QStringLiteral("username"), jText(username));
}

std::chrono::milliseconds UserHelper::retryDelay(const QString& username, SignInPlace place) const
{
    const QHash<QString, Failures>& failures = place == SignInPlace::Lan ? m_lanFailures : m_failures;
    const auto it = failures.constFind(username);
    if (it == failures.constEnd() || it->count < kFreeFailures) return std::chrono::milliseconds(0);
    // Failures beyond the fifth double the wait; the cap of 16 keeps the shift far from overflow.
    // A count of 5 gives 1 s, 7 gives 4 s, 13 gives 256 s, and 14 would give 512 s but is held to
    // kMaxWait, 300 s.
    const int doublings = std::min(it->count - kFreeFailures, 16);
    const qint64 wait = std::min<qint64>(1000LL << doublings, std::chrono::milliseconds(kMaxWait).count());
    // With the last failure at 10000, a wait of 4000 and the clock at 12500, 1500 ms are left.
    // Once the wait is over the value turns negative and is raised to 0 below.
    const qint64 left = it->lastAt + wait - clock();
    return std::chrono::milliseconds(std::max<qint64>(left, 0));
}

std::optional<User> UserHelper::authenticateUser(const QString& username, const QString& password, SignInPlace place)
{
    // A try made during the wait returns before anything is counted, so impatient retries do not
    // lengthen the wait.
    if (retryDelay(username, place).count() > 0) return std::nullopt;
    std::optional<User> user = findUserByUsername(username);
    // The order matters: passwordMatches must run for an unknown name as well, so it stands before
    // the test of user. That second test then rejects an unknown name even if the typed text
    // matches the hash used for it.
    const bool signedIn = passwordMatches(user, password) && user;
    recordSignIn(username, signedIn, place);
    return signedIn ? user : std::nullopt;
}

bool UserHelper::passwordMatches(const std::optional<User>& user, const QString& typed)
{
    // An unknown name costs one verification too and counts like a wrong password, so
    // the answer's timing does not tell which names exist.
    static const QString unknownUserHash = hashPassword(QStringLiteral("no such user"));
    return verifyPassword(user ? user->password : unknownUserHash, typed);
}

void UserHelper::recordSignIn(const QString& username, bool succeeded, SignInPlace place)
{
    QHash<QString, Failures>& failures = place == SignInPlace::Lan ? m_lanFailures : m_failures;
    if (succeeded) {
        // A success forgets the earlier failures at this place only; the other place's count stays
        // as it is.
        failures.remove(username);
        return;
    }
    // An unseen name gets a new entry with count 0, which the next line makes 1. Unknown user
    // names are counted here as well.
    Failures& f = failures[username];
    ++f.count;
    f.lastAt = clock();
}

Outcome<User> UserHelper::createUser(const User& actor, const User& user)
{
    if (auto refused = missingRole(actor, {kUserManage})) return *refused;
    // With an empty list as the old roles, each role of the new user counts as given and must be
    // one the actor may grant.
    if (auto refused = roles::refusedGrant(actor, {}, user.roles)) return *refused;
    if (userExists(user.username)) {
        reportValidationError(kTable, idText(user.id), QStringLiteral("Username already exists"));
        return Refusal{RefusalCode::UsernameTaken, {user.username}};
    }
    Json row = user.toMap();
    stampWrite(row);
    if (auto stored = insertAndReread<User>(kTable, row)) return *stored;
    return Refusal{RefusalCode::RecordMissing};
}

Outcome<User> UserHelper::updateUser(const User& actor, const User& user)
{
    if (auto refused = missingRole(actor, {kUserManage})) return *refused;
    if (!user.id) return Refusal{RefusalCode::RecordMissing};
    const std::optional<User> stored = findUser(*user.id);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    // Judged on the stored user. A caller's copy with a role left out would make an administrator
    // look like an ordinary user and slip past this rule.
    if (auto refused = roles::refusedManage(actor, *stored)) return *refused;
    if (auto refused = roles::refusedGrant(actor, stored->roles, user.roles)) return *refused;
    Json row = user.toMap();
    stampWrite(row);
    if (auto stored = updateAndReread<User>(kTable, row)) return *stored;
    return Refusal{RefusalCode::RecordMissing};
}

Outcome<int> UserHelper::deleteUser(const User& actor, const User& user)
{
    if (auto refused = missingRole(actor, {kUserManage})) return *refused;
    // Judged by the stored roles: the caller's copy may be older.
    const std::optional<User> stored = user.id ? findUser(*user.id) : std::nullopt;
    // When no row is stored, the caller's copy is judged instead, so the ban on deleting oneself
    // still applies by its id.
    if (auto refused = roles::refusedDelete(actor, stored.value_or(user))) return *refused;
    return markThenRemove(kTable, idText(user.id));
}

void UserHelper::applyServerUpsert(const Json& document)
{
    const User user = User::fromServer(document);  // hashes a clear password
    // Without an id there is no row to match, so the document is dropped without a report.
    if (!user.id || user.id->isEmpty()) return;
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        // The user's own row is excluded, so a document that keeps the user name is no conflict.
        // The return below leaves before the commit.
        if (database().queryOne(QStringLiteral("SELECT id FROM users WHERE username = ? AND id <> ? LIMIT 1"),
                                {jText(user.username), jText(user.id)})) {
            reportValidationError(kTable, *user.id, QStringLiteral("Username already exists"));
            return;
        }
        upsertServerRow(database(), kTable, user.toMap(), {"name", "username", "roles", "password", "lastModified"});
        tx.commit();
    });
}

void UserHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        // A user this till's documents or shifts name stays for them to show, without a
        // password or roles: nobody signs in as a user the shop deleted.
        const auto named = database().queryOne(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales WHERE user = ?1) "
                           "OR EXISTS (SELECT 1 FROM purchases WHERE user = ?1) "
                           "OR EXISTS (SELECT 1 FROM bonds WHERE user = ?1) "
                           "OR EXISTS (SELECT 1 FROM sessions WHERE user = ?1) AS named"),
            {jText(id)});
        if (named && (*named)["named"].get<long long>() != 0) {
            Json locked = Json::object();
            // A hash of a secret nobody holds: an empty text would be read as a clear password.
            locked["password"] = ss(hashPassword(QUuid::createUuid().toString(QUuid::WithoutBraces)));
            locked["roles"] = "";
            // Only these two columns are written, so the name stays for the documents that refer
            // to this user.
            database().update(kTable, locked, QStringLiteral("id = ?"), {jText(id)});
        } else {
            database().remove(kTable, QStringLiteral("id = ?"), {jText(id)});
        }
        tx.commit();
    });
}

}  // namespace korval
