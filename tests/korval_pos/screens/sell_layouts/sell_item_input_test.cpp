// Items reaching a sell tab without the screen: labels, barcodes, unit choice, merging,
// the tax split and the global discount, over the shop's real database.
#include "sell_fixture.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_item_input.h"
#include "korval_pos/services/catalogue_seed.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/scale_export.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Feeds items and barcodes to a SellItemInput with no window; accepted ones show up in `tabs`,
// refusals in `errors`. Members are destroyed in reverse order, so `input` goes before the tabs
// and the app state it was given.
class SellItemInputTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        seedSellShop(service());
        // Without an active tab every addition would be refused, and lines() would have nothing to
        // read.
        tabs.createTab();
        // The shop's global discount comes through the app state.
        settings = std::make_unique<LocalShared>(m_dir.filePath(QStringLiteral("store.tw")));
        settings->load();
        // Comes after the service is open with its device: the discount test takes that device
        // from the app state and changes it.
        app.init(service(), *settings);
        input = std::make_unique<SellItemInput>(*service().itemHelper, *service().categoryHelper, tabs, app);
        // Messages are kept in order, so a test can compare the whole list and notice one too many
        // as well as one missing.
        input->setErrorSink([this](const QString& message) { errors << message; });
    }
    // Needs an active tab, so it cannot be called once a test has closed the only one. The newest
    // line comes first.
    std::vector<SellItem> lines() const
    {
        std::vector<SellItem> out;
        for (const auto& line : tabs.activeTab()->sellItems()) out.push_back(*line);
        return out;
    }
    Item item(const QString& id) { return *service().itemHelper->findItemById(id); }

    std::unique_ptr<LocalShared> settings;
    AppProvider app;
    SellTabsProvider tabs;
    std::unique_ptr<SellItemInput> input;  // over the service SetUp opens
    QStringList errors;
};

TEST(ScaleLabelTest, OnlyThirteenDigitsStartingWithTwentyAreLabels)
{
    // A label reads as "20", five digits of PLU, five digits of grams and a last digit.
    // 2000123004569 splits into 20, 00123, 00456 and 9, which gives 0.456 kg; the last digit shows
    // in neither result.
    struct Case {
        const char* code;
        bool label;
        QStringList candidates;
        double kg;
    };
    // Candidates are listed in the order they are tried. 12345 is 10000 or more, so 12345 - 10000
    // = 2345 comes first, padded to "02345" and then bare, and the code as printed comes last.
    // 00123 is below the limit and gives only its padded and bare forms.
    const std::vector<Case> cases = {
        {"2000123004569", true, {"00123", "123"}, 0.456},
        {"2012345001005", true, {"02345", "2345", "12345"}, 0.1},
        {"2010000012345", true, {"00000", "0", "10000"}, 1.234},
        {"2000123000007", true, {"00123", "123"}, 0},  // weight 0: still a label
        {"20001230045A9", false, {}, 0},                // a letter
        {"200012300456", false, {}, 0},                 // 12 characters
        {"20001230045690", false, {}, 0},               // 14 characters
        {"2100123004569", false, {}, 0},                // not "20"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto label = SellItemInput::parseScaleLabel(QString::fromLatin1(c.code));
        // Has to be the fatal kind: on a mismatch the lines below would read a label that is not
        // there.
        ASSERT_EQ(label.has_value(), c.label);
        if (!label) continue;
        EXPECT_EQ(label->candidates, c.candidates);
        EXPECT_DOUBLE_EQ(label->weightKg, c.kg);
    }
}

TEST_F(SellItemInputTest, WeighedLabelsAddThreeDecimalsToOneLine)
{
    input->handleBarcode(QStringLiteral("2000123004569"));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].item, shop::cheese);
    EXPECT_DOUBLE_EQ(lines()[0].qty, 0.456);
    input->handleBarcode(QStringLiteral("2000123004569"));
    ASSERT_EQ(lines().size(), 1u);
    // The second label carries the same unit, so its weight joins the first line: 0.456 + 0.456 =
    // 0.912.
    EXPECT_DOUBLE_EQ(lines()[0].qty, 0.912);
    // A PLU of 10000 or more tries the code less 10000 first: 12345 finds olives' 02345.
    input->handleBarcode(QStringLiteral("2012345001005"));
    ASSERT_EQ(lines().size(), 2u);
    // A new line goes in at the front, so olives are now at 0 and cheese has moved to 1.
    EXPECT_EQ(lines()[0].item, shop::olives);
    EXPECT_DOUBLE_EQ(lines()[0].qty, 0.1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(SellItemInputTest, CodesThatFindNothingSayWhichCodeAndAddNothing)
{
    // A code shaped like a label but with a letter is an ordinary barcode.
    ItemUnit odd = item(shop::water).units.front();
    odd.id = QStringLiteral("u-water-odd");
    odd.serialNo = QStringLiteral("20001230045A9");
    seedItemUnit(db(), odd);

    // Starts listening before the scans, so the log lines they write can be checked afterwards.
    LogCapture log;
    // Four ways to miss: a label of weight 0, though its PLU 00123 is cheese; a label whose PLU no
    // unit has; a code of 12 characters; and a short code. Clearing the errors each round ties the
    // message to its own code.
    for (const char* code : {"2000123000007", "2099999001005", "200012300456", "99999"}) {
        SCOPED_TRACE(code);
        errors.clear();
        input->handleBarcode(QString::fromLatin1(code));
        EXPECT_EQ(errors, QStringList{QStringLiteral("Item not found for barcode: ") + QString::fromLatin1(code)});
    }
    EXPECT_TRUE(lines().empty());
    // Only the label with a weight is compared with the stored PLU codes.
    EXPECT_TRUE(log.contains(QStringLiteral("[scale-scan] barcode=2099999001005 candidates=89999,99999 weightKg=0.1 → no match")));
    EXPECT_TRUE(log.contains(QStringLiteral("[scale-scan] local pluCode rows (2): 00123(scale), 02345(scale)")));
    EXPECT_FALSE(log.containsPrefix(QStringLiteral("[scale-scan] barcode=2000123000007")));

    errors.clear();
    input->handleBarcode(QStringLiteral("20001230045A9"));
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(lines().size(), 1u);
    // The unit, and not just the item, proves the match, since water also has its ordinary unit
    // under 2001.
    EXPECT_EQ(lines()[0].unit, QStringLiteral("u-water-odd"));
}

TEST_F(SellItemInputTest, TheMissLogReadsAtMostTwentyPluRows)
{
    // With cheese and olives the store then holds 27 PLU codes, more than the 20 the log may list.
    for (int i = 0; i < 25; ++i) {
        ItemUnit u = item(shop::water).units.front();
        u.id = QStringLiteral("u-plu-%1").arg(i);
        // Cleared so that the copies do not all share water's barcode 2001.
        u.serialNo = QString();
        // Pads the counter to four digits: 0 gives "70000" and 24 gives "70024". They sort after
        // the two weighed items, which puts 70000 third in the log.
        u.pluCode = QStringLiteral("7%1").arg(i, 4, 10, QLatin1Char('0'));
        seedItemUnit(db(), u);
    }
    LogCapture log;
    input->handleBarcode(QStringLiteral("2099999001005"));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[scale-scan] local pluCode rows (20): 00123(scale), 02345(scale), 70000,")));
}

TEST_F(SellItemInputTest, SameUnitMergesAndAnotherUnitMakesANewLineAtTheTop)
{
    input->handleBarcode(QStringLiteral("1001"));
    input->handleBarcode(QStringLiteral("1001"));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines()[0].qty, 2);
    // 1012 is the carton of the same rice. Lines merge by unit and not by item, so it gets a line
    // of its own and pushes the pieces to index 1.
    input->handleBarcode(QStringLiteral("1012"));
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].unit, shop::riceCarton);
    EXPECT_DOUBLE_EQ(lines()[0].qty, 1);
    EXPECT_EQ(lines()[1].unit, shop::ricePiece);
    EXPECT_DOUBLE_EQ(lines()[1].qty, 2);
    // The tab state was told: the discount text follows the lines.
    EXPECT_EQ(tabs.activeTab()->discount(), QStringLiteral("0.00"));
}

TEST_F(SellItemInputTest, TheTaxInclusivePriceIsSplitIntoPriceAndTax)
{
    struct Case {
        const char* barcode;
        double price;
        double tax;
        double total;
    };
    // For rice 115 / 1.15 = 100, leaving 15 of tax; water has a rate of 0 and keeps 115 as its
    // price.
    for (const Case& c : std::vector<Case>{{"1001", 100, 15, 115}, {"2001", 115, 0, 115}}) {
        SCOPED_TRACE(c.barcode);
        // Empties the cart but keeps the tab, so the one line found next belongs to this case.
        tabs.clearActiveTab();
        input->handleBarcode(QString::fromLatin1(c.barcode));
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_NEAR(lines()[0].price, c.price, 1e-9);
        EXPECT_NEAR(lines()[0].tax, c.tax, 1e-9);
        EXPECT_NEAR(lines()[0].totalPrice(), c.total, 1e-9);
        EXPECT_DOUBLE_EQ(lines()[0].discount, 0);
        EXPECT_EQ(lines()[0].category, lines()[0].item == shop::rice ? shop::food : shop::drinks);
        // The item's rate stays with the line: priced at 0 and back, it is taxed as before.
        SellItem repriced = lines()[0];
        // At 0 both price and tax are 0, and no rate could be worked out from them; only a rate
        // stored with the line brings back the 15. The work is done on a copy, so the cart keeps
        // its line.
        repriced.setPriceWithTax(0);
        repriced.setPriceWithTax(c.total);
        EXPECT_NEAR(repriced.tax, c.tax, 1e-9);
    }
}

TEST_F(SellItemInputTest, UnitChoiceAddsTheChosenUnitAndNothingWhenDismissed)
{
    // Holds the callback so the test can answer later, as a dialog would, or not at all.
    std::function<void(const ItemUnit&)> pending;
    int asked = 0;
    input->setUnitChooser([&](const Item& item, std::function<void(const ItemUnit&)> chosen) {
        ++asked;
        EXPECT_EQ(item.units.size(), 3u);
        pending = std::move(chosen);
    });
    input->addItem(item(shop::juice));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(lines().empty());  // dismissed: the callback never comes
    // Asks a second time and replaces the unanswered callback of the first, which is dropped
    // uncalled.
    input->addItem(item(shop::juice));
    pending(item(shop::juice).units[1]);
    input->addItem(item(shop::juice));
    pending(item(shop::juice).units[1]);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].unit, QStringLiteral("u-juice-6"));
    // The quantity counts packs, not bottles: two choices of the pack of 6 make 2 on one line, not
    // 12.
    EXPECT_DOUBLE_EQ(lines()[0].qty, 2);
    EXPECT_TRUE(errors.isEmpty());
    // One unit needs no choice.
    input->addItem(item(shop::water));
    // Still 3 after the water: the chooser was not called for an item with a single unit.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(SellItemInputTest, RefusalsNameTheirReasonAndChangeNothing)
{
    // Only the copy in memory loses its units; the stored water stays whole for the scans of other
    // steps.
    Item bare = item(shop::water);
    bare.units.clear();
    input->addItem(bare);
    Item orphan = item(shop::water);
    // An item without a category fails while being added. The cashier's message stays general and
    // the detail goes to the log, so both are checked.
    orphan.category.reset();
    LogCapture log;
    input->addItem(orphan);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Item has no units configured"), QStringLiteral("Failed to add item")}));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[sell] Failed to add item: ")));
    EXPECT_TRUE(lines().empty());

    errors.clear();
    // Closes the only tab. The barcode path and the weighed path must each refuse, hence two equal
    // messages below.
    tabs.closeTab(0);
    input->handleBarcode(QStringLiteral("1001"));
    input->addScaleItem(item(shop::cheese), item(shop::cheese).units.front(), 0.5);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("No active tab or tab is locked")));
}

TEST_F(SellItemInputTest, GlobalDiscountAppliesToEnabledCategoriesDownToTheMinimumPrice)
{
    struct Case {
        double percent;
        const char* barcode;
        double discount;  // per unit, before tax
    };
    // Rice (Food, on): 100.00 before tax, minimum 109.25 with tax = 95.00 before tax.
    const std::vector<Case> cases = {
        {0, "1001", 0}, {3, "1001", 3}, {10, "1001", 5}, {100, "1001", 5}, {10, "2001", 0},  // Water: Drinks, off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% " << c.barcode);
        // The device is copied, changed and set again before the scan, because the line gets its
        // discount when the item is added.
        Device shop = *app.device();
        shop.globalDiscountPerc = c.percent;
        app.setDevice(shop);
        // Otherwise the repeated scans of 1001 would merge into the line of the case before.
        tabs.clearActiveTab();
        input->handleBarcode(QString::fromLatin1(c.barcode));
        ASSERT_EQ(lines().size(), 1u);
        // 3 % of 100 is 3, leaving 97, above the minimum of 95. 10 % would leave 90, so the
        // discount stops at 5, and 100 % stops there too.
        EXPECT_NEAR(lines()[0].discount, c.discount, 1e-9);
        // At the limit the total is 95 × 1.15 = 109.25, and the 1e-9 forgives rounding. The
        // std::string makes the comparison one of text and not of pointers.
        EXPECT_GE(lines()[0].totalPrice() + 1e-9, c.barcode == std::string("1001") ? 109.25 : 0);
    }
}

// Where the scale files meet the till: every unit the files carry comes back, weighed,
// from the label a scale prints for it.
TEST_F(SellItemInputTest, EveryUnitTheScaleFilesCarryScansBackFromItsLabel)
{
    // Codes at the rules' edges, in both spellings a store may hold.
    for (const auto& [id, code] : std::vector<std::pair<const char*, const char*>>{
             {"u-plu-low", "00001"}, {"u-plu-short", "42"}, {"u-plu-high", "09999"}}) {
        // Copies of water's unit without its barcode, so only the PLU code can find them. "42" is
        // stored unpadded and is reached through the bare form of a label's 00042.
        ItemUnit u = item(shop::water).units.front();
        u.id = QString::fromLatin1(id);
        u.serialNo = QString();
        u.isScaleItem = true;
        u.pluCode = QString::fromLatin1(code);
        seedItemUnit(db(), u);
    }
    std::vector<ScaleUnitRecord> records;
    for (const Item& it : service().itemHelper->findItemsOfType(QStringLiteral("item")))
        for (const ItemUnit& unit : it.units)
            if (unit.isScaleItem && unit.pluCode && !unit.pluCode->isEmpty()) records.push_back({it.name, unit});
    const ScaleExport::Selection kept = ScaleExport::exportable(records);
    ASSERT_EQ(kept.leftOut, 0);
    // Cheese, olives and the three units added above. Fatal on a mismatch, because the loop takes
    // one of the five weights for each record.
    ASSERT_EQ(kept.records.size(), 5u);

    // From the smallest weight to 99999 g, the most that five digits can hold. Any weight may meet
    // any unit, so the order of the records does not matter.
    const std::vector<int> grams = {1, 456, 99999, 1000, 250};
    for (size_t i = 0; i < kept.records.size(); ++i) {
        const ItemUnit& unit = kept.records[i].unit;
        const auto label = ScaleExport::buildScaleLabel(*unit.pluCode, grams[i]);
        ASSERT_TRUE(label.has_value()) << unit.pluCode->toStdString();
        input->handleBarcode(*label);
        // Each unit makes its own line, even the three that belong to water, so the count grows by
        // one every round.
        ASSERT_EQ(lines().size(), i + 1) << label->toStdString();
        EXPECT_EQ(lines().front().unit, *unit.id) << label->toStdString();
        EXPECT_DOUBLE_EQ(lines().front().qty, grams[i] / 1000.0) << label->toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace korval::test
