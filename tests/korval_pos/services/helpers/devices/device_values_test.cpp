// The shop's settings on the device record (its tax, the global discount, the cost
// rates) refuse every value they may not hold, each with its code, leaving every table
// as it was; the cloud's record of the shop passes the same rules.
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/value_cases.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/models/device.h"

namespace korval::test {
namespace {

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
    const Device stored = *devices().getDevice();
    struct Case {
        const char* name;
        std::function<void(Device&)> change;
        Refusal refusal;
    };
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
        Device device = stored;
        c.change(device);
        expectRefused<Device>(db(), [&] { return devices().updateDevice(device); }, {c.refusal});
        // The cloud's record of a shop, on a fresh installation.
        db().execute(QStringLiteral("DELETE FROM device"));
        const auto empty = digestTables(db());
        EXPECT_FALSE(devices().createDevice(device));
        EXPECT_EQ(digestTables(db()), empty);
        ASSERT_TRUE(devices().createDevice(stored));
    }
}

TEST_F(DeviceValuesTest, TheGlobalDiscountIsAPercentage)
{
    const struct {
        double percent;
        const char* shown;
    } cases[] = {{kInf, "inf"}, {kNaN, "nan"}, {-0.5, "-0.5"}, {100.5, "100.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        expectRefused<Device>(
            db(), [&] { return devices().saveGlobalDiscount(c.percent, {}, *service().categoryHelper); },
            {ruleRefusal(RefusalCode::PercentOutOfRange, "globalDiscountPercent", c.shown)});
    }
    const Outcome<Device> full = devices().saveGlobalDiscount(100, {}, *service().categoryHelper);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->globalDiscountPerc, 100);
}

}  // namespace
}  // namespace korval::test
