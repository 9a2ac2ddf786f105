// The shop's settings on the device record (its tax, the global discount, the cost
// rates) refuse every value they may not hold, each with its code, leaving every table
// as it was; the cloud's record of the shop passes the same rules.
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/value_cases.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/models/device.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// Opens a service that already holds a device record and pushes its settings past their limits
// through DeviceHelper. Each refused write is checked for its exact Refusal, and the record is
// then put through createDevice as well, so both ways in must keep the same rules. The later tests
// cover the global discount, which writes the record and the category switches in one call, and
// the role each write needs.
class DeviceValuesTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
    }
    DeviceHelper& devices() { return *service().deviceHelper; }
};

TEST_F(DeviceValuesTest, TheShopSettingsHoldNoImpossibleFigure)
{
    // The good record is copied before anything changes: each case starts from it, and it is
    // stored again at the end of each round.
    const Device stored = *devices().getDevice();
    struct Case {
        const char* name;
        std::function<void(Device&)> change;
        Refusal refusal;
    };
    // NaN compares false with every number, so a check written as "below 0 or above 100" would let
    // it through; that is why it has its own cases beside the infinities. The last argument is the
    // value as text, and 1e15 must appear in full digits, not with an exponent.
    const Case cases[] = {
        {"tax +inf", [](Device& d) { d.taxPerc = kInf; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "inf")},
        {"tax NaN", [](Device& d) { d.taxPerc = kNaN; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "nan")},
        {"tax -1", [](Device& d) { d.taxPerc = -1; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "-1")},
        {"tax 100.01", [](Device& d) { d.taxPerc = 100.01; }, ruleRefusal(RefusalCode::PercentOutOfRange, "taxPercent", "100.01")},
        {"global discount -inf", [](Device& d) { d.globalDiscountPerc = -kInf; },
         ruleRefusal(RefusalCode::PercentOutOfRange, "globalDiscountPercent", "-inf")},
        {"labour rate NaN", [](Device& d) { d.defaultLaborRate = kNaN; }, ruleRefusal(RefusalCode::AmountOutOfRange, "laborRate", "nan")},
        {"machine rate 1e15", [](Device& d) { d.defaultMachineRate = 1e15; },
         ruleRefusal(RefusalCode::AmountOutOfRange, "machineRate", "1000000000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each round, so that one case's bad figure cannot cause the next case's
        // refusal.
        Device device = stored;
        c.change(device);
        expectRefused<Device>(db(), [&] { return devices().updateDevice(shopOwner(), device); }, {c.refusal});
        // The cloud's record of a shop, on a fresh installation.
        db().execute(QStringLiteral("DELETE FROM device"));
        // The row is deleted first because createDevice refuses whenever a device exists, which
        // would hide whether the value was the reason. The digest is taken after the delete, so it
        // describes the tables without the record.
        const auto empty = digestTables(db());
        EXPECT_FALSE(devices().createDevice(device));
        EXPECT_EQ(digestTables(db()), empty);
        // The unchanged record is accepted on the same empty table, so the refusal above came from
        // the changed figure alone. This also puts back the row that updateDevice needs in the
        // next round.
        ASSERT_TRUE(devices().createDevice(stored));
    }
}

TEST_F(DeviceValuesTest, TheGlobalDiscountIsAPercentage)
{
    const User manager = actingUser(QStringLiteral("u-m"), QStringLiteral("Manager"), {QStringLiteral("settingsManage")});
    // The finite cases lie half a point outside 0 to 100 on either side. The text serves both as
    // the trace name and as the value expected in the refusal.
    const struct {
        double percent;
        const char* shown;
    } cases[] = {{kInf, "inf"}, {kNaN, "nan"}, {-0.5, "-0.5"}, {100.5, "100.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        expectRefused<Device>(
            db(), [&] { return devices().saveGlobalDiscount(manager, c.percent, {}, *service().categoryHelper); },
            {ruleRefusal(RefusalCode::PercentOutOfRange, "globalDiscountPercent", c.shown)});
    }
    // The upper bound is inclusive: 100 is saved where 100.5 was refused. The empty list switches
    // no category.
    const Outcome<Device> full = devices().saveGlobalDiscount(manager, 100, {}, *service().categoryHelper);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->globalDiscountPerc, 100);
}

// The settings' writes of the shop record belong to whoever may change the settings; a
// discount naming a category that is gone changes nothing, the record included.
TEST_F(DeviceValuesTest, SettingsWritesOfTheRecordNeedTheSettingsRole)
{
    const User manager =
        actingUser(QStringLiteral("u-m"), QStringLiteral("Manager"), {QStringLiteral("settingsManage")});
    const User cashier = actingUser(QStringLiteral("u-c"), QStringLiteral("Cashier"), {QStringLiteral("sell")});
    CategoryHelper& categories = *service().categoryHelper;
    const auto drinks = categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("Drinks")});
    ASSERT_TRUE(drinks);
    // The cashier and the manager send this same record, so only the role can explain the
    // different results.
    Device renamed = *devices().getDevice();
    renamed.shopName = QStringLiteral("Nile Corner");
    const Refusals noRole{{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}};
    struct Case {
        const char* name;
        std::function<Outcome<Device>()> write;
        Refusals expected;
    };
    // The writes are kept as lambdas so that they run inside expectRefused and not while the table
    // is being built.
    const Case cases[] = {
        {"the record", [&] { return devices().updateDevice(cashier, renamed); }, noRole},
        {"cost accounting", [&] { return devices().setCostAccounting(cashier, true); }, noRole},
        {"the discount", [&] { return devices().saveGlobalDiscount(cashier, 10, {}, categories); }, noRole},
        {"a category that is gone",
         [&] {
             // The existing category comes first on purpose. A save that worked through the list
             // one by one would already have switched Drinks on when it reached "gone", and the
             // refusal must leave that undone too.
             const std::vector<std::pair<QString, bool>> switches{{*drinks->id, true}, {QStringLiteral("gone"), true}};
             return devices().saveGlobalDiscount(manager, 10, switches, categories);
         },
         {{RefusalCode::RecordMissing}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused<Device>(db(), c.write, c.expected);
    }
    // The writes refused to the cashier now go through for a user whose one role is
    // settingsManage.
    ASSERT_TRUE(devices().updateDevice(manager, renamed));
    EXPECT_EQ(devices().getDevice()->shopName, QStringLiteral("Nile Corner"));
    const Outcome<Device> costs = devices().setCostAccounting(manager, true);
    ASSERT_TRUE(costs);
    EXPECT_TRUE(costs->costAccountingEnabled);
    // One call must change both the record and the category. 12.5 has an exact binary form, so
    // comparing the doubles with EXPECT_EQ is sound.
    const Outcome<Device> discount = devices().saveGlobalDiscount(manager, 12.5, {{*drinks->id, true}}, categories);
    ASSERT_TRUE(discount);
    EXPECT_EQ(discount->globalDiscountPerc, 12.5);
    EXPECT_TRUE(categories.findCategory(*drinks->id)->globalDiscountEnabled);
}

}  // namespace
}  // namespace korval::test
