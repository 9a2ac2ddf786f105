// The purchases list over a shop whose purchases and returns were posted by the data
// layer: search, type, days and sorts; pages; documents written and read back; printing;
// a failed load; the right at the route and at "Return".
#include "purchases_shop.h"

#include "korval_pos/screens/buy/purchases_screen.h"
#include "korval_pos/widgets/buy/purchase_return_dialog.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QPushButton>

namespace korval::test {
namespace {

using Column = PurchasesScreen::Column;

class PurchasesScreenTest : public PurchasesShop {};

TEST_F(PurchasesScreenTest, FindsByTextTypeAndDaysAndSortsAsLabelled)
{
    // Each piece costs 10.00 + 1.50 tax, so a, b and c total 11.50, 34.50 and 23.00, all
    // different, which makes the order by amount unambiguous. The supplier names differ as well,
    // and one holds a percent sign for the search cases.
    const Buy a = buy({teaLine("tea-piece", 1, 10, 1.5)}, "Cash", QStringLiteral("Nile Traders"));
    const Buy b = buy({teaLine("tea-piece", 3, 10, 1.5)}, "E-Payment", QStringLiteral("50% Off Ltd"));
    const Buy c = buy({teaLine("tea-piece", 2, 10, 1.5)}, "Dual", QStringLiteral("Kassala Foods"));
    // A second user makes the return, so a search for "Omar" can match only that document, while
    // "Salma" matches the purchases. Holding "purchases" alone is enough to return.
    const User omar = addUser(QStringLiteral("Omar Salih"), QStringLiteral("omar"), QStringLiteral("pw"), {QStringLiteral("purchases")});
    const Outcome<Buy> r = service().purchaseHelper->processReturn(omar, *c.id, {teaLine("tea-piece", 1, 10, 1.5)},
                                                                   QStringLiteral("late"), ReturnKind::Lines);
    ASSERT_TRUE(r);
    // Dated once the return is in (returns are refused after 90 days).
    stampPurchase(a, *DateTime::local(2025, 3, 1, 9));
    stampPurchase(b, *DateTime::local(2025, 3, 2, 9));
    stampPurchase(c, *DateTime::local(2025, 3, 3, 9));
    stampPurchase(*r, *DateTime::local(2025, 3, 3, 10));  // 10:00 on the range's last day
    const QString na = a.invoiceNo, nb = b.invoiceNo, nc = c.invoiceNo, nr = r->invoiceNo;

    const DateRange firstTwo{QDate(2025, 3, 1), QDate(2025, 3, 2)}, allThree{QDate(2025, 3, 1), QDate(2025, 3, 3)};
    // Each case gives search text, type label, days and sort label, then the invoice numbers
    // expected in order. The return counts as a negative amount (-11.50), so it comes last under
    // "Highest Amount" and first under "Lowest Amount". It also carries its purchase's supplier,
    // which is why "kassala" finds two documents. "Deposit" is the label of the stored type
    // "E-Payment". The "Dual" case is empty because c is dated 3 March, one day after its range
    // ends.
    const std::vector<Query> cases{
        {"", "All Types", std::nullopt, "Newest First", {nr, nc, nb, na}},
        {"", "All Types", std::nullopt, "Oldest First", {na, nb, nc, nr}},
        {"", "All Types", std::nullopt, "Highest Amount", {nb, nc, na, nr}},
        {"", "All Types", std::nullopt, "Lowest Amount", {nr, na, nc, nb}},
        {"%", "All Types", std::nullopt, "Newest First", {nb}},  // literally, not "anything"
        {"_", "All Types", std::nullopt, "Newest First", {}},
        {"kassala", "All Types", std::nullopt, "Newest First", {nr, nc}},
        {nb.right(4), "All Types", std::nullopt, "Newest First", {nb}},
        {"Omar", "Return", std::nullopt, "Newest First", {nr}},
        {"Salma", "Deposit", std::nullopt, "Newest First", {nb}},
        {"", "Return", allThree, "Newest First", {nr}},
        {"", "All Types", firstTwo, "Newest First", {nb, na}},
        {"", "Dual", firstTwo, "Newest First", {}},
    };
    PurchasesScreen* screen = open<PurchasesScreen>("/purchases", buyer);
    ASSERT_NE(screen, nullptr);
    expectQueries(screen, cases);
}

TEST_F(PurchasesScreenTest, TwentyFivePurchasesMakeThreePages)
{
    // With 12 rows to a page, 25 purchases fill two pages and leave one row on the third. All are
    // paid in "Cash", the default of buy().
    for (int i = 0; i < 25; ++i) buy({teaLine("tea-piece", 1 + i % 3, 10, 1.5)});
    PurchasesScreen* screen = open<PurchasesScreen>("/purchases", buyer);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->total(), 25);
    EXPECT_EQ(screen->rows().size(), 12u);
    Paginator* pager = screen->shell()->paginator();
    ASSERT_NE(pager, nullptr);
    ASSERT_NE(pager->pageButton(3), nullptr);
    EXPECT_EQ(pager->pageButton(4), nullptr);
    QTest::mouseClick(pager->pageButton(3), Qt::LeftButton);
    // Both conditions are needed: the rows may be read only once page 3 is current and its load
    // has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 3 && !screen->isLoading(); }, 3000));
    ASSERT_EQ(screen->rows().size(), 1u);
    // The list opens newest first, so the single row on the last page is the first purchase made.
    EXPECT_EQ(screen->rows().front().invoiceNo, QStringLiteral("000000001"));
    ASSERT_EQ(screen->rows().front().items.size(), 1u);  // the page's lines come with it

    // A new type goes back to page 1.
    ASSERT_TRUE(choose(screen, &PurchasesScreen::typeChip, QStringLiteral("Cash")));
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(screen->total(), 25);
}

TEST_F(PurchasesScreenTest, ARowsDocumentIsWrittenForThePrinterAndPrintedOnlyWhenOneTakesIt)
{
    const Buy purchase = buy({teaLine("tea-piece", 2, 10, 1.5)});  // 20.00 + 3.00 tax = 23.00
    for (const Paper& paper : papers()) {
        SCOPED_TRACE(paper.name);
        // The printers are swapped before the screen is opened, and each paper gets a newly opened
        // screen over the same single purchase.
        service().printersCache = paper.printers;
        PurchasesScreen* screen = open<PurchasesScreen>("/purchases", buyer);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 1u);
        expectFirstRowPrinted(screen->table(), paper, {purchase.invoiceNo, QStringLiteral("23.00"), QStringLiteral("3.00")});
    }
}

TEST_F(PurchasesScreenTest, AFailedLoadSaysSoAndAFailedDocumentOpensNoPreview)
{
    // One purchase is stored first, so that there is a row whose document can be asked for.
    buy({teaLine("tea-piece", 1, 10, 1.5)});
    PurchasesScreen* screen = open<PurchasesScreen>("/purchases", buyer);
    ASSERT_NE(screen, nullptr);
    expectFailuresShown(screen, "purchases_items");
}

TEST_F(PurchasesScreenTest, ReturnNeedsTheRightAndIsNotOfferedOnReturns)
{
    // Two pieces are bought and one is returned, which leaves two documents. The return is the
    // newer, so it is row 0 and the purchase row 1 throughout this test.
    const Buy purchase = buy({teaLine("tea-piece", 2, 10, 1.5)}, "E-Payment");
    ASSERT_TRUE(service().purchaseHelper->processReturn(buyer, *purchase.id, {teaLine("tea-piece", 1, 10, 1.5)},
                                                        QStringLiteral("broken"), ReturnKind::Lines));
    // The words expected in the payment column for each language; the purchase is stored as
    // "E-Payment" but shown under the label given here.
    struct Case {
        const char* locale;
        const char* deposit;
        const char* returned;
    };
    for (const Case& c : {Case{"en", "Deposit", "Return"}, Case{"ar", "دفع إلكتروني", "مرتجع"}}) {
        SCOPED_TRACE(c.locale);
        PurchasesScreen* screen = open<PurchasesScreen>("/purchases", buyer, c.locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 2u);
        EXPECT_TRUE(cellText(screen->table(), 1, Column::PaymentColumn).contains(QString::fromUtf8(c.deposit)));
        EXPECT_TRUE(cellText(screen->table(), 0, Column::PaymentColumn).contains(QString::fromUtf8(c.returned)));
        // One returned piece, 10.00 + 1.50 tax, shown as a negative amount.
        EXPECT_TRUE(cellText(screen->table(), 0, Column::FinancialColumn).contains(QStringLiteral("-11.50")));
        EXPECT_TRUE(cellText(screen->table(), 1, Column::SupplierColumn).contains(QStringLiteral("Nile Traders")));
    }

    // Row 0 is the return: its "Return" is there but disabled.
    PurchasesScreen* screen = open<PurchasesScreen>("/purchases", buyer);
    ASSERT_NE(screen, nullptr);
    const ListActionIcon* onReturn = rowAction(screen->table(), 0, QStringLiteral("return"));
    ASSERT_NE(onReturn, nullptr);
    EXPECT_FALSE(onReturn->enabled);
    // The result of the click is not checked, since what matters is that no dialog opens.
    clickAction(screen->table(), 0, QStringLiteral("return"));
    EXPECT_FALSE(window().context().modals.isOpen());
    ASSERT_TRUE(clickAction(screen->table(), 1, QStringLiteral("return")));
    EXPECT_NE(qobject_cast<PurchaseReturnDialog*>(window().context().modals.topCard()), nullptr);
    window().context().modals.topCard()->done();
    // The dialog has to be gone before going on, or the later check that nothing is open could see
    // this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 3000));

    // The right taken after the row was drawn: the click opens nothing and says why.
    app().setUser(addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("buy")}));
    // The last row is the purchase, which could be returned a moment ago, so only the user's
    // missing right can cause the refusal. Calling openReturn directly tests the check made at
    // that moment, whatever the drawn row offers.
    screen->openReturn(screen->rows().back());
    EXPECT_FALSE(window().context().modals.isOpen());
    ASSERT_FALSE(floating(FloatingMessage::Kind::Error).isEmpty());
    // The message has to name the missing right, not just report an error.
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).last().contains(QStringLiteral("Purchases")))
        << floating(FloatingMessage::Kind::Error).last().toStdString();
}

TEST_F(PurchasesScreenTest, TheRouteNeedsTheRightEvenByName)
{
    // Both "sell" and "buy" are held, so the refusal shows that neither stands in for "purchases".
    const User cashier = addUser(QStringLiteral("Sami"), QStringLiteral("sami"), QStringLiteral("pw"),
                                 {QStringLiteral("sell"), QStringLiteral("buy")});
    openWindow(QStringLiteral("/device-mode"));
    app().setUser(cashier);
    EXPECT_FALSE(navigator().push(QStringLiteral("/purchases")));
    EXPECT_EQ(topAs<PurchasesScreen>(), nullptr);
    // The same window and route now succeed, so the earlier refusal came from the user and not
    // from the path.
    app().setUser(buyer);
    EXPECT_TRUE(navigator().push(QStringLiteral("/purchases")));
    EXPECT_NE(topAs<PurchasesScreen>(), nullptr);
}

}  // namespace
}  // namespace korval::test
