// Pictures of the purchases list and of a purchase return with a line chosen, in both
// languages at 1366 × 768, for a person to look at (see screenshot_support.h).
#include "../screenshot_support.h"
#include "purchases_shop.h"

#include "korval_pos/screens/buy/purchases_screen.h"
#include "korval_pos/widgets/buy/purchase_return_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QLineEdit>

namespace korval::test {
namespace {

class PurchasesScreenshotsTest : public PurchasesShop {};

TEST_F(PurchasesScreenshotsTest, PurchasesAndAReturnInBothLanguages)
{
    const QDate today = QDate::currentDate();
    // Times are counted back from today, which keeps the purchase returned below well inside the
    // 90 days after which returns are refused.
    const auto at = [&](int daysAgo, int hour, int minute = 0) {
        const QDate d = today.addDays(-daysAgo);
        return *DateTime::local(d.year(), d.month(), d.day(), hour, minute);
    };
    // Five boxes at 11.50 and ten pieces at 5.75 make 115.00, less the discount of 5 gives 110.00.
    const Buy first = buy({teaLine("tea-box", 5, 10, 1.5), teaLine("tea-piece", 10, 5, 0.75)}, "Cash",
                          QStringLiteral("مؤسسة النيل للتجارة"), at(3, 9, 30), 5);
    buy({teaLine("tea-box", 12, 9.5, 1.425)}, "E-Payment", QStringLiteral("Kassala Foods"), at(2, 11, 10));
    buy({teaLine("tea-piece", 40, 4.8, 0.72)}, "Delayed", QStringLiteral("Nile Traders"), at(2, 15, 45));
    buy({teaLine("tea-box", 3, 10, 1.5), teaLine("tea-piece", 6, 5, 0.75)}, "Dual", QStringLiteral("Red Sea Supplies"), at(1, 10, 5));
    ASSERT_TRUE(service().purchaseHelper->processReturn(buyer, *first.id, {teaLine("tea-box", 1, 10, 1.5)},
                                                        QStringLiteral("Damaged"), ReturnKind::Lines));

    // Both passes show the same stored documents, because the return dialog is filled in but never
    // confirmed.
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(buyer);
        ASSERT_TRUE(navigator().push(QStringLiteral("/purchases")));
        QTest::qWait(900);  // loaded, and the entrance has played
        auto* screen = topAs<PurchasesScreen>();
        ASSERT_NE(screen, nullptr);
        // Four purchases and one return.
        EXPECT_EQ(screen->total(), 5);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("purchases-list"), QString::fromLatin1(code)));

        // The oldest document is last in the list, and five rows fit on one page, so this is the
        // first purchase, the one with two lines and a return already made.
        screen->openReturn(screen->rows().back());
        auto* dialog = qobject_cast<PurchaseReturnDialog*>(window().context().modals.topCard());
        ASSERT_NE(dialog, nullptr);
        // One of the five boxes has gone back, so four boxes and ten pieces remain and a quantity
        // of 2 fits either line.
        QTest::keyClicks(dialog->quantityField(0), QStringLiteral("2"));
        QTest::qWait(700);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("purchase-return"), QString::fromLatin1(code)));
        // Dropped here so that the next language starts with a new window, opened after its locale
        // is written.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
