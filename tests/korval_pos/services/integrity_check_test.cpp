// The whole-file check runs beside the application on its own read-only connection:
// opening reads no more than it needs, even the row counts of a large search index wait
// for the check, and an index whose counts are wrong is built again once it answers.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/shop_file_preparation.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"

#include "korval_shared/utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    // The file's bytes, while no service holds it.
    QByteArray fileBytes()
    {
        QFile f(dbPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void putBytes(const QByteArray& bytes)
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A copy beside the file, as the cloud's reset leaves one.
    QString backupBeside(const char* stamp)
    {
        const QString to = QFileInfo(dbPath()).dir().filePath(QStringLiteral("tolva-backup-%1.db").arg(QLatin1String(stamp)));
        EXPECT_TRUE(QFile::copy(dbPath(), to));
        return to;
    }
    void setSellCounter(int n)
    {
        db().execute(QStringLiteral("UPDATE device SET currentSell = ?"), {jText(QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')))});
    }
    long long sales() { return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales"))->at("n").get<long long>(); }
    long long pageSize() { return db().queryOne(QStringLiteral("PRAGMA page_size"))->at("page_size").get<long long>(); }
    QStringList besideFile(const QString& pattern) const
    {
        const QDir dir = QFileInfo(dbPath()).dir();
        QStringList out;
        for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name)) out << dir.filePath(name);
        return out;
    }
    QByteArray recordBytes() const
    {
        QFile f(FileHealth::recordPath(dbPath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    const User manager = actingUser(QStringLiteral("u-m"), QStringLiteral("Manager"), {QStringLiteral("settingsManage")});
    const User cashier = actingUser(QStringLiteral("u-c"), QStringLiteral("Cashier"), {QStringLiteral("sell")});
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

// The check counts a search index's rows beside a till that sells: a sale written between
// its counts does not make a sound index look short (which logged it untrusted and had
// the UI thread count a million rows three times again).
TEST_F(IntegrityCheckTest, ASaleWrittenWhileTheCheckCountsLeavesASoundIndexTrusted)
{
    for (long long row = 1; row <= 20; ++row) addSale(row);
    db().executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    const std::unique_ptr<SqliteDatabase> reader = SqliteDatabase::openReadOnly(dbPath());
    // A sale from the till while the reader's statement that counts the sales runs.
    struct Till {
        std::function<void()> sell;
        sqlite3* reader;
        sqlite3_stmt* soldDuring = nullptr;
    };
    long long next = 100;
    Till till{[&] { addSale(next++); }, reader->handle()};
    sqlite3_progress_handler(
        reader->handle(), 1,
        [](void* data) {
            auto* t = static_cast<Till*>(data);
            for (sqlite3_stmt* s = sqlite3_next_stmt(t->reader, nullptr); s; s = sqlite3_next_stmt(t->reader, s)) {
                if (!sqlite3_stmt_busy(s) || s == t->soldDuring) continue;
                static const QRegularExpression counting(QStringLiteral("COUNT\\(\\*\\).* FROM sales\\b"));
                if (!QString::fromUtf8(sqlite3_sql(s)).contains(counting)) continue;
                t->soldDuring = s;
                t->sell();
            }
            return 0;
        },
        &till);
    const QStringList untrusted = SchemaMigrator::untrustedSearchIndexes(*reader);
    sqlite3_progress_handler(reader->handle(), 0, nullptr, nullptr);
    EXPECT_GT(next, 100);  // the till sold while the reader counted
    EXPECT_EQ(untrusted, QStringList());
    EXPECT_EQ(SchemaMigrator::searchIndexProblem(db(), TableDefinitions::salesSearchIndex()), QString());
}

// A check stopped as the application closes ends there: no quick_check reads the file
// again in its place, and no copy is kept of a file it did not finish checking.
TEST_F(IntegrityCheckTest, ACheckStoppedAsTheApplicationClosesKeepsNoCopy)
{
    // 50 MB of rows and indexes: the check is still comparing them when it is stopped.
    db().executeScript(QStringLiteral(
        "CREATE TABLE bulk (a TEXT, b TEXT, c INTEGER); "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
        "INSERT INTO bulk SELECT printf('%08d-a', i), hex(randomblob(16)), i FROM n; "
        "CREATE INDEX bulk_a ON bulk (a); CREATE INDEX bulk_b ON bulk (b); CREATE INDEX bulk_c ON bulk (c); "
        "PRAGMA wal_checkpoint(TRUNCATE);"));
    bool answered = false;
    {
        IntegrityCheck check(dbPath(), 3);
        check.start([&](const QString&, const QStringList&) { answered = true; });
        QTest::qWait(50);  // its thread has begun reading
    }
    QTest::qWait(20);
    EXPECT_FALSE(answered);
    EXPECT_EQ(besideFile(QStringLiteral("*-daily-*.db")), QStringList());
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

// The first start after an update brings the file up to date before opening it: its own
// writes, on a file closed as it was and checked that day, do not make the opening take it
// for a file changed elsewhere and read it whole again beside the first window. A file
// changed elsewhere stays due, prepared or not.
TEST_F(IntegrityCheckTest, TheFirstStartsOwnPreparationLeavesTheWholeCheckAsItWas)
{
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    addSale(1);
    m_service.reset();
    const QString record = FileHealth::recordPath(dbPath());
    const auto olderVersion = [&] {
        // A kept count an older version did not have, as the older version closed it.
        {
            auto older = SqliteDatabase::open(dbPath());
            for (const QString& name : TableDefinitions::listedSalesCount().objects)
                if (older->queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {jText(name)}))
                    older->executeScript(QStringLiteral("DROP TRIGGER ") + name + QLatin1Char(';'));
        }
        FileHealth closedByIt(dbPath(), QDateTime::currentDateTimeUtc());
        closedByIt.opened();
    };
    olderVersion();
    QTest::qWait(20);  // a later time for the prepared file
    const QDateTime before = QFileInfo(dbPath()).lastModified();
    std::vector<std::pair<int, int>> pieces;
    prepareShopFile(dbPath(), [](PrepareStep) {}, [&](int done, int of) { pieces.emplace_back(done, of); });
    EXPECT_NE(QFileInfo(dbPath()).lastModified(), before);  // it was written
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front(), std::make_pair(1, pieces.front().second));
    openService();
    EXPECT_FALSE(service().openReport.fullCheckDue);
    EXPECT_EQ(sales(), 1);

    // Changed elsewhere, then prepared: still checked whole.
    m_service.reset();
    {
        auto other = SqliteDatabase::open(dbPath());
        other->execute(QStringLiteral("UPDATE sales SET total = 11"));
    }
    prepareShopFile(dbPath(), [](PrepareStep) {});
    openService();
    EXPECT_TRUE(service().openReport.fullCheckDue);
}

// One byte of a leaf page of an index spoilt: the check finds it, the record keeps it, and
// every later start checks again and says it at once, until somebody with the settings
// right answers; the answer does not make it whole, so the checks go on until one finds
// it so (here after the newest sound backup was put in its place).
TEST_F(IntegrityCheckTest, ADamagedFileIsCheckedAndSaidAtEveryStartUntilAnsweredAndFoundWhole)
{
    for (long long row = 1; row <= 3; ++row) addSale(row);
    const auto root = db().queryOne(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'idx_bonds_user'"));
    ASSERT_TRUE(root);
    const long long page = root->at("rootpage").get<long long>();
    const long long pageSize = db().queryOne(QStringLiteral("PRAGMA page_size"))->at("page_size").get<long long>();
    m_service.reset();
    backupBeside("20250101-080000");
    QByteArray bytes = fileBytes();
    const long long at = (page - 1) * pageSize;  // the page's kind: 0x0A, a leaf of an index
    ASSERT_EQ(bytes.at(at), 0x0A);
    bytes[at] = 0x03;
    putBytes(bytes);

    LogCapture log;
    openService();
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    EXPECT_NE(service().openReport.integrity, QStringLiteral("ok"));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[database] ") + dbPath() + QStringLiteral("; integrity_check: *** in database main ***")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::Damaged);

    // The second start, after a clean close: said before any check, and checked again.
    openService();
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::Damaged);
    EXPECT_TRUE(service().fileProblemDetail().startsWith(QStringLiteral("*** in database main ***")));
    EXPECT_TRUE(service().openReport.fullCheckDue);
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    EXPECT_NE(service().openReport.integrity, QStringLiteral("ok"));

    // Only the settings right answers; a copy leaves the question open.
    EXPECT_EQ(service().answerFileProblem(cashier, FileHealth::Choice::CarryOn).refusals(),
              (Refusals{{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}}));
    const Outcome<QString> copy = service().answerFileProblem(manager, FileHealth::Choice::Export);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(QFileInfo(*copy).size() > 0);
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::Damaged);
    ASSERT_TRUE(service().answerFileProblem(manager, FileHealth::Choice::CarryOn));
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);

    // Answered, not said; still damaged, still checked.
    openService();
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);
    EXPECT_TRUE(service().openReport.fullCheckDue);
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    EXPECT_NE(service().openReport.integrity, QStringLiteral("ok"));
    openService();
    EXPECT_TRUE(service().openReport.fullCheckDue);

    // The newest sound backup (the damaged copy just written is not one) in its place.
    const Outcome<QString> restored = service().answerFileProblem(manager, FileHealth::Choice::RestoreBackup);
    ASSERT_TRUE(restored) << restored.refusals().front().args.join(u' ').toStdString();
    EXPECT_TRUE(restored->endsWith(QStringLiteral("tolva-backup-20250101-080000.db")));
    openService();
    EXPECT_EQ(sales(), 3);
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    EXPECT_EQ(service().openReport.integrity, QStringLiteral("ok"));
    openService();
    EXPECT_FALSE(service().openReport.fullCheckDue);
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);
}

// A file closed with 119 sales comes back empty, or as an older copy of 61 sales (with a
// new time or its own old one): it is not opened and nothing is written to it until
// somebody answers; carrying on opens it as it is, a restore puts the newest sound
// backup in its place.
TEST_F(IntegrityCheckTest, AnEmptiedOrOlderFileIsNotOpenedNorWrittenUntilAnswered)
{
    struct Case {
        const char* name;
        FileHealth::Problem problem;
        bool keepOldTime;
        FileHealth::Choice answer;
        long long salesAfter;
    };
    const Case cases[] = {
        {"truncated to 0 bytes", FileHealth::Problem::Emptied, false, FileHealth::Choice::CarryOn, 0},
        {"an older copy", FileHealth::Problem::Older, false, FileHealth::Choice::CarryOn, 61},
        {"an older copy with its old time", FileHealth::Problem::Older, true, FileHealth::Choice::RestoreBackup, 119},
        {"truncated, then restored", FileHealth::Problem::Emptied, false, FileHealth::Choice::RestoreBackup, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.reset();
        QDir dir = QFileInfo(dbPath()).dir();
        for (const QString& name : dir.entryList({QStringLiteral("tolva*")}, QDir::Files)) dir.remove(name);
        openService();
        openServiceWithDevice();
        for (long long row = 1; row <= 61; ++row) addSale(row);
        setSellCounter(61);
        m_service.reset();
        const QByteArray older = fileBytes();
        const QDateTime olderTime = QFileInfo(dbPath()).lastModified();
        QTest::qWait(20);  // a later time for the newer file
        openService();
        for (long long row = 62; row <= 119; ++row) addSale(row);
        setSellCounter(119);
        m_service.reset();
        backupBeside("20250301-180000");

        if (c.problem == FileHealth::Problem::Emptied) {
            putBytes({});
        } else {
            putBytes(older);
            if (c.keepOldTime) {
                QFile f(dbPath());
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(olderTime, QFileDevice::FileModificationTime));
            }
        }
        const QByteArray before = fileBytes();
        // Nor does the preparation that runs before the opening on the window's start.
        prepareShopFile(dbPath(), [](PrepareStep) {});
        try {
            openService();
            FAIL() << "opened as if nothing happened";
        } catch (const ShopFileLostHistory& lost) {
            EXPECT_EQ(lost.problem(), c.problem);
            EXPECT_EQ(lost.path(), dbPath());
            if (c.problem == FileHealth::Problem::Older && !c.keepOldTime) {
                EXPECT_EQ(lost.detail(), QStringLiteral("sell 61 < 119"));
            }
        }
        m_service.reset();
        EXPECT_EQ(fileBytes(), before);
        // Its counters were read on a read-only connection: no log written beside it either.
        EXPECT_EQ(QFileInfo(dbPath() + QStringLiteral("-wal")).size(), 0);
        // Asked again until answered.
        EXPECT_THROW(openService(), ShopFileLostHistory);
        m_service.reset();

        const Outcome<QString> answered = DatabaseService::answerBeforeOpening(dbPath(), c.answer);
        ASSERT_TRUE(answered);
        openService();
        EXPECT_EQ(sales(), c.salesAfter);
        // The file as it was answered for is the one the record knows from now on.
        openService();
        EXPECT_EQ(sales(), c.salesAfter);
    }
}

// One byte of a sale's invoice number changed inside the table's page: every page is
// still well formed (quick_check finds nothing), but the number the index holds is not the
// table's. The daily check compares every index with its table and finds it.
TEST_F(IntegrityCheckTest, AnIndexThatDisagreesWithItsTableIsFoundByTheDailyCheck)
{
    for (long long row = 1; row <= 3; ++row) addSale(row);
    db().execute(QStringLiteral("UPDATE sales SET invoiceNo = 'INV-DAMAGE-' || rowid"));
    const long long page =
        db().queryOne(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'sales'"))->at("rootpage").get<long long>();
    const long long size = pageSize();
    m_service.reset();
    QByteArray bytes = fileBytes();
    const QByteArray number("INV-DAMAGE-2");
    const qsizetype at = bytes.indexOf(number, (page - 1) * size);
    ASSERT_GE(at, 0);
    ASSERT_LT(at, page * size) << "the number is not in the table's own page";
    bytes[at + number.size() - 1] = '7';
    putBytes(bytes);
    EXPECT_EQ(SqliteDatabase::openReadOnly(dbPath())->quickCheck(), QStringLiteral("ok"));

    openService();
    service().checkIntegrity();
    ASSERT_TRUE(checked());
    EXPECT_TRUE(service().openReport.integrity.contains(QStringLiteral("missing from index idx_sales_invoiceNo")))
        << service().openReport.integrity.toStdString();
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::Damaged);
    // A damaged file leaves no sound copy beside it.
    EXPECT_TRUE(besideFile(QStringLiteral("tolva-daily-*")).isEmpty());
}

// A check that finds the file whole keeps a copy of it beside it, owner-only, the newest
// three kept. Cut short or no longer a database, the file is named damaged (not older:
// its counters cannot be read) before anything opens or writes it; carrying on is no
// answer; the newest sound copy, an export included, is put in its place and the shop
// opens on it, the damaged file kept beside byte for byte.
TEST_F(IntegrityCheckTest, AFileThatCannotBeReadIsReplacedByTheNewestSoundCopy)
{
    struct Case {
        const char* name;
        std::function<void(QByteArray&, long long pageSize)> spoil;
        const char* detail;
    };
    const Case cases[] = {
        {"the last pages cut off", [](QByteArray& b, long long size) { b.chop(3 * size); },
         "the file is shorter than its header says"},
        {"no longer a database", [](QByteArray& b, long long) { b.replace(0, 16, QByteArray(16, 'x')); },
         "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.reset();
        QDir dir = QFileInfo(dbPath()).dir();
        for (const QString& name : dir.entryList({QStringLiteral("tolva*")}, QDir::Files)) dir.remove(name);
        openService();
        openServiceWithDevice();
        for (long long row = 1; row <= 40; ++row) addSale(row);
        setSellCounter(40);
        // Four whole checks: three copies kept, the oldest gone.
        for (int check = 0; check < 4; ++check) {
            openService();
            service().checkIntegrity();
            ASSERT_TRUE(checked());
            ASSERT_EQ(service().openReport.integrity, QStringLiteral("ok"));
            QTest::qWait(1100);  // copies are named to the second
        }
        const QStringList daily = besideFile(QStringLiteral("tolva-daily-*.db"));
        ASSERT_EQ(daily.size(), 3);
        for (const QString& copy : daily) EXPECT_EQ(fileMode(copy), 0600) << copy.toStdString();
        // An export made later is the newest sound copy.
        openService();
        for (long long row = 41; row <= 45; ++row) addSale(row);
        setSellCounter(45);
        const Outcome<QString> exported = service().answerFileProblem(manager, FileHealth::Choice::Export);
        ASSERT_TRUE(exported);
        EXPECT_TRUE(QFileInfo(*exported).fileName().startsWith(QStringLiteral("tolva-copy-")));
        for (long long row = 46; row <= 50; ++row) addSale(row);
        setSellCounter(50);
        const long long size = pageSize();
        m_service.reset();

        QByteArray bytes = fileBytes();
        c.spoil(bytes, size);
        putBytes(bytes);
        const QByteArray record = recordBytes();
        prepareShopFile(dbPath(), [](PrepareStep) {});
        for (int start = 0; start < 2; ++start) {
            try {
                openService();
                FAIL() << "opened";
            } catch (const ShopFileLostHistory& lost) {
                EXPECT_EQ(lost.problem(), FileHealth::Problem::Damaged);
                EXPECT_TRUE(lost.unreadable());
                EXPECT_TRUE(lost.detail().contains(QLatin1String(c.detail))) << lost.detail().toStdString();
            }
            m_service.reset();
            EXPECT_EQ(fileBytes(), bytes);
            EXPECT_EQ(recordBytes(), record);
            EXPECT_FALSE(DatabaseService::answerBeforeOpening(dbPath(), FileHealth::Choice::CarryOn));
        }
        const std::optional<ShopFileCopies::Found> newest = ShopFileCopies::newestSound(dbPath());
        ASSERT_TRUE(newest);
        EXPECT_EQ(newest->path, *exported);
        EXPECT_TRUE(newest->madeAt.isValid());

        const Outcome<QString> restored = DatabaseService::answerBeforeOpening(dbPath(), FileHealth::Choice::RestoreBackup);
        ASSERT_TRUE(restored) << restored.refusals().front().args.join(u' ').toStdString();
        EXPECT_EQ(*restored, *exported);
        openService();
        EXPECT_EQ(sales(), 45);
        EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);
        // The damaged file, as it was, beside.
        QStringList kept;
        for (const QString& copy : besideFile(QStringLiteral("tolva-copy-*.db"))) {
            QFile f(copy);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes) kept << copy;
        }
        EXPECT_EQ(kept.size(), 1);
    }
}

// The shop file deleted after a close with data: no new file is made, the record stays as
// it was, until somebody answers; a copy can be restored, or a new shop started knowingly.
TEST_F(IntegrityCheckTest, ADeletedFileIsAskedAboutBeforeANewOneIsMade)
{
    for (const FileHealth::Choice answer : {FileHealth::Choice::CarryOn, FileHealth::Choice::RestoreBackup}) {
        SCOPED_TRACE(static_cast<int>(answer));
        m_service.reset();
        QDir dir = QFileInfo(dbPath()).dir();
        for (const QString& name : dir.entryList({QStringLiteral("tolva*")}, QDir::Files)) dir.remove(name);
        openService();
        openServiceWithDevice();
        for (long long row = 1; row <= 7; ++row) addSale(row);
        setSellCounter(7);
        service().checkIntegrity();
        ASSERT_TRUE(checked());
        m_service.reset();
        const qint64 size = QFileInfo(dbPath()).size();
        for (const QString& name : dir.entryList({QStringLiteral("tolva.db*")}, QDir::Files))
            if (!name.endsWith(QLatin1String("-health"))) dir.remove(name);
        const QByteArray record = recordBytes();
        ASSERT_FALSE(record.isEmpty());

        prepareShopFile(dbPath(), [](PrepareStep) {});
        try {
            openService();
            FAIL() << "a new file was made";
        } catch (const ShopFileLostHistory& lost) {
            EXPECT_EQ(lost.problem(), FileHealth::Problem::Missing);
            EXPECT_EQ(lost.detail(), QString::number(size));
        }
        m_service.reset();
        EXPECT_FALSE(QFile::exists(dbPath()));
        EXPECT_EQ(recordBytes(), record);
        EXPECT_EQ(DatabaseService::answerBeforeOpening(dbPath(), FileHealth::Choice::Export).refusals(),
                  (Refusals{{RefusalCode::RecordMissing, {}}}));

        ASSERT_TRUE(DatabaseService::answerBeforeOpening(dbPath(), answer));
        openService();
        EXPECT_EQ(sales(), answer == FileHealth::Choice::CarryOn ? 0 : 7);
        openService();
        EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);
    }
}

}  // namespace
}  // namespace korval::test
