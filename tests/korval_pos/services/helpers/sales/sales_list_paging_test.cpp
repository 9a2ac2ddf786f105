// The sales list's pages over a month of documents in a real file: a page read from the
// keys of a page next to it, from the end or after a jump holds exactly the rows, in
// the order, that counting rows from the start gives, for every sort and filter the list
// offers, whatever order the pages are visited in and after writes between visits. A
// count that would pass 10,000 stops there and says so.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/table_definitions.h"

#include <algorithm>

namespace korval::test {
namespace {

class SalesListPagingTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
        // A month of documents: ties on the amount, returns below zero, table orders
        // (never listed), rows the cloud sent without status or customer.
        for (int n = 0; n < 300; ++n) add(n);
    }
    void add(int n, const char* status = nullptr)
    {
        static const char* const kTypes[] = {"Cash", "E-Payment", "Dual", "Cash", "Return"};
        const QString type = QString::fromLatin1(kTypes[n % 5]);
        const double total = (type == QStringLiteral("Return") ? -1 : 1) * ((n * 7) % 13) * 5.25;
        const QString state = status ? QString::fromLatin1(status) : n % 17 == 0 ? QStringLiteral("open") : QString();
        const QDateTime at = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).addSecs(n * 8741);
        db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {jText(QStringLiteral("%1a0b").arg(n + 100000, 8, 16, QLatin1Char('0'))),
                      jText(QStringLiteral("%1").arg(n + 1, 9, 10, QLatin1Char('0'))),
                      n % 9 == 0 ? Json(nullptr) : jText(QStringLiteral("Customer %1").arg(n % 20)),
                      jText(QStringLiteral("u%1").arg(n % 4)), jText(type), Json(total),
                      state.isEmpty() ? (n % 11 == 0 ? Json(nullptr) : jText(QStringLiteral("closed"))) : jText(state),
                      jText(at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")))});
    }

    struct Case {
        const char* what;
        QString text;
        std::optional<QString> type;
        std::optional<DateRange> days;
        // The same list counted from its start, as it was always read.
        const char* where;
    };
    static std::vector<Case> cases()
    {
        return {
            {"every document", {}, std::nullopt, std::nullopt, "1"},
            {"a search", QStringLiteral("customer 1"), std::nullopt, std::nullopt,
             "(invoiceNo LIKE '%customer 1%' OR customerName LIKE '%customer 1%' OR userName LIKE '%customer 1%')"},
            {"a type", {}, QStringLiteral("Cash"), std::nullopt, "type = 'Cash'"},
            {"days", {}, std::nullopt, DateRange{QDate(2025, 3, 5), QDate(2025, 3, 20)},
             "createdAt >= '2025-03-05T00:00:00.000' AND createdAt < '2025-03-21T00:00:00.000'"},
        };
    }
    static const char* orderOf(SortChoice sort)
    {
        switch (sort) {
        case SortChoice::OldestFirst: return "id ASC";
        case SortChoice::AmountDesc: return "total DESC, id DESC";
        case SortChoice::AmountAsc: return "total ASC, id ASC";
        default: return "id DESC";
        }
    }
    QStringList expected(const Case& c, SortChoice sort, int page)
    {
        QStringList ids;
        for (const Json& row : db().query(QStringLiteral("SELECT id FROM sales WHERE status IS NOT 'open' AND ") +
                                          QString::fromLatin1(c.where) + QStringLiteral(" ORDER BY ") +
                                          QString::fromLatin1(orderOf(sort)) + QStringLiteral(" LIMIT 12 OFFSET ?"),
                                          {Json((page - 1) * 12)}))
            ids << QString::fromStdString(row.at("id").get<std::string>());
        return ids;
    }
    long long expectedCount(const Case& c)
    {
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE status IS NOT 'open' AND ") +
                             QString::fromLatin1(c.where))
            ->at("n")
            .get<long long>();
    }
    void expectPage(const Case& c, SortChoice sort, int page)
    {
        SalesHelper::ListRequest request;
        request.list.text = c.text;
        request.list.sort = sort;
        request.list.days = c.days;
        request.list.page = page;
        request.type = c.type;
        const SalesHelper::ListedSales got = service().salesHelper->listSales(request);
        QStringList ids;
        for (const Sell& sale : got.rows) ids << idText(sale.id);
        EXPECT_EQ(ids, expected(c, sort, page)) << c.what << ", sort " << int(sort) << ", page " << page;
        EXPECT_EQ(got.total, expectedCount(c)) << c.what;
        EXPECT_FALSE(got.capped);
    }
    // Pages in the order a user might visit them: on, back, jumps both ways, past the end.
    static std::vector<std::vector<int>> visits(int pages)
    {
        std::vector<int> on, back;
        for (int p = 1; p <= pages + 1; ++p) on.push_back(p);
        back.assign(on.rbegin(), on.rend());
        const int mid = std::max(pages / 2, 1);
        return {on, back, {1, pages, 2, pages - 1, mid, mid + 1, mid - 1, mid, 3, pages + 1, 1},
                {mid, pages, 1, mid + 2, mid - 2, pages - 1}};
    }
    void expectEveryVisit(const std::vector<SortChoice>& sorts)
    {
        for (const Case& c : cases())
            for (SortChoice sort : sorts) {
                const int pages = static_cast<int>((expectedCount(c) + 11) / 12);
                for (const std::vector<int>& visit : visits(pages))
                    for (int page : visit) expectPage(c, sort, std::max(page, 1));
            }
    }
    static std::vector<SortChoice> allSorts()
    {
        return {SortChoice::NewestFirst, SortChoice::OldestFirst, SortChoice::AmountDesc, SortChoice::AmountAsc};
    }
};

TEST_F(SalesListPagingTest, EveryPageHoldsWhatCountingFromTheStartGivesInAnyOrderOfVisits)
{
    expectEveryVisit(allSorts());
    // An amount the cloud left out never compares: the amount sorts still page right.
    db().execute(QStringLiteral("UPDATE sales SET total = NULL WHERE id IN (SELECT id FROM sales WHERE status "
                                "IS NOT 'open' ORDER BY id LIMIT 3 OFFSET 100)"));
    expectEveryVisit({SortChoice::AmountDesc, SortChoice::AmountAsc});
}

// A jump deep into the whole list counts entries of an index of the listed documents
// alone, by id or by amount, without testing each document's status on the way.
TEST_F(SalesListPagingTest, AJumpIntoTheWholeListCountsAnIndexOfTheListedDocumentsAlone)
{
    const struct {
        SortChoice sort;
        const char* index;
    } sorts[] = {{SortChoice::NewestFirst, "idx_sales_listed_ids"}, {SortChoice::OldestFirst, "idx_sales_listed_ids"},
                 {SortChoice::AmountDesc, "idx_sales_listed_amounts"}, {SortChoice::AmountAsc, "idx_sales_listed_amounts"}};
    for (const auto& s : sorts) {
        SCOPED_TRACE(orderOf(s.sort));
        SalesHelper::ListRequest jump;
        jump.list.sort = s.sort;
        jump.list.page = 11;
        openService();  // no page known
        StatementCounter counter(db());
        ASSERT_EQ(service().salesHelper->listSales(jump).rows.size(), 12u);
        QStringList plans;
        for (const QString& sql : counter.statements()) {
            if (!sql.contains(QStringLiteral("FROM sales WHERE"))) continue;
            for (const Json& step : db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql,
                                               std::vector<Json>(std::size_t(sql.count(u'?')), jText(QStringLiteral("x")))))
                plans << qs(step.at("detail"));
        }
        ASSERT_FALSE(plans.isEmpty());
        EXPECT_TRUE(plans.join(u'|').contains(QLatin1String(s.index))) << ss(plans.join(u'|'));
    }
}

TEST_F(SalesListPagingTest, WritesBetweenVisitsMoveThePagesAsTheyMoveTheRows)
{
    const Case every = cases().front();
    const Case cash = cases()[2];
    struct Write {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Write> writes{
        {"a new sale", [&] { add(400, "closed"); }},
        {"an older one deleted", [&] { db().execute(QStringLiteral("DELETE FROM sales WHERE invoiceNo = '000000031'")); }},
        {"an amount changed", [&] { db().execute(QStringLiteral("UPDATE sales SET total = 999 WHERE invoiceNo = '000000100'")); }},
        {"an order closed", [&] { db().execute(QStringLiteral("UPDATE sales SET status = 'closed' WHERE invoiceNo = '000000018'")); }},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.what);
        for (SortChoice sort : allSorts())
            for (int page : {1, 2, 3, 9}) {
                expectPage(every, sort, page);
                expectPage(cash, sort, page);
            }
        write.run();
        for (SortChoice sort : allSorts())
            for (int page : {9, 3, 4, 2}) {
                expectPage(every, sort, page);
                expectPage(cash, sort, page);
            }
    }
}

// The marks kept along both orders count exactly the listed documents of their blocks
// (a NULL amount in none of the amount order's), and no block has grown to twice its size.
void expectMarksInStep(SqliteDatabase& db)
{
    for (int sort : {0, 1}) {
        SCOPED_TRACE(sort);
        using Key = std::pair<double, std::string>;
        std::vector<Key> rows;
        for (const Json& row : db.query(QStringLiteral("SELECT total, id FROM sales WHERE status IS NOT 'open'")))
            if (sort == 0) rows.emplace_back(0.0, row.at("id").get<std::string>());
            else if (!row.at("total").is_null()) rows.emplace_back(row.at("total").get<double>(), row.at("id").get<std::string>());
        std::sort(rows.begin(), rows.end());
        std::vector<std::pair<Key, long long>> marks;
        for (const Json& m : db.query(QStringLiteral("SELECT k, id, n FROM sales_list_marks WHERE sort = ? ORDER BY k, id"),
                                      {Json(sort)}))
            marks.push_back({{m.at("k").get<double>(), m.at("id").get<std::string>()}, m.at("n").get<long long>()});
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.front().first.second, "");  // before every key
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const auto from = std::lower_bound(rows.begin(), rows.end(), marks[i].first);
            const auto to = i + 1 < marks.size() ? std::lower_bound(rows.begin(), rows.end(), marks[i + 1].first) : rows.end();
            EXPECT_EQ(marks[i].second, to - from) << "block " << i;
            EXPECT_LT(marks[i].second, 2 * TableDefinitions::kListMarkRows) << "block " << i;
        }
    }
}

// A page far from every page read and from both ends starts at the nearest mark kept
// along its order, and holds what counting from the start gives: under each sort, with
// ties on the amount, and after every kind of write between two reads.
TEST_F(SalesListPagingTest, AJumpFarIntoALongListStartsAtAMarkAndHoldsTheSameRows)
{
    // 12,000 more, stored out of id order: the blocks grow and split all along the list.
    db().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
        "INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
        "SELECT printf('%08x%04x', (i * 7919) % 20011, i), printf('8%08d', i), 'Customer ' || (i % 20), 'u1', 'Cash', "
        "((i * 7) % 13) * 5.25 * (CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END), "
        "CASE WHEN i % 23 = 0 THEN 'open' WHEN i % 5 = 0 THEN NULL ELSE 'closed' END, '2025-04-01T10:00:00.000' FROM n"));
    expectMarksInStep(db());
    EXPECT_GT(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales_list_marks WHERE sort = 1"))->at("n"), 6);

    const Case every = cases().front();
    // A NULL amount never compares: the amount sorts count to the page over one.
    const auto jumps = [&](const char* when, bool amountMarked = true) {
        SCOPED_TRACE(when);
        const int pages = static_cast<int>((expectedCount(every) + 11) / 12);
        for (SortChoice sort : allSorts()) {
            openService();  // no page known
            StatementCounter counter(db());
            for (int page : {pages / 2, pages * 2 / 5, pages * 3 / 5 + 1, pages / 2 + 1, pages / 2 - 1, pages - 1, pages})
                expectPage(every, sort, page);
            const bool amount = sort == SortChoice::AmountAsc || sort == SortChoice::AmountDesc;
            EXPECT_EQ(counter.count(QStringLiteral("FROM sales_list_marks")) > 0, !amount || amountMarked) << orderOf(sort);
        }
    };
    jumps("as stored");
    struct Write {
        const char* what;
        const char* sql;
    };
    const Write writes[] = {
        {"a sale added in the middle", "INSERT INTO sales (id, invoiceNo, total, status) VALUES ('00002700ffff', 'x1', 10.5, 'closed')"},
        {"sales deleted", "DELETE FROM sales WHERE rowid % 97 = 3"},
        {"amounts changed", "UPDATE sales SET total = total + 5.25 WHERE rowid % 89 = 1"},
        {"orders closed and a document reopened",
         "UPDATE sales SET status = CASE status WHEN 'open' THEN 'closed' ELSE 'open' END WHERE rowid % 211 = 4"},
        {"ids changed", "UPDATE sales SET id = 'z' || id WHERE rowid % 401 = 7"},
        {"an amount left out", "UPDATE sales SET total = NULL WHERE rowid = 500"},
        {"the amount given again", "UPDATE sales SET total = 3 WHERE rowid = 500"},
    };
    for (const Write& write : writes) {
        db().execute(QString::fromLatin1(write.sql));
        expectMarksInStep(db());
        jumps(write.what, !db().queryOne(QStringLiteral("SELECT 1 FROM sales WHERE status IS NOT 'open' AND total IS NULL")));
    }

    // A file whose marks are missing gets them built from its documents.
    db().executeScript(QStringLiteral("DROP TABLE sales_list_marks; DROP TRIGGER sales_list_marks_insert;"));
    openService();
    expectMarksInStep(db());
    jumps("built again");
}

TEST_F(SalesListPagingTest, ACountPastTenThousandStopsAndSaysSo)
{
    // 10,050 more sales of one customer, one type.
    db().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10050) "
        "INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
        "SELECT printf('%08xffff', i), printf('9%08d', i), 'Hind Omar', 'u9', 'Delayed', 3, 'closed', "
        "'2025-04-01T10:00:00.000' FROM n"));
    struct Count {
        const char* what;
        QString text;
        std::optional<QString> type;
        long long total;
        bool capped;
    };
    const Count counts[] = {
        {"the whole list, as kept: past the cap, exact", {}, std::nullopt, expectedCount(cases().front()), false},
        {"a common text", QStringLiteral("hind"), std::nullopt, SalesHelper::kCountCap + 1, true},
        {"a common text, a few letters", QStringLiteral("h"), std::nullopt, SalesHelper::kCountCap + 1, true},
        {"a common type", {}, QStringLiteral("Delayed"), SalesHelper::kCountCap + 1, true},
        {"a rarer text", QStringLiteral("Customer 1"), std::nullopt, expectedCount(cases()[1]), false},
        {"no match", QStringLiteral("nobody"), std::nullopt, 0, false},
    };
    for (const Count& c : counts) {
        SalesHelper::ListRequest request;
        request.list.text = c.text;
        request.type = c.type;
        for (int page : {1, 834}) {
            request.list.page = page;
            const SalesHelper::ListedSales got = service().salesHelper->listSales(request);
            EXPECT_EQ(got.total, c.total) << c.what;
            EXPECT_EQ(got.capped, c.capped) << c.what;
            if (c.capped) {
                EXPECT_EQ(got.rows.size(), 12u) << c.what << ", page " << page;
            }
        }
    }
}

}  // namespace
}  // namespace korval::test
