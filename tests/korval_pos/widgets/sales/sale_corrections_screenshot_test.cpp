// Pictures of the corrections of a sale over a 1366 × 768 window, in both languages: the
// chooser, a return with lines chosen, a credit note and a debit note being made.
#include "../../screens/screenshot_support.h"
#include "sale_corrections_fixture.h"

#include "korval_pos/widgets/sales/credit_note_dialog.h"
#include "korval_pos/widgets/sales/debit_note_dialog.h"
#include "korval_pos/widgets/sales/return_option_chooser.h"
#include "korval_pos/widgets/sales/sale_return_dialog.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class SaleCorrectionsScreenshotTest : public SaleCorrectionsFixture {};

TEST_F(SaleCorrectionsScreenshotTest, TheChooserAndTheThreeDialogsInBothLanguages)
{
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 5), line(QStringLiteral("tea-box"), 1),
                            line(QStringLiteral("coffee-cup"), 2)});
    SellItem twoTea = sale.items[0];
    twoTea.qty = 2;
    ASSERT_TRUE(sales().processReturn(*app().user(), *sale.id, {twoTea}, QString(), ReturnKind::Lines));
    const User user = *app().user();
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
        const auto shoot = [&](DialogCard* card, const char* name) {
            QTest::qWait(FormFrame::kFadeMs + 200);
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(name), code16));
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

}  // namespace
}  // namespace korval::test
