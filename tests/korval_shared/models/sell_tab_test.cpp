/*
 * Drives a cart tab through its public calls and checks the lines, fees, totals, checkout
 * messages, JSON form and equality that result. Small builders make lines and fees, and the tests
 * then compare the tab's state before and after an operation. Two case tables build a fresh tab
 * for each case, so no case sees the changes of another. Time stamps are compared by order, so the
 * clock must move on between reading a stamp and running the operation under test. The UI language
 * is state shared by the tests, and those that set it restore it through a guard.
 */
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/l10n/shared_strings.h"
#include "korval_shared/models/sell_tab.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace korval {
namespace {

// Keys come out in iteration order, so comparing the result with a written list checks the order
// as well as the names. The list expected below is not alphabetical, so it holds only while Json
// does not sort its keys.
std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Makes sure the next reading of the clock is later than `t`.
void passClock(const DateTime& t)
{
    // A busy wait that ends on the first reading strictly above `t`. Without it an operation could
    // run within the same clock step, and its new stamp would equal the old one.
    while (DateTime::now() <= t) {
    }
}

// Reads the language when constructed and puts it back when destroyed, also when a failed ASSERT
// leaves the test early. Declare it before the first call to ActiveLanguage::set, or it saves the
// changed value.
struct LanguageGuard {
    UiLanguage saved = ActiveLanguage::current();
    ~LanguageGuard() { ActiveLanguage::set(saved); }
};

// Price and tax are for one unit, and the quantity multiplies both. The item id is derived from
// the line id, so "a" gives "item-a". The discount stays at its default.
SellItem line(const QString& id, double price, double qty = 1, double tax = 0)
{
    return SellItem{.id = id, .item = "item-" + id, .name = id, .qty = qty, .price = price, .tax = tax};
}

// The amount is passed as a positive number for discounts too; the tab turns the sign when
// `isDiscount` is set. The fees made here share one id, so an id cannot tell two of them apart.
SellFee fee(double amount, double tax, bool isDiscount = false)
{
    return SellFee{.id = "fee", .name = "رسوم", .amount = amount, .tax = tax, .isDiscount = isDiscount};
}

// A line without an id shows as "?", so it still takes its place in the list and the positions
// stay comparable.
QStringList lineIds(const SellTab& tab)
{
    QStringList ids;
    for (const auto& l : tab.sellItems()) ids.append(l->id.value_or("?"));
    return ids;
}

// Expects `op` to throw std::invalid_argument with exactly `message`.
void expectRefusal(const std::function<void()>& op, const std::string& message)
{
    // ADD_FAILURE records the failure and carries on without throwing, so it cannot land in the
    // catch below. An exception that is not a std::invalid_argument passes through this helper.
    try {
        op();
        ADD_FAILURE() << "no refusal, expected: " << message;
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(SellTabTest, ConstructionTrimsAndChecksIdAndName)
{
    // Trimming comes before the checks: a name of spaces becomes empty and gets the fallback name.
    const SellTab tab("  t1 ", "   ", {});
    EXPECT_EQ(tab.id(), "t1");
    EXPECT_EQ(tab.name(), "Untitled Tab");
    EXPECT_EQ(SellTab("t", "  Table 4 ").name(), "Table 4");
    // The limit of 50 applies to the trimmed name: 53 characters go in here and 50 remain. The
    // next check uses letters that take two bytes each in UTF-8, which shows that the limit does
    // not count bytes.
    EXPECT_EQ(SellTab("t", "  " + QString(50, 'n') + " ").name(), QString(50, 'n'));
    EXPECT_EQ(SellTab("t", QString(50, u'ع')).name().size(), 50);

    expectRefusal([] { SellTab(" \t ", "x"); }, "Tab ID cannot be empty");
    expectRefusal([] { SellTab("t", QString(51, 'n')); }, "Tab name cannot exceed 50 characters");
    // the id is checked first
    expectRefusal([] { SellTab("", QString(51, 'n')); }, "Tab ID cannot be empty");
}

TEST(SellTabTest, InitialValues)
{
    std::vector<SellItem> given = {line("a", 10), line("b", 20)};
    const SellTab tab("t1", "Tab", given);
    given[0].qty = 99;  // the tab holds its own lines
    EXPECT_EQ(lineIds(tab), (QStringList{"a", "b"}));
    EXPECT_EQ(tab.sellItems()[0]->qty, 1);
    EXPECT_FALSE(tab.customer().has_value());
    EXPECT_EQ(tab.discount(), "0.00");
    // The two times must be exactly equal. Two separate clock readings in the constructor could
    // differ and break this.
    EXPECT_EQ(tab.createdAt(), tab.lastModified());
    EXPECT_FALSE(tab.isActive());
    EXPECT_FALSE(tab.isLocked());
    EXPECT_FALSE(tab.selectedTable().has_value());
    EXPECT_FALSE(tab.openSaleId().has_value());
    EXPECT_EQ(tab.orderType(), "dineIn");
    EXPECT_TRUE(tab.appliedFees().empty());
}

TEST(SellTabTest, LineOperations)
{
    // addItem puts the new line at the front, so adding a and then b gives b, a. The constructor
    // and replaceAllItems keep the order they are given.
    SellTab tab("t", "Tab");
    tab.addItem(line("a", 10));
    tab.addItem(line("b", 20));
    EXPECT_EQ(lineIds(tab), (QStringList{"b", "a"}));

    // lines are shared with what sellItems hands out
    const auto before = tab.sellItems();
    // Position 1 is line a, because b was added later and stands first. The quantity is changed
    // inside the shared line object, so the list fetched earlier sees it.
    tab.updateQuantity(1, 3);
    EXPECT_EQ(before[1]->qty, 3);
    before[0]->qty = 2;
    // The write through `before` counts at once: 20 × 2 + 10 × 3 = 70. A net price stored at the
    // time of the last tab call would miss it.
    EXPECT_EQ(tab.netPrice(), 20 * 2 + 10 * 3);

    EXPECT_TRUE(tab.updateItem(0, line("c", 5)));
    EXPECT_EQ(lineIds(tab), (QStringList{"c", "a"}));
    EXPECT_EQ(before[0]->id, "b");  // the replaced line object is not touched

    EXPECT_TRUE(tab.removeItem(1));
    EXPECT_EQ(lineIds(tab), (QStringList{"c"}));
    EXPECT_EQ(before.size(), 2u);  // an earlier copy of the list keeps its lines

    tab.replaceAllItems({line("x", 1), line("y", 2)});
    EXPECT_EQ(lineIds(tab), (QStringList{"x", "y"}));
    tab.clearItems();
    EXPECT_TRUE(tab.sellItems().empty());
}

TEST(SellTabTest, RefusalsCarryTheirTextAndLeaveTheTabUnchanged)
{
    // Each case names an operation that must throw, and the exact text it must throw with.
    struct Case {
        const char* what;
        std::function<void(SellTab&)> op;
        const char* message;
    };
    // The tab under test holds two lines, so index 2 is the first one past the end. The call with
    // index 5 and quantity 0 is wrong in both ways and must report the index, which fixes the
    // order of the two checks. In the replace case the first line is good, yet nothing of the new
    // list may be taken over.
    const Case cases[] = {
        {"add zero quantity", [](SellTab& t) { t.addItem(line("z", 1, 0)); }, "Item quantity must be positive"},
        {"add negative quantity", [](SellTab& t) { t.addItem(line("z", 1, -1)); }, "Item quantity must be positive"},
        {"quantity at bad index", [](SellTab& t) { t.updateQuantity(5, 0); }, "Invalid item index"},
        {"quantity at -1", [](SellTab& t) { t.updateQuantity(-1, 2); }, "Invalid item index"},
        {"quantity at count", [](SellTab& t) { t.updateQuantity(2, 2); }, "Invalid item index"},
        {"zero quantity", [](SellTab& t) { t.updateQuantity(0, 0); }, "Quantity must be positive"},
        {"update with zero quantity", [](SellTab& t) { t.updateItem(1, line("z", 1, 0)); },
         "Updated item quantity must be positive"},
        {"replace with one bad line", [](SellTab& t) { t.replaceAllItems({line("x", 1), line("y", 1, -2)}); },
         "All item quantities must be positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lines need ids here. toJson makes a new id at each call for a line without one, and
        // the two snapshots would then differ even if the tab had not changed.
        SellTab tab("t", "Tab", {line("a", 10, 2), line("b", 20, 1)});
        const Json before = tab.toJson();
        // The JSON includes lastModified, so once the clock has moved on, a stamp written before
        // the refusal would show up as a difference.
        passClock(tab.lastModified());
        expectRefusal([&] { c.op(tab); }, c.message);
        EXPECT_EQ(tab.toJson(), before);
    }
}

TEST(SellTabTest, WhichOperationsStampTheTime)
{
    struct Case {
        const char* what;
        std::function<void(SellTab&)> op;
        bool stamps;
    };
    // A bad position makes updateItem and removeItem return false without a stamp. The position is
    // checked before the line: at position 2 a line with quantity 0 gives false, while at a valid
    // position it throws. An empty list is accepted by replaceAllItems and counts as a change.
    // Setting the discount to "0.00" does not stamp, because a new tab already holds that text.
    const Case cases[] = {
        {"addItem", [](SellTab& t) { t.addItem(line("n", 1)); }, true},
        {"updateQuantity", [](SellTab& t) { t.updateQuantity(0, 4); }, true},
        {"updateItem", [](SellTab& t) { EXPECT_TRUE(t.updateItem(1, line("n", 1))); }, true},
        {"updateItem bad position", [](SellTab& t) { EXPECT_FALSE(t.updateItem(2, line("n", 1))); }, false},
        {"updateItem bad position, bad line", [](SellTab& t) { EXPECT_FALSE(t.updateItem(2, line("n", 1, 0))); },
         false},
        {"removeItem", [](SellTab& t) { EXPECT_TRUE(t.removeItem(0)); }, true},
        {"removeItem -1", [](SellTab& t) { EXPECT_FALSE(t.removeItem(-1)); }, false},
        {"removeItem count", [](SellTab& t) { EXPECT_FALSE(t.removeItem(2)); }, false},
        {"replaceAllItems", [](SellTab& t) { t.replaceAllItems({}); }, true},
        {"clearItems", [](SellTab& t) { t.clearItems(); }, true},
        {"applyFee", [](SellTab& t) { t.applyFee(fee(1, 0)); }, true},
        {"removeFee applied", [](SellTab& t) { EXPECT_TRUE(t.removeFee(t.appliedFees()[0])); }, true},
        {"removeFee not applied",
         [](SellTab& t) { EXPECT_FALSE(t.removeFee(std::make_shared<const SellFee>(fee(5, 0.75)))); }, false},
        {"clearFees", [](SellTab& t) { t.clearFees(); }, true},
        {"setSelectedTable", [](SellTab& t) { t.setSelectedTable(RestaurantTable{.id = "tb"}); }, true},
        {"setSelectedTable none", [](SellTab& t) { t.setSelectedTable(std::nullopt); }, true},
        {"setOrderType", [](SellTab& t) { t.setOrderType("parcel"); }, true},
        {"setCustomer", [](SellTab& t) { t.setCustomer(Account{.name = "Omar"}); }, true},
        {"setOpenSaleId", [](SellTab& t) { t.setOpenSaleId("s1"); }, true},
        {"updateLastModified", [](SellTab& t) { t.updateLastModified(); }, true},
        {"discount edited", [](SellTab& t) { t.setDiscount("5"); }, true},
        {"discount set to the same text", [](SellTab& t) { t.setDiscount("0.00"); }, false},
        {"active mark", [](SellTab& t) { t.setIsActive(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SellTab tab("t", "Tab", {line("a", 10), line("b", 20)});
        // The fee gives removeFee and clearFees something to remove, and `appliedFees()[0]` needs
        // it to exist. Its values equal those of the fee that the "not applied" case passes, so
        // only object identity separates the two cases.
        tab.applyFee(fee(5, 0.75));
        // Read after applyFee, which stamps the tab itself.
        const DateTime before = tab.lastModified();
        passClock(before);
        c.op(tab);
        if (c.stamps) EXPECT_GT(tab.lastModified(), before);
        else EXPECT_EQ(tab.lastModified(), before);
    }

    // on an empty tab, clearing the lines still counts as a change; clearing no fees does not
    SellTab empty("t", "Tab");
    const DateTime created = empty.lastModified();
    // One wait serves both calls below, since both are compared with the same creation stamp.
    passClock(created);
    empty.clearFees();
    EXPECT_EQ(empty.lastModified(), created);
    empty.clearItems();
    EXPECT_GT(empty.lastModified(), created);
}

TEST(SellTabTest, FeesAreAppliedAndRemovedByIdentity)
{
    SellTab tab("t", "Tab");
    const SellFee same = fee(10, 1.5);
    tab.applyFee(same);
    tab.applyFee(same);  // no test for a fee already applied
    ASSERT_EQ(tab.appliedFees().size(), 2u);
    const auto first = tab.appliedFees()[0];
    const auto second = tab.appliedFees()[1];

    EXPECT_FALSE(tab.removeFee(std::make_shared<const SellFee>(same)));  // equal, but not an applied entry
    EXPECT_TRUE(tab.removeFee(second));
    ASSERT_EQ(tab.appliedFees().size(), 1u);
    // This compares pointers. The two entries hold equal values, so only their addresses can prove
    // that the second was removed and the first was kept.
    EXPECT_EQ(tab.appliedFees()[0], first);
    // Removing the same entry again finds nothing and reports false.
    EXPECT_FALSE(tab.removeFee(second));
    tab.clearFees();
    EXPECT_TRUE(tab.appliedFees().empty());
}

TEST(SellTabTest, TableBindingAndOpenOrder)
{
    // Moving from one table to another keeps the open sale id, while taking the table away clears
    // it as well. A caller that wants to keep the sale must therefore not pass through "no table"
    // when it changes tables.
    SellTab tab("t", "Tab");
    tab.setSelectedTable(RestaurantTable{.id = "tb1", .name = "T1"});
    tab.setOpenSaleId("open1");
    tab.setSelectedTable(RestaurantTable{.id = "tb2", .name = "T2"});
    EXPECT_EQ(tab.openSaleId(), "open1");
    EXPECT_EQ(tab.selectedTable()->id, "tb2");
    tab.setSelectedTable(std::nullopt);
    EXPECT_FALSE(tab.selectedTable().has_value());
    EXPECT_FALSE(tab.openSaleId().has_value());
}

TEST(SellTabTest, TotalsWithFeesAndDiscountFees)
{
    SellTab tab("t", "Tab", {line("a", 100, 1, 15)});
    EXPECT_EQ(tab.totalPrice(), 115);
    EXPECT_EQ(tab.taxAmount(), 15);
    EXPECT_EQ(tab.netPrice(), 100);
    EXPECT_EQ(tab.grandTotal(), 115);

    tab.applyFee(fee(10, 1.5));
    EXPECT_EQ(tab.feesAmount(), 10);
    EXPECT_EQ(tab.feesTax(), 1.5);
    // 115 for the lines, plus 10 for the fee and 1.5 for its tax.
    EXPECT_EQ(tab.grandTotal(), 126.5);

    tab.clearFees();
    // The same fee marked as a discount counts negatively with its tax: 115 − 10 − 1.5 = 103.5.
    tab.applyFee(fee(10, 1.5, true));
    EXPECT_EQ(tab.feesAmount(), -10);
    EXPECT_EQ(tab.feesTax(), -1.5);
    EXPECT_EQ(tab.grandTotal(), 103.5);

    tab.applyFee(fee(4, 0.6));
    // The two fees are summed with their signs: −10 + 4 = −6, and −1.5 + 0.6 = −0.9. Values such
    // as 0.6 have no exact binary form, so the comparison allows a tiny rounding difference.
    EXPECT_DOUBLE_EQ(tab.feesAmount(), -6);
    EXPECT_DOUBLE_EQ(tab.feesTax(), -0.9);

    // the cart discount is not taken off the grand total
    tab.setDiscount("20");
    EXPECT_EQ(tab.discountAmount(), 20);
    EXPECT_DOUBLE_EQ(tab.grandTotal(), 115 - 6 - 0.9);

    // The line discount is per unit and comes off before tax: 100 − 10 = 90, tax at 15% is 13.5,
    // and two units give 207 with 27 of tax. The net price ignores the discount and stays at 2 ×
    // 100.
    SellTab discounted("d", "Tab", {{.qty = 2, .price = 100, .tax = 15, .discount = 10}});
    EXPECT_EQ(discounted.totalPrice(), 207);
    EXPECT_EQ(discounted.taxAmount(), 27);
    EXPECT_EQ(discounted.netPrice(), 200);
}

TEST(SellTabTest, DiscountTextAsANumber)
{
    // Commas and spaces are dropped wherever they stand, so "1,2,3" reads as 123. Text that is no
    // number counts as 0, and a minus sign is kept.
    const std::vector<std::pair<QString, double>> cases = {
        {"1,250.50", 1250.5}, {"1 000", 1000}, {"abc", 0}, {"", 0},     {"   ", 0},
        {"0.00", 0},          {" 0.00 ", 0},   {"-5", -5}, {"12.5", 12.5}, {"1,2,3", 123},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text.toStdString());
        SellTab tab("t", "Tab");
        tab.setDiscount(text);
        // The text itself is stored as typed, spaces included; only the numeric reading cleans it.
        EXPECT_EQ(tab.discount(), text);
        EXPECT_EQ(tab.discountAmount(), want);
    }
}

TEST(SellTabTest, CheckoutTestAndMessagesInBothLanguages)
{
    LanguageGuard guard;
    const QString noItemsEn = "No items in cart";
    const QString totalEn = "Total price must be greater than zero";
    const QString noItemsAr = "لا توجد عناصر في السلة";
    const QString totalAr = "يجب أن يكون السعر الإجمالي أكبر من الصفر";

    struct Case {
        const char* what;
        std::vector<SellItem> lines;
        bool valid;
        int messages;  // 0 none, 1 total only, 2 both
    };
    // An empty cart also has a total of 0, so it gets both messages. With prices −1 and 10 the
    // total is 9 and no message appears, yet checkout is refused because of the negative line. An
    // empty message list therefore does not prove that the tab is ready for checkout.
    const Case cases[] = {
        {"empty", {}, false, 2},
        {"negative price only", {line("a", -5)}, false, 1},
        {"negative price beside a positive one", {line("a", -1), line("b", 10)}, false, 0},
        {"free line", {line("a", 0)}, false, 1},
        {"good", {line("a", 10, 2)}, true, 0},
    };
    // Arabic is the fallback: both states without localised texts give the Arabic messages.
    const std::vector<std::pair<UiLanguage, std::pair<QString, QString>>> languages = {
        {UiLanguage::English, {noItemsEn, totalEn}},
        {UiLanguage::Arabic, {noItemsAr, totalAr}},
        {UiLanguage::NoLocalisation, {noItemsAr, totalAr}},
        {UiLanguage::NoView, {noItemsAr, totalAr}},
    };
    for (const auto& [language, texts] : languages) {
        ActiveLanguage::set(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " / " << texts.first.toStdString());
            const SellTab tab("t", "Tab", c.lines);
            EXPECT_EQ(tab.isValidForCheckout(), c.valid);
            QStringList want;
            // The order counts, since the lists are compared whole: the message about items
            // precedes the one about the total.
            if (c.messages == 2) want << texts.first;
            if (c.messages >= 1) want << texts.second;
            EXPECT_EQ(tab.validationErrors(), want);
        }
    }

    // a line whose quantity went to 0 in place is caught by the checkout test
    SellTab tab("t", "Tab", {line("a", 10), line("b", 10)});
    // updateQuantity would refuse 0, but the shared line object can be written directly. Line a
    // still brings the total to 10, so it is the quantity that makes the checkout test fail.
    tab.sellItems()[1]->qty = 0;
    EXPECT_FALSE(tab.isValidForCheckout());
}

TEST(SharedStringsTest, ActiveTextsFollowTheLanguage)
{
    LanguageGuard guard;
    ActiveLanguage::set(UiLanguage::English);
    // The ASSERT stops the test before a null pointer is used on the next line. `of()` returns
    // null in the two states checked at the end, so its callers need their own fallback.
    ASSERT_NE(shared::S::of(), nullptr);
    EXPECT_EQ(shared::S::of()->localeName(), "en");
    EXPECT_NE(dynamic_cast<const shared::SEn*>(shared::S::of()), nullptr);
    ActiveLanguage::set(UiLanguage::Arabic);
    ASSERT_NE(shared::S::of(), nullptr);
    EXPECT_EQ(shared::S::of()->localeName(), "ar");
    EXPECT_NE(dynamic_cast<const shared::SAr*>(shared::S::of()), nullptr);
    ActiveLanguage::set(UiLanguage::NoLocalisation);
    EXPECT_EQ(shared::S::of(), nullptr);
    ActiveLanguage::set(UiLanguage::NoView);
    EXPECT_EQ(shared::S::of(), nullptr);
}

TEST(SellTabTest, JsonFormAndText)
{
    SellItem withoutId = line("x", 100, 1, 15);
    withoutId.id.reset();
    SellItem inSale = line("a", 10);
    inSale.invoiceId = "sale7";
    SellTab tab("t1", "Front", {inSale, withoutId});
    tab.setDiscount("2.50");
    tab.setIsActive(true);
    // The table and the fee are set so that the key list below can show that neither is written to
    // the JSON.
    tab.setSelectedTable(RestaurantTable{.id = "tb"});
    tab.applyFee(fee(1, 0));

    const Json j = tab.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "name", "sellItems", "customer", "discount", "createdAt",
                                                   "lastModified", "isActive", "isLocked"}));
    EXPECT_EQ(j["id"], "t1");
    EXPECT_EQ(j["name"], "Front");
    ASSERT_EQ(j["sellItems"].size(), 2u);
    // Lines are written with an empty parent id, which replaces the line's own "sale7".
    EXPECT_EQ(j["sellItems"][0], inSale.toMap(""));
    EXPECT_EQ(j["sellItems"][0]["invoiceId"], "");
    EXPECT_TRUE(j["sellItems"][1]["id"].is_string());
    EXPECT_NE(j["sellItems"][1]["id"], tab.toJson()["sellItems"][1]["id"]);  // fresh id each time
    EXPECT_TRUE(j["customer"].is_null());
    EXPECT_EQ(j["discount"], "2.50");
    EXPECT_EQ(j["createdAt"], ss(tab.createdAt().toIso()));
    EXPECT_EQ(j["lastModified"], ss(tab.lastModified().toIso()));
    EXPECT_EQ(j["isActive"], true);
    EXPECT_EQ(j["isLocked"], false);

    // The total is the lines alone: 10 + 115 = 125. Neither the fee of 1 nor the discount of 2.50
    // enters it.
    EXPECT_EQ(tab.toString(), "SellTab(id: t1, name: Front, items: 2, customer: None, total: $125.00)");
    const Account customer{.id = "c1", .name = "Omar", .accountNo = "1201"};
    tab.setCustomer(customer);
    EXPECT_EQ(tab.toJson()["customer"], customer.toMap());
    EXPECT_EQ(tab.toString(), "SellTab(id: t1, name: Front, items: 2, customer: Omar, total: $125.00)");
}

TEST(SellTabTest, TabsAreEqualByIdOnly)
{
    const SellTab a("t1", "One", {line("a", 10)});
    // The leading space is trimmed on construction, so this id equals that of the first tab
    // although name and lines differ.
    const SellTab b(" t1", "Two");
    const SellTab c("t2", "One", {line("a", 10)});
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

}  // namespace
}  // namespace korval
