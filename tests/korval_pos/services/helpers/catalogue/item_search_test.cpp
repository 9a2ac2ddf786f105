// The item search over a real database: what a typed text finds (names in both
// languages, parts of barcodes, short and long texts, characters that are special to
// LIKE or to the full-text syntax), the index kept in step by every kind of item and
// unit write, and an older file that gets the index built once.
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/table_definitions.h"

#include <sqlite3.h>

#include <functional>

namespace korval::test {
namespace {

class ItemSearchTest : public ServiceFixture {
protected:
    ItemHelper& items() { return *service().itemHelper; }

    QString addItem(const QString& name, const QString& nameEn, const QStringList& barcodes = {},
                    const QString& type = QStringLiteral("item"))
    {
        const Item created = seedItem(db(), Item{.name = name, .nameEn = nameEn, .type = type, .taxPerc = 15, .price = 0});
        for (const QString& barcode : barcodes) addUnit(*created.id, barcode);
        return *created.id;
    }
    ItemUnit addUnit(const QString& itemId, const QString& barcode)
    {
        return seedItemUnit(db(), ItemUnit{.item = itemId, .name = QStringLiteral("حبة"), .serialNo = barcode, .qty = 1, .price = 5});
    }
    QStringList found(const QString& text, int limit = 50)
    {
        QStringList out;
        for (const Item& i : items().searchItems(text, limit)) out << i.name;
        return out;
    }
    // The full-text index agrees with its stored text, and the stored text with the
    // items and units as they are now.
    void expectIndexInStep()
    {
        EXPECT_NO_THROW(db().execute(QStringLiteral("INSERT INTO item_search (item_search) VALUES ('integrity-check')")));
        const auto stale = db().query(QStringLiteral(
            "SELECT i.id FROM items i LEFT JOIN item_search_text t ON t.itemRow = i.rowid "
            "WHERE t.itemRow IS NULL OR t.name IS NOT i.name OR t.nameEn IS NOT i.nameEn "
            "OR ifnull(t.barcodes, '') <> ifnull((SELECT group_concat(serialNo, char(10)) FROM item_units u "
            "WHERE u.item = i.id AND serialNo <> ''), '')"));
        EXPECT_TRUE(stale.empty()) << stale.size() << " items out of step";
        const auto orphans = db().queryOne(QStringLiteral(
            "SELECT COUNT(*) AS n FROM item_search_text WHERE itemRow NOT IN (SELECT rowid FROM items)"));
        EXPECT_EQ(orphans->at("n"), 0);
    }
};

TEST_F(ItemSearchTest, FindsByEitherNameAnyPartOfABarcodeAndLiteralCharacters)
{
    addItem(QStringLiteral("حليب كامل الدسم"), QStringLiteral("Full Cream Milk"), {QStringLiteral("6281007035127")});
    addItem(QStringLiteral("شاي أخضر"), QStringLiteral("Green Tea"), {QStringLiteral("5000112637922"), QStringLiteral("TEA-BOX-12")});
    addItem(QStringLiteral("خصم 50% عرض"), QStringLiteral("Offer_50 \"special\""));
    addItem(QStringLiteral("توصيل"), QStringLiteral("Delivery"), {}, QStringLiteral("service"));
    addItem(QStringLiteral("جبنة\\بيضاء"), QStringLiteral("White cheese"), {QStringLiteral("7035")});

    struct Case {
        QString typed;
        QStringList expected;  // in stored order
    };
    const std::vector<Case> cases = {
        {QStringLiteral("حليب"), {"حليب كامل الدسم"}},                          // Arabic, long
        {QStringLiteral("ال"), {"حليب كامل الدسم"}},                             // Arabic, two letters
        {QStringLiteral("أ"), {"شاي أخضر"}},                                     // Arabic, one letter
        {QStringLiteral("cream"), {"حليب كامل الدسم"}},                          // English, either case
        {QStringLiteral("TEA"), {"شاي أخضر"}},                                   // name and barcode, once
        {QStringLiteral("e"), {"حليب كامل الدسم", "شاي أخضر", "خصم 50% عرض", "توصيل", "جبنة\\بيضاء"}},
        {QStringLiteral("7035"), {"حليب كامل الدسم", "جبنة\\بيضاء"}},            // inside a barcode, or all of one
        {QStringLiteral("12"), {"حليب كامل الدسم", "شاي أخضر"}},                 // two digits of barcodes
        {QStringLiteral("box-1"), {"شاي أخضر"}},
        {QStringLiteral("delivery"), {"توصيل"}},                                 // services too
        {QStringLiteral("%"), {"خصم 50% عرض"}},                                  // not "everything"
        {QStringLiteral("50%"), {"خصم 50% عرض"}},
        {QStringLiteral("_"), {"خصم 50% عرض"}},                                  // not "any one letter"
        {QStringLiteral("r_5"), {"خصم 50% عرض"}},
        {QStringLiteral("\\"), {"جبنة\\بيضاء"}},
        {QStringLiteral("ة\\ب"), {"جبنة\\بيضاء"}},
        {QStringLiteral("\"special\""), {"خصم 50% عرض"}},                        // quotes of the full-text syntax
        {QStringLiteral("\""), {"خصم 50% عرض"}},
        {QStringLiteral("AND"), {}},                                             // no operator either
        {QStringLiteral("milk OR tea"), {}},
        {QStringLiteral("922tea"), {}},                                          // across two barcodes: no
        {QStringLiteral("xyz"), {}},
        {QStringLiteral("q"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.typed));
        EXPECT_EQ(found(c.typed), c.expected);
    }

    // The limit holds on both paths, the first matches in stored order, each with all
    // its units.
    EXPECT_EQ(found(QStringLiteral("e"), 2), (QStringList{"حليب كامل الدسم", "شاي أخضر"}));
    const auto tea = items().searchItems(QStringLiteral("green"), 20);
    ASSERT_EQ(tea.size(), 1u);
    EXPECT_EQ(tea[0].units.size(), 2u);
    EXPECT_EQ(found(QString()).size(), 5);
}

// The names alone, for a bar that adds what it finds: a code is looked up whole, so part
// of a barcode must find nothing here, on either path of the search.
TEST_F(ItemSearchTest, TheNameSearchLeavesBarcodesOut)
{
    addItem(QStringLiteral("زبادي"), QStringLiteral("Yogurt"), {QStringLiteral("6281000000099"), QStringLiteral("6299100000030")});
    addItem(QStringLiteral("عرض 6299"), QStringLiteral("Offer \"629\""), {QStringLiteral("5555")});
    struct Case {
        QString typed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("629910000003"), {}},          // a carton's barcode less its last digit
        {QStringLiteral("555"), {}},
        {QStringLiteral("62"), {"عرض 6299"}},           // two characters: the short path, names only
        {QStringLiteral("6299"), {"عرض 6299"}},
        {QStringLiteral("\"629\""), {"عرض 6299"}},
        {QStringLiteral("yog"), {"زبادي"}},
        {QStringLiteral("زب"), {"زبادي"}},
        {QStringLiteral("o"), {"زبادي", "عرض 6299"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.typed));
        QStringList names;
        for (const Item& i : items().searchItemsByName(c.typed, 50)) names << i.name;
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(ItemSearchTest, ReadsTheUnitsOfAllFoundItemsInOneQuery)
{
    for (int i = 0; i < 30; ++i)
        addItem(QStringLiteral("صنف %1").arg(i), QStringLiteral("Rice %1").arg(i),
                {QStringLiteral("R%1A").arg(i), QStringLiteral("R%1B").arg(i)});
    for (const QString& typed : {QStringLiteral("ri"), QStringLiteral("rice")}) {
        SCOPED_TRACE(ss(typed));
        StatementCounter counter(db());
        const auto list = items().searchItems(typed, 20);
        ASSERT_EQ(list.size(), 20u);
        for (const Item& item : list) EXPECT_EQ(item.units.size(), 2u);
        EXPECT_EQ(counter.count(QStringLiteral("FROM item_units")), 1);
        EXPECT_EQ(counter.count(QStringLiteral("ORDER BY rowid LIMIT ?")), 1);
    }
}

// The first page is read without gathering every match first, and it is the page the
// whole list of matches begins with, whatever the path and wherever the matches lie.
TEST_F(ItemSearchTest, TheFirstItemsAreTheBeginningOfEveryMatchInStoredOrder)
{
    std::vector<QString> ids;
    for (int i = 0; i < 60; ++i)
        ids.push_back(addItem(QStringLiteral("صنف %1").arg(i),
                              i % 3 ? QStringLiteral("Rice %1").arg(i) : QStringLiteral("Lentils %1").arg(i),
                              {QStringLiteral("62%1").arg(1000 + i)}));
    // Gaps in the stored order, and later items in them.
    for (int i = 5; i < 60; i += 7) ASSERT_TRUE(items().deleteItem(stocker, *items().findItemById(ids[std::size_t(i)])).value());
    for (int i = 0; i < 4; ++i) addItem(QStringLiteral("جديد %1").arg(i), QStringLiteral("Rice new %1").arg(i));

    for (const char* typed : {"r", "le", "ric", "lentils", "621", "new", "zz"}) {
        SCOPED_TRACE(typed);
        const QStringList all = found(QString::fromUtf8(typed), 1000);
        for (const int limit : {1, 7, 20}) EXPECT_EQ(found(QString::fromUtf8(typed), limit), all.mid(0, limit));
        // The page's read names its limit inside the match, so the match stops there; a
        // short text no item holds needs no match at all.
        StatementCounter counter(db());
        found(QString::fromUtf8(typed), 7);
        EXPECT_EQ(counter.count(QStringLiteral("ORDER BY 1 LIMIT ?)")), std::string_view(typed) == "zz" ? 0 : 1);
    }
}

// A screen's own conditions go inside the search, so that the matches it reads are the
// ones it shows: of its type, without the excluded, in its order, or through the name of
// a category (which a text no item holds may still be).
TEST_F(ItemSearchTest, TheScreensConditionsAreInsideTheSearch)
{
    for (int i = 0; i < 30; ++i) addItem(QStringLiteral("شاي خدمة %1").arg(i), QStringLiteral("Tea service %1").arg(i), {}, QStringLiteral("service"));
    QStringList goods;
    for (int i = 0; i < 5; ++i) goods << addItem(QStringLiteral("شاي %1").arg(4 - i), QStringLiteral("Tea good %1").arg(i), {QStringLiteral("7700%1").arg(i)});
    const Category tools = seedCategory(db(), Category{.name = QStringLiteral("Qz tools")});
    seedItem(db(), Item{.name = QStringLiteral("مطرقة"), .nameEn = QStringLiteral("Hammer"), .type = QStringLiteral("item"),
                        .taxPerc = 15, .price = 0, .category = tools.id, .categoryName = tools.name});
    const QString item = QStringLiteral("item");
    const auto byName = ItemHelper::ItemOrder::ByName;
    struct Case {
        const char* what;
        std::function<std::vector<Item>()> search;
        QStringList expected;  // English names, in order
    };
    const std::vector<Case> cases = {
        {"goods only, past thirty services", [&] { return items().searchItemsOfType(item, QStringLiteral("tea"), {}, byName, 3); },
         {"Tea good 4", "Tea good 3", "Tea good 2"}},
        {"a short text, the same", [&] { return items().searchItemsOfType(item, QStringLiteral("te"), {}, byName, 2); },
         {"Tea good 4", "Tea good 3"}},
        {"without the excluded",
         [&] { return items().searchItemsOfType(item, QStringLiteral("tea"), {goods[4], goods[2]}, byName, 2); },
         {"Tea good 3", "Tea good 1"}},
        {"a barcode's part, by name only", [&] { return items().searchItemsByName(QStringLiteral("7700"), 5); }, {}},
        {"a barcode's part", [&] { return items().searchItems(QStringLiteral("77003"), 5); }, {"Tea good 3"}},
        {"a category's name that no item holds",
         [&] { return items().searchItemsOfType(item, QStringLiteral("qz"), {}, byName, 5); }, {"Hammer"}},
        {"of another type", [&] { return items().searchItemsOfType(QStringLiteral("service"), QStringLiteral("qz"), {}, byName, 5); },
         {}},
        {"the first thirty are services, in stored order", [&] { return items().searchItemsByName(QStringLiteral("tea"), 2); },
         {"Tea service 0", "Tea service 1"}},
        {"nothing typed: the type's first", [&] { return items().searchItemsOfType(item, QString(), {}, byName, 2); },
         {"Tea good 4", "Tea good 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList names;
        for (const Item& i : c.search()) names << i.nameEn.value_or(QString());
        EXPECT_EQ(names, c.expected);
    }
}

// The products list is the item search with the goods and the category's name inside
// it: its pages together are the search's matches, each once, in the list's order, its
// count is theirs, and a text no item or category holds is known without reading items.
TEST_F(ItemSearchTest, TheProductsListPagesAndCountsTheSearchsMatches)
{
    for (int i = 0; i < 15; ++i)
        addItem(QStringLiteral("شاي خدمة %1").arg(i), QStringLiteral("Tea service %1").arg(i), {}, QStringLiteral("service"));
    for (int i = 0; i < 27; ++i)
        addItem(QStringLiteral("شاي %1").arg(26 - i, 2, 10, QLatin1Char('0')), QStringLiteral("Tea good %1").arg(i),
                {QStringLiteral("7700%1").arg(i)});
    const Category tools = seedCategory(db(), Category{.name = QStringLiteral("Qz tools")});
    seedItem(db(), Item{.name = QStringLiteral("مطرقة"), .nameEn = QStringLiteral("Hammer"), .type = QStringLiteral("item"),
                        .taxPerc = 15, .price = 0, .category = tools.id, .categoryName = tools.name});

    for (const char* typed : {"", "t", "te", "tea", "77001", "qz", "good 2", "tea milk", "zz"}) {
        SCOPED_TRACE(typed);
        const QString text = QString::fromUtf8(typed);
        QStringList matches;
        for (const Item& i : items().searchItemsOfType(QStringLiteral("item"), text, {}, ItemHelper::ItemOrder::Oldest, 1000))
            matches << i.name;
        for (const SortChoice sort : {SortChoice::NewestFirst, SortChoice::NameAsc}) {
            QStringList listed;
            for (int page = 1; page <= 4; ++page) {
                const ListPage<Item> read = items().listProducts(ListQuery{.text = text, .sort = sort, .page = page});
                EXPECT_EQ(read.total, matches.size());
                EXPECT_LE(read.rows.size(), std::size_t(ListQuery::kPageSize));
                for (const Item& i : read.rows) listed << i.name;
            }
            if (sort == SortChoice::NameAsc) {
                QStringList byName = matches;
                byName.sort();
                EXPECT_EQ(listed, byName);
            } else {
                QStringList oneOrder = listed, other = matches;
                oneOrder.sort();
                other.sort();
                EXPECT_EQ(oneOrder, other);
            }
        }
    }
    StatementCounter counter(db());
    EXPECT_EQ(items().listProducts(ListQuery{.text = QStringLiteral("zz")}).total, 0);
    EXPECT_EQ(counter.count(QStringLiteral("FROM items")), 0);
}

TEST_F(ItemSearchTest, EveryItemAndUnitWriteKeepsTheIndexInStep)
{
    const QString milk = addItem(QStringLiteral("حليب"), QStringLiteral("Milk"), {QStringLiteral("111222")});
    const QString tea = addItem(QStringLiteral("شاي"), QStringLiteral("Tea"));
    expectIndexInStep();

    // Renamed in both languages: the old names find nothing.
    Item renamed = *items().findItemById(milk);
    renamed.name = QStringLiteral("لبن");
    renamed.nameEn = QStringLiteral("Yoghurt");
    ASSERT_TRUE(reseedItem(db(), renamed));
    EXPECT_TRUE(found(QStringLiteral("Milk")).isEmpty());
    EXPECT_TRUE(found(QStringLiteral("حليب")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("yog")), QStringList{"لبن"});
    EXPECT_EQ(found(QStringLiteral("لب")), QStringList{"لبن"});
    EXPECT_EQ(found(QStringLiteral("1112")), QStringList{"لبن"});  // its barcode stays

    // A unit added, its barcode changed, moved to another item, deleted.
    ItemUnit box = addUnit(tea, QStringLiteral("987654"));
    EXPECT_EQ(found(QStringLiteral("8765")), QStringList{"شاي"});
    box.serialNo = QStringLiteral("555000");
    ASSERT_TRUE(reseedItemUnit(db(), box));
    EXPECT_TRUE(found(QStringLiteral("8765")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("5550")), QStringList{"شاي"});
    box.item = milk;
    ASSERT_TRUE(reseedItemUnit(db(), box));
    EXPECT_EQ(found(QStringLiteral("5550")), QStringList{"لبن"});
    expectIndexInStep();
    ASSERT_TRUE(items().deleteItemUnit(stocker, *box.id).value());
    EXPECT_TRUE(found(QStringLiteral("5550")).isEmpty());
    expectIndexInStep();

    // A stock change does not touch the index; a deleted item leaves it.
    db().execute(QStringLiteral("UPDATE items SET qty = 40, price = 9 WHERE id = ?"), {jText(tea)});
    EXPECT_EQ(found(QStringLiteral("tea")), QStringList{"شاي"});
    ASSERT_TRUE(items().deleteItem(stocker, *items().findItemById(milk)).value());
    EXPECT_TRUE(found(QStringLiteral("1112")).isEmpty());
    EXPECT_TRUE(found(QStringLiteral("لبن")).isEmpty());
    expectIndexInStep();

    // The cloud's writes go through the same triggers.
    items().applyServerUpsert(Json{{"_id", "cloud-1"},
                                   {"name", "قهوة"},
                                   {"nameEn", "Coffee"},
                                   {"unit", "u1"},
                                   {"units", Json::array({Json{{"_id", "cu-1"}, {"name", "كيس"}, {"serialNo", "C0FFEE77"}}})}});
    EXPECT_EQ(found(QStringLiteral("ffee7")), QStringList{"قهوة"});
    items().applyServerDelete(QStringLiteral("cloud-1"));
    EXPECT_TRUE(found(QStringLiteral("coffee")).isEmpty());
    expectIndexInStep();
}

// One or two characters that no item holds are known without reading the items' text;
// any write to the index (the application's, the cloud's) is seen by the next search.
TEST_F(ItemSearchTest, AShortTextThatNoItemHoldsReadsNoItems)
{
    {
        SqliteDatabase::Transaction tx(db());
        for (int i = 0; i < 400; ++i)
            addItem(QStringLiteral("صنف رقم %1").arg(i), QStringLiteral("Item number %1").arg(i), {QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'))});
        tx.commit();
    }
    sqlite3* handle = db().handle();
    // Pages the connection fetched since the last call.
    const auto pagesRead = [handle] {
        int hit = 0, miss = 0, high = 0;
        sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_HIT, &hit, &high, 1);
        sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &miss, &high, 1);
        return hit + miss;
    };
    EXPECT_TRUE(found(QStringLiteral("q")).isEmpty());
    const int scan = pagesRead();
    for (const char* missing : {"q", "xq", "Q", "رن", "9n", "0 "}) {
        SCOPED_TRACE(missing);
        EXPECT_TRUE(found(QString::fromUtf8(missing)).isEmpty());
        EXPECT_LE(pagesRead(), 3);
    }
    EXPECT_GT(scan, 20);
    // Held texts are still found, in any letter case, across a name's words and by a
    // barcode's digits.
    EXPECT_EQ(found(QStringLiteral("R "), 500).size(), 400u);
    EXPECT_EQ(found(QStringLiteral("IT"), 500).size(), 400u);
    EXPECT_EQ(found(QStringLiteral("ص"), 500).size(), 400u);
    EXPECT_EQ(found(QStringLiteral("00"), 500).size(), 400u);

    const QString quince = addItem(QStringLiteral("سفرجل"), QStringLiteral("XQuince"));
    EXPECT_EQ(found(QStringLiteral("xq")), QStringList{"سفرجل"});
    EXPECT_EQ(found(QStringLiteral("Q")), QStringList{"سفرجل"});
    Item renamed = *items().findItemById(quince);
    renamed.nameEn = QStringLiteral("Quince");
    ASSERT_TRUE(reseedItem(db(), renamed));
    EXPECT_TRUE(found(QStringLiteral("xq")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("q")), QStringList{"سفرجل"});
    items().applyServerUpsert(Json{{"_id", "cloud-1"}, {"name", "قهوة"}, {"nameEn", "Java"}, {"unit", "u1"}});
    EXPECT_EQ(found(QStringLiteral("jA")), QStringList{"قهوة"});
}

// Texts of several words: what no item holds side by side is known from the text's two
// ends without reading items; everything else is found as before, in stored order.
TEST_F(ItemSearchTest, ALongTextFindsWhatHoldsItWholeAndAMissReadsNoItems)
{
    addItem(QStringLiteral("ليبتون شاي 250g"), QStringLiteral("Lipton Tea 250g"), {QStringLiteral("6281007035127")});
    addItem(QStringLiteral("المراعي حليب 1L"), QStringLiteral("Almarai Milk 1L"), {QStringLiteral("5000112637922")});
    addItem(QStringLiteral("شاي لاتيه بالحليب"), QStringLiteral("Tea Latte with Milk"));
    addItem(QStringLiteral("قهوة كريمة"), QStringLiteral("Café Crème"));
    addItem(QStringLiteral("هدية"), QStringLiteral("Gift 🎁 Box"));
    addItem(QStringLiteral("عرض خاص"), QStringLiteral("Offer \"special\" tea"), {QStringLiteral("6281007035999")});

    struct Case {
        QString typed;
        QStringList expected;  // in stored order
        bool itemsRead;        // false: known to match nothing from the text's two ends
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Lipton Tea"), {"ليبتون شاي 250g"}, true},
        {QStringLiteral("LIPTON TEA 250"), {"ليبتون شاي 250g"}, true},
        {QStringLiteral("lipto"), {"ليبتون شاي 250g"}, true},                   // a prefix under six letters
        {QStringLiteral("tea latte"), {"شاي لاتيه بالحليب"}, true},
        {QStringLiteral("latte with milk"), {"شاي لاتيه بالحليب"}, true},
        {QStringLiteral("tea milk"), {}, true},                                 // both ends in one item, apart
        {QStringLiteral("milk tea"), {}, true},
        {QStringLiteral("almarai tea"), {}, false},                             // no item holds both ends
        {QStringLiteral("Milk Lipton"), {}, false},
        {QStringLiteral("المراعي حليب"), {"المراعي حليب 1L"}, true},
        {QStringLiteral("لاتيه بالحليب"), {"شاي لاتيه بالحليب"}, true},
        {QStringLiteral("ليبتون"), {"ليبتون شاي 250g"}, true},
        {QStringLiteral("شاي حليب"), {}, true},
        {QStringLiteral("عرض حليب"), {}, false},
        {QStringLiteral("كريمة شاي"), {}, false},
        {QStringLiteral("CAFÉ CRÈME"), {"قهوة كريمة"}, true},                  // letters beyond ASCII, either case
        {QStringLiteral("ft 🎁 Bo"), {"هدية"}, true},                           // a character of two UTF-16 units
        {QStringLiteral("ift 🎁 X"), {}, false},
        {QStringLiteral("\"special\""), {"عرض خاص"}, true},                    // quotes at both ends
        {QStringLiteral("l\" tea"), {"عرض خاص"}, true},
        {QStringLiteral("special tea"), {}, true},
        {QStringLiteral("7035127"), {"ليبتون شاي 250g"}, true},
        {QStringLiteral("62810070"), {"ليبتون شاي 250g", "عرض خاص"}, true},
        {QStringLiteral("1275000"), {}, false},                                 // two items' barcodes
        {QStringLiteral("tea 250g"), {"ليبتون شاي 250g"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.typed));
        EXPECT_EQ(found(c.typed), c.expected);
        StatementCounter counter(db());
        EXPECT_EQ(found(c.typed, 1), c.expected.mid(0, 1));
        EXPECT_EQ(counter.count(QStringLiteral("ORDER BY 1 LIMIT ?)")), c.itemsRead ? 1 : 0);
    }
}

TEST_F(ItemSearchTest, AFileWithoutTheIndexOrWithPartOfItGetsItBuiltFromItsItems)
{
    addItem(QStringLiteral("حليب"), QStringLiteral("Milk"), {QStringLiteral("111222")});
    addItem(QStringLiteral("شاي"), QStringLiteral("Tea"));

    // A file from before the index: none of its objects.
    const auto dropIndex = [this](bool onlyOneTrigger) {
        if (onlyOneTrigger) {
            db().executeScript(QStringLiteral("DROP TRIGGER item_search_units_insert;"));
            return;
        }
        for (const QString& name : TableDefinitions::itemSearchObjects())
            if (name.contains(QStringLiteral("_insert")) || name.contains(QStringLiteral("_update")) ||
                name.contains(QStringLiteral("_delete")))
                db().executeScript(QStringLiteral("DROP TRIGGER ") + name + QLatin1Char(';'));
        db().executeScript(QStringLiteral("DROP TABLE item_search; DROP TABLE item_search_text;"));
    };
    for (const bool onlyOneTrigger : {false, true}) {
        SCOPED_TRACE(onlyOneTrigger ? "one trigger missing" : "no index");
        dropIndex(onlyOneTrigger);
        // Written while the index was missing or incomplete.
        db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit) VALUES (?, 'أرز', 'Rice', 'u')"),
                     {jText(onlyOneTrigger ? QStringLiteral("rice-2") : QStringLiteral("rice-1"))});
        db().execute(QStringLiteral("INSERT INTO item_units (id, item, serialNo) VALUES (?, ?, ?)"),
                     {jText(onlyOneTrigger ? QStringLiteral("ru-2") : QStringLiteral("ru-1")),
                      jText(onlyOneTrigger ? QStringLiteral("rice-2") : QStringLiteral("rice-1")),
                      jText(onlyOneTrigger ? QStringLiteral("4444") : QStringLiteral("3333"))});
        openService();
        expectIndexInStep();
        EXPECT_EQ(found(QStringLiteral("milk")), QStringList{"حليب"});
        EXPECT_EQ(found(QStringLiteral("333")), QStringList{"أرز"});
        if (onlyOneTrigger) { EXPECT_EQ(found(QStringLiteral("444")), QStringList{"أرز"}); }
        const QString barcode = onlyOneTrigger ? QStringLiteral("7772") : QStringLiteral("7771");
        addItem(QStringLiteral("قهوة"), QStringLiteral("Coffee"), {barcode});
        EXPECT_EQ(found(barcode), QStringList{"قهوة"});
        EXPECT_TRUE(items().deleteItem(stocker, items().searchItems(barcode, 1).front()));
    }

    // A complete index is not built again at the next start.
    db().executeScript(QStringLiteral("CREATE TABLE witness (x); CREATE TRIGGER item_search_witness AFTER INSERT ON "
                                      "item_search_text BEGIN INSERT INTO witness VALUES (1); END;"));
    SchemaMigrator::ensureItemSearchIndex(db());
    EXPECT_TRUE(db().query(QStringLiteral("SELECT x FROM witness")).empty());
}

}  // namespace
}  // namespace korval::test
