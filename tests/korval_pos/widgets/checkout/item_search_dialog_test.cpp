// The item search dialog over the small shop's database, driven by keys and mouse:
// what a text finds (Arabic and English names, unit barcodes, category names; goods
// only), the newest goods before anything is typed, the pause, an answer to an older
// text dropped, a failed search, and the ways out.
#include "../sell/sell_search_shop.h"
#include "typed_text.h"

#include "../../screens/screenshot_support.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/checkout/item_search_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_shared/utils/log.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace korval::test {
namespace {

// Runs a real search dialog on a shown window and reads back both what it lists and what it hands
// to its caller. open() starts a dialog over a search source and records its answer in answered
// and answer; search() types a text and returns once that text's results stand. The tests then
// compare shownItems() and cards() with the goods the base fixture made. root is declared before
// modals, so the host is destroyed before the widget it was built on.
class ItemSearchDialogTest : public SellSearchShop {
protected:
    void SetUp() override
    {
        SellSearchShop::SetUp();
        useLanguage("en");
        root.resize(1000, 760);
        root.show();
        // Focus lands only in an active window, and open() waits for that focus, so a window that
        // never becomes active stops the test here.
        root.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    void TearDown() override
    {
        // The host goes before the base takes its shop down, because a dialog it still holds
        // searches through the helper of service().
        modals.reset();
        SellSearchShop::TearDown();
    }

    // Shows a dialog over the given source and returns it with the focus in its field. The
    // recorded answer is cleared first, so a second dialog in one test cannot be judged by the
    // first one's result.
    SearchItemDialog* open(CatalogueSearch source)
    {
        answered = false;
        answer.reset();
        auto* dialog = new SearchItemDialog(std::move(source));
        // answered tells a dialog still open from one closed with nothing: answer is empty in both
        // cases, but the callback sets answered even when it brings no item.
        CatalogueSearchDialog::ask(*modals, dialog, [this](std::optional<Item> item) {
            answered = true;
            answer = std::move(item);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->searchField()->hasFocus(); }, 1000));
        return dialog;
    }
    // excluded holds item ids that a typed search leaves out; the first list, before anything is
    // typed, still shows them.
    CatalogueSearch shop(QStringList excluded = {}) { return CatalogueSearch::goods(*service().itemHelper, excluded); }
    static QStringList names(const std::vector<Item>& items)
    {
        // An item without an English name gives an empty string, so the list keeps one entry per
        // item.
        QStringList out;
        for (const Item& i : items) out << i.nameEn.value_or(QString());
        return out;
    }
    // Types the text and waits for the pause's search to be answered.
    void search(CatalogueSearchDialog* dialog, const QString& text)
    {
        // Selecting first makes the new text replace the old one; otherwise a second search would
        // ask for both joined together.
        dialog->searchField()->selectAll();
        typeText(dialog->searchField(), text);
        EXPECT_TRUE(dialog->isSearchPending());
        // Waits for both flags: the pause can be over while the answer is still on its way, and
        // the old cards would then be taken for the new result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isSearchPending() && !dialog->isLoading(); }, 2000));
    }

    QWidget root;
    std::unique_ptr<ModalHost> modals = std::make_unique<ModalHost>(&root);
    bool answered = false;
    std::optional<Item> answer;
};

TEST_F(ItemSearchDialogTest, FindsGoodsByNameEnglishNameBarcodeAndCategory)
{
    SearchItemDialog* dialog = open(shop());
    struct Case {
        const char* what;
        QString text;
        QStringList found;
    };
    // Goods are expected by English name even where the text is Arabic, since names() reads
    // nameEn. Passed on as a wildcard, % would match every name; here it must find nothing.
    const std::vector<Case> cases = {
        {"Arabic name", QStringLiteral("شاي"), {"Green Tea"}},
        {"English name, either case", QStringLiteral("cOFfee"), {"Arabic Coffee"}},
        {"two letters of an English name", QStringLiteral("br"), {"Brown Bread"}},
        {"a unit's barcode, not the first unit's", QStringLiteral("8012"), {"Brown Bread"}},
        {"the category's name", QStringLiteral("مشروبات"), {"Green Tea", "Arabic Coffee"}},
        {"blanks around the text", QStringLiteral("  tea "), {"Green Tea"}},
        {"a service's name", QStringLiteral("Delivery"), {}},
        {"an add-on's name", QStringLiteral("cheese"), {}},
        {"a LIKE wildcard is a plain character", QStringLiteral("%"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(dialog, c.text);
        EXPECT_TRUE(dialog->isSearched());
        QStringList found = names(dialog->shownItems());
        found.sort();  // items made in the same millisecond may stand in either order
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected);
        EXPECT_EQ(dialog->cards().size(), static_cast<std::size_t>(c.found.size()));
        if (c.found.isEmpty()) {
            EXPECT_EQ(dialog->emptyState(), QStringLiteral("No items found"));
            EXPECT_TRUE(dialog->clearSearchButton()->isVisible());
        }
    }

    // A text of blanks searches nothing: the last results stay.
    search(dialog, QStringLiteral("tea"));
    dialog->searchField()->selectAll();
    QTest::keyClicks(dialog->searchField(), QStringLiteral("   "));
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    // Return asks at once and the pause would ask by itself, so both routes are tried; waiting
    // past kPauseMs gives the second one its chance to run.
    QTest::qWait(CatalogueSearchDialog::kPauseMs + 80);
    EXPECT_EQ(names(dialog->shownItems()), QStringList{"Green Tea"});

    // A click on a card answers its item with all its units.
    search(dialog, QStringLiteral("green"));
    ASSERT_EQ(dialog->cards().size(), 1u);
    QTest::mouseClick(dialog->cards()[0], Qt::LeftButton);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->nameEn, QStringLiteral("Green Tea"));
    EXPECT_EQ(answer->units.size(), 2u);
}

TEST_F(ItemSearchDialogTest, NewestGoodsFirstThenTheOldestHundredMatchesWithoutTheExcluded)
{
    // Numbers 0 to 104 make 105 juices. With Juice 0 excluded 104 still match, four more than a
    // search shows.
    for (int i = 0; i < 105; ++i)
        addItem(QStringLiteral("عصير %1").arg(i), QStringLiteral("Juice %1").arg(i), *categories[0].id,
                {{QStringLiteral("علبة"), QStringLiteral("95%1").arg(i), 1, 4}});
    std::vector<Item> goods;
    for (const Item& i : items)
        if (i.type == QLatin1String("item")) goods.push_back(i);
    // Ids stand in for the order of creation, so one sorted list serves both checks: read from its
    // end it gives the newest goods, read from its start the oldest. The comparison dereferences
    // the id, so each item must have one.
    std::sort(goods.begin(), goods.end(), [](const Item& a, const Item& b) { return *a.id < *b.id; });

    SearchItemDialog* dialog = open(shop({*item(QStringLiteral("Juice 0")).id}));
    // The small shop's three goods and the 105 juices make 108, yet the first list stops at ten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->cards().size() == 10; }, 1000));
    EXPECT_FALSE(dialog->isSearched());
    // The first list: the ten created last, newest first, excluded or not.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(dialog->shownItems()[i].id, goods[goods.size() - 1 - i].id);

    search(dialog, QStringLiteral("juice"));
    ASSERT_EQ(dialog->shownItems().size(), 100u);
    std::vector<Item> juices;
    // Keeps the id order of goods. The first 100 of the 104 matches are compared below, so the
    // four newest juices are the ones cut off.
    for (const Item& i : goods)
        if (i.nameEn->startsWith(QLatin1String("Juice ")) && i.nameEn != QLatin1String("Juice 0")) juices.push_back(i);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(dialog->shownItems()[i].id, juices[i].id);

    // Emptying the field brings the first list back after the pause.
    dialog->searchField()->selectAll();
    QTest::keyClick(dialog->searchField(), Qt::Key_Backspace);
    // The list changes after the pause and not on the key press, so the old results still stand
    // right after the Backspace.
    EXPECT_TRUE(dialog->isSearched());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isSearched(); }, 1000));
    EXPECT_EQ(dialog->shownItems().size(), 10u);
}

TEST_F(ItemSearchDialogTest, OnlyTheTextTypedLastIsAnswered)
{
    // Questions held until the test answers them, as a lookup served elsewhere answers late.
    std::vector<std::function<void()>> held;
    QStringList asked;
    int arrived = 0;  // answers of the real search, read off the UI thread, come later
    CatalogueSearch real = shop();
    CatalogueSearch late = real;
    // Records the question instead of asking it. The stored call copies real, text and answer
    // because it runs long after this lambda has returned.
    late.search = [&](const QString& text, CatalogueSearch::Answer answer) {
        asked << text;
        held.push_back([&arrived, real, text, answer] {
            real.search(text, [&arrived, answer](std::optional<std::vector<Item>> items) {
                answer(std::move(items));
                // Counted after answer() has returned, and whether the dialog takes the answer or
                // drops it, so release() goes on only once the dialog has been given it.
                ++arrived;
            });
        });
    };
    // Passes held question i to the real search and waits for its answer. The count is read before
    // the call, so an answer that comes at once is not missed.
    const auto release = [&](std::size_t i) {
        const int before = arrived;
        held[i]();
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived > before; }, 10000));
    };
    SearchItemDialog* dialog = open(late);

    QTest::keyClicks(dialog->searchField(), QStringLiteral("coffee"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 1000));
    EXPECT_TRUE(dialog->isLoading());
    QTest::keyClicks(dialog->searchField(), QStringLiteral("x"));  // typed on while "coffee" is asked
    // The field now reads coffeex, so the answer for coffee is out of date and must put up no
    // card.
    release(0);
    EXPECT_TRUE(dialog->cards().empty());

    dialog->searchField()->selectAll();
    // bread replaces coffeex while its pause still runs; the comparison of asked below expects
    // that coffeex was never sent.
    QTest::keyClicks(dialog->searchField(), QStringLiteral("bread"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }, 1000));
    ASSERT_EQ(asked, (QStringList{"coffee", "bread"}));
    // Enter asks again at once; the earlier question of the same text no longer counts.
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    // No wait here: Return skips the pause, so the third question is already held when the key
    // press is over. Questions 1 and 2 now both ask for bread.
    ASSERT_EQ(asked.size(), 3);
    release(2);
    EXPECT_EQ(names(dialog->shownItems()), QStringList{"Brown Bread"});
    // Loading ends with the answer to the newest question, although question 1 is still open.
    EXPECT_FALSE(dialog->isLoading());
    release(1);
    EXPECT_EQ(names(dialog->shownItems()), QStringList{"Brown Bread"});

    // An answer arriving after the dialog closed is dropped with it.
    dialog->searchField()->selectAll();
    QTest::keyClicks(dialog->searchField(), QStringLiteral("tea"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 4; }, 1000));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
    QTest::qWait(50);  // the dialog is gone
    // release() waits for the count, so the answer really is delivered with no dialog left to take
    // it, and it must not reach into the deleted one.
    release(3);
}

TEST_F(ItemSearchDialogTest, AFailedSearchShowsItsFixedTextAndLogsTheDetail)
{
    SearchItemDialog* dialog = open(shop());
    search(dialog, QStringLiteral("tea"));
    // A card has to stand first, so that the empty list after the failure shows the old results
    // being cleared.
    ASSERT_EQ(dialog->cards().size(), 1u);

    // The search reads this table, so without it the next question fails in the database.
    db().execute(QStringLiteral("DROP TABLE item_search"));
    LogCapture log;
    search(dialog, QStringLiteral("coffee"));
    EXPECT_TRUE(dialog->shownItems().empty());
    // The list looks just as it does when nothing matches; the floating message is what tells the
    // two apart.
    EXPECT_EQ(dialog->emptyState(), QStringLiteral("No items found"));
    const auto messages = root.findChildren<FloatingMessage*>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]->text(), QStringLiteral("Search failed"));
    EXPECT_EQ(messages[0]->kind(), FloatingMessage::Kind::Error);
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[search] Search failed: ")));
    // The table's name shows that the database's own words reach the log, while the message on
    // screen keeps to its fixed text.
    EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QLatin1String("item_search")));

    // In Arabic the same fixed text in Arabic.
    useLanguage("ar");
    // The table is still gone, so this search fails too. The first message may still be up, which
    // is why the last one found is read.
    search(dialog, QStringLiteral("bread"));
    const auto again = root.findChildren<FloatingMessage*>();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(again.last()->text(), QStringLiteral("تعذر البحث"));
    useLanguage("en");
}

TEST_F(ItemSearchDialogTest, CardsHighlightTheTextAndShowStockAndUnits)
{
    // An empty text marks nothing, but the name is still escaped, so angle brackets in a name show
    // as plain characters.
    EXPECT_EQ(CatalogueSearchDialog::highlighted(QStringLiteral("Tea <b>"), QString()), QStringLiteral("Tea &lt;b&gt;"));
    const QString marked = CatalogueSearchDialog::highlighted(QStringLiteral("Banana bar"), QStringLiteral("BA"));
    // BA meets Banana bar twice, at Ba and at ba: case is ignored in matching and kept in the
    // output, and the letters between stay outside the marks.
    EXPECT_EQ(marked.count(QStringLiteral("<span")), 2);
    EXPECT_TRUE(marked.startsWith(QStringLiteral("<span")));
    EXPECT_TRUE(marked.contains(QStringLiteral(">Ba</span>nana ")));
    EXPECT_TRUE(marked.contains(QStringLiteral(">ba</span>r")));

    SearchItemDialog* dialog = open(shop());
    search(dialog, QStringLiteral("tea"));
    ASSERT_EQ(dialog->cards().size(), 1u);
    QStringList texts;
    for (const QLabel* label : dialog->cards()[0]->findChildren<QLabel*>()) texts << label->text();
    // Joined into one string, so the checks hold whichever label carries a text and in whatever
    // order the labels come.
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("Stock: 0.00"))) << ss(all);
    EXPECT_TRUE(all.contains(QStringLiteral("2.50 SDG"))) << ss(all);
    // Green Tea has two units, so one beyond the unit shown is counted here.
    EXPECT_TRUE(all.contains(QStringLiteral("+1 more units"))) << ss(all);
    EXPECT_TRUE(all.contains(QStringLiteral("مشروبات"))) << ss(all);

    // Clear Search empties the field and brings back the first list, focus in the field.
    search(dialog, QStringLiteral("nothing like it"));
    QTest::mouseClick(dialog->clearSearchButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->searchField()->text().isEmpty());
    // Checked without a wait: the button brings the first list back at once, whereas emptying the
    // field by hand waits for the pause.
    EXPECT_FALSE(dialog->isSearched());
    EXPECT_TRUE(dialog->searchField()->hasFocus());
    EXPECT_EQ(dialog->shownItems().size(), 3u);

    // Escape closes with nothing.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
}

// A shop of 20,000 goods: a broad text finds the hundred oldest, every card at its own
// height, and the list scrolls to the last of them.
TEST_F(ItemSearchDialogTest, AManyRowListKeepsEveryRowsHeightAndScrolls)
{
    // The number is padded to five digits, so ids sort as text in number order. substr(id, 6)
    // drops the first five characters: bulk-00001 gives 00001 and so the unit id bulk-u-00001,
    // which the item's unit column already names.
    db().executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO items (id, name, nameEn, type, unit, qty) "
        "SELECT printf('bulk-%05d', i), printf('صنف %d', i), printf('Bulk %d', i), 'item', printf('bulk-u-%05d', i), i "
        "FROM n;"
        "INSERT INTO item_units (id, item, name, nameEn, qty, price) "
        "SELECT 'bulk-u-' || substr(id, 6), id, 'حبة', 'Piece', 1, 10 FROM items WHERE id LIKE 'bulk-%';"));
    root.resize(kScreen);
    SearchItemDialog* dialog = open(shop());
    // Both texts match far more than the hundred shown: Bulk 1 fits the numbers beginning with 1,
    // which are 11,111 up to 20,000, and Bulk fits all 20,000. The second search also replaces one
    // full list with another.
    for (const char* text : {"Bulk 1", "Bulk"}) {
        SCOPED_TRACE(text);
        search(dialog, QString::fromLatin1(text));
        ASSERT_EQ(dialog->cards().size(), 100u);
        const QScrollArea* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // A hundred rows of at least 72 pixels are 7,200 high, and the bar's maximum is the
        // content's height less the visible part. It passes 90 x 72 = 6,480 as long as less than
        // ten rows' height is visible. The wait is for the layout, which may run after the cards
        // are made.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 90 * 72; }, 3000))
            << scroll->verticalScrollBar()->maximum();
        for (const QPushButton* card : dialog->cards()) {
            ASSERT_GE(card->height(), 72);
            // A layout short of room can squeeze its rows; a height equal to the size hint shows
            // that the list scrolls instead.
            ASSERT_EQ(card->height(), card->sizeHint().height());
        }
        EXPECT_LE(dialog->height(), root.height());
    }
}

TEST_F(ItemSearchDialogTest, ScreenshotsInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        // The direction is set on root because the widgets inside it inherit theirs from their
        // parent.
        root.setLayoutDirection(QApplication::layoutDirection());
        root.resize(kScreen);
        SearchItemDialog* dialog = open(shop());
        // Each text finds two goods: ea stands in Green Tea and Brown Bread, ش in شاي and in
        // مشروبات, the category that also holds the coffee.
        search(dialog, QString::fromUtf8(qstrcmp(code, "en") == 0 ? "ea" : "ش"));
        ASSERT_EQ(dialog->cards().size(), 2u);
        // Waits past kSlideMs, so the picture is not taken while the dialog is still moving.
        QTest::qWait(CatalogueSearchDialog::kSlideMs + 100);
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("item-search"), QString::fromLatin1(code)));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    useLanguage("en");
}

}  // namespace
}  // namespace korval::test
