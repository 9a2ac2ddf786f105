// The search indexes beside the tables are checked at every start and built again when
// they cannot be trusted: an object of another kind, other columns or other work than
// declared, or an index that lost its rows. Afterwards the search finds everything again
// and item saves work.
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"

namespace korval::test {
namespace {

// Keeps three items and three sales in the service's database and queries them through the item
// and sales helpers, so a rebuilt index passes only if searches really find the rows.
class SearchIndexHealthTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
        for (const char* name : {"Full Milk", "Green Tea", "White Cheese"}) addItem(QString::fromLatin1(name));
        // Plain INSERTs that bypass the sales helper, so the index has to pick the rows up from
        // the database itself. The invoice numbers run from 000000700 to 000000702, which lets a
        // search for one number match exactly one sale.
        for (int i = 0; i < 3; ++i)
            db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, "
                                        "createdAt) VALUES (?, ?, 'Hala Trading', 'Amal', 'Cash', 10, 'closed', "
                                        "'2025-03-01T09:00:00.000')"),
                         {jText(QStringLiteral("s%1").arg(i)), jText(QStringLiteral("00000070%1").arg(i))});
    }
    // The serial number is 62810 plus the first three letters of the name, such as 62810Ful for
    // Full Milk, so a search for 62810 finds every item seeded here.
    void addItem(const QString& nameEn)
    {
        seedItem(db(), Item{.name = QStringLiteral("صنف ") + nameEn,
                            .nameEn = nameEn,
                            .type = QStringLiteral("item"),
                            .units = {ItemUnit{.name = QStringLiteral("حبة"),
                                               .serialNo = QStringLiteral("62810") + nameEn.left(3),
                                               .qty = 1,
                                               .price = 5}}});
    }
    QStringList foundItems(const QString& text)
    {
        QStringList out;
        for (const Item& i : service().itemHelper->searchItems(text, 50)) out << i.nameEn.value_or(QString());
        // Sorted so that the tests do not depend on the order in which the search ranks its
        // results.
        out.sort();
        return out;
    }
    long long foundSales(const QString& text)
    {
        SalesHelper::ListRequest request;
        request.list.text = text;
        return service().salesHelper->listSales(request).total;
    }
};

TEST_F(SearchIndexHealthTest, ADamagedOrEmptiedIndexIsBuiltAgainAtTheNextStart)
{
    struct Case {
        const char* name;
        const char* damage;
    };
    // The cases replace an object, empty it or drop it. 'delete-all' is a command of SQLite's
    // full-text module that clears the index and leaves the content table alone, while
    // item_search_data is the table in which the module stores the index.
    const Case cases[] = {
        {"a plain table in place of the full-text table",
         "DROP TABLE item_search; CREATE TABLE item_search (name TEXT);"},
        {"the content table with other columns",
         "DROP TABLE item_search_text; CREATE TABLE item_search_text (itemRow INTEGER PRIMARY KEY, name TEXT);"},
        {"a trigger that does other work",
         "DROP TRIGGER item_search_items_insert; "
         "CREATE TRIGGER item_search_items_insert AFTER INSERT ON items BEGIN SELECT 1; END;"},
        {"the full-text index emptied", "INSERT INTO item_search (item_search) VALUES ('delete-all');"},
        {"the content emptied", "DELETE FROM item_search_text;"},
        {"the full-text index's own table gone", "DROP TABLE item_search_data;"},
        {"the sales index emptied", "INSERT INTO sales_search (sales_search) VALUES ('delete-all');"},
        {"the sales content emptied", "DELETE FROM sales_search_text;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so this also confirms that the previous repair held before
        // new damage is done.
        ASSERT_EQ(foundItems(QStringLiteral("milk")), QStringList{"Full Milk"});
        db().executeScript(QString::fromLatin1(c.damage));
        // The running service is destroyed first, so openService is a true next start and has to
        // find the damage in the file. From here on db() and service() refer to the new one.
        m_service.reset();
        openService();

        for (const TableDefinitions::SearchIndex& index : TableDefinitions::searchIndexes())
            EXPECT_EQ(SchemaMigrator::searchIndexProblem(db(), index), QString()) << index.prefix.toStdString();
        EXPECT_EQ(foundItems(QStringLiteral("milk")), QStringList{"Full Milk"});
        EXPECT_EQ(foundItems(QStringLiteral("tea")), QStringList{"Green Tea"});
        EXPECT_EQ(foundItems(QStringLiteral("62810")), (QStringList{"Full Milk", "Green Tea", "White Cheese"}));
        EXPECT_EQ(foundSales(QStringLiteral("hala")), 3);
        EXPECT_EQ(foundSales(QStringLiteral("000000701")), 1);
        // Saves work and are found.
        const QString added = QStringLiteral("Dates %1").arg(&c - cases);
        addItem(added);
        EXPECT_EQ(foundItems(added), QStringList{added});
        // The added item must go again: its serial number begins with 62810 too, and it would turn
        // up in the next round's search that expects exactly three items.
        ASSERT_TRUE(service().itemHelper->deleteItem(stocker, service().itemHelper->searchItems(added, 1).front()));
    }
}

TEST_F(SearchIndexHealthTest, EachWayAnIndexCannotBeTrustedIsNamed)
{
    const TableDefinitions::SearchIndex items = TableDefinitions::itemSearchIndex();
    EXPECT_EQ(SchemaMigrator::searchIndexProblem(db(), items), QString());
    // A row of the items that the content never got (written past the triggers).
    db().executeScript(QStringLiteral("DROP TRIGGER item_search_items_insert;"));
    db().execute(QStringLiteral("INSERT INTO items (id, name, type, unit) VALUES ('quiet', 'صامت', 'item', '')"));
    // Puts the dropped trigger back after the quiet insert. Otherwise the missing trigger would be
    // a problem of its own and the row counts would not be what gets reported.
    db().executeScript(TableDefinitions::itemSearchIndexSql().at(5) + QLatin1Char(';'));
    // Three seeded items plus the quiet one make 4 rows, while the content and the index still
    // hold 3.
    EXPECT_EQ(SchemaMigrator::searchIndexProblem(db(), items),
              QStringLiteral("4 rows of items, 3 in the content, 3 indexed"));
    // Brings the items back to 3 rows so that the counts agree, which leaves the damage below to
    // the integrity check alone.
    db().execute(QStringLiteral("DELETE FROM items WHERE id = 'quiet'"));
    // The index's own data damaged where the counts still agree: the integrity check.
    db().execute(QStringLiteral("UPDATE item_search_data SET block = x'00' WHERE id > 10"));
    EXPECT_NE(SchemaMigrator::searchIndexProblem(db(), items), QString());
}

}  // namespace
}  // namespace korval::test
