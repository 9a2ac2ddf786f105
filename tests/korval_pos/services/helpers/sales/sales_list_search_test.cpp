// The sales list's search over a real database: what a typed text finds through the
// search index and without it (short texts, texts many documents hold), the index kept
// in step by every kind of write to the documents, and an older file that gets the index
// built from its documents.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"

namespace korval::test {
namespace {

class SalesListSearchTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
    }
    // A document row as the data layer or the cloud leaves it.
    void addDocument(const QString& id, const QString& number, const QString& customer, const QString& user,
                     const QString& status = QStringLiteral("closed"))
    {
        db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt)"
                                    " VALUES (?, ?, ?, ?, 'Cash', 10, ?, '2025-03-01T09:00:00.000')"),
                     {jText(id), jText(number), jText(customer), jText(user), jText(status)});
    }
    SalesHelper::ListRequest search(const QString& text)
    {
        SalesHelper::ListRequest request;
        request.list.text = text;
        request.list.pageSize = 50;
        return request;
    }
    // The numbers found, newest first, and the count.
    std::pair<QStringList, long long> found(const QString& text)
    {
        const ListPage<Sell> page = service().salesHelper->listSales(search(text));
        QStringList numbers;
        for (const Sell& sale : page.rows) numbers << sale.invoiceNo;
        return {numbers, page.total};
    }
    QStringList numbers(const QString& text) { return found(text).first; }
    // The full-text index agrees with its stored text, and the stored text with the
    // documents as they are now.
    void expectIndexInStep()
    {
        EXPECT_NO_THROW(db().execute(QStringLiteral("INSERT INTO sales_search (sales_search) VALUES ('integrity-check')")));
        const auto stale = db().query(QStringLiteral(
            "SELECT s.id FROM sales s LEFT JOIN sales_search_text t ON t.saleRow = s.rowid WHERE t.saleRow IS NULL "
            "OR t.invoiceNo IS NOT s.invoiceNo OR t.customerName IS NOT s.customerName OR t.userName IS NOT s.userName"));
        EXPECT_TRUE(stale.empty()) << stale.size() << " documents out of step";
        const auto orphans = db().queryOne(
            QStringLiteral("SELECT COUNT(*) AS n FROM sales_search_text WHERE saleRow NOT IN (SELECT rowid FROM sales)"));
        EXPECT_EQ(orphans->at("n"), 0);
    }
};

TEST_F(SalesListSearchTest, FindsLiterallyWhatTheTextMatchesWithOrWithoutTheIndex)
{
    addDocument(QStringLiteral("a"), QStringLiteral("000000101"), QStringLiteral("Hala Trading"), QStringLiteral("Amal"));
    addDocument(QStringLiteral("b"), QStringLiteral("000000102"), QStringLiteral("50% Off Ltd"), QStringLiteral("Badr"));
    addDocument(QStringLiteral("c"), QStringLiteral("000000103"), QStringLiteral("مطعم النيل"), QStringLiteral("Amal"));
    addDocument(QStringLiteral("d"), QStringLiteral("000000104"), QStringLiteral("Ahmed \"Abu\" Ali"), QStringLiteral("Sami"));
    addDocument(QStringLiteral("e"), QStringLiteral("000000105"), QStringLiteral("Éclair Café"), QStringLiteral("Badr"));
    addDocument(QStringLiteral("f"), QStringLiteral("000000106"), QStringLiteral("50_Off"), QStringLiteral("Hala"));
    // An open table order holds the text too, and is never found.
    addDocument(QStringLiteral("g"), QString(), QStringLiteral("Hala Trading"), QStringLiteral("Amal"), QStringLiteral("open"));

    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"hala", {"000000106", "000000101"}},         // any letter case of ASCII, customer or user
        {"HALA TRADING", {"000000101"}},
        {"50%", {"000000102"}},                       // "%" and "_" are themselves
        {"0_O", {"000000106"}},
        {"%", {"000000102"}},                         // too short for the index: the same rule
        {"_", {"000000106"}},
        {"النيل", {"000000103"}},
        {"\"Abu\"", {"000000104"}},                   // quotes are not query syntax
        {"Abu\" OR \"", {}},
        {"00010", {"000000106", "000000105", "000000104", "000000103", "000000102", "000000101"}},
        {"0000001045", {}},
        {"éclair", {}},                               // LIKE folds ASCII letters only, as before
        {"Éclair", {"000000105"}},
        {"Amal", {"000000103", "000000101"}},
        {"la Tr", {"000000101"}},                     // inside words, across a space
        {"Trading Amal", {}},                         // never across two columns
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [rows, total] = found(QString::fromUtf8(c.text));
        EXPECT_EQ(rows, c.expected);
        EXPECT_EQ(total, c.expected.size());
    }
}

TEST_F(SalesListSearchTest, ATextManyDocumentsHoldFindsTheSameAsOneFewHold)
{
    // Enough documents that "Customer" is common and "Customer 4321" is not.
    SqliteDatabase::Transaction tx(db());
    for (int i = 0; i < SalesHelper::kCommonSearch + 10; ++i)
        addDocument(QStringLiteral("s%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')),
                    QStringLiteral("Customer %1").arg(i), QStringLiteral("User %1").arg(i % 3));
    tx.commit();
    const struct {
        const char* text;
        long long total;
        const char* newest;
    } cases[] = {
        {"customer", SalesHelper::kCommonSearch + 10, "000005009"},
        {"User 2", (SalesHelper::kCommonSearch + 10) / 3, "000005009"},
        {"Customer 4321", 1, "000004321"},
        {"Customer 500", 11, "000005009"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [rows, total] = found(QString::fromUtf8(c.text));
        EXPECT_EQ(total, c.total);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.front(), QString::fromLatin1(c.newest));
    }
}

TEST_F(SalesListSearchTest, ACommonTextCountsOnlyTheDocumentsItsLettersMatch)
{
    // The index folds "É" to "é" and holds every one of these for "éclair"; LIKE does
    // not, and open orders are never counted, however many the index holds.
    SqliteDatabase::Transaction tx(db());
    for (int i = 0; i < SalesHelper::kCommonSearch + 10; ++i)
        addDocument(QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')),
                    QStringLiteral("Éclair %1").arg(i), QStringLiteral("Sami"),
                    i % 2 ? QStringLiteral("closed") : QStringLiteral("open"));
    tx.commit();
    const struct {
        const char* text;
        long long total;
    } cases[] = {
        {"éclair", 0},
        {"Éclair", (SalesHelper::kCommonSearch + 10) / 2},
        {"Éclair 4", 555},  // the odd ones of 4, 40–49, 400–499 and 4000–4999: a rare text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [rows, total] = found(QString::fromUtf8(c.text));
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(rows.size(), std::min<long long>(c.total, 50));
    }
}

TEST_F(SalesListSearchTest, FindsTheSameAsAPlainScanWhicheverWayTheTextIsNarrowed)
{
    // 10,050 documents, 50 of them open orders (never listed) and some without a status
    // (listed): customers of 700 names in Latin and Arabic, with "%", "_" and quotes;
    // cashiers in Latin and Arabic; three types over three months.
    db().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 10049) "
        "INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
        "SELECT printf('s%06d', i), printf('%09d', i), "
        "CASE WHEN i % 9 = 0 THEN printf('عميل %d', i % 700) WHEN i % 11 = 0 THEN printf('50%% Off %d', i % 700) "
        "WHEN i % 13 = 0 THEN 'a_b Trading' WHEN i % 17 = 0 THEN printf('Abu \"Ali\" %d', i % 700) "
        "WHEN i % 19 = 0 THEN printf('Éclair %d', i % 700) ELSE printf('Customer %d', i % 700) END, "
        "CASE WHEN i % 5 = 0 THEN 'أمل' ELSE printf('Cashier %d', i % 4) END, "
        "CASE i % 3 WHEN 0 THEN 'Cash' WHEN 1 THEN 'E-Payment' ELSE 'Delayed' END, (i * 37) % 500 + 1, "
        "CASE WHEN i % 201 = 0 THEN 'open' WHEN i % 113 = 0 THEN NULL ELSE 'closed' END, "
        "strftime('%Y-%m-%dT09:00:00.000', '2025-01-01', printf('+%d days', i / 120)) FROM n"));
    const DateRange february{QDate(2025, 2, 1), QDate(2025, 2, 28)};
    struct Case {
        const char* text;
        std::optional<QString> type;
        std::optional<DateRange> days;
        SortChoice sort = SortChoice::NewestFirst;
    };
    const Case cases[] = {
        {"Customer 12"},                     // a few hold it: read from the index
        {"customer 1"},                      // many of the list: the list's order walked
        {"Cashier 2"},                       // the cashier
        {"Customer"},                        // more than the index is read for
        {"000"},                             // every document, open orders too
        {"0001234"},                         // the number
        {"a"},                               // one and two letters: no index
        {"50"},
        {"50%"},                             // "%" and "_" are themselves
        {"a_b"},
        {"\"Ali\" 3"},                       // quotes are not query syntax
        {"عميل 12"},
        {"أمل"},
        {"éclair"},                          // LIKE folds ASCII letters only
        {"Éclair 6"},
        {"r 1"},                             // across words, never across columns
        {"Customer 12 ", std::nullopt, std::nullopt, SortChoice::OldestFirst},
        {"Customer 1", std::nullopt, std::nullopt, SortChoice::AmountDesc},
        {"Cashier 2", std::nullopt, std::nullopt, SortChoice::OldestFirst},
        {"Customer 12", QStringLiteral("E-Payment")},
        {"customer 1", QStringLiteral("Cash"), february},
        {"Customer", std::nullopt, february, SortChoice::AmountAsc},
        {"nobody here"},
    };
    const auto scanned = [this](const Case& c) {
        QString sql = QStringLiteral("SELECT invoiceNo FROM sales WHERE status IS NOT 'open' AND (invoiceNo LIKE ?1 "
                                     "ESCAPE '\\' OR customerName LIKE ?1 ESCAPE '\\' OR userName LIKE ?1 ESCAPE '\\')");
        QString pattern = QString::fromUtf8(c.text);
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        std::vector<Json> args{jText(QLatin1Char('%') + pattern + QLatin1Char('%'))};
        if (c.type) {
            sql += QStringLiteral(" AND type = ?2");
            args.push_back(jText(*c.type));
        }
        if (c.days) {
            const DateBounds bounds = dateBounds(*c.days);
            sql += QStringLiteral(" AND createdAt >= ?3 AND createdAt < ?4");
            args.resize(2);
            args.push_back(jText(bounds.from.toIso()));
            args.push_back(jText(bounds.before.toIso()));
        }
        sql += c.sort == SortChoice::OldestFirst  ? QStringLiteral(" ORDER BY id ASC")
               : c.sort == SortChoice::AmountDesc ? QStringLiteral(" ORDER BY total DESC, id DESC")
               : c.sort == SortChoice::AmountAsc  ? QStringLiteral(" ORDER BY total ASC, id ASC")
                                                  : QStringLiteral(" ORDER BY id DESC");
        QStringList numbers;
        for (const Json& row : db().query(sql, args)) numbers << qs(row.at("invoiceNo").get<std::string>());
        return numbers;
    };
    const auto expectSame = [&](const Case& c, long long listed) {
        SCOPED_TRACE(c.text);
        const QStringList all = scanned(c);
        SalesHelper::ListRequest request;
        request.list.text = QString::fromUtf8(c.text);
        request.list.sort = c.sort;
        request.list.days = c.days;
        request.type = c.type;
        for (int page : {1, 2, 1}) {
            request.list.page = page;
            const SalesHelper::ListedSales got = service().salesHelper->listSales(request);
            QStringList numbers;
            for (const Sell& sale : got.rows) numbers << sale.invoiceNo;
            EXPECT_EQ(numbers, all.mid((page - 1) * ListQuery::kPageSize, ListQuery::kPageSize)) << "page " << page;
            EXPECT_EQ(got.total, std::min<long long>(all.size(), SalesHelper::kCountCap + 1));
            EXPECT_EQ(got.capped, all.size() > SalesHelper::kCountCap);
        }
        if (listed >= 0) { EXPECT_EQ(all.size(), listed); }
    };
    for (const Case& c : cases) expectSame(c, -1);
    // Every listed document holds "000": 10,000 exactly, then one more, past the cap.
    expectSame(Case{"000"}, SalesHelper::kCountCap);
    addDocument(QStringLiteral("s999999"), QStringLiteral("000999999"), QStringLiteral("Customer 1"),
                QStringLiteral("Cashier 1"));
    expectSame(Case{"000"}, SalesHelper::kCountCap + 1);
    expectSame(Case{"customer 1"}, -1);
}

TEST_F(SalesListSearchTest, TheIndexFollowsEveryWriteToTheDocuments)
{
    addDocument(QStringLiteral("a"), QStringLiteral("000000201"), QStringLiteral("Nile Foods"), QStringLiteral("Amal"));
    addDocument(QStringLiteral("o"), QString(), QStringLiteral("Table Guest"), QStringLiteral("Amal"), QStringLiteral("open"));
    EXPECT_EQ(numbers(QStringLiteral("Table Guest")), QStringList{});

    // The open order becomes a sale: numbered and closed.
    db().execute(QStringLiteral("UPDATE sales SET invoiceNo = '000000202', status = 'closed' WHERE id = 'o'"));
    EXPECT_EQ(numbers(QStringLiteral("Table Guest")), QStringList{"000000202"});
    EXPECT_EQ(numbers(QStringLiteral("00202")), QStringList{"000000202"});

    // The cloud renames a customer, sends the document again (kept as stored), then
    // deletes it and sends it anew.
    db().execute(QStringLiteral("UPDATE sales SET customerName = 'Blue Nile Foods' WHERE id = 'a'"));
    EXPECT_EQ(numbers(QStringLiteral("Blue Nile")), QStringList{"000000201"});
    const Json again{{"id", "a"}, {"invoiceNo", "000000201"}, {"customerName", "Omdurman Market"}, {"userName", "Amal"}};
    db().insert(QStringLiteral("sales"), again, SqliteDatabase::Conflict::Ignore);
    EXPECT_EQ(numbers(QStringLiteral("Omdurman")), QStringList{});
    db().execute(QStringLiteral("DELETE FROM sales WHERE id = 'a'"));
    db().insert(QStringLiteral("sales"), again);
    EXPECT_EQ(numbers(QStringLiteral("Nile Foods")), QStringList{});
    EXPECT_EQ(numbers(QStringLiteral("Omdurman")), QStringList{"000000201"});

    // A payment or upload mark leaves the index alone; a deleted document leaves it.
    db().execute(QStringLiteral("UPDATE sales SET syncStatus = 1, total = 12"));
    db().execute(QStringLiteral("DELETE FROM sales WHERE id = 'o'"));
    EXPECT_EQ(numbers(QStringLiteral("Table Guest")), QStringList{});
    EXPECT_EQ(numbers(QStringLiteral("Amal")), QStringList{"000000201"});
    expectIndexInStep();
}

TEST_F(SalesListSearchTest, AFileFromBeforeTheIndexGetsItBuiltFromItsDocuments)
{
    addDocument(QStringLiteral("a"), QStringLiteral("000000301"), QStringLiteral("Hala Trading"), QStringLiteral("Amal"));
    const auto dropIndex = [this](bool onlyOneTrigger) {
        if (onlyOneTrigger) {
            db().executeScript(QStringLiteral("DROP TRIGGER sales_search_sales_update;"));
            return;
        }
        for (const QString& name : TableDefinitions::salesSearchIndex().objects)
            if (name.endsWith(QStringLiteral("_insert")) || name.endsWith(QStringLiteral("_update")) ||
                name.endsWith(QStringLiteral("_delete")))
                db().executeScript(QStringLiteral("DROP TRIGGER ") + name + QLatin1Char(';'));
        db().executeScript(QStringLiteral("DROP TABLE sales_search; DROP TABLE sales_search_text; "
                                          "DROP INDEX idx_sales_invoiceId;"));
    };
    for (const bool onlyOneTrigger : {false, true}) {
        SCOPED_TRACE(onlyOneTrigger ? "one trigger missing" : "no index");
        dropIndex(onlyOneTrigger);
        // Written while the index was missing or incomplete.
        const QString id = onlyOneTrigger ? QStringLiteral("c") : QStringLiteral("b");
        addDocument(id, id == QLatin1String("b") ? QStringLiteral("000000302") : QStringLiteral("000000303"),
                    QStringLiteral("Kassala Traders"), QStringLiteral("Badr"));
        db().execute(QStringLiteral("UPDATE sales SET customerName = 'Hala Trading Co' WHERE id = 'a'"));
        openService();
        expectIndexInStep();
        EXPECT_EQ(numbers(QStringLiteral("Trading Co")), QStringList{"000000301"});
        EXPECT_EQ(found(QStringLiteral("Kassala")).second, onlyOneTrigger ? 2 : 1);
        EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'idx_sales_invoiceId'")));
        // And the rebuilt index follows the next write.
        db().execute(QStringLiteral("UPDATE sales SET customerName = 'Hala Trading' WHERE id = 'a'"));
        EXPECT_EQ(numbers(QStringLiteral("Trading Co")), QStringList{});
    }
}

}  // namespace
}  // namespace korval::test
