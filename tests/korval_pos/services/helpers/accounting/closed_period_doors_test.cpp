// A closed financial period stays as it was closed: every local door refuses a date on
// one of its days and writes nothing, while a document a till made there before the
// close arrives from the cloud as it came. Its statements and its journal numbers are
// compared before and after.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/financial_period.h"
#include "korval_shared/utils/value_readers.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <functional>

namespace korval::test {
namespace {

// Closes a financial period and then tries to write sales, purchases, vouchers and journal entries
// dated in it, expecting one DateInClosedPeriod refusal and an unchanged snapshot each time. The
// builders in the fixture make a complete document for a given moment, and each table of doors
// pairs a name with a lambda that performs the write and returns its refusals. Documents must be
// posted before the close, since afterwards the same doors refuse them. Cloud documents enter
// through applyServerUpsert instead: one adds an entry to the closed months, another locks the
// current month so that returns and notes can be tried against it.
DateTime doorTime(int year, int month, int day, int hour = 12, int minute = 0)
{
    return *DateTime::local(year, month, day, hour, minute);
}

class ClosedPeriodDoorsTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // The builders below name a tea item and a supplier, so both are added before a test runs.
        addTea();
        addSupplier();
    }

    // A cash sale of tea pieces at 10.00 before VAT, 15 %.
    static Sell teaSale(double pieces, const DateTime& when)
    {
        const SellItem line{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                            .unitName = QStringLiteral("Piece"), .qty = pieces, .price = 10, .tax = 1.5};
        // Price and tax are per piece, 10 + 1.5 = 11.5, so two pieces come to 23.00 and three to
        // 34.50. Cash equals the total, which leaves nothing owed.
        const double total = roundMoney(pieces * 11.5);
        return Sell{.type = QStringLiteral("Cash"), .cash = total, .total = total, .items = {line}, .createdAt = when};
    }
    static Buy teaPurchase(const DateTime& when)
    {
        // Ten pieces at 6 make the 60 paid in cash, with no tax on the line.
        return Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile"), .type = QStringLiteral("Cash"),
                   .cash = 60, .total = 60,
                   .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                     .unit = QStringLiteral("tea-piece"), .qty = 10, .price = 6}},
                   .createdAt = when};
    }
    static Bond pettyVoucher(const DateTime& when)
    {
        // Money leaves 12101 for the expense account 541, so a voucher that slipped through would
        // change the period's expenses.
        return Bond{.fromAccount = standardAccountId(QStringLiteral("12101")), .toAccount = standardAccountId(QStringLiteral("541")),
                    .type = QStringLiteral("manual"), .price = 4.25, .createdAt = when};
    }
    JournalEntry manualEntry(const DateTime& when, double amount)
    {
        // One side is zero on each line, and the number doubles as the account name.
        const auto line = [](const char* no, double debit, double credit) {
            return JournalEntryLine{.accountId = standardAccountId(QLatin1String(no)), .accountNo = QLatin1String(no),
                                    .accountName = QLatin1String(no), .debit = debit, .credit = credit};
        };
        // The serial number is read, not taken: it moves on when an entry is stored, so two
        // entries built before either is posted would carry the same one. Both lines use the same
        // amount, which keeps the entry balanced.
        return JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = when, .date = when,
                            .type = QStringLiteral("manual"), .sourceType = QStringLiteral("Manual"),
                            .lines = {line("541", amount, 0), line("12101", 0, amount)}};
    }
    // The serial numbers of the journal entries dated from `from` to the end of `to`.
    QStringList journalNumbers(const QDate& from, const QDate& to)
    {
        QStringList out;
        // The range is half open: from midnight of the first day up to, but not including,
        // midnight after the last. For 30 June the bound is 1 July 00:00, so an entry at 23:59 is
        // still found. Sorting by serial number makes two results comparable as lists.
        for (const Json& row : db().query(QStringLiteral("SELECT serialNo FROM journal_entries WHERE date >= ? AND date < ? "
                                                         "ORDER BY serialNo"),
                                          {jText(doorTime(from.year(), from.month(), from.day(), 0).toIso()),
                                           jText(doorTime(to.year(), to.month(), to.day(), 0).addMs(86'400'000).toIso())}))
            out << Read::lenientText(row, "serialNo");
        return out;
    }

    FinancialPeriodHelper& periods() { return *service().financialPeriodHelper; }

    // Holds the roles the writes below need, so the date is left as the one reason to refuse them.
    const User keeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit"), QStringLiteral("sales"),
                                QStringLiteral("buy"), QStringLiteral("purchases"), QStringLiteral("bonds")}};
    // One user for both steps: suppliers is the role that opens a period, bonds and settingsManage
    // are the ones that close it.
    const User closer{.id = QStringLiteral("u7"), .roles = {QStringLiteral("bonds"), QStringLiteral("settingsManage"),
                                                           QStringLiteral("suppliers")}};
};

// The first half of 2026, with a sale, a voucher and an entry in it, closed on time; then
// each local door tries 15 May 2026, the evening of its last day and the next morning.
TEST_F(ClosedPeriodDoorsTest, EveryLocalDoorRefusesADateInAClosedPeriodAndTheCloudKeepsWhatCameBefore)
{
    // The end is stored as 00:00 of 30 June, yet the whole of that day belongs to the period; the
    // sale at 23:59 below relies on it.
    FinancialPeriod half = FinancialPeriodDatabase::createPeriod(doorTime(2026, 1, 1, 0), doorTime(2026, 6, 30, 0), {}, false);
    const QString periodId = *periods().insertFinancialPeriod(closer, half);
    ASSERT_TRUE(service().salesHelper->createSale(keeper, teaSale(2, doorTime(2026, 3, 10))));
    ASSERT_TRUE(service().bondHelper->createBond(keeper, pettyVoucher(doorTime(2026, 3, 11))));
    const Outcome<JournalEntry> kept = service().journalEntryHelper->createJournalEntry(keeper, manualEntry(doorTime(2026, 3, 12), 7));
    ASSERT_TRUE(kept);
    // An entry of the open months, later moved into the closed ones.
    const Outcome<JournalEntry> open = service().journalEntryHelper->createJournalEntry(keeper, manualEntry(doorTime(2026, 8, 3), 2));
    ASSERT_TRUE(open);
    // No next period is opened, so July and August lie in no period at all and must still accept
    // documents.
    const Outcome<FinancialPeriodHelper::Closed> closed = periods().closeFinancialPeriod(closer, periodId, {.createNext = false});
    ASSERT_TRUE(closed);
    const QString periodName = closed->period.periodName;
    // Worked out from the books right after the close, as the baseline for the same calculation
    // after the refused writes.
    const FinancialPeriodHelper::Totals closedTotals = periods().calculatePeriodFigures(closed->period).totals;
    const QStringList closedNumbers = journalNumbers({2026, 1, 1}, {2026, 6, 30});
    // The three March documents leave two journal entries, and the August entry falls outside the
    // range. The size is asserted so that the later comparison cannot pass on two empty lists.
    ASSERT_EQ(closedNumbers.size(), 2);

    const DateTime inside = doorTime(2026, 5, 15);
    const DateTime lastEvening = doorTime(2026, 6, 30, 23, 59);
    JournalEntry keptChanged = *kept;
    // Debit and credit change together, so the entry still balances and its March date is what
    // refuses it.
    keptChanged.lines[0].debit = keptChanged.lines[1].credit = 8;
    JournalEntry openMoved = *open;
    // Just `date` moves; createdAt stays on 3 August. The refusal naming 15 May shows that `date`
    // decides for a journal entry.
    openMoved.date = inside;
    // The writes are lambdas so that each runs after its own snapshot is taken. `day` is the date
    // the refusal must name: for the changed March entry its own day, for the moved one the new
    // day.
    const struct {
        const char* door;
        std::function<Refusals()> write;
        QString day;
    } doors[] = {
        {"a sale", [&] { return service().salesHelper->createSale(keeper, teaSale(1, inside)).refusals(); }, "2026-05-15"},
        {"a sale on the last evening",
         [&] { return service().salesHelper->createSale(keeper, teaSale(1, lastEvening)).refusals(); }, "2026-06-30"},
        {"a purchase", [&] { return service().purchaseHelper->createPurchase(keeper, teaPurchase(inside)).refusals(); },
         "2026-05-15"},
        {"a voucher", [&] { return service().bondHelper->createBond(keeper, pettyVoucher(inside)).refusals(); }, "2026-05-15"},
        {"a journal entry",
         [&] { return service().journalEntryHelper->createJournalEntry(keeper, manualEntry(inside, 3)).refusals(); },
         "2026-05-15"},
        {"an entry of the closed months changed",
         [&] { return service().journalEntryHelper->updateJournalEntry(keeper, keptChanged).refusals(); }, "2026-03-12"},
        {"an open entry moved into them",
         [&] { return service().journalEntryHelper->updateJournalEntry(keeper, openMoved).refusals(); }, "2026-05-15"},
    };
    for (const auto& d : doors) {
        SCOPED_TRACE(d.door);
        const QString before = snapshot();
        // The whole list is compared, so a second refusal would fail too. The arguments are the
        // period's name, then the day.
        EXPECT_EQ(d.write(), (Refusals{{RefusalCode::DateInClosedPeriod, {periodName, d.day}}}));
        EXPECT_EQ(snapshot(), before);
    }
    // The same refusal in English and Arabic. U+2068 and U+2069 isolate the period's name, so that
    // its own writing direction does not disturb the right-to-left sentence around it.
    expectRefusals(service().bondHelper->createBond(keeper, pettyVoucher(inside)).refusals(),
                   {{{RefusalCode::DateInClosedPeriod, {periodName, QStringLiteral("2026-05-15")}},
                     QStringLiteral("The date 2026-05-15 falls in the closed financial period ") + periodName +
                         QStringLiteral(": its figures can no longer change."),
                     QStringLiteral("التاريخ ") + isolatedValue("2026-05-15") +
                         QStringLiteral(" يقع في الفترة المالية المغلقة ") + QChar(0x2068) + periodName + QChar(0x2069) +
                         QStringLiteral(": لا يمكن تغيير أرقامها.")}});
    // The morning after belongs to the open months.
    EXPECT_TRUE(service().salesHelper->createSale(keeper, teaSale(1, doorTime(2026, 7, 1, 8))));

    const FinancialPeriodHelper::Totals after = periods().calculatePeriodFigures(closed->period).totals;
    EXPECT_EQ(after.revenueCents, closedTotals.revenueCents);
    EXPECT_EQ(after.expensesCents, closedTotals.expensesCents);
    EXPECT_EQ(after.assetsCents, closedTotals.assetsCents);
    // The period stores its net income as a double in whole currency units, while the totals count
    // cents; rounding after the multiplication removes the binary remainder.
    EXPECT_EQ(after.netIncomeCents(), std::llround(closed->period.netIncome * 100));
    EXPECT_EQ(journalNumbers({2026, 1, 1}, {2026, 6, 30}), closedNumbers);

    // Another till's entry of 20 April, made before the close, reaches this one after it:
    // kept as it came, numbered by its till.
    Json lines = Json::array();
    // The entry debits 541 and credits 12101 with 1.50 each, in the document form the cloud sends.
    for (const auto& [no, debit] : {std::pair{"541", true}, std::pair{"12101", false}}) {
        Json line = Json::object();
        line["accountId"] = ss(standardAccountId(QLatin1String(no)));
        line["accountNo"] = no;
        line["debit"] = debit ? 1.5 : 0.0;
        line["credit"] = debit ? 0.0 : 1.5;
        lines.push_back(line);
    }
    Json document = Json::object();
    document["_id"] = "other-till-entry";
    document["serialNo"] = "T2-000000031";
    document["type"] = "manual";
    document["createdAt"] = ss(doorTime(2026, 4, 20).toIso());
    document["date"] = ss(doorTime(2026, 4, 20).toIso());
    document["lines"] = lines;
    // The cloud's way in does not ask whether the period is closed: the entry was valid on the
    // till that made it, and refusing it here would leave the two tills with different books.
    service().journalEntryHelper->applyServerUpsert(document);
    ASSERT_TRUE(service().journalEntryHelper->findJournalEntryWithLines(QStringLiteral("other-till-entry")));
    // The 1.50 debited to 541 raises the closed period's expenses by 150 cents, so recalculated
    // totals may differ from those stored at the close.
    EXPECT_EQ(periods().calculatePeriodFigures(closed->period).totals.expensesCents, closedTotals.expensesCents + 150);
    QStringList withCloud = closedNumbers;
    withCloud << QStringLiteral("T2-000000031");
    // Sorted because the query returns the numbers in order.
    withCloud.sort();
    EXPECT_EQ(journalNumbers({2026, 1, 1}, {2026, 6, 30}), withCloud);
    // removeDuplicates returns how many it dropped; 0 means that no journal number occurs twice.
    EXPECT_EQ(withCloud.removeDuplicates(), 0);
}

// A period that holds today, locked by the cloud: returns and notes, dated now, are
// refused too, for sales and purchases alike.
TEST_F(ClosedPeriodDoorsTest, CorrectionsDatedNowAreRefusedWhileTodayIsInALockedPeriod)
{
    // Sale and purchase are made before the period is locked, since their own dates lie in it as
    // well.
    const Outcome<Sell> sale = service().salesHelper->createSale(keeper, teaSale(3, DateTime::now().addMs(-60'000)));
    ASSERT_TRUE(sale);
    const Outcome<Buy> purchase = service().purchaseHelper->createPurchase(keeper, teaPurchase(DateTime::now().addMs(-60'000)));
    ASSERT_TRUE(purchase);
    const QDate today = QDate::currentDate();
    // Covers the whole current month, so the present moment is inside it on whatever day the test
    // runs.
    FinancialPeriod locked = FinancialPeriodDatabase::createPeriod(doorTime(today.year(), today.month(), 1, 0),
                                                                   doorTime(today.year(), today.month(), today.daysInMonth(), 0),
                                                                   {}, false);
    // The period is pushed as a server document with its id and status already set; no local close
    // takes place.
    locked.id = QStringLiteral("cloud-period");
    locked.status = QStringLiteral("locked");
    Json pushed = asDocument(locked.toMap());
    periods().applyServerUpsert(pushed);

    // The return keeps the sold line's id and takes back one of its three pieces.
    SellItem line = sale->items[0];
    line.qty = 1;
    // A note's line is a new one: its own id is cleared and sourceLineId points at the sold line.
    // The price of 1 carries 0.15 tax, the same 15 % as the sale.
    SellItem note = line;
    note.id.reset();
    note.sourceLineId = line.id;
    note.price = 1;
    note.tax = 0.15;
    // No day is listed here, because these calls take no date; the refusal must name today.
    const struct {
        const char* door;
        std::function<Refusals()> write;
    } doors[] = {
        {"a return", [&] { return service().salesHelper->processReturn(keeper, *sale->id, {line}, QString(), ReturnKind::Lines).refusals(); }},
        {"a credit note", [&] { return service().salesHelper->createCreditNote(keeper, *sale->id, {note}, QString()).refusals(); }},
        {"a debit note",
         [&] { return service().salesHelper->createDebitNote(keeper, *sale->id, {note}, QString(), std::nullopt).refusals(); }},
        {"a purchase return",
         [&] {
             return service().purchaseHelper->processReturn(keeper, *purchase->id, {purchase->items[0]}, QString(),
                                                            ReturnKind::Lines).refusals();
         }},
    };
    for (const auto& d : doors) {
        SCOPED_TRACE(d.door);
        const QString before = snapshot();
        const Refusals refused = d.write();
        // Asserted before refused[0] is read, which needs a first element.
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].code, RefusalCode::DateInClosedPeriod);
        EXPECT_EQ(refused[0].args.value(1), today.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(snapshot(), before);
    }
}

}  // namespace
}  // namespace korval::test
