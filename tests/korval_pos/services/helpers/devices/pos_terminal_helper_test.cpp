// LAN terminals: linking under a token digest, the token check of each request, the
// contact time and revocation.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_shared/utils/log.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace korval::test {
namespace {

// Links, checks and revokes terminals against the fixture's database, then reads the rows back
// with plain SQL so that what is stored is judged apart from what the helper returns. Two tests
// without a database pin the digest and the token generator that the others build on. A terminal
// enters through linkTerminal, which makes the token itself, or through createTerminal, which
// takes a finished digest; checkDeviceToken then gets the plain token and finds the row by its
// digest. The actor's roles decide who may create and who may revoke, and the two need different
// roles.
class PosTerminalHelperTest : public ServiceFixture {
protected:
    PosTerminalHelper& terminals() { return *service().posTerminalHelper; }
    // Who may accept a terminal at once.
    const User owner = actingUser(QStringLiteral("u-owner"), QStringLiteral("Owner"), {QStringLiteral("settingsManage")});

    // Builds a record that is not yet stored: its id stays empty until createTerminal gives one.
    // The second argument must already be hashed if the token is to be checked later, because
    // checkDeviceToken hashes what it receives; a row holding the plain "t" would not be found by
    // presenting "t".
    static PosTerminal terminal(const QString& nickname, const QString& digest, DateTime registeredAt = DateTime::now())
    {
        return PosTerminal{.nickname = nickname, .token = digest, .registeredAt = registeredAt};
    }

    Json storedRow(const QString& id)
    {
        // The result is dereferenced unchecked, so the id must belong to a stored row.
        return *db().queryOne(QStringLiteral("SELECT * FROM pos_terminals WHERE id = ?"), {jText(id)});
    }
};

TEST(PosRouterTokenTest, HashTokenIsTheLowerCaseHexSha256OfTheUtf8Bytes)
{
    // "abc" has the same bytes in Latin-1 and UTF-8, so it cannot show which encoding is hashed;
    // the Arabic row can.
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        {QStringLiteral("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QStringLiteral("جهاز-٤"), "b42243f80ae1f57739421c5f3779d6394ef9922e284cdbebdb28de8f03d09be3"},
        {QString(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const auto& c : cases) EXPECT_EQ(PosRouter::hashToken(c.text), QLatin1String(c.digest)) << ss(c.text);
}

TEST(PosRouterTokenTest, DeviceTokensAreVersionFourUuidsWithoutHyphensAndDoNotRepeat)
{
    // The lengths add up to 32: 12 hex digits, the version digit 4, 3 more, a variant digit from 8
    // to b, then 15. Upper case does not match.
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = PosRouter::newDeviceToken();
        EXPECT_TRUE(shape.match(token).hasMatch()) << ss(token);
        seen.insert(token);
    }
    // A set drops duplicates, so 200 entries after 200 inserts mean that no token came twice.
    EXPECT_EQ(seen.size(), 200);
}

TEST_F(PosTerminalHelperTest, ALinkedTerminalIsKnownByTheDigestOfItsTokenOnly)
{
    // The result carries the plain token beside the record. The row keeps only the digest, so the
    // token cannot be read back from the database afterwards.
    const auto linked = PosRouter::linkTerminal(owner, terminals(), QStringLiteral("Till 2"));
    ASSERT_TRUE(linked && linked->terminal.id);
    const QString token = linked->deviceToken;
    const QString digest = PosRouter::hashToken(token);

    // Only the digest reaches the database.
    const Json row = storedRow(*linked->terminal.id);
    EXPECT_EQ(qs(row["token"].get<std::string>()), digest);
    EXPECT_EQ(linked->terminal.token, digest);
    EXPECT_EQ(qs(row["nickname"].get<std::string>()), QStringLiteral("Till 2"));
    EXPECT_TRUE(row["revokedAt"].is_null());

    const auto accepted = PosRouter::checkDeviceToken(terminals(), token);
    ASSERT_TRUE(accepted.accepted());
    EXPECT_EQ(accepted.terminal->id, linked->terminal.id);
    EXPECT_EQ(accepted.status, 200);

    // An absent and an empty header share one error, and a wrong token gets the same text as a
    // revoked one, so the answer does not tell the two apart. The upper-case token fails because
    // its bytes, and so its digest, differ once it contains a letter.
    const struct {
        std::optional<QString> header;
        const char* error;
    } refused[] = {
        {std::nullopt, "missing device token"},
        {QString(), "missing device token"},
        {digest, "invalid or revoked device token"},  // the stored digest is not a token
        {token.toUpper(), "invalid or revoked device token"},
        {PosRouter::newDeviceToken(), "invalid or revoked device token"},
    };
    for (const auto& r : refused) {
        const auto check = PosRouter::checkDeviceToken(terminals(), r.header);
        EXPECT_FALSE(check.accepted()) << ss(r.header.value_or("<absent>"));
        EXPECT_EQ(check.status, 401);
        EXPECT_EQ(check.error, QLatin1String(r.error));
    }
}

TEST_F(PosTerminalHelperTest, CreateWritesTheRecordAsItIsAndRefusesATakenDigest)
{
    PosTerminal input = terminal(QStringLiteral("Till 1"), PosRouter::hashToken(QStringLiteral("t1")),
                                 *DateTime::local(2025, 4, 1, 9, 30));
    // The sync status and the modification time are set by hand so that a helper stamping its own
    // values over them would fail the comparisons below.
    input.syncStatus = 3;
    input.lastModified = *DateTime::local(2025, 4, 1, 9, 31);
    const auto created = terminals().createTerminal(owner, input);
    ASSERT_TRUE(created && created->id);
    // The new id appears only in the returned record; the caller's input is left without one,
    // which is why the expected record is the input plus that id.
    EXPECT_FALSE(input.id);
    PosTerminal expected = input;
    expected.id = created->id;
    EXPECT_EQ(*created, expected);
    EXPECT_EQ(PosTerminal::fromMap(storedRow(*created->id)), expected);

    // A terminal accepted without anybody's approval: only by whoever may approve one.
    for (const QStringList& roles : {QStringList{}, QStringList{QStringLiteral("posManage"), QStringLiteral("sell")}}) {
        // The table digests are taken before both refused calls and compared after them, so a row
        // written by either would show. The second role list holds posManage, which is enough to
        // revoke a terminal but not to create one.
        const auto before = digestTables(db());
        const User clerk = actingUser(QStringLiteral("u-c"), QStringLiteral("Clerk"), roles);
        EXPECT_EQ(terminals().createTerminal(clerk, terminal(QStringLiteral("Sneaky"), PosRouter::hashToken("x"))).refusals(),
                  (Refusals{{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}}));
        EXPECT_FALSE(PosRouter::linkTerminal(clerk, terminals(), QStringLiteral("Sneaky")));
        EXPECT_EQ(digestTables(db()), before);
    }

    // The capture has to exist before the call whose log line it should hold.
    LogCapture log;
    // The nickname differs and the digest is the same, so the digest alone causes the refusal. The
    // database's UNIQUE constraint catches it, and the helper logs that error and turns it into a
    // refusal.
    EXPECT_EQ(terminals().createTerminal(owner, terminal(QStringLiteral("Copy"), input.token)).refusals(),
              (Refusals{{RefusalCode::TerminalTokenTaken}}));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("PosTerminalHelper.createTerminal error: UNIQUE constraint failed")))
        << ss(log.lines().join("\n"));
    EXPECT_EQ(terminals().findAll().size(), 1u);
}

TEST_F(PosTerminalHelperTest, AContactSetsLastSeenAndLeavesLastModified)
{
    const auto created =
        terminals().createTerminal(owner, terminal(QStringLiteral("Till"), PosRouter::hashToken(QStringLiteral("t"))));
    ASSERT_TRUE(created);
    const DateTime before = DateTime::now();
    const auto check = PosRouter::checkDeviceToken(terminals(), QStringLiteral("t"));
    ASSERT_TRUE(check.accepted());

    const PosTerminal after = PosTerminal::fromMap(storedRow(*created->id));
    ASSERT_TRUE(after.lastSeenAt);
    // One millisecond of slack: with a start at 10:00:00.500, a stored contact time from
    // 10:00:00.499 on passes.
    EXPECT_GE(*after.lastSeenAt, before.addMs(-1));
    // A contact is not an edit of the record, so the modification time must stay as it was at
    // creation.
    EXPECT_EQ(after.lastModified, created->lastModified);
    EXPECT_FALSE(after.revokedAt);
}

TEST_F(PosTerminalHelperTest, ARevokedTerminalIsListedButNoLongerAccepted)
{
    const QString digest = PosRouter::hashToken(QStringLiteral("secret"));
    // The fixed dates decide the order of the list checked at the end: Lost, from February, comes
    // before Kept, from January. Kept also shows that a revocation touches one terminal only.
    const auto kept = terminals().createTerminal(owner, 
        terminal(QStringLiteral("Kept"), PosRouter::hashToken(QStringLiteral("other")), *DateTime::local(2025, 1, 1)));
    const auto revoked = terminals().createTerminal(owner, terminal(QStringLiteral("Lost"), digest, *DateTime::local(2025, 2, 1)));
    ASSERT_TRUE(kept && revoked);
    ASSERT_TRUE(terminals().findActiveByToken(digest));

    const DateTime before = DateTime::now();
    // This actor could create a terminal but not revoke one, which takes posManage. The digest is
    // looked up again afterwards to show that the refusal left the terminal active.
    const User cashier{.id = QStringLiteral("u-c"), .roles = {QStringLiteral("sell"), QStringLiteral("settingsManage")}};
    EXPECT_EQ(terminals().revokeTerminal(cashier, *revoked->id).refusals(),
              (Refusals{{RefusalCode::MissingRole, {QStringLiteral("posManage")}}}));
    EXPECT_TRUE(terminals().findActiveByToken(digest));
    const User manager{.id = QStringLiteral("u-pos"), .roles = {QStringLiteral("posManage")}};
    EXPECT_EQ(*terminals().revokeTerminal(manager, *revoked->id), 1);
    // An unknown id is not a refusal: the call succeeds and reports 0 terminals found.
    EXPECT_EQ(*terminals().revokeTerminal(manager, QStringLiteral("unknown")), 0);
    // Revoked again (a second click, a second manager): found, and the first date stays.
    const auto firstRevoke = db().queryOne(QStringLiteral("SELECT revokedAt, lastModified FROM pos_terminals WHERE id = ?"),
                                           {jText(*revoked->id)});
    // Lets the clock move on; within the same millisecond a second stamp would equal the first,
    // and the comparison would pass even if the dates had been rewritten.
    QTest::qWait(5);
    EXPECT_EQ(*terminals().revokeTerminal(manager, *revoked->id), 1);
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT revokedAt, lastModified FROM pos_terminals WHERE id = ?"),
                            {jText(*revoked->id)}),
              firstRevoke);

    EXPECT_FALSE(terminals().findActiveByToken(digest));
    EXPECT_EQ(PosRouter::checkDeviceToken(terminals(), QStringLiteral("secret")).error,
              QStringLiteral("invalid or revoked device token"));
    EXPECT_TRUE(terminals().findActiveByToken(kept->token));

    const auto all = terminals().findAll();  // newest link first
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, revoked->id);
    ASSERT_TRUE(all[0].revokedAt);
    EXPECT_GE(*all[0].revokedAt, before.addMs(-1));
    // Revoking, unlike a contact, counts as a change of the record, and both columns carry the
    // same time.
    EXPECT_EQ(all[0].lastModified, *all[0].revokedAt);
    EXPECT_EQ(all[1].id, kept->id);
    EXPECT_FALSE(all[1].revokedAt);
    // Neither linking nor revoking leaves a queued row behind.
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(PosTerminalHelperTest, AFailedListIsLoggedAndEmpty)
{
    ASSERT_TRUE(terminals().createTerminal(owner, terminal(QStringLiteral("Till"), QStringLiteral("d"))));
    // The write succeeds, and the text fails only when findAll turns the row into a record. That
    // one row empties the whole list, and the error goes to the log instead of the caller.
    db().execute(QStringLiteral("UPDATE pos_terminals SET registeredAt = 'not a date'"));
    LogCapture log;
    EXPECT_TRUE(terminals().findAll().empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("PosTerminalHelper.findAll error: "))) << ss(log.lines().join("\n"));
}

}  // namespace
}  // namespace korval::test
