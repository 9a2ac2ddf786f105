// The sales list's whole number is kept by triggers instead of counted on each page
// turn: every kind of write to the documents keeps it equal to a count of the listed
// documents, and a file written before it existed gets it counted from its documents.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/table_definitions.h"

namespace korval::test {
namespace {

class SalesListCountTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
    }
    void add(const char* id, const char* status)
    {
        db().execute(QStringLiteral("INSERT OR IGNORE INTO sales (id, invoiceNo, type, total, status, createdAt) "
                                    "VALUES (?, ?, 'Cash', 10, ?, '2025-03-01T09:00:00.000')"),
                     {jText(QString::fromLatin1(id)), jText(QString::fromLatin1(id)),
                      status ? jText(QString::fromLatin1(status)) : Json(nullptr)});
    }
    long long counted()
    {
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE status IS NOT 'open'"))->at("n").get<long long>();
    }
    // The list's number, its rows on a page large enough for all, and the kept count.
    void expectInStep(long long expected)
    {
        SalesHelper& sales = *service().salesHelper;
        EXPECT_EQ(counted(), expected);
        EXPECT_EQ(sales.listedSalesCount(), expected);
        SalesHelper::ListRequest all;
        all.list.pageSize = 100;
        const ListPage<Sell> page = sales.listSales(all);
        EXPECT_EQ(page.total, expected);
        EXPECT_EQ(static_cast<long long>(page.rows.size()), expected);
    }
};

TEST_F(SalesListCountTest, EveryWriteKeepsTheNumberOfListedDocuments)
{
    expectInStep(0);
    add("a", "closed");
    add("b", nullptr);  // the cloud may send no status: listed
    add("c", "open");   // a table order: not a document yet
    expectInStep(2);
    add("a", "closed");  // already there: ignored, not counted twice
    expectInStep(2);

    struct Step {
        const char* what;
        const char* sql;
        long long listed;
    };
    const Step steps[] = {
        {"an order closed", "UPDATE sales SET status = 'closed' WHERE id = 'c'", 3},
        {"a closed one stays closed", "UPDATE sales SET status = 'closed', total = 12 WHERE id = 'c'", 3},
        {"other columns", "UPDATE sales SET customerName = 'Hind' WHERE id = 'a'", 3},
        {"reopened", "UPDATE sales SET status = 'open' WHERE id = 'a'", 2},
        {"an open one deleted", "DELETE FROM sales WHERE id = 'a'", 2},
        {"a listed one deleted", "DELETE FROM sales WHERE id = 'b'", 1},
        {"its id changed", "UPDATE sales SET id = 'c2' WHERE id = 'c'", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        db().executeScript(QString::fromLatin1(step.sql));
        expectInStep(step.listed);
    }

    // A type or a search is counted as it is asked.
    add("d", "closed");
    SalesHelper::ListRequest returns;
    returns.type = QStringLiteral("Return");
    EXPECT_EQ(service().salesHelper->listSales(returns).total, 0);

    // A write rolled back leaves the number as it was.
    {
        SqliteDatabase::Transaction tx(db());
        add("e", "closed");
    }
    expectInStep(2);

    // The cloud's reset empties the documents and the number with them.
    service().partialReset();
    expectInStep(0);
}

TEST_F(SalesListCountTest, AFileWithoutTheCountOrWithAnotherOneGetsItCountedFromItsDocuments)
{
    for (const char* spoil : {"DROP TABLE sales_listed_count; DROP TRIGGER sales_listed_count_insert;",
                              "DROP TRIGGER sales_listed_count_update; CREATE TRIGGER sales_listed_count_update "
                              "AFTER UPDATE ON sales BEGIN SELECT 1; END;",
                              "UPDATE sales_listed_count SET n = 0; DROP TRIGGER sales_listed_count_delete;"}) {
        SCOPED_TRACE(spoil);
        add("a", "closed");
        add("b", "open");
        add("c", "closed");
        db().executeScript(QString::fromLatin1(spoil));
        openService();
        expectInStep(2);
        db().executeScript(QStringLiteral("DELETE FROM sales;"));
        expectInStep(0);
    }
}

}  // namespace
}  // namespace korval::test
