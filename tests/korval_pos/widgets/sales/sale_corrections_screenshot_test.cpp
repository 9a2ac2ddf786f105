// Pictures of the corrections of a sale over a 1366 × 768 window, in both languages: the
// chooser, a return with lines chosen, a credit note and a debit note being made.
#include "../../screens/screenshot_support.h"
#include "sale_corrections_fixture.h"

#include "korval_pos/widgets/sales/credit_note_dialog.h"
#include "korval_pos/widgets/sales/debit_note_dialog.h"
#include "korval_pos/widgets/sales/return_option_chooser.h"
#include "korval_pos/widgets/sales/sale_return_dialog.h"

#include "test_fixtures/standard_chart.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Builds sales with a known history, then photographs the correction dialogs over them in English
// and Arabic. For each language the locale is stored, the window is rebuilt and the user signed in
// again, and each dialog is opened, filled in, captured and closed. Nothing is saved from a
// dialog, so both languages show the same figures. The second test also checks that the rows of
// each return add up to its total before taking the picture.
class SaleCorrectionsScreenshotTest : public SaleCorrectionsFixture {};

TEST_F(SaleCorrectionsScreenshotTest, TheChooserAndTheThreeDialogsInBothLanguages)
{
    // The order matters: the field indexes below are 0 for the tea piece, 1 for the tea box and 2
    // for the coffee.
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 5), line(QStringLiteral("tea-box"), 1),
                            line(QStringLiteral("coffee-cup"), 2)});
    SellItem twoTea = sale.items[0];
    // Two of the five teas are already back, so the dialogs open on a sale with three left, and
    // the 2 typed into the return below still fits.
    twoTea.qty = 2;
    ASSERT_TRUE(sales().processReturn(*app().user(), *sale.id, {twoTea}, QString(), ReturnKind::Lines));
    // Held as a copy, so the same user can be signed in again after each restart of the window.
    const User user = *app().user();
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        // Stored before the window is rebuilt, so that the new one starts in this language.
        settings().setString(QStringLiteral("locale"), code16);
        m_window.reset();
        startWindow();
        app().setUser(user);
        window().resize(kScreen);
        window().show();
        // The pictures need a window that is really on the display, so the test stops here if it
        // never gets there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        const auto shoot = [&](DialogCard* card, const char* name) {
            // Waits out the fade-in with 200 ms to spare; an earlier picture could catch the card
            // half transparent.
            QTest::qWait(FormFrame::kFadeMs + 200);
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(name), code16));
            // Closes the card without saving, so it does not lie under the next one. A failed
            // screenshot is only an EXPECT, so this still runs.
            card->done();
        };

        shoot(ReturnOptionChooser::ask(window().modals(), app(), *service().salesHelper, sale, {}), "return-option-chooser");
        auto* back = SaleReturnDialog::ask(window().modals(), app(), *service().salesHelper, sale, {});
        QTest::keyClicks(back->quantityField(0), QStringLiteral("2"));
        QTest::keyClicks(back->quantityField(2), QStringLiteral("1"));
        shoot(back, "sale-return-dialog");
        auto* credit = CreditNoteDialog::ask(window().modals(), app(), *service().salesHelper, sale, {});
        QTest::keyClicks(credit->priceField(0), QStringLiteral("9"));
        shoot(credit, "credit-note-dialog");
        auto* debit = DebitNoteDialog::ask(window().modals(), app(), *service().salesHelper, sale, {});
        QTest::keyClicks(debit->priceField(2), QStringLiteral("22.5"));
        shoot(debit, "debit-note-dialog");
    }
}

TEST_F(SaleCorrectionsScreenshotTest, ReturnsAfterACreditNoteADebitNoteAndWithFeesInBothLanguages)
{
    // Tea and coffee with a credit note on the tea; and a sale on account with a delivery
    // fee and a discount fee.
    const Sell credited = sell({line(QStringLiteral("tea-piece"), 3), line(QStringLiteral("coffee-cup"), 2)});
    SellItem credit = credited.items[0];
    // The note's line must not carry the id of the sale's line it was copied from; the link to
    // that line goes in sourceLineId instead.
    credit.id.reset();
    credit.sourceLineId = credited.items[0].id;
    // A note's line holds the change per unit, not the new price: 2.00 and 0.30 tax over three
    // teas credit 6.90.
    credit.price = 2.00;
    credit.tax = 0.30;
    const User user = *app().user();
    ASSERT_TRUE(sales().createCreditNote(user, *credited.id, {credit}, QString()));
    // A cash sale whose tea a debit note raised, owed on Huda's account.
    const Sell debited = sell({line(QStringLiteral("tea-piece"), 3)});
    SellItem raise = debited.items[0];
    raise.id.reset();
    raise.sourceLineId = debited.items[0].id;
    // An uneven raise: 15 % of 0.37 is 0.0555, stored as 0.06, so each tea goes up by 0.43 and the
    // three by 1.29.
    raise.price = 0.37;
    raise.tax = 0.06;
    // The last argument names who owes the raise. The sale was paid in cash, so only the raise
    // stands on Huda's account.
    ASSERT_TRUE(sales().createDebitNote(user, *debited.id, {raise}, QString(), customerHuda.id));
    Sell given{.type = QStringLiteral("Delayed")};
    given.customer = customerHuda.id;
    given.customerName = customerHuda.name;
    for (const auto& [name, net] : {std::pair{"Croissant", 5.00}, std::pair{"Sandwich", 12.39}, std::pair{"Juice", 8.00}}) {
        SellItem l = priced(QStringLiteral("tea-piece"), 1, net);
        // emplace returns the value it stored, so both names get the same text and the line reads
        // alike in either language.
        l.name = l.nameEn.emplace(QString::fromLatin1(name));
        given.items.push_back(l);
    }
    // Both amounts are positive; isDiscount is what makes the second one lower the total.
    given.fees = {SellFee{.name = QStringLiteral("توصيل"), .nameEn = QStringLiteral("Delivery"), .amount = 7.50, .tax = 1.13,
                          .accountId = standardAccountId(QStringLiteral("421")), .taxable = true},
                  SellFee{.name = QStringLiteral("عرض"), .nameEn = QStringLiteral("Promo"), .amount = 2.81, .tax = 0.42,
                          .accountId = standardAccountId(QStringLiteral("423")), .taxable = true, .isDiscount = true}};
    // Worked by hand: nets 25.39 and 15 % tax 3.8085, plus delivery 8.63, less promo 3.23, make
    // 34.5985, rounded to 34.60.
    given.total = 34.60;
    const Outcome<Sell> withFees = sales().createSale(user, given);
    ASSERT_TRUE(withFees);

    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        settings().setString(QStringLiteral("locale"), code16);
        m_window.reset();
        startWindow();
        app().setUser(user);
        window().resize(kScreen);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        const auto shoot = [&](SaleReturnDialog* card, const char* name) {
            QTest::qWait(FormFrame::kFadeMs + 200);
            // The rows shown add up to the total shown.
            const SaleReturnDialog::Figures f = card->figures();
            // The discount is a positive figure taken off, while fee rows are added with whatever
            // sign they carry.
            double sum = f.subtotal - f.discount + f.tax;
            for (const auto& row : f.fees) sum += row.second;
            // So tight a tolerance means that a single cent lost in rounding between the rows and
            // the total fails the test.
            EXPECT_NEAR(sum, f.total, 1e-9);
            // Scrolled down to the summary, whose rows these are.
            for (QScrollArea* area : card->findChildren<QScrollArea*>())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            // Gives the scrolled area time to repaint before the capture.
            QTest::qWait(50);
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(name), code16));
            card->done();
        };
        auto* afterCredit = SaleReturnDialog::ask(window().modals(), app(), sales(), credited, {});
        // Two of the three teas that the note made cheaper, and below one coffee that it left
        // alone, so both kinds of line are in one return.
        QTest::keyClicks(afterCredit->quantityField(0), QStringLiteral("2"));
        QTest::keyClicks(afterCredit->quantityField(1), QStringLiteral("1"));
        shoot(afterCredit, "sale-return-after-credit-note");
        auto* afterDebit = SaleReturnDialog::ask(window().modals(), app(), sales(), debited, {});
        QTest::keyClicks(afterDebit->quantityField(0), QStringLiteral("2"));
        // The two teas carry 0.86 of the raise Huda owes, so part of this return must come off her
        // account; without it the picture would miss its point.
        EXPECT_GE(afterDebit->figures().offAccount, 0.01);
        shoot(afterDebit, "sale-return-after-debit-note");
        auto* fees = SaleReturnDialog::ask(window().modals(), app(), sales(), *withFees, {});
        // Space flips the focused switch as a keyboard user would, returning the whole sale
        // without typing any quantity.
        QTest::keyClick(fees->fullReturnSwitch(), Qt::Key_Space);
        shoot(fees, "sale-return-with-fees");
    }
}

}  // namespace
}  // namespace korval::test
