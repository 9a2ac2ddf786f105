// Pictures of the journal list, an entry, the finance centre and the fixed-assets pages
// in both languages at 1366 × 768, for a person to look at (see screenshot_support.h).
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/screens/finance/journal_entries_screen.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/widgets/accounts/journal_entry_view.h"
#include "test_fixtures/standard_chart.h"

namespace korval::test {
namespace {

// SetUp posts a small ledger through the helpers, five entries and a purchase paid in two ways,
// which the list shows as seven rows. The test then goes through both languages, taking the list
// and an opened entry from one window and each of the other two pages from a new one. The order of
// posting matters, since the test opens the sale by its row index.
class JournalScreenshotsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        keeper = addUser(QStringLiteral("Salma Idris"), QStringLiteral("salma"), QStringLiteral("pw"),
                         {QStringLiteral("bonds"), QStringLiteral("buy"), QStringLiteral("suppliers")});
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled) VALUES ('tea', 'شاي', 'tea-box', 0, 0, 0);"
            "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'كرتونة', 12);"));
        // A positive debit makes a debit line and the credit argument is then ignored; otherwise
        // the result is a credit line. Callers therefore fill one side and pass 0 for the other.
        const auto line = [](const char* no, const char* name, double debit, double credit,
                             std::optional<QString> note = std::nullopt) {
            JournalEntryLine l = debit > 0 ? JournalEntryLine::debitLine(standardAccountId(QString::fromLatin1(no)),
                                                                         QString::fromUtf8(name), QString::fromLatin1(no), debit)
                                           : JournalEntryLine::creditLine(standardAccountId(QString::fromLatin1(no)),
                                                                          QString::fromUtf8(name), QString::fromLatin1(no), credit);
            l.note = std::move(note);
            return l;
        };
        // A failed assertion leaves just this lambda, so the failure is recorded while SetUp
        // carries on. The serial number is read from the counters anew for each post. The hour
        // varies with the day: day 6 gives 9 + 6, so 15:30.
        const auto post = [&](const char* type, std::optional<QString> note, std::vector<JournalEntryLine> lines, int day) {
            ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(
                keeper, JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(),
                                     .createdAt = *DateTime::local(2025, 11, day, 9 + day % 7, 30, 0),
                                     .type = QString::fromLatin1(type), .note = std::move(note),
                                     .lines = std::move(lines)}));
        };
        post("opening", QStringLiteral("رصيد افتتاحي للخزينة"),
             {line("12101", "الخزينة الرئيسية", 5000, 0), line("421", "المبيعات", 0, 5000)}, 1);
        // The 115 received is 100 of sales plus 15 of tax, so the three lines still balance.
        post("sale", std::nullopt,
             {line("12101", "الخزينة الرئيسية", 115, 0), line("421", "المبيعات", 0, 100),
              line("216", "ضريبة القيمة المضافة", 0, 15, QStringLiteral("ضريبة ١٥٪"))}, 2);
        post("cash_transfer", QStringLiteral("تحويل إلى الحساب البنكي"),
             {line("12102", "الدفع الإلكتروني", 750, 0), line("12101", "الخزينة الرئيسية", 0, 750)}, 3);
        post("manual", QStringLiteral("تسوية فرق صندوق"),
             {line("541", "المشتريات", 12.5, 0), line("12101", "الخزينة الرئيسية", 0, 12.5)}, 4);
        // Six boxes at 300 make 1800, split into 1200 in cash and 600 electronically, which adds
        // two vouchers to the list.
        ASSERT_TRUE(service().purchaseHelper->createPurchase(
            keeper, Buy{.supplier = QStringLiteral("s"), .supplierName = QStringLiteral("Nile"), .user = *keeper.id,
                        .type = QStringLiteral("Dual"), .cash = 1200, .ePayment = 600, .total = 1800,
                        .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"),
                                          .unit = QStringLiteral("tea-box"), .qty = 6, .price = 300}},
                        .createdAt = *DateTime::local(2025, 11, 5, 11, 0, 0)}));
        post("expense", QStringLiteral("فاتورة كهرباء نوفمبر"),
             {line("541", "المشتريات", 340, 0), line("12101", "الخزينة الرئيسية", 0, 340)}, 6);
    }
    User keeper;
};

TEST_F(JournalScreenshotsTest, JournalEntryFinanceAndFixedAssetsInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(keeper);
        ASSERT_TRUE(navigator().push(QStringLiteral("/journal-entries")));
        QTest::qWait(900);  // loaded, and the entrance has played
        auto* journal = topAs<JournalEntriesScreen>();
        ASSERT_NE(journal, nullptr);
        // The five posted entries plus the purchase's two vouchers.
        EXPECT_EQ(journal->rows().size(), 7u);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("journal-entries"), QString::fromLatin1(code)));
        // Newest first, the expense is row 0, the vouchers 1 and 2, the manual entry 3, the
        // transfer 4 and the sale 5. Another post in SetUp after the sale would shift this index.
        ASSERT_NE(journal->viewEntry(5), nullptr);  // the sale, three lines
        QTest::qWait(500);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("journal-entry"), QString::fromLatin1(code)));
        // Drops the window with the entry still open over it, so the next page starts from a new
        // shell.
        m_window.reset();

        for (const char* route : {"/finance", "/fixed-assets"}) {
            openWindow(QStringLiteral("/device-mode"));
            window().resize(kScreen);
            app().setUser(keeper);
            ASSERT_TRUE(navigator().push(QString::fromLatin1(route)));
            QTest::qWait(900);
            // Adding 1 skips the leading slash, so "/finance" is saved under the name "finance".
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(route + 1), QString::fromLatin1(code)));
            m_window.reset();
        }
    }
}

}  // namespace
}  // namespace korval::test
