// The cart search bar driven by keys and mouse over the small shop: Enter finds one item
// by its exact barcode (that unit only) or else the first whose name or barcode holds
// the text (asked with a limit of one); nothing found shows the message and leaves the
// text selected; every code typed or scanned into it is handled once.
#include "sell_search_shop.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/sell/cart_search_bar.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval::test {
namespace {

class CartSearchBarTest : public SellSearchShop {
protected:
    CartSearchBar& makeBar(ItemLookup lookup, bool withHotkeys = true)
    {
        host = std::make_unique<QWidget>();
        host->resize(600, 200);
        auto* column = new QVBoxLayout(host.get());
        bar = new CartSearchBar(std::move(lookup), withHotkeys, host.get());
        column->addWidget(bar);
        column->addStretch();
        QObject::connect(bar, &CartSearchBar::itemChosen, [this](const Item& item) { chosen.push_back(item); });
        QObject::connect(bar, &CartSearchBar::labelScanned, [this](const QString& code) { labels << code; });
        host->show();
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->field()->hasFocus(); }));
        return *bar;
    }
    void enter(const QString& typed)
    {
        QTest::keyClicks(bar->field(), typed);
        QTest::keyClick(bar->field(), Qt::Key_Return);
    }
    // The same, then waits for the answer (a text is read off the UI thread).
    void enterAndWait(const QString& typed)
    {
        enter(typed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->searching() == 0; }, 10000));
    }

    std::unique_ptr<QWidget> host;
    CartSearchBar* bar = nullptr;
    std::vector<Item> chosen;
    QStringList labels;
};

TEST_F(CartSearchBarTest, EnterFindsOneItemByBarcodeFirstThenByText)
{
    // An item whose name holds another item's barcode: the barcode wins.
    addItem(QStringLiteral("عرض 6012"), QStringLiteral("Offer 6012"), std::nullopt, {{QStringLiteral("حبة"), QStringLiteral("5555"), 1, 1}});
    CountingLookup counting;
    makeBar(counting.wrap(ItemLookup::of(*service().itemHelper)));

    struct Case {
        QString typed;
        QString nameEn;
        int units;  // 1: the scanned unit alone; more: every unit, for the unit choice
    };
    const std::vector<Case> cases = {
        {QStringLiteral("6012"), QStringLiteral("Green Tea"), 1},
        {QStringLiteral("  8001 "), QStringLiteral("Brown Bread"), 1},
        {QStringLiteral("bread"), QStringLiteral("Brown Bread"), 2},
        {QStringLiteral("ea"), QStringLiteral("Green Tea"), 2},  // several match: the first stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.typed));
        chosen.clear();
        enterAndWait(c.typed);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].nameEn, c.nameEn);
        EXPECT_EQ(int(chosen[0].units.size()), c.units);
        EXPECT_TRUE(bar->field()->text().isEmpty());
        EXPECT_TRUE(bar->field()->hasFocus());
    }
    // Part of a barcode finds nothing: a code is matched whole, then names only.
    chosen.clear();
    enterAndWait(QStringLiteral("555"));
    EXPECT_TRUE(chosen.empty());
    bar->field()->clear();
    for (int limit : counting.limits) EXPECT_EQ(limit, 1);
    EXPECT_EQ(counting.byText, 3);
    QTest::qWait(300);  // nothing runs while typing
    EXPECT_TRUE(chosen.empty());
}

TEST_F(CartSearchBarTest, NothingFoundBlanksAndLabelsAreHandledWithoutAnItem)
{
    CountingLookup counting;
    makeBar(counting.wrap(ItemLookup::of(*service().itemHelper)), false);
    EXPECT_EQ(bar->hotkeyButton(), nullptr);  // as on the purchase screen

    // Enter on nothing or blanks asks nothing.
    QTest::keyClick(bar->field(), Qt::Key_Return);
    enter(QStringLiteral("   "));
    EXPECT_EQ(counting.bySerial, 0);
    bar->field()->clear();

    // Nothing found: the message, the text selected so the next scan replaces it.
    enterAndWait(QStringLiteral("nothing"));
    EXPECT_TRUE(chosen.empty());
    const auto messages = host->findChildren<FloatingMessage*>();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last()->text(), QStringLiteral("No results for: nothing"));
    EXPECT_EQ(bar->field()->selectedText(), QStringLiteral("nothing"));
    // Part of a barcode finds nothing: a code is matched whole, then names only.
    bar->field()->clear();
    enterAndWait(QStringLiteral("700"));
    EXPECT_TRUE(chosen.empty());
    bar->field()->clear();
    enter(QStringLiteral("7001"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].nameEn, QStringLiteral("Arabic Coffee"));

    // A weighed-item label goes on to the label input, once, without a lookup.
    const int asked = counting.bySerial;
    enter(QStringLiteral("2000123004567"));
    EXPECT_EQ(labels, QStringList{"2000123004567"});
    EXPECT_EQ(counting.bySerial, asked);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(bar->field()->text().isEmpty());
}

TEST_F(CartSearchBarTest, TwoQuickScansAnsweredLateAreEachHandledOnce)
{
    HeldLookup held;
    makeBar(held.wrap(ItemLookup::of(*service().itemHelper)));
    enter(QStringLiteral("6001"));
    QTest::keyClicks(bar->field(), QStringLiteral("70"));  // the next scan begins
    EXPECT_EQ(bar->searching(), 1);
    held.answer(0);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].units[0].serialNo, QStringLiteral("6001"));
    EXPECT_EQ(bar->field()->text(), QStringLiteral("70"));  // the newer typing stays
    enter(QStringLiteral("01"));
    held.answer(1);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].units[0].serialNo, QStringLiteral("7001"));
    EXPECT_TRUE(bar->field()->text().isEmpty());
    EXPECT_EQ(bar->searching(), 0);
    EXPECT_EQ(held.asked, (QStringList{"code:6001", "code:7001"}));
}

}  // namespace
}  // namespace korval::test
