// The sales and purchases reports' documents as posted by the data layer: whole days
// from midnight to midnight, no open table order, the user and the account together,
// quantities in primary units, and one query whatever the number of documents.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/reports/trade_report_reader.h"
#include "korval_pos/services/sqlite_log.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/purchases_utils.h"
#include "korval_shared/utils/sales_utils.h"
#include "test_fixtures/shop_owner.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QFileInfo>

namespace korval::test {
namespace {

// What one run of a report's source handed on, copied out: the documents in order and
// the factors each came with.
template <class Document>
struct Collected {
    std::vector<Document> documents;
    UnitFactors unitFactors;
};

// Runs the source once. Its sink is handed references, so the documents are copied to outlive the
// run; calling collect again on the same source makes it read again.
template <class Document>
Collected<Document> collect(const TradeDocuments<Document>& source)
{
    Collected<Document> out;
    source([&out](const Document& doc, const UnitFactors& factors) {
        out.documents.push_back(doc);
        // Copies the factors of units the documents use and leaves out a unit that has none, so
        // that UnitFactors::of answers for it here as it would on the source's own factors.
        for (const auto& line : doc.items)
            if (factors.byUnit.contains(line.unit)) out.unitFactors.byUnit.insert(line.unit, factors.byUnit.value(line.unit));
    });
    return out;
}

// Shop with tea, a supplier and two customers, whose sales can be stamped at a chosen moment. The
// tests post through the helpers or insert rows directly, then read them back through a
// TradeReportReader.
class TradeReportReaderTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
        // right(2) keeps the hyphen, so cus-1 gives 125-1 and cus-2 gives 125-2. The search test
        // counts on these two being the accounts under 125.
        for (const char* id : {"cus-1", "cus-2"})
            ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), sampleAccount(
                QString::fromLatin1(id), QStringLiteral("125") + QString::fromLatin1(id).right(2), QStringLiteral("debtor"),
                QStringLiteral("125"))));
    }

    // Made at the first call and kept for the rest of the test, so sources taken from it share one
    // reader on the fixture's own database.
    TradeReportReader& reader()
    {
        if (!m_reader) m_reader = std::make_unique<TradeReportReader>(db());
        return *m_reader;
    }
    std::unique_ptr<TradeReportReader> m_reader;

    // A cash sale of `qty` pieces at 10.00 with 1.50 tax, stamped `at`.
    Sell sell(double qty, const DateTime& at, const User& by, std::optional<QString> customer = std::nullopt)
    {
        // The sale's tax and total are for the whole quantity, the line's price and tax for one
        // piece: 3 pieces give tax 4.50 and total 34.50.
        Sell sale{.customer = customer, .user = *by.id, .userName = by.name, .type = QStringLiteral("Cash"),
                  .tax = qty * 1.5, .total = qty * 11.5, .createdAt = at};
        sale.cash = sale.total;
        // With a customer the sale is on account: nothing is paid in cash and the total stays
        // owed.
        if (customer) sale.type = QStringLiteral("Delayed"), sale.cash = 0, sale.customerName = QStringLiteral("Customer");
        sale.items.push_back(SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                                      .unitName = QStringLiteral("Piece"), .qty = qty, .price = 10, .tax = 1.5});
        // A refused sale is recorded as a failure and comes back as an empty Sell, so the test
        // goes on without touching a missing id. Otherwise the Sell returned is what createSale
        // gave, not read again after its row is restamped below.
        const Outcome<Sell> stored = service().salesHelper->createSale(by, sale);
        EXPECT_TRUE(stored) << (stored ? std::string() : refusalText(stored.refusal(), RefusalTexts::english()).toStdString());
        if (!stored) return {};
        // The clock as it read when the sale was made.
        db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE id = ?"), {jText(at.toIso()), jText(*stored->id)});
        return *stored;
    }
    static DateTime at(int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
    {
        // The result of local is dereferenced unchecked, so the arguments must name a real local
        // time. Milliseconds are added afterwards, as local is given none here.
        return DateTime::local(2024, month, day, hour, minute, second)->addMs(ms);
    }
    // Both days are included: the range ends at the midnight that begins 1 June, not the one that
    // begins 31 May.
    static TradeReportFilter may() { return {.range = LedgerRange::days(QDate(2024, 5, 1), QDate(2024, 5, 31))}; }
    static QStringList numbers(const std::vector<Sell>& sales)
    {
        QStringList out;
        for (const Sell& s : sales) out << s.invoiceNo;
        return out;
    }

    // Holds the reports role, without which the reader refuses. The ids u1 and u2 also stand in
    // rows that some tests insert directly.
    const User clerk{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                     .roles = {QStringLiteral("sell"), QStringLiteral("buy"), QStringLiteral("reports")}};
    const User other{.id = QStringLiteral("u2"), .name = QStringLiteral("Badr"),
                     .roles = {QStringLiteral("sell"), QStringLiteral("reports")}};
};

// Two sales stand just inside the month's edges and two just outside. The one half a second before
// June would be lost if the range ended at 23:59:59.
TEST_F(TradeReportReaderTest, AMonthRunsFromItsFirstMidnightToTheNextMonthsAndLeavesOpenOrdersOut)
{
    sell(1, at(4, 30, 23, 59, 59), clerk);
    const Sell first = sell(2, at(5, 1), clerk);
    const Sell last = sell(3, at(5, 31, 23, 59, 59, 500), clerk);
    sell(4, at(6, 1), clerk);
    Sell order{.user = *clerk.id, .userName = clerk.name, .type = QStringLiteral("Cash"), .total = 11.5,
               .tableId = QStringLiteral("t1"), .tableName = QStringLiteral("T1")};
    order.items.push_back(SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                                   .qty = 1, .price = 10, .tax = 1.5});
    const auto open = service().salesHelper->saveOpenOrder(clerk, order);
    ASSERT_TRUE(open);
    // The order is moved into the middle of May, so its date cannot be what keeps it out of the
    // report.
    db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE id = ?"), {jText(at(5, 10, 12).toIso()), jText(*open->id)});

    const auto source = reader().sales(clerk, may());
    ASSERT_TRUE(source);
    const auto read = collect(*source);
    // Compares the order as well: documents come out from the earliest stamp to the latest.
    EXPECT_EQ(numbers(read.documents), (QStringList{first.invoiceNo, last.invoiceNo}));
    ASSERT_EQ(read.documents[1].items.size(), 1u);
    SalesUtils report;
    report.generateFrom(*source, std::nullopt, std::nullopt);
    // 2 and 3 pieces at 11.50 make 57.50. With the open order counted it would be 69.00 and 6
    // pieces.
    EXPECT_DOUBLE_EQ(report.data.total, 57.5);
    EXPECT_DOUBLE_EQ(report.data.totalQty(), 5);
    EXPECT_EQ(report.data.count, 2);
}

TEST_F(TradeReportReaderTest, AUserAndACustomerTogetherNarrowToTheSalesOfBoth)
{
    const Sell wanted = sell(1, at(5, 2), clerk, QStringLiteral("cus-1"));
    sell(2, at(5, 3), clerk, QStringLiteral("cus-2"));
    sell(3, at(5, 4), other, QStringLiteral("cus-1"));
    sell(4, at(5, 5), clerk);

    // Clerk u1 made sales 1, 2 and 4, and cus-1 bought in 1 and 3, so together they leave sale 1.
    // Joined by "or" instead of "and", the last case would give 4.
    const struct {
        std::optional<QString> user, customer;
        int count;
    } cases[] = {{std::nullopt, std::nullopt, 4}, {QStringLiteral("u1"), std::nullopt, 3},
                 {std::nullopt, QStringLiteral("cus-1"), 2}, {QStringLiteral("u1"), QStringLiteral("cus-1"), 1}};
    for (const auto& c : cases) {
        TradeReportFilter filter = may();
        filter.userId = c.user;
        filter.accountId = c.customer;
        const auto source = reader().sales(clerk, filter);
        ASSERT_TRUE(source);
        const auto read = collect(*source);
        EXPECT_EQ(int(read.documents.size()), c.count) << c.user.value_or("-").toStdString() << c.customer.value_or("-").toStdString();
        if (c.count == 1) {
            EXPECT_EQ(read.documents[0].invoiceNo, wanted.invoiceNo);
        }
    }
}

TEST_F(TradeReportReaderTest, PurchaseQuantitiesAddUpInPrimaryUnits)
{
    // 2 boxes of 12 and 5 pieces are 29 pieces; a unit no longer stored counts 1.
    Buy buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"), .type = QStringLiteral("Cash"),
            .cash = 290, .total = 290, .createdAt = at(5, 6, 10)};
    // 2 boxes at 120 and 5 pieces at 10 make the 290 given as total and cash.
    buy.items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-box"), .qty = 2, .price = 120},
                 BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea-piece"), .qty = 5, .price = 10}};
    const auto stored = service().purchaseHelper->createPurchase(clerk, buy);
    ASSERT_TRUE(stored) << refusalText(stored.refusal(), RefusalTexts::english()).toStdString();
    // Without a WHERE clause this restamps every stored purchase, which suits a test that makes a
    // single one.
    db().execute(QStringLiteral("UPDATE purchases SET createdAt = ?"), {jText(at(5, 6, 10).toIso())});

    TradeReportFilter filter = may();
    // For purchases the account is the supplier; for sales the same field holds the customer.
    filter.accountId = QStringLiteral("sup-1");
    const auto source = reader().purchases(clerk, filter);
    ASSERT_TRUE(source);
    const auto read = collect(*source);
    ASSERT_EQ(read.documents.size(), 1u);
    PurchasesUtils report;
    report.generateFrom(*source, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(report.data.totalQty(), 29);
    // The list form looks up no units itself and is handed the factors that collect copied. It
    // also answers for one document through qtyOf.
    report.generateData(read.documents, std::nullopt, std::nullopt, read.unitFactors);
    EXPECT_DOUBLE_EQ(*report.data.qtyOf(read.documents[0]), 29);

    // Each run reads afresh.
    db().execute(QStringLiteral("DELETE FROM item_units WHERE id = 'tea-box'"));
    // The same source runs again after the box has gone, so its factor falls from 12 to 1 and the
    // sum from 29 to 2 + 5 = 7. Factors kept from the earlier run would still give 29.
    report.generateFrom(*source, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(report.data.totalQty(), 7);
}

TEST_F(TradeReportReaderTest, ManyDocumentsAreReadInOneQueryAndOnlyWithTheReportsRole)
{
    for (int i = 0; i < 12; ++i) sell(1, at(5, 1 + i), clerk);
    {
        // Counting starts after the twelve sales are made, so their own statements stay out of it.
        // The one SELECT has to bring documents, lines and unit factors together; a query per
        // document would make the count grow with the month.
        StatementCounter counter(db());
        const auto source = reader().sales(clerk, may());
        ASSERT_TRUE(source);
        EXPECT_EQ(collect(*source).documents.size(), 12u);
        EXPECT_EQ(counter.count(QStringLiteral("SELECT")), 1);
    }
    // May sell but holds no reports role. The refusal comes in place of a source, before any
    // document is read.
    const User seller{.id = QStringLiteral("u3"), .name = QStringLiteral("Sara"), .roles = {QStringLiteral("sell")}};
    const auto sales = reader().sales(seller, may());
    ASSERT_FALSE(sales);
    EXPECT_EQ(sales.refusal().code, RefusalCode::MissingRole);
    EXPECT_FALSE(reader().purchases(seller, may()));
}

// Takes what fromMap makes of the stored rows as the measure, and checks the reader's documents
// against it field by field, then their lines.
TEST_F(TradeReportReaderTest, DocumentsAndLinesComeOutAsTheirRowsRead)
{
    // Rows as stored: parties absent, empty and repeated, a document without lines, lines
    // written out of order with another document's, a unit no longer stored, stamps in
    // other forms than the canonical one.
    db().executeScript(QStringLiteral(
        "INSERT INTO sales (id, invoiceNo, customer, user, userName, type, cash, ePayment, tax, discount, total, status, "
        "createdAt, syncStatus, lastModified) VALUES "
        "('s1', '000000001', 'cus-1', 'u1', 'Amal', 'Cash', 300, 0, 30, 2, 300, 'closed', '2024-05-02T10:00:00.000', 0, '2024-05-02T10:00:00.000'),"
        "('s2', '000000002', NULL, 'u2', 'Badr', 'Return', -11.5, 0, -1.5, 0, -11.5, 'closed', '2024-05-02T10:30:00.500', 0, '2024-05-02T10:00:00.000'),"
        "('s3', '000000003', '', 'u1', 'Amal', 'Cash', 0, 0, 0, 0, 0, 'closed', '2024-05-02T11:00:00.000123', 0, '2024-05-02T10:00:00.000'),"
        "('s4', '000000004', 'cus-1', 'u1', 'Amal', 'CreditNote', 0, 5, 0.5, 0, 5, NULL, '2024-05-03 09:00:00', 0, '2024-05-02T10:00:00.000'),"
        "('s5', '000000005', 'cus-2', 'u2', 'Badr', 'E-Payment', 0, 23, 3, 0, 23, 'closed', '2024-05-03T09:00:00.000Z', 0, '2024-05-02T10:00:00.000');"
        "INSERT INTO sales_items (id, invoiceId, item, name, unit, qty, price, tax, discount, syncStatus, lastModified) VALUES "
        "('l1', 's1', 'tea', 'Tea', 'tea-box', 2, 120, 18, 0, 0, '2024-05-02T10:00:00.000'),"
        "('l2', 's2', 'tea', 'Tea', 'gone', -1, 10, 1.5, 0, 0, '2024-05-02T10:00:00.000'),"
        "('l3', 's1', 'mint', 'Mint', 'tea-piece', 5, 10, 1.5, 0, 0, '2024-05-02T10:00:00.000'),"
        "('l4', 's4', 'tea', 'Tea', 'tea-box', 1, 5, 0.5, 0, 0, '2024-05-02T10:00:00.000'),"
        "('l5', 's5', 'mint', 'Mint', 'tea-piece', 2, 10, 1.5, 0, 0, '2024-05-02T10:00:00.000');"));

    // All five documents are expected, s4 with its NULL status included: a missing status does not
    // make a sale an open order.
    const auto source = reader().sales(clerk, may());
    ASSERT_TRUE(source);
    const auto read = collect(*source);
    // The stamps are ordered as text, with rowid to settle ties. The space in s4's stamp sorts
    // before the T in that of s5, so s4 comes first.
    const std::vector<Json> rows = db().query(QStringLiteral("SELECT * FROM sales ORDER BY createdAt, rowid"));
    ASSERT_EQ(read.documents.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Sell expected = Sell::fromMap(rows[i]);
        const Sell& got = read.documents[i];
        SCOPED_TRACE(expected.id.value_or(QString()).toStdString());
        EXPECT_EQ(got.id, expected.id);
        EXPECT_EQ(got.invoiceNo, expected.invoiceNo);
        // A NULL customer must stay absent, while an empty one must be present and empty,
        // whichever of the two fromMap makes of it.
        EXPECT_EQ(got.customer, rows[i]["customer"].is_null() ? std::nullopt : std::optional<QString>(expected.customer.value_or(QString())));
        EXPECT_EQ(got.user, expected.user);
        EXPECT_EQ(got.userName, expected.userName);
        EXPECT_EQ(got.type, expected.type);
        EXPECT_EQ(got.cash, expected.cash);
        EXPECT_EQ(got.ePayment, expected.ePayment);
        EXPECT_EQ(got.tax, expected.tax);
        EXPECT_EQ(got.discount, expected.discount);
        EXPECT_EQ(got.total, expected.total);
        EXPECT_EQ(got.createdAt.microsSinceEpoch(), expected.createdAt.microsSinceEpoch());
        EXPECT_EQ(got.createdAt.isUtc(), expected.createdAt.isUtc());
        // s1 owns l1 and l3 with a line of s2 stored between them, so lines have to be gathered by
        // invoice and still keep their stored order. s3 has none and must come out with an empty
        // list.
        const std::vector<Json> lines =
            db().query(QStringLiteral("SELECT * FROM sales_items WHERE invoiceId = ? ORDER BY rowid"), {jText(*expected.id)});
        ASSERT_EQ(got.items.size(), lines.size());
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const SellItem line = SellItem::fromMap(lines[j]);
            EXPECT_EQ(got.items[j].unit, line.unit);
            EXPECT_EQ(got.items[j].qty, line.qty);
            EXPECT_EQ(got.items[j].invoiceId, *expected.id);
        }
    }
    EXPECT_EQ(read.unitFactors.of(QStringLiteral("tea-box")), 12);
    // The unit has no stored row, so collect copied nothing for it, and of falls back to 1.
    EXPECT_EQ(read.unitFactors.of(QStringLiteral("gone")), 1);
    // Summed as they come, the documents give what the list of them gives.
    SalesUtils streamed, listed;
    streamed.generateFrom(*source, std::nullopt, std::nullopt);
    listed.generateData(read.documents, std::nullopt, std::nullopt, read.unitFactors);
    EXPECT_DOUBLE_EQ(streamed.data.totalQty(), 24 + 5 - 1 + 2);  // the note moves nothing
    // The credit note and the document without lines count as documents, though neither adds to
    // the quantity. The note's box would have raised that from 30 to 42.
    EXPECT_EQ(streamed.data.count, 5);
    // Summing from a source keeps no documents, so a long report need not hold them all in memory.
    EXPECT_TRUE(streamed.data.sales.empty());
    for (const auto& [got, want] : {std::pair{streamed.data.totalQty(), listed.data.totalQty()},
                                    std::pair{streamed.data.total, listed.data.total},
                                    std::pair{streamed.data.tax, listed.data.tax}, std::pair{streamed.data.net, listed.data.net},
                                    std::pair{streamed.data.cash, listed.data.cash},
                                    std::pair{streamed.data.returnsTotal, listed.data.returnsTotal}})
        EXPECT_DOUBLE_EQ(got, want);
}

// A report made on a worker reads its figures and its pages one after the other while
// the till sells on: both list the documents as they stood at the first read.
TEST_F(TradeReportReaderTest, AWorkersReaderSeesTheFileAsAtItsFirstRead)
{
    sell(1, at(5, 2), clerk);
    sell(2, at(5, 3), clerk);
    // Opened from the file's path and not from db(), so it reads apart from the connection the
    // till's sales go through.
    const DetachedTradeReportReader detached(reader().filePath());
    const auto source = detached.reader().sales(clerk, may());
    ASSERT_TRUE(source);
    // This first read settles what the reader will show from now on; taking the source alone has
    // read no documents.
    EXPECT_EQ(collect(*source).documents.size(), 2u);

    sell(3, at(5, 4), clerk);
    // The sale just made falls within May, yet the second run still gives 2. A source of the
    // fixture's own reader would read afresh and give 3.
    EXPECT_EQ(collect(*source).documents.size(), 2u);
    const DetachedTradeReportReader later(reader().filePath());
    EXPECT_EQ(collect(*later.reader().sales(clerk, may())).documents.size(), 3u);
    // The role is checked on a detached reader as well, so moving a report to a worker does not
    // get round it.
    EXPECT_FALSE(detached.reader().sales(User{.id = QStringLiteral("u9"), .roles = {QStringLiteral("sell")}}, may()));
}

// The till writes on beside a report's reader: no read holds the log between the
// reader's reads, so it is copied back and restarted within its limit, and what is left
// of it is cut once the report ends.
TEST_F(TradeReportReaderTest, TheLogWrittenDuringAReportIsCutWhenTheReportEnds)
{
    sell(1, at(5, 2), clerk);
    // SQLite keeps its write-ahead log beside the database, under the same name with -wal added.
    const QString log = reader().filePath() + QStringLiteral("-wal");
    EXPECT_EQ(db().queryOne(QStringLiteral("PRAGMA journal_size_limit"))->begin().value(), kLogSizeLimit);
    db().execute(QStringLiteral("CREATE TABLE till_pad (x BLOB)"));
    {
        // The inner scope is what ends the report: the log is expected to be cut when this reader
        // is destroyed.
        const DetachedTradeReportReader detached(reader().filePath());
        ASSERT_EQ(collect(*detached.reader().sales(clerk, may())).documents.size(), 1u);
        // Writes 20 MiB in blobs of 1 MiB. A log that could not be restarted meanwhile would have
        // to hold all of it.
        for (int i = 0; i < 20; ++i) db().execute(QStringLiteral("INSERT INTO till_pad VALUES (zeroblob(1048576))"));
        // A new QFileInfo for each look, since one that is kept may answer with a size it has
        // cached.
        EXPECT_LE(QFileInfo(log).size(), kLogSizeLimit);
        EXPECT_GT(QFileInfo(log).size(), 0);
    }
    EXPECT_EQ(QFileInfo(log).size(), 0);
    // Nothing of either was lost.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM till_pad"))->at("n"), 20);
    // The database must still take a sale and show it to a new reader after the log has been cut.
    sell(2, at(5, 3), clerk);
    EXPECT_EQ(collect(*DetachedTradeReportReader(reader().filePath()).reader().sales(clerk, may())).documents.size(), 2u);
}

// A report reads its figures in one go, then its pages a few hundred documents at a
// time, each part in a read of its own drawn after the read has ended: a sale made while
// the pages are drawn is in neither, the pages list what the figures counted, and the
// till's log can be cut meanwhile.
TEST_F(TradeReportReaderTest, ASaleMadeWhileThePagesAreDrawnIsInNeitherAndTheLogIsCutMeanwhile)
{
    // 700 documents over the month, a score of them on each stamp, so that the parts end
    // among documents of one second; every ninth a return.
    constexpr int kDocuments = 700;
    // Stamps are dealt out by i % 30, 23 or 24 documents to each day from 1 to 30 May. Document 8
    // is a sale of 3 boxes on 22 May, total 8.37 and tax 3.03; document 9 is a return of 1 piece
    // on 21 May, total -9.37 and tax -4.03. Within a round of thirty, later rows have earlier
    // dates, so insertion order is not report order.
    db().executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {n}) "
        "INSERT INTO sales (id, invoiceNo, customer, user, userName, type, cash, ePayment, tax, discount, total, status, "
        "createdAt, syncStatus, lastModified) SELECT 'r' || i, printf('R%05d', i), NULL, 'u1', 'Amal', "
        "CASE WHEN i % 9 = 0 THEN 'Return' ELSE 'Cash' END, (CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END) * (i + 0.37), 0, "
        "(CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END) * (i % 5 + 0.03), 0, (CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END) * (i + 0.37), "
        "'closed', printf('2024-05-%02dT10:00:00.000', 30 - i % 30), 0, '2024-05-01T10:00:00.000' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {n}) "
        "INSERT INTO sales_items (id, invoiceId, item, name, unit, qty, price, tax, discount, syncStatus, lastModified) "
        "SELECT 'rl' || i, 'r' || i, 'tea', 'Tea', CASE WHEN i % 4 = 0 THEN 'tea-box' ELSE 'tea-piece' END, "
        "(CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END) * (1 + i % 3), 10, 1.5, 0, 0, '2024-05-01T10:00:00.000' FROM n;")
                           .replace(QStringLiteral("{n}"), QString::number(kDocuments)));
    const DetachedTradeReportReader detached(reader().filePath());
    const auto source = detached.reader().sales(clerk, may());
    ASSERT_TRUE(source);

    // The invoice numbers in the order handed on, first to the figures and then to the pages.
    QStringList counted, drawn;
    // Stands between the source and its user: notes the number, then passes the document on
    // unchanged. pagesRead does the same for the pages.
    const TradeDocuments<Sell> figuresRead = [&](const TradeDocumentSink<Sell>& each) {
        (*source)([&](const Sell& doc, const UnitFactors& factors) {
            counted << doc.invoiceNo;
            each(doc, factors);
        });
    };
    SalesUtils figures;
    // Has to come before the pages, as this first read settles which documents both will list.
    figures.generateFrom(figuresRead, std::nullopt, std::nullopt);
    ASSERT_EQ(figures.data.count, kDocuments);
    QStringList stored;
    for (const Json& row : db().query(QStringLiteral("SELECT invoiceNo FROM sales ORDER BY createdAt, rowid")))
        stored << qs(row.at("invoiceNo").get<std::string>());
    // Ties on a stamp are settled by rowid. Without a fixed order among equal stamps, a part that
    // ends in the middle of a day could not be continued without gaps or repeats.
    EXPECT_EQ(counted, stored);

    const QString log = reader().filePath() + QStringLiteral("-wal");
    db().execute(QStringLiteral("CREATE TABLE till_pad (x BLOB)"));
    QString soldMeanwhile;
    std::optional<Json> cut;
    // Starts at -1 so that a log never measured cannot pass for one cut to 0.
    qint64 logAfterCut = -1;
    const TradeDocuments<Sell> pagesRead = [&](const TradeDocumentSink<Sell>& each) {
        (*source)([&](const Sell& doc, const UnitFactors& factors) {
            // Holds once, as document 301 arrives: the append below then takes the count past 300.
            // That document is of 14 May, so a sale stamped 29 May lies ahead and would turn up if
            // later parts saw new rows.
            if (drawn.size() == 300) {
                // Mid-month, among the documents still to come.
                soldMeanwhile = sell(2, at(5, 29), clerk).invoiceNo;
                // Gives the log some 6 MiB to hold, so the cut that follows has something to
                // remove.
                for (int i = 0; i < 6; ++i) db().execute(QStringLiteral("INSERT INTO till_pad VALUES (zeroblob(1048576))"));
                // TRUNCATE copies the log back and cuts the file to nothing, which needs the log
                // free of readers. A read left open by the report while its pages are drawn would
                // leave busy at 1.
                cut = db().queryOne(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                logAfterCut = QFileInfo(log).size();
            }
            drawn << doc.invoiceNo;
            each(doc, factors);
        });
    };
    test::ScopedAppSupportDir papers;
    Device shop;
    shop.shopName = QStringLiteral("Korval Market");
    // The figures are handed over ready made and the documents are read again through pagesRead;
    // nothing else fills drawn or sets off the sale.
    const QString path = InvoiceA4::createSalesReport(shop, *DateTime::local(2024, 5, 31, 23, 59, 59),
                                                      pdf::bundledFont(pdf::BundledFont::Regular), figures,
                                                      *DateTime::local(2024, 5, 1), pagesRead);
    // Shows that the sale was made during the drawing; without it the checks below could pass with
    // nothing having happened.
    ASSERT_FALSE(soldMeanwhile.isEmpty());
    // Equal in content and order, so no document was skipped or repeated where one part ended and
    // the next began.
    EXPECT_EQ(drawn, counted);
    EXPECT_FALSE(drawn.contains(soldMeanwhile));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->at("busy"), 0);
    EXPECT_EQ(logAfterCut, 0);
    // The last page's totals are the figures'.
    const test::PdfProbe pdf = test::PdfProbe::fromFile(path);
    ASSERT_TRUE(pdf.ok());
    // Formatted by the same function as the report's amounts, so that the text sought does not
    // depend on how currency is written.
    EXPECT_TRUE(test::PdfProbe::reads(pdf.text(pdf.pages() - 1), DoubleActions::formatCurrency(figures.data.total)));
    // The next report counts it.
    const DetachedTradeReportReader later(reader().filePath());
    // The 700 inserted documents and the sale made during the drawing.
    EXPECT_EQ(collect(*later.reader().sales(clerk, may())).documents.size(), std::size_t(kDocuments + 1));
}

TEST_F(TradeReportReaderTest, ChoicesAreSearchedLiterally)
{
    // An empty search text narrows nothing and lists both customers.
    EXPECT_EQ(reader().childAccounts(QStringLiteral("125"), QString()).size(), 2u);
    // Taken as a wildcard, % would match both accounts; taken as written it is in neither.
    EXPECT_EQ(reader().childAccounts(QStringLiteral("125"), QStringLiteral("%")).size(), 0u);
    EXPECT_EQ(reader().childAccounts(QStringLiteral("125"), QStringLiteral("s-")).size(), 0u);  // ids are not searched
    EXPECT_EQ(reader().childAccounts(QStringLiteral("211"), QStringLiteral("21101")).size(), 1u);
    // Without a parent the list is empty, not the whole chart of accounts.
    EXPECT_TRUE(reader().childAccounts(std::nullopt, QString()).empty());
}

}  // namespace
}  // namespace korval::test
