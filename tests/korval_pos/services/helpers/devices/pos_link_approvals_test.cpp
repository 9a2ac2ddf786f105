// The owner's list of linked devices and a link answered too late.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/lan/pos_router.h"

namespace korval::test {
namespace {

// Follows a link from linkPending through approval or expiry. A new PosLinkApprovals is made for
// each call, so whatever one call leaves for the next has to be in the database. Times are passed
// in by the tests, so expiry needs no waiting.
class PosLinkApprovalsTest : public ServiceFixture {
protected:
    PosLinkApprovals approvals() { return PosLinkApprovals(db()); }
    // The token is hashed from the nickname, so differently named terminals get different tokens.
    // EXPECT_TRUE does not stop the test, so a failed link returns an empty terminal instead of
    // reading a result that is not there.
    PosTerminal linkAt(const QString& nickname, const DateTime& at)
    {
        auto linked = approvals().linkPending(
            PosTerminal{.nickname = nickname, .token = PosRouter::hashToken(nickname), .registeredAt = at}, at);
        EXPECT_TRUE(linked);
        return linked ? *linked : PosTerminal{};
    }
    const User owner{.id = QStringLiteral("u-owner"), .roles = {QStringLiteral("settingsManage")}};
};

TEST_F(PosLinkApprovalsTest, TheListMarksWaitingLinksWithTheirCodeNewestFirst)
{
    const DateTime now = DateTime::now();
    const PosTerminal old = linkAt(QStringLiteral("Till"), now.addMs(-60000));
    const PosTerminal fresh = linkAt(QStringLiteral("Tablet"), now);
    // The older link is approved, and it must stay in the list, no longer pending and not revoked.
    ASSERT_TRUE(approvals().approve(owner, *old.id, now));

    const auto listed = approvals().listTerminals();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].terminal.id, fresh.id);
    EXPECT_TRUE(listed[0].pending);
    EXPECT_EQ(listed[0].code, PosLinkApprovals::linkCode(fresh.token));
    EXPECT_EQ(listed[0].code.size(), 6);
    EXPECT_EQ(listed[1].terminal.id, old.id);
    EXPECT_FALSE(listed[1].pending);
    EXPECT_FALSE(listed[1].terminal.revokedAt);

    // Renaming the table makes the read of the waiting links fail for certain.
    db().execute(QStringLiteral("ALTER TABLE pos_pending_links RENAME TO away"));
    EXPECT_THROW(approvals().listTerminals(), std::exception);  // said, not shown as an empty list
}

// A link left waiting past its life is not approved late: it is revoked and stays so.
TEST_F(PosLinkApprovalsTest, ALinkApprovedAfterItExpiredIsRefusedAndRevoked)
{
    const DateTime linked = DateTime::now();
    const PosTerminal till = linkAt(QStringLiteral("Till"), linked);
    // One second beyond the allowed life, counted from the moment of linking.
    const DateTime late = linked.addMs(PosLinkApprovals::kPendingLifeMs + 1000);
    // The call is refused and yet changes the tables: the link stops waiting, its token no longer
    // finds an active terminal, and the list still shows it with a revocation time.
    EXPECT_EQ(approvals().approve(owner, *till.id, late).refusals(), (Refusals{{RefusalCode::RecordMissing, {}}}));
    EXPECT_FALSE(approvals().isPending(*till.id));
    EXPECT_FALSE(service().posTerminalHelper->findActiveByToken(till.token));
    EXPECT_TRUE(approvals().listTerminals().front().terminal.revokedAt);
}

}  // namespace
}  // namespace korval::test
