// Pictures of the reports centre on each tab and of each report's preview, in both
// languages at 1366 × 768, for a person to look at (see screenshot_support.h).
#include "../screenshot_support.h"
#include "reports_shop.h"
#include "test_fixtures/shop_owner.h"

#include "korval_pos/services/helpers/purchasing/purchase_helper.h"

namespace korval::test {
namespace {

// Seeds a shop with three sales and one purchase on account, then opens the reports centre once in
// each language and saves a picture of every tab, followed by the sales, purchases and statement
// previews. The documents are created once, ahead of the language loop, so both passes draw on the
// same data. Within a pass the filters are picked first, because the tab pictures and the
// generated previews both depend on them.
class ReportsScreenshotsTest : public ReportsShop {};

TEST_F(ReportsScreenshotsTest, TheCentreOnEachTabAndEachReportsPreviewInBothLanguages)
{
    const QDate today = QDate::currentDate();
    // Counting back from today keeps the documents inside the seven-day range picked below: on 10
    // May, at(3, 10) is 7 May at 10:00.
    const auto at = [&](int daysAgo, int hour) {
        const QDate d = today.addDays(-daysAgo);
        return *DateTime::local(d.year(), d.month(), d.day(), hour);
    };
    sellAt(2, at(3, 10), QStringLiteral("cus-1"));
    sellAt(5, at(2, 12));
    sellAt(1, at(1, 18), QStringLiteral("cus-2"));
    Account supplier = sampleAccount(QStringLiteral("sup-1"), QStringLiteral("21101"), QStringLiteral("creditor"), QStringLiteral("211"));
    supplier.name = QStringLiteral("شركة النيل للتوريدات");
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), supplier));
    const User buyer{.id = clerk.id, .name = clerk.name, .roles = {QStringLiteral("buy")}};
    Buy buy{.supplier = QStringLiteral("sup-1"), .supplierName = supplier.name, .type = QStringLiteral("Delayed"), .total = 115,
            .createdAt = at(2, 9)};
    // Ten pieces at 10 plus 1.5 tax make 10 × 11.5 = 115, the total typed above; change them
    // together.
    buy.items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-piece"),
                         .qty = 10, .price = 10, .tax = 1.5}};
    ASSERT_TRUE(service().purchaseHelper->createPurchase(buyer, buy));

    // Indexed by tab number below, so it needs a name for each tab up to TabCount, in the screen's
    // own order.
    const char* tabs[] = {"shifts", "sales", "purchases", "inventory", "statement"};
    for (const char* code : {"en", "ar"}) {
        ReportsScreen* centre = openCentre(clerk, code);
        ASSERT_NE(centre, nullptr);
        window().resize(kScreen);
        auto* sales = tab<SalesReportScreen>(centre, ReportsScreen::Sales);
        auto* purchases = tab<PurchasesReportScreen>(centre, ReportsScreen::Purchases);
        auto* statement = tab<AccountStatementReportScreen>(centre, ReportsScreen::Statement);
        // The user is searched by the first three letters and the account by its number, yet pick
        // matches the entry by its full name.
        ASSERT_TRUE(pick(sales->userPicker(), clerk.name.left(3), clerk.name));
        ASSERT_TRUE(pick(statement->accountPicker(), QStringLiteral("21101"), supplier.name));
        for (ReportFilterFrame* frame : {sales->frame(), purchases->frame(), statement->frame()}) {
            frame->pickStart(today.addDays(-7));
            frame->pickEnd(today);
        }
        for (int i = 0; i < ReportsScreen::TabCount; ++i) {
            centre->select(i);
            // Keeps the event loop running so the newly selected tab can paint before it is
            // grabbed.
            QTest::qWait(500);
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("reports-") + QString::fromLatin1(tabs[i]), QString::fromLatin1(code)));
        }
        const struct {
            int tab;
            ReportFilterFrame* frame;
            const char* name;
        } previews[] = {{ReportsScreen::Sales, sales->frame(), "sales"},
                        {ReportsScreen::Purchases, purchases->frame(), "purchases"},
                        {ReportsScreen::Statement, statement->frame(), "statement"}};
        for (const auto& p : previews) {
            centre->select(p.tab);
            ViewInvoice* preview = generate(p.frame);
            ASSERT_NE(preview, nullptr) << p.name;
            QTest::qWait(ViewInvoice::kOpeningMs + 400);
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("report-preview-") + QString::fromLatin1(p.name), QString::fromLatin1(code)));
            QTest::mouseClick(preview->cancelButton(), Qt::LeftButton);
            // The next round clicks the centre underneath and then takes the top modal card, so
            // this preview has to be gone first.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 3000));
        }
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
