// The general ledger's documents read back: every row printed whatever the number of
// pages, each amount in its column, totals that are the sums of their rows.
#include "korval_shared/documents/statements/general_ledger_documents.h"
#include "korval_shared/l10n/active_language.h"

#include "../document_test_support.h"
#include "../printed_amounts.h"
#include "pdf_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace korval::test {
namespace {

// Shared by all the ledger documents here; its two dates are looked for in the printed text.
const GeneralLedgerPeriod kPeriod{QDate(2025, 1, 1), QDate(2025, 6, 30)};

// A debtor account grows with debits and a creditor account with credits: a debtor with 4000
// credited closes at -4000, a creditor with 21000 credited at +21000. The closing is worked out
// once, so a test that adds to the debits or credits afterwards must set closingCents itself.
GeneralLedgerAccount account(const char* no, bool debtor, qint64 opening, qint64 debit, qint64 credit)
{
    const qint64 move = debtor ? debit - credit : credit - debit;
    return {.accountId = QString::fromLatin1(no), .accountNo = QString::fromLatin1(no), .name = QStringLiteral("حساب"),
            .debtor = debtor, .openingCents = opening, .debitCents = debit, .creditCents = credit,
            .closingCents = opening + move};
}

// Every printed line of every page, and the pages each holds a text on.
struct Printed {
    std::vector<std::vector<QString>> pages;
    // Counts pages, not occurrences: a text found twice on one page counts once. The match is by
    // substring, so a needle must not be part of another printed text.
    int pagesWith(const QString& needle) const
    {
        int n = 0;
        for (const auto& page : pages)
            n += std::any_of(page.begin(), page.end(), [&](const QString& l) { return l.contains(needle); }) ? 1 : 0;
        return n;
    }
    bool anywhere(const QString& needle) const { return pagesWith(needle) > 0; }
};
// Renders the document and reads its text back page by page. An unreadable PDF is reported without
// ending the calling test, which goes on with whatever pages were read.
Printed printed(pdf::Document doc)
{
    const PdfProbe probe(doc.toPdf());
    EXPECT_TRUE(probe.ok());
    Printed out;
    for (int p = 0; p < probe.pages(); ++p) out.pages.push_back(probe.lines(p));
    return out;
}

// Sixty lines on one account must break over pages without losing or repeating a row, and the last
// page must end with the balance of the last line.
TEST(GeneralLedgerDocumentsTest, TheDetailedLedgerFlowsAnAccountsLinesOverPagesAndEndsOnItsClosing)
{
    GeneralLedgerSection s{.account = account("12101", true, 10000, 0, 0), .carriedCents = 10000};
    qint64 balance = 10000;
    for (int i = 1; i <= 60; ++i) {
        // Odd rows are debits of 125 * i, even rows credits of 50 * i. From 10000 the balance goes
        // to 10125 after row 1 and to 10025 after row 2. Over all rows the debits make 112500 and
        // the credits 46500, so the account closes at 76000, or 760.00.
        const qint64 debit = i % 2 ? 125 * i : 0, credit = i % 2 ? 0 : 50 * i;
        balance += debit - credit;
        s.account.debitCents += debit;
        s.account.creditCents += credit;
        // The reference is padded to four digits so that no reference is part of another: "R1"
        // would also be found in "R10". The day stays within 1 to 28 for every row.
        s.lines.push_back({.date = QStringLiteral("2025-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           .voucher = true, .otherName = QStringLiteral("المبيعات"),
                           .reference = QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')),
                           .debitCents = debit, .creditCents = credit, .balanceCents = balance});
    }
    // The account was built with no movement, so its closing has to be replaced by the balance the
    // rows arrived at.
    s.account.closingCents = balance;
    const GeneralLedgerPart part{.first = 1, .last = 60, .total = 60, .sections = {s}};
    const Printed doc = printed(GeneralLedgerDocuments::detailed(font(), kPeriod, part));

    ASSERT_GE(doc.pages.size(), 2u);
    // Exactly one page each: 0 would be a row lost at a page break, 2 a row printed again on the
    // next page.
    for (int i = 1; i <= 60; ++i) EXPECT_EQ(doc.pagesWith(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_TRUE(doc.anywhere(QStringLiteral("100.00")));  // the opening
    EXPECT_TRUE(doc.anywhere(GeneralLedgerDocuments::amountText(s.account.debitCents)));
    EXPECT_TRUE(doc.anywhere(GeneralLedgerDocuments::amountText(s.account.creditCents)));
    // The closing (the last line's balance) closes the last page.
    EXPECT_TRUE(std::any_of(doc.pages.back().begin(), doc.pages.back().end(),
                            [&](const QString& l) { return l.contains(GeneralLedgerDocuments::amountText(balance)); }));
    // The period on the first page.
    EXPECT_TRUE(doc.anywhere(QStringLiteral("2025-06-30")));
}

// Whatever page a reader holds, it says what it is: the title and period at its foot with
// "n / m", and the account it belongs to, also a page reached only by the totals box.
// Long narrations wrap within their cell: no text lies under another cell's.
TEST(GeneralLedgerDocumentsTest, EveryPageNamesItsAccountAndPeriodAndNoTextLiesUnderAnother)
{
    int totalsOnly = 0;  // pages the totals box reached alone
    // The row count varies so that for some of these lengths the rows fill their page and the
    // totals box moves to the next one alone. Where that happens depends on the row heights, so a
    // range is tried instead of one fixed count.
    for (int count = 24; count <= 36; count += 2) {
        SCOPED_TRACE(count);
        GeneralLedgerSection s{.account = account("12101", true, 0, 0, 0)};
        qint64 balance = 0;
        for (int i = 1; i <= count; ++i) {
            // Every row debits 1,875.40, so debits and balance rise together; 24 rows close at
            // 45,009.60.
            balance += 187540;
            s.account.debitCents += 187540;
            s.lines.push_back({.date = QStringLiteral("2025-12-01"), .voucher = true,
                               .note = QStringLiteral("Monthly rent of the north warehouse, block 7, invoice 004512 paid by transfer"),
                               .reference = QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), .debitCents = 187540,
                               .balanceCents = balance});
        }
        s.account.closingCents = balance;
        const PdfProbe probe(GeneralLedgerDocuments::detailed(font(), kPeriod, {.first = 1, .last = count, .total = count, .sections = {s}})
                                 .toPdf());
        ASSERT_GE(probe.pages(), 2);
        for (int p = 0; p < probe.pages(); ++p) {
            SCOPED_TRACE(p);
            const std::vector<QString> lines = probe.lines(p);
            const auto holds = [&](const QString& needle) {
                return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(needle); });
            };
            EXPECT_TRUE(holds(QStringLiteral("12101"))) << lines.front().toStdString();
            EXPECT_TRUE(holds(QStringLiteral("2025-01-01")) && holds(QStringLiteral("2025-06-30")));
            EXPECT_TRUE(printed::holdsPageOf(lines, p + 1, probe.pages())) << lines.back().toStdString();
            // Compared with an empty list instead of counted, so a failure shows which pairs of
            // words overlap.
            EXPECT_EQ(printed::overlappingWords(probe, p), (std::vector<std::pair<QString, QString>>{}));
            // All references run from R0001 to at most R0036 and therefore contain "R00". A page
            // without that text holds no ledger row, only the totals.
            totalsOnly += !holds(QStringLiteral("R00"));
        }
        // Every word of the narration is printed, none cut off.
        int transfers = 0;
        // "transfer" is the last word of the narration and occurs once in it, so a narration cut
        // short would lose it. One hit per row over all pages means that each was printed to its
        // end.
        for (int p = 0; p < probe.pages(); ++p)
            for (const PdfProbe::Word& w : probe.words(p)) transfers += w.text == QStringLiteral("transfer");
        EXPECT_EQ(transfers, count);
    }
    // Makes sure the case was really met: if layout changes mean that no length leaves the totals
    // alone on a page, the range of counts above has to be adjusted.
    EXPECT_GT(totalsOnly, 0);
}

// The running balance, like the debit and credit beside it, is grouped in thousands.
TEST(GeneralLedgerDocumentsTest, TheRunningBalanceIsGroupedInThousands)
{
    // Opening 612000 plus a debit of 129315 gives 741315, so all three figures need a separator
    // when printed: 6,120.00, 1,293.15 and 7,413.15.
    GeneralLedgerSection s{.account = account("12101", true, 612000, 129315, 0), .carriedCents = 612000};
    s.lines.push_back({.date = QStringLiteral("2025-03-01"), .voucher = true, .otherName = QStringLiteral("المبيعات"),
                       .reference = QStringLiteral("000000009"), .debitCents = 129315, .balanceCents = 741315});
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        SCOPED_TRACE(language == UiLanguage::Arabic ? "ar" : "en");
        // The active language is global state, so the earlier value is kept and put back right
        // after rendering. This comes before the first ASSERT, which would otherwise leave the
        // function with the language still changed for later tests.
        const UiLanguage previous = ActiveLanguage::current();
        ActiveLanguage::set(language);
        const Printed doc = printed(GeneralLedgerDocuments::detailed(font(), kPeriod, {.first = 1, .last = 1, .total = 1,
                                                                                     .sections = {s}}));
        ActiveLanguage::set(previous);
        ASSERT_EQ(doc.pages.size(), 1u);
        const std::vector<QString>& lines = doc.pages.front();
        // The line's row: its reference, its debit and the balance after it.
        const auto row = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral("000000009")); });
        // The row is dereferenced below, which is only valid when the reference was found.
        ASSERT_NE(row, lines.end());
        EXPECT_TRUE(row->contains(QStringLiteral("1,293.15"))) << row->toStdString();
        EXPECT_TRUE(row->contains(QStringLiteral("7,413.15"))) << row->toStdString();
        // The ungrouped forms are no substrings of the grouped ones ("7413.15" is not in
        // "7,413.15"), so finding one means that some figure was printed without its separator.
        EXPECT_FALSE(doc.anywhere(QStringLiteral("7413.15")));
        EXPECT_FALSE(doc.anywhere(QStringLiteral("6120.00")));
    }
}

// Accounts without lines are packed together on a page, while an account with movement breaks the
// run and takes a page of its own.
TEST(GeneralLedgerDocumentsTest, QuietAccountsShareAPageEachWithItsOpeningAsItsClosing)
{
    GeneralLedgerPart part{.first = 1, .last = 1, .total = 1};
    for (int i = 0; i < 6; ++i) {
        // The openings are 11.11, 22.22 and so on to 66.66: all different and none part of
        // another, so each figure identifies its account. With no debit or credit the closing
        // equals the opening.
        const GeneralLedgerAccount a = account(QStringLiteral("5%1").arg(i + 10).toLatin1().constData(), true, 1111 * (i + 1), 0, 0);
        part.sections.push_back({.account = a, .carriedCents = a.openingCents});
    }
    GeneralLedgerSection moving{.account = account("12101", true, 0, 250, 0), .carriedCents = 0};
    moving.lines.push_back({.date = QStringLiteral("2025-03-01"), .voucher = true, .otherName = QStringLiteral("المبيعات"),
                            .reference = QStringLiteral("000000009"), .debitCents = 250, .balanceCents = 250});
    // Placed at index 3, the moving account splits the six quiet ones into two groups of three,
    // which is what the page count below rests on.
    part.sections.insert(part.sections.begin() + 3, moving);
    const Printed doc = printed(GeneralLedgerDocuments::detailed(font(), kPeriod, part));
    // Three quiet accounts, the moving one on a page of its own, three more.
    ASSERT_EQ(doc.pages.size(), 3u);
    for (int i = 0; i < 6; ++i) {
        const QString figure = GeneralLedgerDocuments::amountText(1111 * (i + 1));
        EXPECT_EQ(doc.pagesWith(figure), 1) << i;
        int times = 0;  // as opening and as closing
        // Occurrences are counted here because pagesWith would report the opening and the closing
        // on one page as a single hit.
        for (const auto& page : doc.pages)
            for (const QString& l : page) times += l.count(figure);
        EXPECT_EQ(times, 2) << i;
    }
    EXPECT_EQ(doc.pagesWith(QStringLiteral("000000009")), 1);
}

// The summary must list every account once across its pages and end on the sum of the closings,
// debtor and creditor accounts added alike.
TEST(GeneralLedgerDocumentsTest, SixtySummaryRowsFlowOverPagesAndTheTotalsAreTheirSums)
{
    std::vector<GeneralLedgerAccount> accounts;
    // Numbers run from 9000 to 9059, and every third account is a creditor, whose closing moves
    // the other way: account 1 closes at 1001 + 151 = 1152, account 3 at 1003 - 453 = 550. All
    // sixty closings add up to 156900, printed as 1,569.00.
    for (int i = 0; i < 60; ++i)
        accounts.push_back(account(QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), i % 3 != 0,
                                   1000 + i, 250 * i, 99 * i));
    qint64 closing = 0;
    for (const auto& a : accounts) closing += a.closingCents;
    const Printed doc = printed(GeneralLedgerDocuments::summary(font(), kPeriod, accounts));
    EXPECT_GE(doc.pages.size(), 2u);
    for (const auto& a : accounts) EXPECT_EQ(doc.pagesWith(a.accountNo), 1) << a.accountNo.toStdString();
    EXPECT_TRUE(doc.anywhere(GeneralLedgerDocuments::amountText(closing)));
}

// Where an amount stands matters here as much as its text, so the probe is asked for words and
// their boxes instead of whole lines.
TEST(GeneralLedgerDocumentsTest, TheTrialBalancePutsEachBalanceOnItsSideAndLeavesOutZeros)
{
    // A debtor at 250.00 and one below zero (-40.00: a credit-side balance), a creditor
    // at 210.00, and a zero account that does not show.
    const std::vector<GeneralLedgerAccount> accounts{account("12101", true, 0, 25000, 0), account("12102", true, 0, 0, 4000),
                                                     account("421", false, 0, 0, 21000), account("541", true, 0, 0, 0)};
    pdf::Document built = GeneralLedgerDocuments::trial(font(), kPeriod, accounts);
    const PdfProbe probe(built.toPdf());
    ASSERT_EQ(probe.pages(), 1);
    // emplace keeps the first entry for a repeated word, so 250.00, which is printed several
    // times, is measured at the place the probe lists first. Keys are whole words: "40.00" does
    // not match "-40.00".
    std::map<QString, double> x;  // each word's left edge
    for (const auto& w : probe.words(0)) x.emplace(w.text, w.box.left());
    ASSERT_TRUE(x.count(QStringLiteral("250.00")));
    ASSERT_TRUE(x.count(QStringLiteral("40.00")));
    ASSERT_TRUE(x.count(QStringLiteral("210.00")));
    EXPECT_FALSE(x.count(QStringLiteral("541")));
    // A debtor below zero changes columns instead of carrying a minus sign: -4000 is printed as
    // 40.00 on the credit side.
    EXPECT_FALSE(x.count(QStringLiteral("-40.00")));
    // Right to left: "مدين" stands right of "دائن".
    EXPECT_LT(x[QStringLiteral("40.00")], x[QStringLiteral("250.00")] - 20);
    // Both amounts belong to the credit column. The tolerance allows for left edges that differ
    // because 210.00 has one digit more than 40.00.
    EXPECT_NEAR(x[QStringLiteral("40.00")], x[QStringLiteral("210.00")], 15);
    // Totals: 250.00 = 40.00 + 210.00.
    int twoFifty = 0;
    for (const auto& w : probe.words(0)) twoFifty += w.text == QStringLiteral("250.00");
    // Once in the row of 12101 and once in each of the two column totals.
    EXPECT_EQ(twoFifty, 3);
}

TEST(GeneralLedgerDocumentsTest, SignsAndLatinCodesInArabicNarrationsPrintInTheirOwnOrder)
{
    // Each narration as the page shows it, read from left to right: the Arabic around
    // them, "+2" and "INV-7" as written, never "2+" or "7-INV".
    GeneralLedgerSection s{.account = account("12101", true, 0, 4000, 0)};
    const struct {
        GeneralLedgerLine line;
        const char* reads;
        const char* never;
    } cases[] = {
        {{.voucher = true, .note = QStringLiteral("+1"), .reference = QStringLiteral("R1"), .debitCents = 1000}, "+1", "1+"},
        {{.otherName = QStringLiteral("المبيعات"), .moreOthers = 2, .reference = QStringLiteral("R2"), .debitCents = 1000}, "+2", "2+"},
        {{.note = QStringLiteral("دفعة INV-7 رقم 12"), .reference = QStringLiteral("R3"), .debitCents = 1000}, "INV-7", "7-INV"},
        {{.voucher = true, .otherName = QStringLiteral("Bank-3 الأهلي"), .reference = QStringLiteral("R4"), .debitCents = 1000},
         "Bank-3", "3-Bank"},
    };
    qint64 balance = 0;
    for (const auto& c : cases) {
        // The table gives only what a case is about, so date and running balance are filled in on
        // a copy. Four debits of 1000 bring the balance to 4000, in step with the account's debit
        // total.
        GeneralLedgerLine l = c.line;
        l.date = QStringLiteral("2025-02-01");
        balance += l.debitCents;
        l.balanceCents = balance;
        s.lines.push_back(l);
    }
    s.account.closingCents = balance;
    const Printed doc = printed(GeneralLedgerDocuments::detailed(font(), kPeriod, {.first = 1, .last = 4, .total = 4, .sections = {s}}));
    ASSERT_EQ(doc.pages.size(), 1u);
    for (const auto& c : cases) {
        // The space after the reference makes it match as a whole word and not as the start of a
        // longer one.
        const auto row = std::find_if(doc.pages[0].begin(), doc.pages[0].end(),
                                      [&](const QString& l) { return l.contains(c.line.reference + QLatin1Char(' ')); });
        ASSERT_NE(row, doc.pages[0].end()) << c.reads;
        EXPECT_TRUE(row->contains(QString::fromUtf8(c.reads))) << row->toStdString();
        EXPECT_FALSE(row->contains(QString::fromUtf8(c.never))) << row->toStdString();
    }
}

TEST(GeneralLedgerDocumentsTest, AmountsLinesAndPartsAreWordedAsPrinted)
{
    struct Case {
        GeneralLedgerLine line;
        const char* expected;
    };
    // A debit is worded with "من", a credit with "إلى". A voucher line names the other account and
    // uses its note only when there is none; any other line prefers its note and falls back to the
    // other account. With neither, a dash is printed.
    const Case lines[] = {
        {{.voucher = true, .note = QStringLiteral("rent"), .otherName = QStringLiteral("الخزينة"), .debitCents = 100}, "من الخزينة"},
        // A Latin note on the Arabic page keeps its own order, isolated; the program's
        // own notes print in Arabic.
        {{.voucher = true, .note = QStringLiteral("rent"), .creditCents = 100}, "إلى \u2068rent\u2069"},
        {{.note = QStringLiteral("Cash"), .otherName = QStringLiteral("المبيعات"), .debitCents = 100}, "من نقدي"},
        {{.note = QStringLiteral("Sale 000001245"), .debitCents = 100}, "من بيع \u2068000001245\u2069"},
        {{.note = QStringLiteral("Delivery VAT"), .creditCents = 100}, "إلى ضريبة \u2068Delivery\u2069"},
        {{.note = QStringLiteral(" فاتورة كهرباء "), .otherName = QStringLiteral("الخزينة"), .debitCents = 1}, "من فاتورة كهرباء"},
        {{.otherName = QStringLiteral("المبيعات"), .moreOthers = 2, .debitCents = 2070}, "من المبيعات \u2068+2\u2069"},
        {{.creditCents = 5}, "إلى —"},
    };
    for (const Case& c : lines) EXPECT_EQ(GeneralLedgerDocuments::narration(c.line), QString::fromUtf8(c.expected));

    // The minus stays in front of the grouped figure, and is kept for -5 although its whole part
    // is zero.
    const std::pair<qint64, const char*> cases[] = {{123450, "1,234.50"}, {-5, "-0.05"}, {0, "0.00"}, {99999, "999.99"}, {-100000001, "-1,000,000.01"}};
    for (const auto& [cents, text] : cases) EXPECT_EQ(GeneralLedgerDocuments::amountText(cents), QString::fromLatin1(text));
    // Wraps a number in the characters U+2068 and U+2069, which isolate it from the right-to-left
    // text around it. Row numbers in the part text are isolated one by one and printed without
    // separators.
    const auto iso = [](const char* n) { return QChar(0x2068) + QString::fromLatin1(n) + QChar(0x2069); };
    EXPECT_EQ(GeneralLedgerDocuments::partText({.first = 1001, .last = 2000, .total = 2006}),
              QStringLiteral("السطور %1–%2 من %3").arg(iso("1001"), iso("2000"), iso("2006")));
}

}  // namespace
}  // namespace korval::test
