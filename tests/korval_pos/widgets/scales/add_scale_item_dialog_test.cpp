// The add scale item dialog: units open ticked when they are scale units already, the
// result follows the order of the ticks, Add needs a tick, the scale unit shown and
// returned, and every way out but Add answers nothing.
#include "korval_pos/widgets/scales/add_scale_item_dialog.h"

#include "korval_pos/widgets/scales/scale_unit_field.h"
#include "korval_shared/l10n/active_language.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace korval::test {
namespace {

// Opens AddScaleItemDialog over a bare window, clicks its ticks and buttons, and checks the list
// of picks it answers with. Units are built by addScaleUnit() and handed to open(), whose callback
// stores the answer; picked() then waits for that answer and turns it into short "id/unit" texts.
// The flag and the stored answer are shared by all dialogs of a test, so open() clears them first.
// One test fixes the order and units of the result, the other the ways of leaving the dialog.
ItemUnit addScaleUnit(const char* id, bool scale, std::optional<QString> scaleUnit, const QString& serial = {})
{
    return ItemUnit{.id = QString::fromLatin1(id), .name = QString::fromLatin1(id), .serialNo = serial,
                    .isScaleItem = scale, .scaleUnit = std::move(scaleUnit)};
}

class AddScaleItemDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts and unit names, so the language is fixed before a dialog
        // is made.
        ActiveLanguage::set(UiLanguage::English);
        root.resize(1000, 760);
        root.show();
    }
    void TearDown() override { ActiveLanguage::set(UiLanguage::NoView); }
    AddScaleItemDialog* open(std::vector<ItemUnit> units)
    {
        answered = false;
        answer.reset();
        return AddScaleItemDialog::ask(modals, Item{.name = QStringLiteral("لحم"), .units = std::move(units)},
                                       [this](std::optional<std::vector<ScaleUnitPick>> picks) {
                                           answered = true;
                                           answer = std::move(picks);
                                       });
    }
    // Waits up to three seconds for the answer. An empty list here can mean no answer value or no
    // picks, so tests that care also look at answer itself.
    QStringList picked()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 3000));
        QStringList out;
        if (answer)
            for (const ScaleUnitPick& p : *answer) out << *p.unit.id + QLatin1Char('/') + p.scaleUnit;
        return out;
    }

    QWidget root;
    // Declared after root, which it points to, so it is destroyed first.
    ModalHost modals{&root};
    bool answered = false;
    std::optional<std::vector<ScaleUnitPick>> answer;
};

// Ticks act as a queue: c at the start, then c b, c b a, b a after c is unticked, and b a c at the
// end.
TEST_F(AddScaleItemDialogTest, TheResultFollowsTheOrderOfTheTicks)
{
    AddScaleItemDialog* dialog = open({addScaleUnit("a", false, std::nullopt), addScaleUnit("b", false, QStringLiteral("g")),
                                       addScaleUnit("c", true, QStringLiteral("lb"), QStringLiteral("6281"))});
    // c is a scale unit already: ticked, its stored unit shown as kg but kept.
    EXPECT_TRUE(dialog->tick(2)->isChecked());
    // The field shows kg for the stored lb, yet the result below is c/lb: as long as nobody picks
    // a unit in the field, the stored one is returned.
    EXPECT_EQ(dialog->unitField(2)->currentText(), QStringLiteral("kg"));
    EXPECT_FALSE(dialog->unitField(0)->isEnabled());  // not ticked: dimmed, no input
    EXPECT_TRUE(dialog->addButton()->isEnabled());

    QTest::mouseClick(dialog->tick(1), Qt::LeftButton);
    QTest::mouseClick(dialog->tick(0), Qt::LeftButton);
    // Unticked and ticked again, c goes to the end.
    QTest::mouseClick(dialog->tick(2), Qt::LeftButton);
    QTest::mouseClick(dialog->tick(2), Qt::LeftButton);
    ScaleUnitField* field = dialog->unitField(0);
    ASSERT_TRUE(field->isEnabled());
    field->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    emit field->activated(2);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // b keeps its stored g, a has the unit chosen in its field, and c is last.
    EXPECT_EQ(picked(), (QStringList{"b/g", "a/piece", "c/lb"}));
}

// Three dialogs: an empty one left by Cancel, one with its tick removed left by the close button,
// and one confirmed.
TEST_F(AddScaleItemDialogTest, AddNeedsATickAndEveryOtherWayOutAnswersNothing)
{
    AddScaleItemDialog* dialog = open({});
    EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("No items found"));
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(picked().isEmpty());
    EXPECT_FALSE(answer.has_value());

    dialog = open({addScaleUnit("a", true, std::nullopt)});
    // The unit opens ticked, so this click removes the single tick.
    QTest::mouseClick(dialog->tick(0), Qt::LeftButton);
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    // A click on the disabled button must neither answer nor close the dialog.
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    EXPECT_TRUE(modals.isOpen());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(picked().isEmpty());
    EXPECT_FALSE(answer.has_value());

    dialog = open({addScaleUnit("a", true, std::nullopt)});
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // A unit with no stored scale unit is returned as kg.
    EXPECT_EQ(picked(), QStringList{"a/kg"});
}

}  // namespace
}  // namespace korval::test
