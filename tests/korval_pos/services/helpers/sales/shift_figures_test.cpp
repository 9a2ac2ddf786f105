// The shift report against the ledger: a shift of every kind of payment and correction,
// posted on a real database, reports in its cash, e-payment and on-account rows what the
// cash, e-payment and customer accounts took, in its tax what the VAT account took, and
// a total that is the sum of its rows.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/session_utils.h"

#include "pdf_probe.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

class ShiftFiguresTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        db().executeScript(QStringLiteral("INSERT INTO users (id, name, username) VALUES ('u1', 'Amal', 'amal');"
                                          "UPDATE items SET qty = 1000 WHERE id = 'tea';"));
        // The customer the sales name: debit notes are owed on a customer's own account.
        ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
            sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"))));
        shift = *SessionRawWrites{*service().sessionHelper}.createSession(
            Session{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .started = DateTime::now()});
    }
    static SellItem tea(double inclusive, double qty)
    {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = qty, .price = inclusive * 100 / 115,
                        .tax = inclusive - inclusive / 1.15};
    }
    Sell sell(const char* type, std::vector<SellItem> lines, double cashPart = 0, std::vector<SellFee> fees = {},
              std::optional<QString> customer = QStringLiteral("cust"))
    {
        Sell sale{.customer = std::move(customer), .user = QStringLiteral("u1"),
                  .userName = QStringLiteral("Amal"), .type = QString::fromLatin1(type),
                  .items = std::move(lines), .fees = std::move(fees)};
        sale.total = saleMoney(sale.items, sale.fees).total();
        sale.createdAt = DateTime::now();
        if (sale.type == QLatin1String("Cash")) sale.cash = sale.total;
        if (sale.type == QLatin1String("E-Payment")) sale.ePayment = sale.total;
        if (sale.type == QLatin1String("Dual")) {
            sale.cash = cashPart;
            sale.ePayment = roundMoney(sale.total - cashPart);
        }
        const Outcome<Sell> stored = service().salesHelper->createSale(amal, sale);
        EXPECT_TRUE(stored);
        return stored ? *stored : Sell{};
    }

    const User amal{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                    .roles = {QStringLiteral("sell"), QStringLiteral("sales")}};
    Session shift;
};

TEST_F(ShiftFiguresTest, EveryDocumentFallsInThePaymentRowItsMoneyMovedByAndTheRowsMakeTheTotal)
{
    SalesHelper& sales = *service().salesHelper;
    const SellFee serviceFee{.name = QStringLiteral("Service"), .amount = 4.35, .tax = 0.65,
                          .accountId = standardAccountId(QStringLiteral("421")), .taxable = true};
    const Sell cash = sell("Cash", {tea(7.99, 3), tea(0.45, 23)}, 0, {serviceFee});
    const Sell onAccount = sell("Delayed", {tea(19.90, 2)});
    sell("E-Payment", {tea(4.99, 7)});
    sell("Dual", {tea(12.50, 4)}, 20.00);

    // A credit note refunded from the cash, a debit note put on the account, a return
    // taken off the account; a return of the cash sale takes its share of the debit note
    // off the account and the rest from the cash.
    SellItem cheaper = cash.items[0];
    cheaper.price = 1.00;
    cheaper.tax = 0.15;
    ASSERT_TRUE(sales.createCreditNote(amal, *cash.id, {cheaper}, QStringLiteral("price")));
    ASSERT_TRUE(sales.createDebitNote(amal, *cash.id, {cheaper}, QStringLiteral("price")));
    ASSERT_TRUE(sales.processReturn(amal, *onAccount.id, {onAccount.items[0].copyWith(1.0)}, QString(),
                                    ReturnKind::Lines));
    const Outcome<Sell> back = sales.processReturn(amal, *cash.id, {cash.items[0].copyWith(1.0)}, QString(), ReturnKind::Lines);
    ASSERT_TRUE(back);
    EXPECT_GT(back->cash, back->total);  // less paid out of the till than refunded

    SessionUtils report;
    ScopedAppSupportDir dir;
    writeShiftReport(*service().sessionHelper, service().deviceHelper->getDevice(), shift, DateTime::now(), report);
    EXPECT_NEAR(report.cash, balanceOf("12101"), 1e-9);
    EXPECT_NEAR(report.ePayment, balanceOf("12102"), 1e-9);
    EXPECT_NEAR(report.delayed, balanceOf("125"), 1e-9);
    EXPECT_NEAR(report.tax, balanceOf("216"), 1e-9);  // the fee's VAT with the lines'
    EXPECT_NEAR(report.total, roundMoney(report.cash + report.ePayment + report.delayed), 1e-9);
    ASSERT_EQ(report.userRows.size(), 1u);
    EXPECT_NEAR(report.userRows[0].cash, report.cash, 1e-9);
    EXPECT_NEAR(report.userRows[0].tax, report.tax, 1e-9);
    // Both notes and the returns are in it.
    EXPECT_EQ(report.returnsCount, 3);
    EXPECT_GT(report.tax, 0);
}

// The report adds up its documents in the database; a month of every kind of document,
// with refunds of sales paid every way, gives the same figures as adding up each
// document read whole.
TEST_F(ShiftFiguresTest, TheSummedFiguresAreThoseOfEveryDocumentReadWhole)
{
    SalesHelper& sales = *service().salesHelper;
    db().executeScript(QStringLiteral("INSERT INTO users (id, name, username) VALUES ('u2', 'Badr', 'badr');"));
    const SellFee serviceFee{.name = QStringLiteral("Service"), .amount = 4.35, .tax = 0.65,
                             .accountId = standardAccountId(QStringLiteral("421")), .taxable = true};
    std::vector<Sell> paid;
    for (int round = 0; round < 3; ++round) {
        paid.push_back(sell("Cash", {tea(7.99 + round, 3), tea(0.45, 23)}, 0, round == 1 ? std::vector{serviceFee} : std::vector<SellFee>{}));
        paid.push_back(sell("Delayed", {tea(19.90, 2 + round)}));
        paid.push_back(sell("E-Payment", {tea(4.99, 7 - round)}));
        paid.push_back(sell("Dual", {tea(12.50, 4)}, 20.00 + round));
    }
    for (const Sell& sale : paid) {
        SellItem cheaper = sale.items[0];
        cheaper.price = 1.00;
        cheaper.tax = 0.15;
        ASSERT_TRUE(sales.createCreditNote(amal, *sale.id, {cheaper}, QStringLiteral("price")));
        ASSERT_TRUE(sales.createDebitNote(amal, *sale.id, {cheaper}, QStringLiteral("price")));
        ASSERT_TRUE(sales.processReturn(amal, *sale.id, {sale.items[0].copyWith(1.0)}, QString(), ReturnKind::Lines));
    }
    // Spread over the month, oldest first; then a return whose sale this shop never
    // had, another cashier's sale, one from before the month and one set aside.
    const DateTime start = DateTime::now().addDays(-30);
    db().execute(QStringLiteral("UPDATE sales SET createdAt = strftime('%Y-%m-%dT%H:%M:%S', ?, '+' || (rowid * 7) || ' hours')"),
                 {jText(start.toIso().left(19))});
    db().executeScript(QStringLiteral(
        "INSERT INTO sales (id, invoiceId, user, userName, type, total, cash, tax, createdAt, syncStatus) VALUES "
        "('r-gone', 'sold-elsewhere', 'u1', 'Amal', 'Return', -11.50, -11.50, -1.50, strftime('%Y-%m-%dT%H:%M:%S', 'now', '-2 days'), 1),"
        "('other', NULL, 'u2', 'Badr', 'Cash', 99, 99, 12.91, strftime('%Y-%m-%dT%H:%M:%S', 'now', '-3 days'), 1),"
        "('early', NULL, 'u1', 'Amal', 'Cash', 77, 77, 10.04, strftime('%Y-%m-%dT%H:%M:%S', 'now', '-40 days'), 1),"
        "('aside', NULL, 'u1', 'Amal', 'Cash', 55, 55, 7.17, strftime('%Y-%m-%dT%H:%M:%S', 'now', '-4 days'), -2);"));

    Session month = shift;
    month.started = start;
    const DateTime end = DateTime::now().addDays(1);
    SessionHelper& sessions = *service().sessionHelper;
    const std::vector<Sell> documents = sessions.findShiftSales(month, end);
    ASSERT_EQ(documents.size(), 12u * 4 + 1);
    SessionUtils whole;
    whole.generateData(documents, sessions.correctedSaleTypes(documents));
    SessionUtils summed;
    summed.generateFromGroups(sessions.shiftDocuments(month, end));

    const auto cents = [](double v) { return std::llround(v * 100); };
    EXPECT_EQ(cents(summed.total), cents(whole.total));
    EXPECT_EQ(cents(summed.cash), cents(whole.cash));
    EXPECT_EQ(cents(summed.ePayment), cents(whole.ePayment));
    EXPECT_EQ(cents(summed.delayed), cents(whole.delayed));
    EXPECT_EQ(cents(summed.tax), cents(whole.tax));
    EXPECT_EQ(cents(summed.paid), cents(whole.paid));
    EXPECT_EQ(cents(summed.returnsTotal), cents(whole.returnsTotal));
    EXPECT_EQ(summed.returnsCount, whole.returnsCount);
    ASSERT_EQ(summed.userRows.size(), 1u);
    ASSERT_EQ(whole.userRows.size(), 1u);
    EXPECT_EQ(summed.userRows[0].user, whole.userRows[0].user);
    EXPECT_EQ(summed.userRows[0].userName, QStringLiteral("Amal"));
    EXPECT_EQ(cents(summed.userRows[0].cash), cents(whole.userRows[0].cash));
    EXPECT_EQ(cents(summed.userRows[0].ePayment), cents(whole.userRows[0].ePayment));
    EXPECT_EQ(cents(summed.userRows[0].tax), cents(whole.userRows[0].tax));
    // Every route the money takes is in it.
    EXPECT_NE(whole.cash, 0);
    EXPECT_NE(whole.ePayment, 0);
    EXPECT_NE(whole.delayed, 0);
    EXPECT_EQ(whole.returnsCount, 12 * 2 + 1);

    // The shift's documents are found through the index of the user's documents in time.
    const QString plan = QString::fromStdString(dumpJson(db().query(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM sales WHERE user = ? AND createdAt >= ? AND createdAt <= ?"),
        {jText(QStringLiteral("u1")), jText(start.toIso()), jText(end.toIso())})));
    EXPECT_TRUE(plan.contains(QStringLiteral("idx_sales_user_createdAt (user=? AND createdAt>? AND createdAt<?)")))
        << plan.toStdString();
}

// The groups summed row by row in the program are those one SQL aggregate gives (the
// report's earlier way), field by field and in the same order: refunds of sales paid
// every way, of a sale never stored, without a sale, and documents of no type, of
// another cashier, from before the shift and set aside.
TEST_F(ShiftFiguresTest, TheShiftGroupsAreThoseOfOneSqlAggregate)
{
    SalesHelper& sales = *service().salesHelper;
    db().executeScript(QStringLiteral("INSERT INTO users (id, name, username) VALUES ('u2', 'Badr', 'badr');"));
    std::vector<Sell> paid{sell("Cash", {tea(7.99, 3), tea(0.45, 23)}), sell("Delayed", {tea(19.90, 2)}),
                           sell("E-Payment", {tea(4.99, 7)}), sell("Dual", {tea(12.50, 4)}, 20.00),
                           sell("Cash", {tea(3.10, 9)})};
    for (const Sell& sale : paid) {
        SellItem cheaper = sale.items[0];
        cheaper.price = 1.00;
        cheaper.tax = 0.15;
        ASSERT_TRUE(sales.createCreditNote(amal, *sale.id, {cheaper}, QStringLiteral("price")));
        ASSERT_TRUE(sales.processReturn(amal, *sale.id, {sale.items[0].copyWith(1.0)}, QString(), ReturnKind::Lines));
    }
    ASSERT_TRUE(sales.createDebitNote(amal, *paid[0].id, {paid[0].items[1]}, QStringLiteral("price")));
    const QString at = DateTime::now().toIso();
    db().execute(QStringLiteral(
        "INSERT INTO sales (id, invoiceId, user, userName, type, total, cash, ePayment, tax, paid, createdAt, syncStatus) VALUES "
        "('r-gone', 'sold-elsewhere', 'u1', 'Amal', 'Return', -11.50, -11.50, 0, -1.50, NULL, ?1, 1),"
        "('r-none', '', 'u1', 'Amal', 'Return', 6.25, 6.25, NULL, 0.82, NULL, ?1, 1),"
        "('r-null', NULL, 'u1', 'Amal', 'CreditNote', -2.05, NULL, -2.05, -0.27, NULL, ?1, 1),"
        "('untyped', NULL, 'u1', 'Amal', NULL, 8.40, 8.40, 0, 1.10, 8.40, ?1, 1),"
        "('empty-type', NULL, 'u1', 'Amal', '', 1.15, 1.15, 0, 0.15, 1.15, ?1, 1),"
        "('other', NULL, 'u2', 'Badr', 'Cash', 99, 99, 0, 12.91, 99, ?1, 1),"
        "('early', NULL, 'u1', 'Amal', 'Cash', 77, 77, 0, 10.04, 77, '2000-01-01T00:00:00.000', 1),"
        "('aside', NULL, 'u1', 'Amal', 'Cash', 55, 55, 0, 7.17, 55, ?1, -2)"),
                 {jText(at)});
    const DateTime end = DateTime::now().addDays(1);

    const std::vector<ShiftDocuments> summed = service().sessionHelper->shiftDocuments(shift, end);
    const std::vector<Json> aggregated = db().query(
        QStringLiteral(
            "SELECT s.user AS user, s.type AS type, CASE WHEN s.type IN ('Return', 'CreditNote') "
            "THEN (SELECT src.type FROM sales src WHERE src.id = s.invoiceId AND s.invoiceId != '') END AS sourceType, "
            "COUNT(*) AS n, MIN(s.rowid) AS firstRow, SUM(s.total) AS total, SUM(abs(s.total)) AS totalSize, "
            "SUM(s.cash) AS cash, SUM(abs(s.cash)) AS cashSize, SUM(s.ePayment) AS ePayment, "
            "SUM(abs(s.ePayment)) AS ePaymentSize, SUM(s.tax) AS tax, SUM(abs(s.tax)) AS taxSize, "
            "SUM(s.paid) AS paid, SUM(abs(s.paid)) AS paidSize, "
            "(SELECT userName FROM sales f WHERE f.user = s.user ORDER BY f.rowid LIMIT 1) AS userName "
            "FROM sales s WHERE s.user = ? AND s.createdAt >= ? AND s.createdAt <= ? AND s.syncStatus != -2 "
            "GROUP BY 1, 2, 3 ORDER BY firstRow"),
        {jText(shift.user), jText(shift.started.toIso()), jText(end.toIso())});
    ASSERT_EQ(summed.size(), aggregated.size());
    ASSERT_GE(summed.size(), 9u);  // every type, refunds by what their sale was paid with
    const auto number = [](const Json& row, const char* key) { return row.at(key).is_number() ? row.at(key).get<double>() : 0.0; };
    for (std::size_t i = 0; i < summed.size(); ++i) {
        const Json& row = aggregated[i];
        const ShiftDocuments& group = summed[i];
        SCOPED_TRACE(dumpJson(row));
        const bool refund = SessionUtils::isRefund(group.type);
        const auto cents = [&](const char* sum, const char* size) {
            return std::llround((refund ? -number(row, size) : number(row, sum)) * 100);
        };
        EXPECT_EQ(group.user, QStringLiteral("u1"));
        EXPECT_EQ(group.userName, QStringLiteral("Amal"));
        EXPECT_EQ(group.type, row.at("type").is_null() ? QString() : qs(row.at("type").get<std::string>()));
        EXPECT_EQ(group.sourceType.has_value(), !row.at("sourceType").is_null());
        if (group.sourceType) {
            EXPECT_EQ(*group.sourceType, qs(row.at("sourceType").get<std::string>()));
        }
        EXPECT_EQ(group.count, std::llround(number(row, "n")));
        EXPECT_EQ(group.total, cents("total", "totalSize"));
        EXPECT_EQ(group.cash, cents("cash", "cashSize"));
        EXPECT_EQ(group.ePayment, cents("ePayment", "ePaymentSize"));
        EXPECT_EQ(group.tax, cents("tax", "taxSize"));
        EXPECT_EQ(group.paid, cents("paid", "paidSize"));
        EXPECT_EQ(group.storedTotal, std::llround(number(row, "total") * 100));
    }
}

// A month of sales paid every way, to walk-in and named customers, each raised by a debit
// note paid at the till or owed by a customer, then partly returned, credited and (most)
// returned whole: the shift's cash, e-payment and on-account figures, read whole, summed
// and printed, are what the till, e-payment and customer accounts took, to the cent.
TEST_F(ShiftFiguresTest, DebitNotesPaidEachWayAndTheReturnsAfterThemAreWhatTheAccountsTook)
{
    SalesHelper& sales = *service().salesHelper;
    const SellFee serviceFee{.name = QStringLiteral("Service"), .amount = 4.35, .tax = 0.65,
                             .accountId = standardAccountId(QStringLiteral("421")), .taxable = true};
    struct Way {
        const char* type;
        bool named;
        std::optional<QString> owedBy;  // of a walk-in sale's debit note; none: paid at the till
    };
    const std::vector<Way> ways = {
        {"Cash", false, std::nullopt},      {"E-Payment", false, std::nullopt}, {"Dual", false, std::nullopt},
        {"Cash", false, QStringLiteral("cust")}, {"Dual", false, QStringLiteral("cust")},
        {"Cash", true, std::nullopt},       {"E-Payment", true, std::nullopt},  {"Dual", true, std::nullopt},
        {"Delayed", true, std::nullopt},
    };
    int walkInNotesAtTill = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.type) + (way.named ? " named" : " walk-in") + " round " + std::to_string(round));
            const Sell sale = sell(way.type, {tea(7.99 + round, 3), tea(1.15, 5), tea(3.40, 1.5)}, 20.00 + round,
                                   round == 1 ? std::vector{serviceFee} : std::vector<SellFee>{},
                                   way.named ? std::optional<QString>(QStringLiteral("cust")) : std::nullopt);
            ASSERT_TRUE(sale.id);
            // 0.20 a unit more on the five chocolates.
            SellItem raise = sale.items[1];
            raise.price = 0.20;
            raise.tax = 0.03;
            const Outcome<Sell> note = sales.createDebitNote(amal, *sale.id, {raise}, QStringLiteral("price"), way.owedBy);
            ASSERT_TRUE(note);
            if (!way.named && !way.owedBy) {
                EXPECT_NEAR(note->cash, note->total, 1e-9);  // paid at the till
                ++walkInNotesAtTill;
            }
            ASSERT_TRUE(sales.processReturn(amal, *sale.id, {sale.items[0].copyWith(1.0), sale.items[1].copyWith(2.0)},
                                            QString(), ReturnKind::Lines));
            SellItem cheaper = sale.items[2];
            cheaper.price = 0.50;
            cheaper.tax = 0.08;
            ASSERT_TRUE(sales.createCreditNote(amal, *sale.id, {cheaper}, QStringLiteral("price")));
            if (round != 1) ASSERT_TRUE(sales.processReturn(amal, *sale.id, {}, QString(), ReturnKind::WholeDocument));
        }
    }
    ASSERT_EQ(walkInNotesAtTill, 9);
    const DateTime start = DateTime::now().addDays(-30);
    db().execute(QStringLiteral("UPDATE sales SET createdAt = strftime('%Y-%m-%dT%H:%M:%S', ?, '+' || (rowid * 3) || ' hours')"),
                 {jText(start.toIso().left(19))});

    Session month = shift;
    month.started = start;
    const DateTime end = DateTime::now().addDays(1);
    SessionHelper& sessions = *service().sessionHelper;
    const std::vector<Sell> documents = sessions.findShiftSales(month, end);
    SessionUtils whole;
    whole.generateData(documents, sessions.correctedSaleTypes(documents));
    SessionUtils summed;
    summed.generateFromGroups(sessions.shiftDocuments(month, end));
    SessionUtils printed;
    ScopedAppSupportDir dir;
    const QString path = writeShiftReport(sessions, service().deviceHelper->getDevice(), month, end, printed);

    const auto cents = [](double v) { return std::llround(v * 100); };
    const long long till = cents(balanceOf("12101")), card = cents(balanceOf("12102")), owed = cents(balanceOf("125"));
    EXPECT_NE(till, 0);
    EXPECT_NE(card, 0);
    EXPECT_NE(owed, 0);
    for (const SessionUtils* reading : {&whole, &summed, &printed}) {
        EXPECT_EQ(cents(reading->cash), till);
        EXPECT_EQ(cents(reading->ePayment), card);
        EXPECT_EQ(cents(reading->delayed), owed);
        EXPECT_EQ(cents(reading->tax), cents(balanceOf("216")));
        EXPECT_EQ(cents(reading->total), cents(reading->cash) + cents(reading->ePayment) + cents(reading->delayed));
        ASSERT_EQ(reading->userRows.size(), 1u);
        EXPECT_EQ(cents(reading->userRows[0].cash), till);
        EXPECT_EQ(cents(reading->userRows[0].ePayment), card);
    }
    const QString text = PdfProbe::fromFile(path).text();
    for (const double figure : {printed.cash, printed.ePayment, printed.delayed})
        EXPECT_TRUE(PdfProbe::reads(text, DoubleActions::formatCurrency(figure))) << figure << "\n" << text.toStdString();
}

}  // namespace
}  // namespace korval::test
