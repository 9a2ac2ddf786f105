// Cost-centre balances from a real shop's ledger: expense postings by voucher and
// journal entry, spread over the six centres, printed in the three documents.
#include "korval_pos/services/helpers/statements/cost_centre_statements.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/journal_entry_line.h"
#include "pdf_probe.h"
#include "test_fixtures/standard_chart.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

DateTime on(int month, int day, int hour = 10) { return *DateTime::local(2025, month, day, hour); }

// The words printed on every page, as poppler reads them: the document font's Arabic
// does not read back from the file; the figures, codes and dates do.
QStringList printedWords(const PdfProbe& probe)
{
    QStringList out;
    for (int p = 0; p < probe.pages(); ++p)
        for (const PdfProbe::Word& w : probe.words(p)) out << w.text;
    return out;
}

class CostCentreStatementsTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        // Expense accounts beside the standard chart's: marketing under "53", rent and
        // wages under "51".
        std::vector<Account> more;
        const auto add = [&](const char* no, const char* name, const char* parent, bool primary) {
            Account a;
            a.accountNo = QString::fromUtf8(no);
            a.id = standardAccountId(a.accountNo);
            a.name = QString::fromUtf8(name);
            a.type = QStringLiteral("debtor");
            a.subType = QStringLiteral("profits_and_losses");
            a.parentNo = QString::fromUtf8(parent);
            a.isPrimary = primary;
            more.push_back(a);
        };
        add("53", "مصروفات البيع والتسويق", "5", true);
        add("5301", "مصروفات تسويق", "53", false);
        add("5101", "إيجار المحل", "51", false);
        add("5102", "أجر العمال", "51", false);
        insertAccounts(more);
    }
    CostCentreInputs inputs()
    {
        return {*service().ledgerReader, service().ledger(), pdf::bundledFont(pdf::BundledFont::Regular)};
    }
    void voucher(const char* from, const char* to, double price, const DateTime& at, const QString& note = {})
    {
        Bond b{.serialNo = QStringLiteral("000000%1").arg(++m_serial, 3, 10, QLatin1Char('0')),
               .fromAccount = standardAccountId(QString::fromUtf8(from)),
               .toAccount = standardAccountId(QString::fromUtf8(to)),
               .type = QStringLiteral("expense"), .note = note, .price = price, .createdAt = at};
        if (note.isEmpty()) b.note.reset();
        db().insert(QStringLiteral("bonds"), b.toMap());
    }
    // One entry: `debitNo` debited, cash credited; the line may carry a centre and a note.
    void entry(const char* debitNo, double amount, const DateTime& at, const QString& centre = {},
               const QString& note = {}, bool refund = false)
    {
        JournalEntry e{.serialNo = QStringLiteral("000000%1").arg(++m_serial, 3, 10, QLatin1Char('0')), .createdAt = at,
                       .date = at, .type = QStringLiteral("manual"), .user = QStringLiteral("u1"),
                       .userName = QStringLiteral("Amal")};
        const Json row = e.toMap();
        db().insert(QStringLiteral("journal_entries"), row);
        const QString id = qs(row["id"].get<std::string>());
        const QString expense = QString::fromUtf8(debitNo);
        JournalEntryLine a{.journalEntryId = id, .accountId = standardAccountId(expense), .accountNo = expense,
                           .debit = refund ? 0 : amount, .credit = refund ? amount : 0};
        if (!centre.isEmpty()) a.costCenter = centre;
        if (!note.isEmpty()) a.note = note;
        JournalEntryLine b{.journalEntryId = id, .accountId = standardAccountId(QStringLiteral("12101")),
                           .accountNo = QStringLiteral("12101"), .debit = refund ? amount : 0, .credit = refund ? 0 : amount};
        db().insert(QStringLiteral("journal_entry_lines"), a.toMap());
        db().insert(QStringLiteral("journal_entry_lines"), b.toMap());
    }
    int m_serial = 0;
};

TEST_F(CostCentreStatementsTest, ExpensePostingsGoToTheirCentresAndPrintInEachDocument)
{
    voucher("12101", "5301", 300, on(3, 2));                                            // 300 to 5301: CC002
    entry("5101", 120.40, on(3, 5), {}, QStringLiteral("صيانة مركز التكلفة: CC004"));  // by note
    entry("5101", 1000, on(3, 6));                                                      // rent under 51: CC001
    entry("5101", 200, on(3, 7), QStringLiteral("CC006"));                              // the line's own centre
    entry("5102", 80000, on(3, 8));                                                     // wages: CC005, over budget
    entry("5102", 500, on(3, 9), {}, {}, true);                                         // a refund lowers it
    voucher("12101", "541", 999, on(3, 10));                       // purchases are no expense account
    entry("5101", 77, on(3, 11), {}, QStringLiteral("مركز التكلفة: CC009"));  // a marker naming no centre
    voucher("12101", "5301", 50, on(4, 1, 0));                                // the day after the range
    entry("5101", 1, on(2, 28, 23));                                          // the day before it

    const LedgerRange march = LedgerRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const CostCentreFigures f = CostCentreStatements::figures(inputs(), march);
    EXPECT_EQ(f.firstDay, "2025-03-01");
    EXPECT_EQ(f.lastDay, "2025-03-31");
    const std::vector<qint64> actual{100000, 30000, 0, 12040, 7950000, 20000};
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(f.actualCents(i), actual[i]) << f.centres[i].code.toStdString();
    ASSERT_EQ(f.lines[1].size(), 1u);
    EXPECT_EQ(f.lines[1][0].key, QStringLiteral("مصروفات تسويق"));

    const PdfProbe summary(CostCentreStatements::build(inputs(), march, QStringLiteral("summary")));
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.pages(), 1);
    const QStringList s = printedWords(summary);
    for (const char* expected : {"CC001", "CC006", "2025-03-01", "2025-03-31", "74700.00", "(99.6%)", "300.00", "79500.00",
                                 "-44500.00", "(-127.1%)", "39879.60", "(99.7%)", "120.40", "60000.00", "(100.0%)",
                                 "290000.00", "81120.40", "208879.60"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(s.contains(QStringLiteral("999.00")));

    const PdfProbe detailed(CostCentreStatements::build(inputs(), march, QStringLiteral("detailed")));
    ASSERT_TRUE(detailed.ok());
    const QStringList d = printedWords(detailed);
    for (const char* expected : {"300.00", "1000.00", "120.40", "200.00", "79500.00", "100.0%"})
        EXPECT_TRUE(d.contains(QString::fromUtf8(expected))) << expected;
    for (const CostCentre& c : CostCentres::all()) EXPECT_TRUE(d.contains(c.code)) << c.code.toStdString();
    // The refund lowers its line; the purchase and the marker naming no centre add none.
    for (const char* absent : {"80000.00", "999.00", "77.00"}) EXPECT_FALSE(d.contains(QString::fromUtf8(absent))) << absent;

    const PdfProbe performance(CostCentreStatements::build(inputs(), march, QStringLiteral("performance")));
    ASSERT_TRUE(performance.ok());
    const QStringList perf = printedWords(performance);
    // Six cards: every centre's, none lost to the page's foot; CC005 over its budget.
    for (const CostCentre& c : CostCentres::all()) EXPECT_TRUE(perf.contains(c.code)) << c.code.toStdString();
    for (const char* expected : {"227.1%", "-44500.00", "2.0%", "0.4%", "0.0%", "0.3%", "0.7%", "74700.00", "29800.00"})
        EXPECT_TRUE(perf.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(CostCentreStatementsTest, AnEmptyRangeShowsEveryBudgetUnspent)
{
    const LedgerRange none = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 1, 31));
    const QStringList summary = printedWords(PdfProbe(CostCentreStatements::build(inputs(), none, QStringLiteral("summary"))));
    EXPECT_EQ(summary.count(QStringLiteral("(100.0%)")), 6);
    EXPECT_EQ(summary.count(QStringLiteral("0.00")), 7);  // each centre's actual and the total
    EXPECT_TRUE(summary.contains(QStringLiteral("290000.00")));
    const PdfProbe detailed(CostCentreStatements::build(inputs(), none, QStringLiteral("detailed")));
    EXPECT_EQ(detailed.pages(), 1);
    const QStringList d = printedWords(detailed);
    EXPECT_EQ(d.count(QStringLiteral("0.00")), 6);  // the six totals, no lines under them
    EXPECT_FALSE(d.join(QLatin1Char(' ')).contains(QLatin1Char('%')));
    const QStringList perf = printedWords(PdfProbe(CostCentreStatements::build(inputs(), none, QStringLiteral("performance"))));
    EXPECT_EQ(perf.count(QStringLiteral("0.0%")), 6);
    for (const char* budget : {"50000.00", "75000.00", "60000.00", "40000.00", "35000.00", "30000.00"})
        EXPECT_EQ(perf.count(QString::fromUtf8(budget)), 2) << budget;  // the budget and an equal variance
}

TEST_F(CostCentreStatementsTest, SixtyLinesFlowOnToASecondPageUnderTheirHeadRow)
{
    // Sixty expense accounts under "53", each with one posting: sixty lines in CC002.
    std::vector<Account> many;
    for (int i = 0; i < 60; ++i) {
        Account a;
        a.accountNo = QStringLiteral("53%1").arg(10 + i);
        a.id = standardAccountId(a.accountNo);
        a.name = QStringLiteral("حساب %1").arg(i + 1);
        a.type = QStringLiteral("debtor");
        a.subType = QStringLiteral("profits_and_losses");
        a.parentNo = QStringLiteral("53");
        many.push_back(a);
    }
    insertAccounts(many);
    qint64 total = 0;
    for (int i = 0; i < 60; ++i) {
        entry(qPrintable(many[std::size_t(i)].accountNo), 10 + i, on(5, 1 + i % 28));
        total += (10 + i) * 100;
    }
    const PdfProbe detailed(CostCentreStatements::build(inputs(), LedgerRange::days(QDate(2025, 5, 1), QDate(2025, 5, 31)),
                                                        QStringLiteral("detailed")));
    ASSERT_GE(detailed.pages(), 2);
    // Every line printed once, none lost between the pages.
    const QStringList printed = printedWords(detailed);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(printed.count(CostCentres::money((10 + i) * 100)), 1) << i;
    EXPECT_TRUE(printed.contains(CostCentres::money(total)));
    // The continued table opens with its head row again: words above its first amount.
    const std::vector<PdfProbe::Word> words = detailed.words(1);
    ASSERT_FALSE(words.empty());
    double firstAmount = 1e9, firstWord = 1e9;
    static const QRegularExpression amount(QStringLiteral("^\\d+\\.\\d\\d$"));
    for (const PdfProbe::Word& w : words) {
        firstWord = std::min(firstWord, w.box.top());
        if (amount.match(w.text).hasMatch()) firstAmount = std::min(firstAmount, w.box.top());
    }
    EXPECT_LT(firstWord + 10, firstAmount);
}

}  // namespace
}  // namespace korval::test
