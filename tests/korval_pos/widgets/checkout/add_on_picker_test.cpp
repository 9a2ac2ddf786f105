// The add-on sheet driven by mouse and keys, wired to a cart line the way the sell screen
// wires it: the selection it starts from, the counter and the cost, search, and the line's
// price and tax as add-ons go on and off.
#include "line_edit_fixture.h"

#include "korval_pos/widgets/checkout/add_on_card.h"
#include "korval_pos/widgets/checkout/add_on_picker.h"
#include "korval_shared/documents/document_totals.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

Item addOn(const char* id, const char* ar, const char* en, std::optional<double> price)
{
    Item item;
    item.id = QString::fromLatin1(id);
    item.type = QStringLiteral("add");
    item.name = QString::fromUtf8(ar);
    item.nameEn = QString::fromUtf8(en);
    item.price = price;
    item.taxPerc = 5;  // never used: an add-on is taxed at its line's rate
    return item;
}

class AddOnPickerTest : public LineEditFixture {
protected:
    std::vector<Item> adds = {
        addOn("patty", "قطعة لحم إضافية", "Extra patty", 20), addOn("cheese", "جبنة", "Cheese", 3),
        addOn("bacon", "لحم مقدد", "bacon", 5.5),            addOn("olives", "زيتون", "Olives", 2),
        addOn("jalapeno", "هالبينو", "Jalapeños", 1.5),       addOn("rings", "حلقات بصل", "Onion rings", std::nullopt),
    };
    // A line of 23 with its tax at 15 % (20 + 3), two units.
    SellItem cartLine = line(23, 15, 2);
    QStringList added, removed;

    // The sell screen's callbacks: the add-on rule on the line.
    SelectItemAdds* open(const QStringList& extras = {})
    {
        cartLine.extras = extras;
        added.clear();
        removed.clear();
        SelectItemAdds* sheet = SelectItemAdds::open(
            modals, cartLine, adds,
            [this](const QString& id) {
                added << id;
                SelectItemAdds::switchAddOn(cartLine, adds, id, true);
            },
            [this](const QString& id) {
                removed << id;
                SelectItemAdds::switchAddOn(cartLine, adds, id, false);
            });
        settle(sheet);
        return sheet;
    }
    void tap(SelectItemAdds* sheet, const char* id)
    {
        ModernAddsCard* card = sheet->card(QString::fromLatin1(id));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton);
    }
    void expectLine(double price, double tax, double total)
    {
        EXPECT_NEAR(cartLine.price, price, 1e-9);
        EXPECT_NEAR(cartLine.tax, tax, 1e-9);
        EXPECT_NEAR(saleLineFigures(cartLine).total, total, 1e-9);
    }
};

TEST_F(AddOnPickerTest, TapsFoldAddOnsIntoTheLineAtItsRate)
{
    SelectItemAdds* sheet = open();
    EXPECT_FALSE(sheet->showsCounter());
    EXPECT_FALSE(sheet->showsCost());
    EXPECT_FALSE(sheet->clearAllButton()->isVisible());

    tap(sheet, "patty");
    tap(sheet, "cheese");
    // 23 + 20 + 3 a unit with its tax: 40 before tax and 6 of tax, 92 for the two units.
    EXPECT_EQ(added, (QStringList{"patty", "cheese"}));
    EXPECT_EQ(cartLine.extras, (QStringList{"cheese", "patty"}));
    expectLine(40, 6, 92);
    EXPECT_EQ(sheet->counterText(), QStringLiteral("2 selected"));
    EXPECT_EQ(sheet->costText(), QStringLiteral("23.00"));
    EXPECT_TRUE(sheet->card(QStringLiteral("patty"))->isSelected());
    EXPECT_TRUE(sheet->clearAllButton()->isVisible());

    tap(sheet, "patty");  // off again
    EXPECT_EQ(removed, QStringList{"patty"});
    EXPECT_EQ(cartLine.extras, QStringList{"cheese"});
    expectLine(20 + 3 / 1.15, 3 + 3 - 3 / 1.15, 52);

    tap(sheet, "rings");  // no price: counts as 0
    EXPECT_EQ(sheet->counterText(), QStringLiteral("2 selected"));
    EXPECT_EQ(sheet->costText(), QStringLiteral("3.00"));
    expectLine(20 + 3 / 1.15, 3 + 3 - 3 / 1.15, 52);

    QTest::mouseClick(sheet->clearAllButton(), Qt::LeftButton);
    EXPECT_EQ(removed, (QStringList{"patty", "cheese", "rings"}));
    EXPECT_TRUE(cartLine.extras.isEmpty());
    expectLine(20, 3, 46);
    EXPECT_FALSE(sheet->clearAllButton()->isVisible());
    EXPECT_FALSE(sheet->showsCounter());
    EXPECT_TRUE(modals.isOpen());  // the sheet stays until Done

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
    expectLine(20, 3, 46);  // closing undoes nothing and adds nothing
}

TEST_F(AddOnPickerTest, StartsFromTheLinesAddOns)
{
    // Two add-ons the line carries, and one that is no longer an add-on item.
    SelectItemAdds* sheet = open({"cheese", "gone", "olives"});
    EXPECT_EQ(sheet->counterText(), QStringLiteral("3 selected"));
    EXPECT_TRUE(sheet->showsCost());
    EXPECT_EQ(sheet->costText(), QStringLiteral("5.00"));
    EXPECT_TRUE(sheet->card(QStringLiteral("cheese"))->isSelected());
    EXPECT_TRUE(sheet->card(QStringLiteral("olives"))->isSelected());
    EXPECT_FALSE(sheet->card(QStringLiteral("bacon"))->isSelected());
    EXPECT_EQ(sheet->card(QStringLiteral("gone")), nullptr);

    // Clear All calls back in the order of the selection; the unknown id finds no
    // add-on, so the line keeps it and its price does not move for it.
    const SellItem before = cartLine;
    QTest::mouseClick(sheet->clearAllButton(), Qt::LeftButton);
    EXPECT_EQ(removed, (QStringList{"cheese", "gone", "olives"}));
    EXPECT_EQ(cartLine.extras, QStringList{"gone"});
    EXPECT_NEAR(cartLine.priceWithTax(), before.priceWithTax() - 5, 1e-9);

    // Only the unknown id selected: counted, but no cost box.
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet = open({"gone"});
    EXPECT_TRUE(sheet->showsCounter());
    EXPECT_FALSE(sheet->showsCost());
}

TEST_F(AddOnPickerTest, SearchFiltersByNameIgnoringCase)
{
    SelectItemAdds* sheet = open();
    // Ordered by name as plain text: capitals first.
    EXPECT_EQ(sheet->shownIds(), (QStringList{"cheese", "patty", "jalapeno", "olives", "rings", "bacon"}));
    EXPECT_FALSE(sheet->showsSearchBar());
    QTest::mouseClick(sheet->searchToggle(), Qt::LeftButton);
    ASSERT_TRUE(sheet->showsSearchBar());
    EXPECT_FALSE(sheet->searchField()->hasFocus());

    struct Case {
        const char* typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"BACON", {"bacon"}},
        {"on", {"rings", "bacon"}},
        {"e", {"cheese", "patty", "jalapeno", "olives"}},
        {"ño", {"jalapeno"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(sheet->searchField(), Qt::LeftButton);
        sheet->searchField()->selectAll();
        QTest::keyClick(sheet->searchField(), Qt::Key_Backspace);
        // Key events carrying the text, as a keyboard layout sends "ñ".
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(sheet->searchField(), &press);
        }
        EXPECT_EQ(sheet->shownIds(), c.shown);
        EXPECT_EQ(sheet->showsNoResults(), c.shown.isEmpty());
    }
    // "Clear Search" of the empty result brings every card back; the bar stays.
    QTest::mouseClick(sheet->clearSearchButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->shownIds().size(), 6);
    EXPECT_TRUE(sheet->showsSearchBar());
    EXPECT_TRUE(sheet->searchField()->text().isEmpty());

    // The bar's clear button empties and hides it; so does the toggle.
    QTest::keyClicks(sheet->searchField(), QStringLiteral("chee"));
    ASSERT_TRUE(sheet->searchClearButton()->isVisible());
    QTest::mouseClick(sheet->searchClearButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->showsSearchBar());
    EXPECT_EQ(sheet->shownIds().size(), 6);
    QTest::mouseClick(sheet->searchToggle(), Qt::LeftButton);
    QTest::keyClicks(sheet->searchField(), QStringLiteral("chee"));
    EXPECT_EQ(sheet->shownIds(), QStringList{"cheese"});
    QTest::mouseClick(sheet->searchToggle(), Qt::LeftButton);
    EXPECT_FALSE(sheet->showsSearchBar());
    EXPECT_EQ(sheet->shownIds().size(), 6);

    // A tap while filtered changes the line as any other.
    QTest::mouseClick(sheet->searchToggle(), Qt::LeftButton);
    QTest::keyClicks(sheet->searchField(), QStringLiteral("patty"));
    tap(sheet, "patty");
    EXPECT_EQ(cartLine.extras, QStringList{"patty"});
    EXPECT_NEAR(cartLine.priceWithTax(), 43, 1e-9);
}

TEST_F(AddOnPickerTest, SheetSizeGridAndEmptyState)
{
    struct Case {
        QSize window;
        int columns;
    };
    for (const Case& c : {Case{kScreen, 4}, Case{QSize(590, 700), 3}}) {
        SCOPED_TRACE(c.columns);
        root.resize(c.window);
        SelectItemAdds* sheet = open();
        EXPECT_EQ(sheet->columns(), c.columns);
        EXPECT_EQ(sheet->width(), std::min(650, c.window.width()));
        EXPECT_LE(sheet->height(), c.window.height() * 3 / 4);
        // On the window's bottom edge, centred across it.
        const QRect at(sheet->mapTo(&root, QPoint(0, 0)), sheet->size());
        EXPECT_EQ(at.bottom(), root.height() - 1);
        EXPECT_LE(std::abs(at.center().x() - root.width() / 2), 1);
        ModernAddsCard* card = sheet->card(QStringLiteral("cheese"));
        EXPECT_NEAR(double(card->width()) / card->height(), 0.8, 0.01);
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
    }
    root.resize(kScreen);
    adds.clear();
    SelectItemAdds* sheet = open();
    EXPECT_TRUE(sheet->showsNoAddOns());
    EXPECT_FALSE(sheet->showsNoResults());
}

TEST_F(AddOnPickerTest, ScreenshotsInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        SelectItemAdds* sheet = open({"cheese", "patty"});
        QTest::qWait(ModernAddsCard::kSelectMs + 50);
        EXPECT_TRUE(saveScreenshot(*sheet, QStringLiteral("add-ons"), QString::fromLatin1(code)));
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
    }
}

}  // namespace
}  // namespace korval::test
