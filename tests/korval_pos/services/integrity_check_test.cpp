// The whole-file check runs beside the application on its own read-only connection:
// opening reads no more than it needs, even the row counts of a large search index wait
// for the check, and an index whose counts are wrong is built again once it answers.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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

// The whole-file check is due on a file never found whole, after a session that stopped
// without closing the file, on a file changed outside the application and a day after
// the last check; a file checked today and closed since is opened without it.
TEST_F(IntegrityCheckTest, TheWholeCheckIsDueOnceADayAndAfterAnUncleanStop)
{
    const QString record = FileHealth::recordPath(dbPath());
    const auto readRecord = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto writeRecord = [&](const QByteArray& bytes) {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    EXPECT_TRUE(service().openReport.fullCheckDue);  // never checked
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    openService();
    EXPECT_FALSE(service().openReport.fullCheckDue);
    addSale(1);  // the application's own writes change nothing
    openService();
    EXPECT_FALSE(service().openReport.fullCheckDue);

    // The record as a session leaves it when it stops without closing the file.
    const QByteArray whileOpen = readRecord();
    m_service.reset();
    writeRecord(whileOpen);
    openService();
    EXPECT_TRUE(service().openReport.fullCheckDue);
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    openService();
    EXPECT_FALSE(service().openReport.fullCheckDue);

    // Changed outside the application.
    m_service.reset();
    {
        auto other = SqliteDatabase::open(dbPath());
        other->execute(QStringLiteral("UPDATE sales SET total = 11"));
    }
    openService();
    EXPECT_TRUE(service().openReport.fullCheckDue);
    service().checkIntegrity();
    ASSERT_TRUE(checked());

    // A day after the last check, and with a record that cannot be read.
    m_service.reset();
    QJsonObject aged = QJsonDocument::fromJson(readRecord()).object();
    ASSERT_TRUE(aged.contains(QStringLiteral("closedAs")));
    aged.insert(QStringLiteral("checkedAt"), QDateTime::currentDateTimeUtc().addSecs(-24 * 3600 - 60).toString(Qt::ISODateWithMs));
    writeRecord(QJsonDocument(aged).toJson());
    openService();
    EXPECT_TRUE(service().openReport.fullCheckDue);
    m_service.reset();
    aged.insert(QStringLiteral("checkedAt"), QDateTime::currentDateTimeUtc().addSecs(-23 * 3600).toString(Qt::ISODateWithMs));
    writeRecord(QJsonDocument(aged).toJson());
    openService();
    EXPECT_FALSE(service().openReport.fullCheckDue);
    m_service.reset();
    writeRecord("{not json");
    openService();
    EXPECT_TRUE(service().openReport.fullCheckDue);
}

}  // namespace
}  // namespace korval::test
