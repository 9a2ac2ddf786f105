/*
 * Runs the user helper against a real test database and checks who may write users, how names and
 * passwords are matched, and what reaches the upload queue. Each write takes the acting user
 * first; when that user lacks the right, the helper hands back a refusal and the tests expect both
 * the users table and the queue to stay as they were. Local writes add rows to the queue, while
 * writes that come from the server leave it alone. The tests work through the fixture's service,
 * so the steps inside one test build on each other and their order matters.
 */
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/password_hash.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/service_fixture.h"

namespace korval::test {
namespace {

// Gives the tests a short way to the helper plus an acting user who holds userManage and sell.
// That user has no id and is not stored, so the rights come from the roles on the object passed
// in.
class UserHelperTest : public ServiceFixture {
protected:
    UserHelper& users() { return *service().userHelper; }
    const User manager{.name = QStringLiteral("Manager"), .roles = {QStringLiteral("userManage"), QStringLiteral("sell")}};

    // The password is hashed here, so createUser receives a hash and not the typed text. No id is
    // set: the tests read the id from the user that createUser returns. The single role, sell, is
    // one that manager holds and may therefore give.
    User makeUser(const QString& name, const QString& username, const QString& password)
    {
        return User{.name = name,
                    .username = username,
                    .roles = {QStringLiteral("sell")},
                    .password = hashPassword(password, PasswordHashLimits::minimum())};
    }
};

TEST_F(UserHelperTest, CreateStoresHashQueuesOnceAndRefusesTakenUsername)
{
    const auto created = users().createUser(manager, makeUser(QStringLiteral("Ali"), QStringLiteral("ali"), QStringLiteral("s3cret")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->syncStatus, 0);
    EXPECT_TRUE(isPasswordHash(created->password));
    const auto row = db().queryOne(QStringLiteral("SELECT password FROM users"));
    EXPECT_NE(qs((*row)["password"].get<std::string>()), QStringLiteral("s3cret"));
    // The whole queue is compared, so a second entry for the same creation would fail here as well
    // as a missing one.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{QStringLiteral("users"), *created->id, QStringLiteral("CREATE")}}));

    LogCapture log;
    // A taken username on creation comes back as a refusal with a log line, not as an exception.
    // The refused user has no id yet and the log names it as users[new]. Table and queue both stay
    // at one row.
    EXPECT_FALSE(users().createUser(manager, makeUser(QStringLiteral("Other"), QStringLiteral("ali"), QStringLiteral("x"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - users[new]: Username already exists")));
    EXPECT_EQ(users().countUsers(Filter::all()), 1);
    EXPECT_EQ(queuedRows(db()).size(), 1u);
}

TEST_F(UserHelperTest, OnlyAUserManagerWritesUsers)
{
    const auto stored = users().createUser(manager, makeUser(QStringLiteral("Ali"), QStringLiteral("ali"), QStringLiteral("pw")));
    ASSERT_TRUE(stored);
    // Five roles at once, none of them userManage: however many other rights a user holds, they do
    // not add up to the right to write users.
    QStringList allButUserManage = {QStringLiteral("sell"), QStringLiteral("sellIntoMinus"), QStringLiteral("bonds"),
                                    QStringLiteral("settingsManage"), QStringLiteral("posManage")};
    const User cashiers[] = {User{}, User{.roles = {QStringLiteral("sell")}}, User{.roles = allButUserManage}};
    const Refusal expected{RefusalCode::MissingRole, {QStringLiteral("userManage")}};
    for (const User& cashier : cashiers) {
        SCOPED_TRACE(cashier.roles.join(QLatin1Char(',')).toStdString());
        // Counted afresh for each cashier, so the check at the end of the loop covers the three
        // refused writes of this round alone.
        const size_t queued = queuedRows(db()).size();
        const auto created =
            users().createUser(cashier, makeUser(QStringLiteral("Boss"), QStringLiteral("boss"), QStringLiteral("pw")));
        ASSERT_FALSE(created);
        EXPECT_EQ(created.refusals(), Refusals{expected});
        // The cashier tries to raise the stored user to userManage. The expected list holds the
        // missing role and nothing else, so no second refusal about the role being given may
        // appear beside it.
        User promoted = *stored;
        promoted.roles = {QStringLiteral("userManage")};
        EXPECT_EQ(users().updateUser(cashier, promoted).refusals(), Refusals{expected});
        EXPECT_EQ(users().deleteUser(cashier, *stored).refusals(), Refusals{expected});
        const auto all = users().findUsers(Filter::all());
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].roles, stored->roles);
        EXPECT_EQ(queuedRows(db()).size(), queued);
    }
}

TEST_F(UserHelperTest, AManagerGivesOnlyRolesItHoldsAndLeavesAdministratorsAlone)
{
    // The administrator is not stored either; holding the full list from allRoles() is what lets
    // it create users with any of the roles used below, reports included.
    const User admin{.id = QStringLiteral("a"), .name = QStringLiteral("Root"), .roles = roles::allRoles()};
    // Creates through the administrator, since mona could not hand out reports or the full role
    // list. The username is the name in lower case, so the names must differ by more than case.
    // The outcome is dereferenced unchecked, so these creations have to succeed.
    const auto stored = [&](const char* name, QStringList roleKeys) {
        User u = makeUser(QString::fromUtf8(name), QString::fromUtf8(name).toLower(), QStringLiteral("pw"));
        u.roles = std::move(roleKeys);
        return *users().createUser(admin, u);
    };
    const User mona = stored("Mona", {QStringLiteral("userManage"), QStringLiteral("sell"), QStringLiteral("buy")});
    const User clerk = stored("Clerk", {QStringLiteral("sell")});
    const User auditor = stored("Auditor", {QStringLiteral("reports")});
    const User boss = stored("مدير", roles::allRoles());
    const auto with = [](User u, QStringList roleKeys) {
        u.roles = std::move(roleKeys);
        return u;
    };
    User renamedAuditor = auditor;
    renamedAuditor.name = QStringLiteral("Auditor 2");
    const QString reports = QStringLiteral("reports");

    // One write with its expected result. An empty refusal means the write must go through, and
    // the two texts are then left empty because the loop does not read them.
    struct Case {
        const char* name;
        std::function<std::optional<Refusal>()> write;
        std::optional<Refusal> refusal;
        QString english, arabic;
    };
    // These three builders return a write to be run later, in the loop. The target or role list is
    // copied into it, but the actor is held by reference, so the actor has to outlive the case
    // table, as mona and admin do.
    const auto create = [&](const User& actor, QStringList roleKeys) {
        return [&, roleKeys]() -> std::optional<Refusal> {
            const auto made = users().createUser(actor, with(makeUser("New", "new", "pw"), roleKeys));
            return made ? std::nullopt : std::optional<Refusal>(made.refusal());
        };
    };
    const auto update = [&](const User& actor, User target) {
        return [&, target]() -> std::optional<Refusal> {
            const auto changed = users().updateUser(actor, target);
            return changed ? std::nullopt : std::optional<Refusal>(changed.refusal());
        };
    };
    const auto remove = [&](const User& actor, User target) {
        return [&, target]() -> std::optional<Refusal> {
            const auto removed = users().deleteUser(actor, target);
            return removed ? std::nullopt : std::optional<Refusal>(removed.refusal());
        };
    };
    const Refusal notGrantable{RefusalCode::RoleNotGrantable, {reports}};
    const QString notGrantableEn = QStringLiteral("You may not give or take away the permission \"Reports\".");
    const QString notGrantableAr = QStringLiteral("لا يمكنك منح الصلاحية \"التقارير\" أو سحبها.");
    // The cases share one database and run in this order. The first stores the username "new"; the
    // second uses it again and still expects the role refusal. Mona lacks reports: she may leave
    // it on the auditor while renaming, but may neither add it to the clerk nor take it from the
    // auditor. The clerk is deleted last because earlier cases update it.
    const Case cases[] = {
        {"a role it holds to a new user", create(mona, {QStringLiteral("sell")}), std::nullopt, {}, {}},
        {"a role it lacks to a new user", create(mona, {QStringLiteral("sell"), reports}), notGrantable,
         notGrantableEn, notGrantableAr},
        {"a role it holds added", update(mona, with(clerk, {QStringLiteral("sell"), QStringLiteral("buy")})),
         std::nullopt, {}, {}},
        {"a role it lacks added", update(mona, with(clerk, {QStringLiteral("sell"), reports})), notGrantable,
         notGrantableEn, notGrantableAr},
        {"a role it lacks kept", update(mona, renamedAuditor), std::nullopt, {}, {}},
        {"a role it lacks taken away", update(mona, with(auditor, {})), notGrantable, notGrantableEn,
         notGrantableAr},
        {"an administrator changed", update(mona, with(boss, roles::allRoles())),
         Refusal{RefusalCode::UserNotManageable, {QStringLiteral("مدير")}},
         QStringLiteral("You may not change the user \"مدير\"."),
         QStringLiteral("لا يمكنك تعديل المستخدم \"\u2068مدير\u2069\".")},
        {"an administrator deleted", remove(mona, boss),
         Refusal{RefusalCode::AdministratorNotDeletable, {QStringLiteral("مدير")}},
         QStringLiteral("The administrator \"مدير\" cannot be deleted."),
         QStringLiteral("لا يمكن حذف المدير \"\u2068مدير\u2069\".")},
        {"an administrator deleted by one", remove(admin, boss),
         Refusal{RefusalCode::AdministratorNotDeletable, {QStringLiteral("مدير")}},
         QStringLiteral("The administrator \"مدير\" cannot be deleted."),
         QStringLiteral("لا يمكن حذف المدير \"\u2068مدير\u2069\".")},
        {"its own account deleted", remove(mona, mona), Refusal{RefusalCode::OwnAccountNotDeletable},
         QStringLiteral("You cannot delete your own account"), QStringLiteral("لا يمكنك حذف حسابك")},
        {"an administrator changed by one", update(admin, with(boss, roles::allRoles())), std::nullopt, {}, {}},
        {"a clerk deleted", remove(mona, clerk), std::nullopt, {}, {}},
    };
    // A refused write is checked four ways: the refusal itself, the users, the queue length and
    // the text in both languages. An accepted one is checked by the absence of a refusal, and its
    // effect stays in place for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = users().findUsers(Filter::all());
        const size_t queued = queuedRows(db()).size();
        const std::optional<Refusal> refused = c.write();
        EXPECT_EQ(refused, c.refusal);
        if (!c.refusal) continue;
        EXPECT_EQ(users().findUsers(Filter::all()), before);
        EXPECT_EQ(queuedRows(db()).size(), queued);
        EXPECT_EQ(refusalText(*refused, RefusalTexts::english()), c.english);
        EXPECT_EQ(refusalText(*refused, RefusalTexts::arabic()), c.arabic);
    }
    // The last case removed the clerk, while the boss outlived a refused deletion by mona and
    // another by an administrator.
    EXPECT_FALSE(users().findUser(*clerk.id));
    EXPECT_TRUE(users().findUser(*boss.id));
}

TEST_F(UserHelperTest, AuthenticateIsExactAndNeverComparesText)
{
    ASSERT_TRUE(users().createUser(manager, makeUser(QStringLiteral("Ali"), QStringLiteral("ali"), QStringLiteral("Pass1"))));
    EXPECT_TRUE(users().authenticateUser(QStringLiteral("ali"), QStringLiteral("Pass1")));
    // Near misses of Pass1: another case, a trailing space, an empty text and a missing last
    // character. The failing one is printed by the message after the check.
    for (const char* wrong : {"pass1", "Pass1 ", "", "Pass"})
        EXPECT_FALSE(users().authenticateUser(QStringLiteral("ali"), QString::fromUtf8(wrong))) << wrong;
    EXPECT_FALSE(users().authenticateUser(QStringLiteral("nobody"), QStringLiteral("Pass1")));
    // The stored hash itself is no password.
    const QString stored = users().findUserByUsername(QStringLiteral("ali"))->password;
    EXPECT_FALSE(users().authenticateUser(QStringLiteral("ali"), stored));
}

TEST_F(UserHelperTest, RepeatedFailuresMakeTheUserWaitLongerEachTime)
{
    ASSERT_TRUE(users().createUser(manager, makeUser(QStringLiteral("Ali"), QStringLiteral("ali"), QStringLiteral("right"))));
    // The helper reads its time from this function, which holds now by reference. Raising now
    // further down moves the helper's clock forward without any sleeping.
    qint64 now = 1000;
    users().clock = [&now] { return now; };
    // The first kFreeFailures wrong passwords cost nothing: the delay is read before each attempt
    // and is still 0. The last of them starts the first wait, of 1000.
    for (int i = 0; i < UserHelper::kFreeFailures; ++i) {
        EXPECT_EQ(users().retryDelay(QStringLiteral("ali")).count(), 0);
        EXPECT_FALSE(users().authenticateUser(QStringLiteral("ali"), QStringLiteral("wrong")));
    }
    EXPECT_EQ(users().retryDelay(QStringLiteral("ali")).count(), 1000);
    // While waiting even the right password is not checked.
    EXPECT_FALSE(users().authenticateUser(QStringLiteral("ali"), QStringLiteral("right")));
    // Other user names are not held up.
    EXPECT_EQ(users().retryDelay(QStringLiteral("other")).count(), 0);

    // The wait began at 1000 and lasts 1000, so at 2000 an attempt is checked again. It fails and
    // doubles the wait to 2000; at 4000 the right password is accepted and the delay drops back to
    // 0.
    now += 1000;
    EXPECT_FALSE(users().authenticateUser(QStringLiteral("ali"), QStringLiteral("wrong")));
    EXPECT_EQ(users().retryDelay(QStringLiteral("ali")).count(), 2000);
    now += 2000;
    EXPECT_TRUE(users().authenticateUser(QStringLiteral("ali"), QStringLiteral("right")));
    EXPECT_EQ(users().retryDelay(QStringLiteral("ali")).count(), 0);
}

TEST_F(UserHelperTest, FindsInInsertionOrderAndSearchesBothColumns)
{
    // Zed goes in first although it sorts last by name, so a list ordered by name would fail the
    // position checks below.
    for (const auto& [name, username] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("Zed"), QStringLiteral("zed")},
             {QStringLiteral("Amal"), QStringLiteral("cashier1")},
             {QStringLiteral("Bob"), QStringLiteral("bobby")}})
        ASSERT_TRUE(users().createUser(manager, makeUser(name, username, QStringLiteral("pw"))));
    const auto all = users().findUsers(Filter::all());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, QStringLiteral("Zed"));
    EXPECT_EQ(all[2].name, QStringLiteral("Bob"));
    // One value is bound for each placeholder. Amal matches through her username cashier1, not her
    // name, and the upper-case pattern still finds it because SQLite's LIKE ignores case for ASCII
    // letters.
    const Filter search("name LIKE ? OR username LIKE ?", {Json("%CASH%"), Json("%CASH%")});
    const auto found = users().findUsers(search);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, QStringLiteral("Amal"));
    EXPECT_EQ(users().countUsers(search), 1);
}

TEST_F(UserHelperTest, UpdateDeleteAndCloudWrites)
{
    const auto a = users().createUser(manager, makeUser(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("pw")));
    const auto b = users().createUser(manager, makeUser(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("pw")));
    User renamed = *b;
    renamed.username = QStringLiteral("a");
    // Unlike a creation, an update onto a taken username ends in the database's exception. The
    // copy then gets its own username back, so that the next update changes the name alone.
    EXPECT_THROW(users().updateUser(manager, renamed), SqliteError);
    renamed.username = QStringLiteral("b");
    renamed.name = QStringLiteral("Bee");
    ASSERT_TRUE(users().updateUser(manager, renamed));
    EXPECT_EQ(users().findUser(*b->id)->name, QStringLiteral("Bee"));

    // A's creation never went up: its deletion takes it off the queue. C's, once the
    // cloud has it, goes up as a deletion.
    const size_t waiting = queuedRows(db()).size();
    EXPECT_EQ(*users().deleteUser(manager, *a), 1);
    // Deleting a user who is already gone is not a refusal: the outcome succeeds and counts 0
    // rows.
    EXPECT_EQ(*users().deleteUser(manager, *a), 0);
    EXPECT_EQ(queuedRows(db()).size(), waiting - 1);
    for (const QueuedRow& row : queuedRows(db())) EXPECT_NE(row.recordId, *a->id);
    const auto c = users().createUser(manager, makeUser(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("pw")));
    // Emptying the queue puts c in the state of a user whose creation has already gone up, so its
    // deletion has no waiting creation to cancel and must be queued as DELETE.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    EXPECT_EQ(*users().deleteUser(manager, *c), 1);
    const std::vector<QueuedRow> queued{{"users", *c->id, "DELETE"}};
    EXPECT_EQ(queuedRows(db()), queued);

    // A server document carries its id as _id and here a plain password. The stored row must have
    // the password hashed and syncStatus 1.
    Json doc = {{"_id", "cloud1"}, {"name", "Cloud"}, {"username", "cloud"}, {"roles", Json::array({"sell", "buy"})},
                {"password", "typed"}, {"lastModified", "2025-01-01T10:00:00.000"}};
    users().applyServerUpsert(doc);
    auto cloud = users().findUser(QStringLiteral("cloud1"));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->syncStatus, 1);
    EXPECT_TRUE(isPasswordHash(cloud->password));
    // Marks the row as changed locally. The second server write still brings the new name but must
    // leave syncStatus at 0; setting it to 1 would drop the mark of the local change.
    db().execute(QStringLiteral("UPDATE users SET syncStatus = 0 WHERE id = 'cloud1'"));
    doc["name"] = "Cloud 2";
    users().applyServerUpsert(doc);
    cloud = users().findUser(QStringLiteral("cloud1"));
    EXPECT_EQ(cloud->name, QStringLiteral("Cloud 2"));
    EXPECT_EQ(cloud->syncStatus, 0);
    EXPECT_EQ(cloud->roles, (QStringList{QStringLiteral("sell"), QStringLiteral("buy")}));

    // A document without an id is passed over: the count stays at 2, namely b and cloud1, since a
    // and c were deleted above.
    Json noId = doc;
    noId.erase("_id");
    users().applyServerUpsert(noId);
    EXPECT_EQ(users().countUsers(Filter::all()), 2);
    // Deleting an id that is not stored does nothing. Deleting cloud1 leaves b, and the queue
    // still holds just c's deletion, so none of the server writes was queued to go back up.
    users().applyServerDelete(QStringLiteral("unknown"));
    users().applyServerDelete(QStringLiteral("cloud1"));
    EXPECT_EQ(users().countUsers(Filter::all()), 1);
    EXPECT_EQ(queuedRows(db()), queued);
}

}  // namespace
}  // namespace korval::test
