// The fee catalogue: its lists, stamped writes, the screens' refresh after commit and
// that nothing of it is queued for upload.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/fee_definition_helper.h"

namespace korval {

// The raw writes under the settings' checked ones, reached as those reach them.
struct FeeRawWrites {
    FeeDefinitionHelper& fees;
    Outcome<FeeDefinition> createFee(const FeeDefinition& fee) { return fees.createFee(fee); }
    Outcome<FeeDefinition> updateFee(const FeeDefinition& fee) { return fees.updateFee(fee); }
    // Returns the number of rows removed. The checked overload of the same name takes the acting
    // user first and returns an Outcome instead.
    int deleteFee(const QString& id) { return fees.deleteFee(id); }
};

}  // namespace korval

namespace korval::test {
namespace {

class FeeDefinitionHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Stands in for an open screen: a callback registered for the fee table that only counts.
        // It captures the fixture, and it needs the service that the base SetUp provides.
        service().databaseListener->uiCallbacks[QStringLiteral("fee_definitions")].push_back([this] { ++refreshes; });
    }

    FeeDefinitionHelper& fees() { return *service().feeDefinitionHelper; }
    FeeRawWrites raw() { return FeeRawWrites{fees()}; }

    // The default sort order of 9999 places a fee behind those with small explicit positions. The
    // id is left unset, so saving the result creates a new row.
    static FeeDefinition fee(const QString& name, int sortOrder = 9999, bool active = true)
    {
        FeeDefinition f;
        f.name = name;
        f.nameEn = name + QStringLiteral(" (en)");
        f.calcMode = QStringLiteral("percentOfNet");
        f.percent = 10;
        f.accountId = QStringLiteral("acc-421");
        f.sortOrder = sortOrder;
        f.isActive = active;
        return f;
    }

    // Seeds through the raw write, so no acting user is needed. It also raises refreshes by one,
    // which is why tests reset the counter after seeding.
    FeeDefinition created(const FeeDefinition& f)
    {
        const Outcome<FeeDefinition> stored = raw().createFee(f);
        EXPECT_TRUE(stored);
        return stored ? *stored : FeeDefinition{};
    }

    static QStringList names(const std::vector<FeeDefinition>& list)
    {
        QStringList out;
        for (const auto& f : list) out << f.name;
        return out;
    }

    // Counts the notifications for fee_definitions since the test began or last set it to zero.
    int refreshes = 0;
};

TEST_F(FeeDefinitionHelperTest, ListsOrderBySortOrderThenNameAndTheActiveListLeavesOutInactiveFees)
{
    // B goes in before A at the same position 2, so only sorting by name can put A first. C leads
    // the full list with position 1 and D closes it with the default 9999.
    created(fee(QStringLiteral("B"), 2));
    created(fee(QStringLiteral("A"), 2));
    created(fee(QStringLiteral("C"), 1, /*active=*/false));
    created(fee(QStringLiteral("D")));

    EXPECT_EQ(names(fees().findFees()), QStringList({"C", "A", "B", "D"}));
    EXPECT_EQ(names(fees().findFees(/*activeOnly=*/true)), QStringList({"A", "B", "D"}));
    // Counts active fees only: four are stored and C is inactive.
    EXPECT_EQ(fees().countFees(), 3);
}

TEST_F(FeeDefinitionHelperTest, CreateStampsTheRowAndRefreshesScreensOnlyOnceCommitted)
{
    FeeDefinition input = fee(QStringLiteral("Service"));
    // Both stamps are set to values the write must replace: the stored row has to show status 0
    // and a current time, not 1 and the year 2020.
    input.syncStatus = 1;
    input.lastModified = *DateTime::local(2020, 1, 1);
    const DateTime before = DateTime::now();

    {
        // Encloses the helper's write in a transaction that is never committed. Leaving the block
        // rolls it back, and the notification held until commit is dropped with it.
        SqliteDatabase::Transaction outer(db());
        ASSERT_TRUE(raw().createFee(input));
        EXPECT_EQ(refreshes, 0);
        // rolled back: no row, no refresh
    }
    EXPECT_TRUE(fees().findFees().empty());
    EXPECT_EQ(refreshes, 0);

    const FeeDefinition stored = created(input);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(input.id);
    ASSERT_TRUE(stored.id);
    EXPECT_EQ(stored.syncStatus, 0);
    // Allows the stamp to lie up to one millisecond before the time taken at the start.
    EXPECT_GE(stored.lastModified, before.addMs(-1));
    EXPECT_EQ(stored.name, input.name);
    EXPECT_EQ(stored.calcMode, QStringLiteral("percentOfNet"));
    EXPECT_EQ(stored.accountId, QStringLiteral("acc-421"));
    EXPECT_EQ(fees().findFee(*stored.id)->toMap(), stored.toMap());
    EXPECT_FALSE(fees().findFee(QStringLiteral("unknown")));

    // A taken id is a database error for the caller, and nobody is told.
    FeeDefinition again = input;
    again.id = stored.id;
    // Unlike the document helpers, the raw write lets the database error through as an exception,
    // so its caller has to handle it.
    EXPECT_THROW(raw().createFee(again), SqliteError);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(FeeDefinitionHelperTest, UpdateRewritesAStoredFeeAndRefusesOneWithoutAStoredId)
{
    FeeDefinition stored = created(fee(QStringLiteral("Service"), 5));
    refreshes = 0;

    FeeDefinition withoutId = stored;
    // An update without an id must be refused and not turned into an insert; the same goes for the
    // unknown id below. The list that still holds only "Service" confirms both.
    withoutId.id.reset();
    withoutId.name = QStringLiteral("Changed");
    EXPECT_FALSE(raw().updateFee(withoutId));
    FeeDefinition unknown = stored;
    unknown.id = QStringLiteral("unknown");
    EXPECT_FALSE(raw().updateFee(unknown));
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(names(fees().findFees()), QStringList({"Service"}));

    // Changes the row behind the helper's back and triggers no notification, so the single refresh
    // counted below belongs to the update.
    db().execute(QStringLiteral("UPDATE fee_definitions SET syncStatus = 1"));
    FeeDefinition changed = stored;
    changed.name = QStringLiteral("Changed");
    changed.isActive = false;
    const auto saved = raw().updateFee(changed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Changed"));
    EXPECT_FALSE(saved->isActive);
    EXPECT_EQ(saved->syncStatus, 0);
    EXPECT_EQ(refreshes, 1);
    // The one stored fee has just become inactive, and the count covers active fees only.
    EXPECT_EQ(fees().countFees(), 0);
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(FeeDefinitionHelperTest, ADeletedFeeLeavesEveryListAndTheActiveCount)
{
    const FeeDefinition gone = created(fee(QStringLiteral("Gone"), 1));
    created(fee(QStringLiteral("Kept"), 2));
    refreshes = 0;

    EXPECT_EQ(raw().deleteFee(*gone.id), 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(fees().findFee(*gone.id));
    EXPECT_EQ(names(fees().findFees()), QStringList({"Kept"}));
    EXPECT_EQ(names(fees().findFees(true)), QStringList({"Kept"}));
    EXPECT_EQ(fees().countFees(), 1);

    // Deleting nothing reports 0 rows and must not refresh the screens.
    EXPECT_EQ(raw().deleteFee(QStringLiteral("unknown")), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(queuedRows(db()).empty());
}

// The settings page saves and deletes fees only for a user who may change the settings.
TEST_F(FeeDefinitionHelperTest, SettingsWritesOfAFeeNeedTheSettingsRoleAndNameTheirRefusals)
{
    const User manager =
        actingUser(QStringLiteral("u-m"), QStringLiteral("Manager"), {QStringLiteral("settingsManage")});
    const User cashier = actingUser(QStringLiteral("u-c"), QStringLiteral("Cashier"), {QStringLiteral("sell")});
    const FeeDefinition stored = created(fee(QStringLiteral("Service")));
    FeeDefinition renamed = stored;
    renamed.name = QStringLiteral("Service charge");
    FeeDefinition badPercent = fee(QStringLiteral("Delivery"));
    // Everything else in this fee is valid, so the out-of-range percent is the only refusal to
    // expect.
    badPercent.percent = 150;
    const Refusals noRole{{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}};
    struct Case {
        const char* name;
        // Kept as a closure so that the write runs inside the loop, after the digest is taken. The
        // closures capture locals by reference and must not outlive this test.
        std::function<Refusals()> write;
        Refusals expected;
    };
    const Case cases[] = {
        {"create without the role", [&] { return fees().saveFee(cashier, fee(QStringLiteral("New"))).refusals(); },
         noRole},
        {"update without the role", [&] { return fees().saveFee(cashier, renamed).refusals(); }, noRole},
        {"delete without the role", [&] { return fees().deleteFee(cashier, *stored.id).refusals(); }, noRole},
        {"a percent above 100", [&] { return fees().saveFee(manager, badPercent).refusals(); },
         {{RefusalCode::PercentOutOfRange, {QStringLiteral("percent"), QStringLiteral("150")}}}},
        {"delete what is not stored",
         [&] { return fees().deleteFee(manager, QStringLiteral("no-such-fee")).refusals(); },
         {{RefusalCode::RecordMissing}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Digests taken on both sides of each refused write show that it changed no table content,
        // not just that it returned a refusal.
        const auto before = digestTables(db());
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(digestTables(db()), before);
    }
    // The fee carries a stored id, so this save updates it; the one below has none and is added as
    // a new row.
    const Outcome<FeeDefinition> saved = fees().saveFee(manager, renamed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fees().findFee(*stored.id)->name, QStringLiteral("Service charge"));
    const Outcome<FeeDefinition> added = fees().saveFee(manager, fee(QStringLiteral("Delivery")));
    ASSERT_TRUE(added);
    EXPECT_EQ(*fees().deleteFee(manager, *added->id), 1);
    EXPECT_FALSE(fees().findFee(*added->id));
}

}  // namespace
}  // namespace korval::test
