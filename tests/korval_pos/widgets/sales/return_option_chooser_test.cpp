// Starting a correction of a sale: each card opens its dialog, Cancel opens none, open
// orders and corrections are never corrected, a user without the role that corrects can
// start nothing, and one who may correct but not read the sales is refused by the data
// layer, which the dialog says.
#include "sale_corrections_fixture.h"

#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/widgets/sales/credit_note_dialog.h"
#include "korval_pos/widgets/sales/debit_note_dialog.h"
#include "korval_pos/widgets/sales/return_option_chooser.h"
#include "korval_pos/widgets/sales/sale_return_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Makes sales through the data layer, then starts corrections of them, from the chooser or
// straight from the three dialogs, and checks what opens, what is said and what is stored. The
// chooser's callback writes to an optional, which keeps "not answered yet" apart from "answered,
// nothing changed". Permission is tested at two levels: without the correcting role the dialogs
// disable saving, and without the sales role the data layer refuses a save the dialog allowed. In
// those tests the sale comes before the row counts, so the counts show only what a correction
// would add.
class ReturnOptionChooserTest : public SaleCorrectionsFixture {
protected:
    // The old answer is cleared first, so a value found afterwards came from this chooser. For a
    // sale that cannot be corrected the result is null and the callback has already run with
    // false.
    ReturnOptionChooser* ask(const Sell& sale)
    {
        m_changed.reset();
        return ReturnOptionChooser::ask(window().modals(), app(), *service().salesHelper, sale, [this](bool changed) { m_changed = changed; });
    }
    // The three dialogs over the sale, each with a correction typed: a debit to 120.00, a
    // credit to 80.00 and one back, the last opened first.
    std::vector<FormFrame*> typedCorrections(const Sell& sale)
    {
        auto* back = SaleReturnDialog::ask(window().modals(), app(), *service().salesHelper, sale, {});
        QTest::keyClicks(back->quantityField(0), QStringLiteral("1"));
        auto* credit = CreditNoteDialog::ask(window().modals(), app(), *service().salesHelper, sale, {});
        // Callers need a first line priced between 80 and 120. At 100.00, this credits 20.00 a
        // unit and the debit below raises it by 20.00.
        QTest::keyClicks(credit->priceField(0), QStringLiteral("80"));
        auto* debit = DebitNoteDialog::ask(window().modals(), app(), *service().salesHelper, sale, {});
        QTest::keyClicks(debit->priceField(0), QStringLiteral("120"));
        // Topmost card first, so a caller that closes each dialog as it walks the list has the
        // next one on top.
        return {debit, credit, back};
    }
    std::optional<bool> m_changed;
};

TEST_F(ReturnOptionChooserTest, EachCardOpensItsDialogAndCancelOpensNone)
{
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 2)});
    using Pick = QPushButton* (ReturnOptionChooser::*)() const;
    const struct {
        const char* name;
        Pick card;
        const char* dialog;
    } cases[] = {
        {"credit", &ReturnOptionChooser::creditCard, "korval::CreditNoteDialog"},
        {"debit", &ReturnOptionChooser::debitCard, "korval::DebitNoteDialog"},
        {"return", &ReturnOptionChooser::returnCard, "korval::SaleReturnDialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnOptionChooser* chooser = ask(sale);
        ASSERT_TRUE(chooser);
        QTest::mouseClick((chooser->*c.card)(), Qt::LeftButton);
        DialogCard* top = window().modals().topCard();
        ASSERT_TRUE(top);
        // The top card is known only as a DialogCard, so its meta-object names the real class,
        // namespace included.
        EXPECT_STREQ(top->metaObject()->className(), c.dialog);
        // True only while the optional is empty; a stored false would fail here. The chooser must
        // not answer while the dialog it opened is still up.
        EXPECT_FALSE(m_changed);
        top->done();
        // Closing the dialog unsaved reaches the callback given to the chooser, as no change.
        EXPECT_EQ(m_changed, std::optional<bool>(false));
    }
    ReturnOptionChooser* chooser = ask(sale);
    QTest::mouseClick(chooser->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window().modals().isOpen());
    EXPECT_EQ(m_changed, std::optional<bool>(false));
}

TEST_F(ReturnOptionChooserTest, OpenOrdersAndCorrectionsAreNeverCorrected)
{
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 2)});
    SellItem one = sale.items[0];
    one.qty = 1;
    // Returning one of the two teas gives a document of its own, which is then offered for
    // correction like a sale.
    const auto aReturn = sales().processReturn(*app().user(), *sale.id, {one}, QString(), ReturnKind::Lines);
    ASSERT_TRUE(aReturn);
    // The type is Cash, the same as a finished sale from sell(), so the type alone cannot be what
    // gets this order refused.
    Sell order{.user = idText(app().user()->id), .type = QStringLiteral("Cash"), .tableId = table1.id,
               .items = {line(QStringLiteral("tea-piece"), 1)}};
    const auto open = sales().saveOpenOrder(*app().user(), order);
    ASSERT_TRUE(open);
    for (const Sell& s : {*aReturn, *open}) {
        EXPECT_EQ(ask(s), nullptr);
        EXPECT_FALSE(window().modals().isOpen());
        EXPECT_EQ(m_changed, std::optional<bool>(false));
        EXPECT_TRUE(floating(FloatingMessage::Kind::Error).last().endsWith(QStringLiteral("This invoice cannot be corrected")));
    }
}

TEST_F(ReturnOptionChooserTest, WithoutTheRoleThatCorrectsNothingCanStart)
{
    const Sell sale = sell({priced(QStringLiteral("cake-piece"), 3, 100)});
    // Differs from the fixture's user only in lacking sellEdit, so that role alone explains the
    // disabled cards and buttons.
    signIn({QStringLiteral("sell"), QStringLiteral("sales")});
    ReturnOptionChooser* chooser = ask(sale);
    for (QPushButton* card : {chooser->creditCard(), chooser->debitCard(), chooser->returnCard()}) {
        EXPECT_TRUE(card->isVisible());
        EXPECT_FALSE(card->isEnabled());
    }
    // The dialogs below are opened without the chooser, to show that each one checks the role for
    // itself.
    chooser->done();

    const long long docs = documents();
    for (FormFrame* dialog : typedCorrections(sale)) {
        SCOPED_TRACE(dialog->metaObject()->className());
        EXPECT_TRUE(dialog->saveButton()->isVisibleTo(dialog));
        // The typed values are valid: the next test types the same ones and finds the button
        // enabled. Only the missing role can disable it here.
        EXPECT_FALSE(dialog->saveButton()->isEnabled());
        // Even when asked past the disabled button, the data layer is not called.
        dialog->save();
        EXPECT_TRUE(floating(FloatingMessage::Kind::Error).last().contains(QStringLiteral("permission")));
        dialog->done();
    }
    // Notes and returns are rows of the sales table as well, so an unchanged count means that none
    // of the three was stored.
    EXPECT_EQ(documents(), docs);
}

TEST_F(ReturnOptionChooserTest, TheRightToCorrectWithoutTheSalesListIsRefusedByTheDataLayerAndSaidSo)
{
    const Sell sale = sell({priced(QStringLiteral("cake-piece"), 3, 100)});
    // The reverse of the test above: sellEdit is there and sales is not.
    signIn({QStringLiteral("sell"), QStringLiteral("sellEdit")});
    const long long docs = documents(), moves = movements();
    const std::vector<FormFrame*> dialogs = typedCorrections(sale);
    // In the order typedCorrections returns them. The opening words belong to each dialog, while
    // the reason after the colon is the same for all three.
    const struct {
        FormFrame* dialog;
        QString message;
    } cases[] = {
        {dialogs[0], QStringLiteral("Failed to create debit note: You do not have the permission \"Sales\".")},
        {dialogs[1], QStringLiteral("Failed to create credit note: You do not have the permission \"Sales\".")},
        {dialogs[2], QStringLiteral("Failed to process return: You do not have the permission \"Sales\".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->metaObject()->className());
        // The dialog lets the click through; the data layer refuses it.
        ASSERT_TRUE(c.dialog->saveButton()->isEnabled());
        QTest::mouseClick(c.dialog->saveButton(), Qt::LeftButton);
        EXPECT_EQ(floating(FloatingMessage::Kind::Error).last(), c.message);
        // A refused save leaves the dialog open and usable, so what was typed is not lost.
        EXPECT_EQ(window().modals().topCard(), c.dialog);
        EXPECT_TRUE(c.dialog->saveButton()->isEnabled());
        // Uncovers the next dialog, which has to be the top card for its own turn.
        c.dialog->done();
    }
    EXPECT_EQ(documents(), docs);
    // Counted apart from the documents, since a stock movement left behind by a refused return
    // would not show in the sales table.
    EXPECT_EQ(movements(), moves);
}

}  // namespace
}  // namespace korval::test
