// The product search bar driven by keys and mouse over the small shop: one lookup per
// burst of typing after the pause, at most 20 suggestions, the highlight and the pick,
// answers to older questions dropped, and every code typed or scanned into it handled
// exactly once.
#include "sell_search_shop.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/checkout/item_search_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/sell/product_grid.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_pos/widgets/sell/search_bar_parts.h"

#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval::test {
namespace {

class ProductSearchBarTest : public SellSearchShop {
protected:
    ProductSearchBar& makeBar(ItemLookup lookup)
    {
        host = std::make_unique<QWidget>();
        host->resize(640, 520);
        auto* column = new QVBoxLayout(host.get());
        bar = new ProductSearchBar(std::move(lookup), true, nullptr, host.get());
        other = new QLineEdit(host.get());
        column->addWidget(bar);
        column->addWidget(other);
        column->addStretch();
        QObject::connect(bar, &ProductSearchBar::itemChosen, [this](const Item& item) { chosen.push_back(item); });
        QObject::connect(bar, &ProductSearchBar::labelScanned, [this](const QString& code) { labels << code; });
        host->show();
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->field()->hasFocus(); }));
        return *bar;
    }
    ItemLookup shopLookup() { return ItemLookup::of(*service().itemHelper); }
    QStringList suggestionNames() const
    {
        QStringList out;
        for (const Item& i : bar->suggestions()) out << i.nameEn.value_or(QString());
        return out;
    }
    void waitPastPause() { QTest::qWait(ProductSearchBar::kDebounceMs + 80); }

    std::unique_ptr<QWidget> host;
    ProductSearchBar* bar = nullptr;
    QLineEdit* other = nullptr;
    std::vector<Item> chosen;
    QStringList labels;
};

// The shop's own text searches (the bars' lookup, the item dialog's search) read off the
// UI thread: the call returns before the answer, which comes on the UI thread with what
// the store holds.
TEST_F(ProductSearchBarTest, TheShopsTextSearchesAnswerLaterOnTheUiThread)
{
    addItem(QStringLiteral("كولا زيرو"), QStringLiteral("Cola zero"), *categories[0].id,
            {{QStringLiteral("علبة"), QStringLiteral("9071"), 1, 3}});
    std::optional<QStringList> looked, searched;
    bool onUiThread = true;
    const auto namesOf = [&](const std::vector<Item>& items) {
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        QStringList names;
        for (const Item& i : items) names << i.nameEn.value_or(QString());
        return names;
    };
    // Held while their answers come, as the bars and the dialog hold theirs: an answer
    // never comes once what asked is gone.
    const ItemLookup lookup = shopLookup();
    const CatalogueSearch search = CatalogueSearch::goods(*service().itemHelper);
    lookup.byText(QStringLiteral("cola"), 20, [&](std::vector<Item> items) { looked = namesOf(items); });
    search.search(QStringLiteral("cola"), [&](std::optional<std::vector<Item>> items) {
        searched = namesOf(items.value_or(std::vector<Item>{}));
    });
    EXPECT_FALSE(looked);
    EXPECT_FALSE(searched);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked && searched; }, 10000));
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(*looked, QStringList{QStringLiteral("Cola zero")});
    EXPECT_EQ(*searched, QStringList{QStringLiteral("Cola zero")});
}

TEST_F(ProductSearchBarTest, OneLookupPerBurstAtMostTwentySuggestionsAndAPickByKeysOrMouse)
{
    for (int i = 0; i < 25; ++i)
        addItem(QStringLiteral("كولا %1").arg(i), QStringLiteral("Cola %1").arg(i), *categories[0].id,
                {{QStringLiteral("علبة"), QStringLiteral("90%1").arg(i), 1, 3}});
    CountingLookup counting;
    makeBar(counting.wrap(shopLookup()));

    // A burst with pauses shorter than the wait is one lookup, made after the wait.
    QTest::keyClicks(bar->field(), QStringLiteral("gr"));
    QTest::qWait(120);
    QTest::keyClicks(bar->field(), QStringLiteral("een"));
    QTest::qWait(120);
    EXPECT_EQ(counting.bySerial + counting.byText, 0);
    EXPECT_TRUE(bar->isSearchPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting.byText == 1; }, 1000));
    waitPastPause();
    EXPECT_EQ(counting.bySerial, 1);
    EXPECT_EQ(counting.byText, 1);
    EXPECT_EQ(suggestionNames(), QStringList{"Green Tea"});
    EXPECT_TRUE(bar->isListShown());

    // A broad text: the first 20 of 25, the first highlighted.
    bar->field()->clear();
    QTest::keyClicks(bar->field(), QStringLiteral("cola"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting.byText == 2; }, 1000));
    EXPECT_EQ(counting.limits, (std::vector<int>{20, 20}));
    ASSERT_EQ(bar->suggestions().size(), 20u);
    EXPECT_EQ(bar->suggestionList()->count(), 20);
    EXPECT_EQ(bar->highlightIndex(), 0);

    // Up on the first and Down on the last stay; Enter picks the highlighted one.
    QTest::keyClick(bar->field(), Qt::Key_Up);
    EXPECT_EQ(bar->highlightIndex(), 0);
    for (int i = 0; i < 25; ++i) QTest::keyClick(bar->field(), Qt::Key_Down);
    EXPECT_EQ(bar->highlightIndex(), 19);
    QTest::keyClick(bar->field(), Qt::Key_Up);
    EXPECT_EQ(bar->highlightIndex(), 18);
    EXPECT_EQ(bar->suggestionList()->currentRow(), 18);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].nameEn, QStringLiteral("Cola 18"));
    EXPECT_TRUE(bar->field()->text().isEmpty());
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_FALSE(bar->isListShown());

    // A click on a row picks its item, with all its units.
    QTest::keyClicks(bar->field(), QStringLiteral("br"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isListShown(); }, 1000));
    ASSERT_EQ(suggestionNames(), QStringList{"Brown Bread"});
    QListWidget* list = bar->suggestionList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].nameEn, QStringLiteral("Brown Bread"));
    EXPECT_EQ(chosen[1].units.size(), 2u);
    waitPastPause();
    EXPECT_EQ(chosen.size(), 2u);
}

// An item priced on its units alone (no price of its own): each suggestion shows the
// price its line would take, the first unit's, as its card in the grid does.
TEST_F(ProductSearchBarTest, ASuggestionShowsThePriceItsLineTakes)
{
    const Item water = addItem(QStringLiteral("مياه معدنية"), QStringLiteral("Mineral water 330 ml"), *categories[0].id,
                               {{QStringLiteral("زجاجة"), QStringLiteral("7701"), 1, 1.50},
                                {QStringLiteral("كرتونة"), QStringLiteral("7702"), 24, 33.00}});
    db().execute(QStringLiteral("UPDATE items SET price = 0 WHERE id = ?"), {jText(*water.id)});
    makeBar(shopLookup());
    QTest::keyClicks(bar->field(), QStringLiteral("mineral"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isListShown(); }, 1000));
    ASSERT_EQ(suggestionNames(), QStringList{"Mineral water 330 ml"});
    ASSERT_FALSE(bar->suggestions()[0].price.value_or(0) > 0);
    QStringList shown;
    const QListWidgetItem* row = bar->suggestionList()->item(0);
    for (int role = Qt::UserRole + 1; role <= Qt::UserRole + 3; ++role) shown << row->data(role).toString();
    EXPECT_TRUE(shown.contains(ProductGrid::priceText(bar->suggestions()[0]))) << ss(shown.join(u'|'));
    EXPECT_TRUE(ProductGrid::priceText(bar->suggestions()[0]).startsWith(QStringLiteral("1.50 ")));
}

TEST_F(ProductSearchBarTest, AnAnswerArrivingAfterANewerKeystrokeIsDropped)
{
    HeldLookup held;
    makeBar(held.wrap(shopLookup()));

    QTest::keyClicks(bar->field(), QStringLiteral("co"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.asked.size() == 1; }, 1000));
    held.answer(0);  // no such barcode: the names are asked next
    ASSERT_EQ(held.asked, (QStringList{"code:co", "text:co"}));
    QTest::keyClicks(bar->field(), QStringLiteral("ff"));
    held.answer(1);  // "co" answers after "coff" was typed
    EXPECT_TRUE(bar->suggestions().empty());
    EXPECT_FALSE(bar->isListShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.asked.size() == 3; }, 1000));
    held.answer(2);
    held.answer(3);
    EXPECT_EQ(held.asked.last(), QStringLiteral("text:coff"));
    EXPECT_EQ(suggestionNames(), QStringList{"Arabic Coffee"});
    EXPECT_TRUE(bar->isListShown());

    // An older barcode answer picks nothing either.
    bar->field()->clear();
    QTest::keyClicks(bar->field(), QStringLiteral("6001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.asked.last() == QStringLiteral("code:6001"); }, 1000));
    QTest::keyClicks(bar->field(), QStringLiteral("9"));
    held.answer(held.pending.size() - 1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(bar->field()->text(), QStringLiteral("60019"));
}

TEST_F(ProductSearchBarTest, ACodeTypedOrScannedIntoTheBarIsHandledOnce)
{
    CountingLookup counting;
    makeBar(counting.wrap(shopLookup()));

    struct Case {
        const char* what;
        QString typed;
        bool pause;  // typed by hand and left: the pause finds it without Enter
        QString unitBarcode;
    };
    const std::vector<Case> cases = {
        {"scanned with Enter", QStringLiteral("6001"), false, QStringLiteral("6001")},
        {"box unit scanned", QStringLiteral("6012"), false, QStringLiteral("6012")},
        {"typed and left", QStringLiteral("7001"), true, QStringLiteral("7001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chosen.clear();
        QTest::keyClicks(bar->field(), c.typed);
        if (c.pause) { ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, 1000)); }
        QTest::keyClick(bar->field(), Qt::Key_Return);  // after the pause: on an empty field
        waitPastPause();
        ASSERT_EQ(chosen.size(), 1u);
        ASSERT_EQ(chosen[0].units.size(), 1u);
        EXPECT_EQ(chosen[0].units[0].serialNo, c.unitBarcode);
        EXPECT_TRUE(bar->field()->text().isEmpty());
        EXPECT_TRUE(bar->field()->hasFocus());
    }

    // A weighed-item label is handed on once and looked up by nobody here.
    chosen.clear();
    const int asked = counting.bySerial + counting.byText;
    QTest::keyClicks(bar->field(), QStringLiteral("2000123004567"));
    QTest::keyClick(bar->field(), Qt::Key_Enter);
    waitPastPause();
    EXPECT_EQ(labels, QStringList{"2000123004567"});
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(counting.bySerial + counting.byText, asked);
    EXPECT_TRUE(bar->field()->text().isEmpty());
}

TEST_F(ProductSearchBarTest, EnterWhileTheSearchOfTheSameCodeIsUnderwayPicksOnce)
{
    HeldLookup held;
    makeBar(held.wrap(shopLookup()));
    QTest::keyClicks(bar->field(), QStringLiteral("6012"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.asked.size() == 1; }, 1000));  // the pause's search
    QTest::keyClick(bar->field(), Qt::Key_Return);
    ASSERT_EQ(held.asked, (QStringList{"code:6012", "code:6012"}));
    held.answer(1);
    held.answer(0);
    waitPastPause();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].units[0].serialNo, QStringLiteral("6012"));
    EXPECT_EQ(held.asked.size(), 2);
}

TEST_F(ProductSearchBarTest, TheListFollowsTheFocusAndGoesAtOnceWhenTheFieldIsEmptied)
{
    makeBar(shopLookup());
    QTest::keyClicks(bar->field(), QStringLiteral("e"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isListShown(); }, 1000));
    const QStringList shown = suggestionNames();
    EXPECT_EQ(shown.size(), 5);  // services and add-ons match too

    other->setFocus();
    EXPECT_FALSE(bar->isListShown());
    bar->field()->setFocus();
    EXPECT_TRUE(bar->isListShown());
    EXPECT_EQ(suggestionNames(), shown);
    QTest::keyClick(bar->field(), Qt::Key_Escape);  // closes the list, and only the list
    EXPECT_FALSE(bar->isListShown());
    EXPECT_EQ(bar->field()->text(), QStringLiteral("e"));

    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    EXPECT_FALSE(bar->isListShown());
    EXPECT_FALSE(bar->isSearchPending());
    QTest::keyClicks(bar->field(), QStringLiteral("te"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isListShown(); }, 1000));
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->field()->text().isEmpty());
    EXPECT_FALSE(bar->isListShown());
    EXPECT_TRUE(bar->suggestions().empty());

    // Nothing found on Enter: the message, and the text stays.
    QTest::keyClicks(bar->field(), QStringLiteral("zzz"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    const auto messages = host->findChildren<FloatingMessage*>();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last()->text(), QStringLiteral("No results for: zzz"));
    EXPECT_EQ(bar->field()->text(), QStringLiteral("zzz"));
    EXPECT_TRUE(chosen.empty());

    // The keyboard button asks for the legend.
    int legends = 0;
    QObject::connect(bar, &ProductSearchBar::showHotkeysRequested, [&] { ++legends; });
    ASSERT_NE(bar->hotkeyButton(), nullptr);
    EXPECT_EQ(bar->hotkeyButton()->toolTip(), QStringLiteral("Keyboard Shortcuts"));
    QTest::mouseClick(bar->hotkeyButton(), Qt::LeftButton);
    EXPECT_EQ(legends, 1);
}

}  // namespace
}  // namespace korval::test
