// The cost-accounting switch and its reserved accounts on a real chart: what seeding
// creates, retires, takes back and warns about, and that it is safe to repeat.
#include "production_fixture.h"

namespace korval::test {
namespace {

// Checks the cost-accounting switch and the seeding of its reserved accounts against the stored
// chart, the ledger's cached accounts and the returned report. Each test arranges the chart first,
// turns the switch on as manager and then seeds, because seeding is refused while the switch is
// off. Accounts changed with plain SQL bypass the ledger's cache, so those tests reload it before
// the next call.
class ManufacturingHelperTest : public ProductionFixture {
protected:
    QStringList numbersOf(const std::vector<Account>& accounts)
    {
        QStringList out;
        for (const Account& a : accounts) out << a.accountNo;
        return out;
    }
    // Reads the stored row, not the ledger's cached account. The account must exist, because the
    // query result is dereferenced unchecked.
    bool archived(const char* accountNo)
    {
        return (*db().queryOne(QStringLiteral("SELECT archived FROM accounts WHERE accountNo = ?"), {accountNo}))["archived"] == 1;
    }
};

TEST_F(ManufacturingHelperTest, SeedingRefusesWhileOffAndWithoutTheRightChangingNothing)
{
    const auto before = digestTables(db());
    EXPECT_EQ(manufacturing().ensureSeededAccounts(manager).refusal(), Refusal{RefusalCode::CostAccountingDisabled});
    EXPECT_EQ(manufacturing().setCostAccountingEnabled(producer, true).refusal(),
              (Refusal{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}));
    // The switch is still off here, yet the missing role is what gets reported, so the right is
    // checked ahead of the switch.
    EXPECT_EQ(manufacturing().ensureSeededAccounts(producer).refusal().code, RefusalCode::MissingRole);
    EXPECT_EQ(digestTables(db()), before);
}

TEST_F(ManufacturingHelperTest, SeedingCreatesTheFourAccountsRetiresEmptyOldOnesAndIsSafeToRepeat)
{
    // The last argument is the balance. 0.004 is less than half a cent and counts as empty, so 130
    // is archived; 132 holds -25 and must be kept and reported instead.
    insertAccounts({sampleAccount(QStringLiteral("acc-130"), QStringLiteral("130"), QStringLiteral("debtor"), QStringLiteral("1"), 0.004),
                    sampleAccount(QStringLiteral("acc-132"), QStringLiteral("132"), QStringLiteral("debtor"), QStringLiteral("1"), -25)});
    ASSERT_TRUE(manufacturing().setCostAccountingEnabled(manager, true));
    const Outcome<SeedAccountsReport> first = manufacturing().ensureSeededAccounts(manager);
    ASSERT_TRUE(first) << ::testing::PrintToString(first.refusals());
    EXPECT_EQ(numbersOf(first->created), (QStringList{"1241", "1242", "547", "548"}));
    EXPECT_EQ(first->created[1].name, QStringLiteral("إنتاج تام"));
    EXPECT_EQ(first->created[2].parentNo, QStringLiteral("54"));
    EXPECT_EQ(first->created[2].subType, QStringLiteral("trading"));
    EXPECT_EQ(first->archived, QStringList{"130"});
    ASSERT_EQ(first->warnings.size(), 1u);
    EXPECT_EQ(first->warnings[0].kind, SeedAccountsReport::Warning::Kind::SkippedWithBalance);
    EXPECT_EQ(first->warnings[0].accountNo, QStringLiteral("132"));
    EXPECT_DOUBLE_EQ(first->warnings[0].balance, -25);
    EXPECT_TRUE(archived("130"));
    EXPECT_FALSE(archived("132"));
    EXPECT_TRUE(service().ledger().accountByNo(QStringLiteral("548")));

    // Off and on again: everything stands, the balance of 132 too.
    ASSERT_TRUE(manufacturing().setCostAccountingEnabled(manager, false));
    ASSERT_TRUE(manufacturing().setCostAccountingEnabled(manager, true));
    // Plain SQL does not reach the ledger's cache. Without the reload below, seeding could still
    // see -25 and skip 132 again.
    db().execute(QStringLiteral("UPDATE accounts SET balance = 0 WHERE accountNo = '132'"));
    service().ledger().reloadAccounts();
    const auto second = manufacturing().ensureSeededAccounts(manager);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->archived, QStringList{"132"});
    const auto third = manufacturing().ensureSeededAccounts(manager);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->noOp());
    // The fixture's 124, the two old accounts and the four seeded ones come on top of the standard
    // chart. Archiving keeps the rows, so 130 and 132 still count.
    EXPECT_EQ(rowCount("accounts"), long(standardChartOfAccounts().size()) + 1 + 2 + 4);
}

TEST_F(ManufacturingHelperTest, AnArchivedReservedAccountIsTakenBackWithItsBalanceAndAMissingParentIsReported)
{
    Account finished = sampleAccount(QStringLiteral("acc-1242"), QStringLiteral("1242"), QStringLiteral("debtor"),
                                     QStringLiteral("124"), 3);
    finished.archived = true;
    insertAccounts({finished});
    // 547 and 548 belong under 54, so with it gone neither can be created.
    db().execute(QStringLiteral("DELETE FROM accounts WHERE accountNo IN ('54', '541')"));
    service().ledger().reloadAccounts();
    ASSERT_TRUE(manufacturing().setCostAccountingEnabled(manager, true));
    // Emptied so that the queued update looked for below can only come from seeding.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    const auto report = manufacturing().ensureSeededAccounts(manager);
    ASSERT_TRUE(report) << ::testing::PrintToString(report.refusals());
    EXPECT_EQ(report->restored, QStringList{"1242"});
    EXPECT_EQ(numbersOf(report->created), QStringList{"1241"});
    // One warning each for 547 and 548. The call still succeeds, and the accounts it could handle
    // stay done.
    ASSERT_EQ(report->warnings.size(), 2u);
    EXPECT_EQ(report->warnings[0].kind, SeedAccountsReport::Warning::Kind::CreateFailed);
    EXPECT_EQ(report->warnings[0].accountNo, QStringLiteral("547"));
    EXPECT_EQ(report->warnings[0].parentNo, QStringLiteral("54"));
    EXPECT_FALSE(archived("1242"));
    EXPECT_DOUBLE_EQ(balanceOf("1242"), 3);
    EXPECT_FALSE(service().ledger().accountByNo(QStringLiteral("1242"))->archived);
    const auto queued = queuedRows(db());
    EXPECT_NE(std::find(queued.begin(), queued.end(), QueuedRow{"accounts", "acc-1242", "UPDATE"}), queued.end());
    // The standard chart loses 54 and 541 and gains the fixture's 124, the restored 1242 and the
    // new 1241.
    EXPECT_EQ(rowCount("accounts"), long(standardChartOfAccounts().size()) - 2 + 1 + 1 + 1);

    // A run now posts on the account taken back.
    const Outcome<ProductionRun> run = production().postProduceN(producer, item("P"), 1);
    ASSERT_TRUE(run) << ::testing::PrintToString(run.refusals());
    // One P costs 2 × 1.50 + 0.5 × 6.00 + 0.25 × 8 + 0.50 = 8.50, added to the 3 the account held
    // while archived.
    EXPECT_DOUBLE_EQ(balanceOf("1242"), 3 + 8.5);
}

}  // namespace
}  // namespace korval::test
