// The whole-file check runs beside the application on its own read-only connection:
// opening reads no more than it needs, even the row counts of a large search index wait
// for the check, and an index whose counts are wrong is built again once it answers.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"

#include <QTest>

namespace korval::test {
namespace {

class IntegrityCheckTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
    }
    void addSale(long long rowid)
    {
        db().execute(QStringLiteral("INSERT INTO sales (rowid, id, invoiceNo, customerName, userName, type, total, status, "
                                    "createdAt) VALUES (?, ?, ?, 'Hala Trading', 'Amal', 'Cash', 10, 'closed', "
                                    "'2025-03-01T09:00:00.000')"),
                     {Json(rowid), jText(QStringLiteral("s%1").arg(rowid)), jText(QStringLiteral("7%1").arg(rowid))});
    }
    long long indexedSales()
    {
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales_search_text"))->at("n").get<long long>();
    }
    bool checked(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, timeoutMs);
    }
};

TEST_F(IntegrityCheckTest, ALargeIndexThatLostRowsIsBuiltAgainWhenTheCheckAnswers)
{
    const TableDefinitions::SearchIndex salesIndex = TableDefinitions::salesSearchIndex();
    struct Case {
        const char* what;
        long long lastRow;  // the largest rowid tells the size without counting
        bool countedAtOpen;
    };
    for (const Case c : {Case{"small", 10, true}, Case{"large", SchemaMigrator::kCountedAtOpen + 1, false}}) {
        SCOPED_TRACE(c.what);
        db().executeScript(QStringLiteral("DELETE FROM sales;"));
        addSale(1);
        addSale(2);
        addSale(c.lastRow);
        // A row lost from the index's text, as a write that bypassed the triggers leaves it.
        db().executeScript(QStringLiteral("DELETE FROM sales_search_text WHERE saleRow = 2;"));
        ASSERT_EQ(indexedSales(), 2);

        openService();
        EXPECT_FALSE(service().openReport.integrityChecked);
        EXPECT_EQ(indexedSales(), c.countedAtOpen ? 3 : 2);
        EXPECT_EQ(SchemaMigrator::searchIndexProblem(db(), salesIndex, false).isEmpty(), true);

        service().checkIntegrity();
        ASSERT_TRUE(checked());
        EXPECT_EQ(service().openReport.integrity, QStringLiteral("ok"));
        EXPECT_EQ(indexedSales(), 3);
        EXPECT_EQ(SchemaMigrator::searchIndexProblem(db(), salesIndex), QString());
        SalesHelper::ListRequest search;
        search.list.text = QStringLiteral("Hala");
        EXPECT_EQ(service().salesHelper->listSales(search).total, 3);
    }
}

// The check reads through a snapshot of its own: writes of the application go on while
// it runs, and a service closed before it answers drops the answer.
TEST_F(IntegrityCheckTest, WritesGoOnWhileTheCheckRunsAndAClosedServiceDropsItsAnswer)
{
    for (long long row = 1; row <= 200; ++row) addSale(row);
    service().checkIntegrity();
    addSale(201);  // before the thread starts
    QTest::qWait(1);
    addSale(202);  // perhaps while it reads
    ASSERT_TRUE(checked());
    EXPECT_EQ(service().openReport.integrity, QStringLiteral("ok"));
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales"))->at("n").get<long long>(), 202);

    for (int i = 0; i < 4; ++i) {
        bool answered = false;
        service().checkIntegrity([&] { answered = true; });
        if (i % 2) QTest::qWait(1);  // sometimes the thread has started, sometimes not
        m_service.reset();
        QTest::qWait(20);
        EXPECT_FALSE(answered);
        openService();
    }
}

}  // namespace
}  // namespace korval::test
