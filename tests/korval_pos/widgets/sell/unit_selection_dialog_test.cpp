// The unit choice: the first unit chosen at the start, a tap only chooses, Confirm
// answers with the chosen unit, every other way out answers nothing.
#include "korval_pos/widgets/sell/unit_selection_dialog.h"

#include "korval_shared/l10n/active_language.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace korval::test {
namespace {

// An item with two units, in the order the dialog is to show them. The second unit has an empty
// English name, so its card has to fall back to the Arabic one, and the prices 115 and 1300 let
// the card texts show both the two decimals and the thousands comma.
Item twoUnits()
{
    Item item;
    item.id = QStringLiteral("item-1");
    item.name = QStringLiteral("أرز");
    item.nameEn = QStringLiteral("Rice");
    for (const auto& [id, ar, en, price] : std::vector<std::tuple<QString, QString, QString, double>>{
             {"u1", "حبة", "Piece", 115}, {"u2", "كرتونة", "", 1300}}) {
        ItemUnit u;
        u.id = id;
        u.name = ar;
        u.nameEn = en;
        u.price = price;
        item.units.push_back(u);
    }
    return item;
}

class UnitSelectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ActiveLanguage::set(UiLanguage::English);
        root.resize(900, 700);
        root.show();
    }
    void TearDown() override { ActiveLanguage::set(UiLanguage::NoView); }
    UnitSelectionDialog* open()
    {
        // The last answer is wiped before each opening. Otherwise a second open() in the same test
        // would let waitAnswer() return at once on the first dialog's answer.
        answered = false;
        answer.reset();
        return UnitSelectionDialog::ask(modals, twoUnits(), [this](std::optional<ItemUnit> unit) {
            answered = true;
            answer = std::move(unit);
        });
    }
    // Waits for the callback to have run, not for a unit: an empty optional is a valid answer, so
    // the separate flag is what tells "answered nothing" from "not answered yet".
    bool waitAnswer() { return QTest::qWaitFor([&] { return answered; }, 3000); }

    QWidget root;
    // Declared after root because it is built on it: root is then constructed first and destroyed
    // last.
    ModalHost modals{&root};
    bool answered = false;
    std::optional<ItemUnit> answer;
};

TEST_F(UnitSelectionDialogTest, ConfirmAnswersTheChosenUnit)
{
    UnitSelectionDialog* dialog = open();
    ASSERT_EQ(dialog->cards().size(), 2u);
    EXPECT_EQ(dialog->selectedIndex(), 0);
    EXPECT_TRUE(dialog->cards()[0]->text().startsWith(QStringLiteral("Piece\n115.00")));
    // A unit without an English name shows its Arabic one.
    EXPECT_TRUE(dialog->cards()[1]->text().startsWith(QStringLiteral("كرتونة\n1,300.00")));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitAnswer());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, QStringLiteral("u1"));

    dialog = open();
    QTest::mouseClick(dialog->cards()[1], Qt::LeftButton);
    // The second tap on the same card shows that choosing is no toggle: index 1 stays chosen.
    QTest::mouseClick(dialog->cards()[1], Qt::LeftButton);
    EXPECT_EQ(dialog->selectedIndex(), 1);
    EXPECT_TRUE(modals.isOpen());  // a tap only chooses
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitAnswer());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, QStringLiteral("u2"));
}

TEST_F(UnitSelectionDialogTest, EveryOtherWayOutAnswersNothing)
{
    const std::vector<std::pair<const char*, std::function<void(UnitSelectionDialog*)>>> exits = {
        {"cancel", [](UnitSelectionDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }},
        {"close", [](UnitSelectionDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }},
        {"escape", [](UnitSelectionDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& [name, leave] : exits) {
        SCOPED_TRACE(name);
        UnitSelectionDialog* dialog = open();
        // Moves the choice off its starting place first, so that an exit which wrongly handed back
        // the chosen unit would show up.
        QTest::mouseClick(dialog->cards()[1], Qt::LeftButton);
        leave(dialog);
        ASSERT_TRUE(waitAnswer());
        EXPECT_FALSE(answer.has_value());
    }
}

}  // namespace
}  // namespace korval::test
