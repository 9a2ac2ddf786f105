#pragma once
// Table "users": the people who sign in. Passwords are kept as Argon2id hashes and
// checked in constant time; repeated failures for one user name make further tries
// wait (1 s after the fifth, doubling with each further failure, at most 5 minutes).
// The cloud's writes announce nothing; a deletion here is announced, so the cloud and
// the shop's other tills hear of it.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/utils/list_query.h"
#include "korval_shared/models/user.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace korval {

class UserHelper : public DataAccessHelper {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kMaxWait{300};

    UserHelper(SqliteDatabase& database, DatabaseListener* listener);

    std::optional<User> findUser(const QString& id) const;
    // Without an order, in insertion order. A failed read logs "Error finding users: "
    // and gives an empty list.
    std::vector<User> findUsers(const Filter& filter, const Page& page = {}) const;
    long long countUsers(const Filter& filter) const;
    // A page of the users list: the search text is looked for in the name and the user
    // name; the name sorts go by the name.
    ListPage<User> listUsers(const ListQuery& query) const;
    std::optional<User> findUserByUsername(const QString& username) const;
    bool userExists(const QString& username) const;

    // Where a password is typed. Failures are counted apart: wrong passwords sent over
    // the network never make the owner wait at the primary's own screen.
    enum class SignInPlace { Screen, Lan };
    // The user when the password (exact text) is theirs. While the user name must wait
    // after failures at that place, none without checking.
    std::optional<User> authenticateUser(const QString& username, const QString& password,
                                         SignInPlace place = SignInPlace::Screen);
    // How long the user name must still wait at that place before a password is checked
    // (0: none).
    std::chrono::milliseconds retryDelay(const QString& username, SignInPlace place = SignInPlace::Screen) const;
    // authenticateUser in its steps, for a caller that checks the password on another
    // thread: whether the typed password is the user's (none: an unknown name, which
    // costs a check too, so that timing does not tell which names exist), on any thread;
    // then the outcome counted for the user name at that place.
    static bool passwordMatches(const std::optional<User>& user, const QString& typed);
    void recordSignIn(const QString& username, bool succeeded, SignInPlace place);

    // The writes of user management, refused (nothing written) unless `actor` holds
    // "userManage", and then by the rules of access/role_rules.h: a role the actor may
    // not grant given or taken away (RoleNotGrantable), a user the actor may not
    // manage (UserNotManageable), one's own or an administrator's account deleted.
    // Refused with UsernameTaken (also reported as "Username already exists") for a
    // taken user name.
    Outcome<User> createUser(const User& actor, const User& user);
    // A user name taken by another row fails with the database's constraint error; a
    // user no longer stored is refused with RecordMissing.
    Outcome<User> updateUser(const User& actor, const User& user);
    // The number of rows removed.
    Outcome<int> deleteUser(const User& actor, const User& user);

    // Cloud changes, queued for nothing and announced to no slot. "roles" arrives as an
    // array; a password sent in the clear is hashed on receipt. A stored user takes the
    // cloud's name, user name, roles, password and time. A user name that belongs to
    // another stored user refuses the document ("Username already exists", reported;
    // nothing written), so neither user is lost.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

    // Milliseconds of a steady clock; replaced by tests.
    std::function<qint64()> clock;

private:
    struct Failures {
        int count = 0;
        qint64 lastAt = 0;
    };
    QHash<QString, Failures> m_failures;     // at the screen, by user name
    QHash<QString, Failures> m_lanFailures;  // over the network, by user name
};

}  // namespace korval
