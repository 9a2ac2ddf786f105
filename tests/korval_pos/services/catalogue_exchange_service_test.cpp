// The catalogue file end to end over real database files: the writer's exact forms, the
// export, the checked import with each resolution, files that must be refused without a
// write, a seeded mutation fuzzer and an import killed mid-way.
#include "korval_pos/services/catalogue_file_reader.h"
#include "korval_pos/services/catalogue_file_writer.h"
#include "korval_pos/services/export_service.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/import_service.h"
#include "korval_pos/services/table_definitions.h"
#include "korval_pos/services/catalogue_seed.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/utils/value_readers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <tuple>

namespace korval::test {
namespace {

using Kind = CatalogueFault::Kind;

// The default actor of the imports and exports below. It holds every role; the tests about access
// take a copy with one role removed, or the fixture's seller.
const User kAdmin{.id = QStringLiteral("u-admin"), .name = QStringLiteral("Admin"), .roles = roles::allRoles()};

// A file that cannot be opened gives empty bytes, so the comparison that follows fails instead of
// the helper.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper and the calling test goes on. The file is closed on
// return, so its bytes are written out before an import opens the path.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A document's file text with a checksum that fits its body again.
QByteArray rechecksummed(Json document)
{
    // The document was passed by value, so the caller's stays as it is. The old checksum has to go
    // first, since the writer computes a new one over the body it is given.
    document.erase("checksum");
    return QByteArray::fromStdString(CatalogueFileWriter::document(document));
}

// The query has to return a row with its number in a column named `n`; both are used unchecked.
long long countOf(SqliteDatabase& db, const QString& sql)
{
    return (*db.queryOne(sql))["n"].get<long long>();
}

// The table pins where the notation changes: 1e20 is written out in full and 1e21 with an
// exponent, 0.000001 in full and 1e-7 with an exponent. A whole real keeps its ".0", so 5.0 is
// read back as a real and 5 as an integer. Object members stay in the order given, "b" before "a".
// The checksum is taken over text, so a change in any of these forms would change it.
TEST(CatalogueFileWriterTest, WritesNumbersAndTextsInTheFileForm)
{
    const struct {
        Json value;
        const char* text;
    } cases[] = {
        {5.0, "5.0"},
        {0.1, "0.1"},
        {12.75, "12.75"},
        {-2.5, "-2.5"},
        {1e21, "1e+21"},
        {1.5e22, "1.5e+22"},
        {1e20, "100000000000000000000.0"},
        {1e16, "10000000000000000.0"},
        {1e-7, "1e-7"},
        {1.25e-9, "1.25e-9"},
        {1e-6, "0.000001"},
        {0.0, "0.0"},
        {Json(5), "5"},
        {Json(-12), "-12"},
        {Json(nullptr), "null"},
        {Json("a\"b\\c/d"), "\"a\\\"b\\\\c/d\""},
        {Json("\b\t\n\f\r\x01\x1f\x7f"), "\"\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\""},
        {Json("متجر é"), "\"متجر é\""},
        {Json::parse(R"({"b":1,"a":[1.0,"x"]})"), R"({"b":1,"a":[1.0,"x"]})"},
    };
    for (const auto& c : cases) {
        const std::string text = CatalogueFileWriter::text(c.value);
        EXPECT_EQ(text, c.text);
        // Read back, the value keeps its kind and writes the same text.
        EXPECT_EQ(CatalogueFileWriter::text(Json::parse(text)), text);
    }
    // JSON has no way to write infinity or NaN, so the writer throws instead of producing a file
    // that could not be read back.
    EXPECT_THROW(CatalogueFileWriter::text(Json(std::numeric_limits<double>::infinity())), std::invalid_argument);
    EXPECT_THROW(CatalogueFileWriter::text(Json(std::nan(""))), std::invalid_argument);
}

// Fixture for tests that run the export and import services on a real database. `seedShop` fills
// it, `exportTo` writes the file, `importFile` reads one back, and `catalogueView` gives a picture
// of the catalogue to compare before and after.
class CatalogueExchangeTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        // The stores are built from the open service, so they are released before it, here in
        // `TearDown` and in the tests that close the database themselves.
        m_stores = std::make_unique<Stores>(storesOf(service()));
    }
    void TearDown() override
    {
        m_stores.reset();
        ServiceFixture::TearDown();
    }

    // Two units, a category and the services' one, three items (one a service), a scale
    // unit, stock on hand and a production flag.
    void seedShop()
    {
        SqliteDatabase& d = db();
        seedUnit(d, Unit{.id = QStringLiteral("un-piece"), .name = QStringLiteral("حبة"), .nameEn = QStringLiteral("Piece")});
        seedUnit(d, Unit{.id = QStringLiteral("un-box"), .name = QStringLiteral("كرتون"), .nameEn = QStringLiteral("Box")});
        seedCategory(d, Category{.id = QStringLiteral("cat-drinks"), .name = QStringLiteral("مشروبات"),
                                 .nameEn = QStringLiteral("Drinks")});
        seedCategory(d, Category{.id = QStringLiteral("cat-services"), .name = QStringLiteral("خدمات"),
                                 .type = QStringLiteral("services")});
        // The tea has two sale units, a piece of factor 1 and a box of factor 12, with the piece
        // as primary. Tests rely on its stock of 40, its production flag and its two barcodes, and
        // the quotes in its English name need escaping in the file.
        Item tea{.id = QStringLiteral("it-tea"), .name = QStringLiteral("شاي"), .nameEn = QStringLiteral("Tea \"Gold\""),
                 .unit = QStringLiteral("iu-tea-1"), .taxPerc = 15, .qty = 40, .price = 5.0,
                 .category = QStringLiteral("cat-drinks"), .categoryName = QStringLiteral("مشروبات"),
                 .isProductionItem = true};
        tea.units = {ItemUnit{.id = QStringLiteral("iu-tea-1"), .item = QStringLiteral("it-tea"),
                              .unitId = QStringLiteral("un-piece"), .name = QStringLiteral("حبة"),
                              .serialNo = QStringLiteral("6281000000011"), .qty = 1, .price = 5.0,
                              .minSellPrice = 4.5, .purchasePrice = 3.25},
                     ItemUnit{.id = QStringLiteral("iu-tea-12"), .item = QStringLiteral("it-tea"),
                              .unitId = QStringLiteral("un-box"), .name = QStringLiteral("كرتون"),
                              .serialNo = QStringLiteral("6281000000028"), .qty = 12, .price = 57.5,
                              .purchasePrice = 39}};
        seedItem(d, tea);
        // The negative stock and the price of 1e-7 put unusual number forms in the file. Its scale
        // code 00017 is the one later tests collide with, also when written as 17.
        Item cheese{.id = QStringLiteral("it-cheese"), .name = QStringLiteral("جبن"), .unit = QStringLiteral("iu-cheese"),
                    .taxPerc = 15, .qty = -2.5, .price = 1e-7, .category = QStringLiteral("cat-drinks")};
        cheese.units = {ItemUnit{.id = QStringLiteral("iu-cheese"), .item = QStringLiteral("it-cheese"),
                                 .unitId = QStringLiteral("un-piece"), .name = QStringLiteral("كيلو"),
                                 .serialNo = QStringLiteral("2000001"), .qty = 1, .price = 42.0,
                                 .isScaleItem = true, .pluCode = QStringLiteral("00017"),
                                 .scaleUnit = QStringLiteral("kg")}};
        seedItem(d, cheese);
        // A service in the services' category. Its item price of 1e21 is the smallest power of ten
        // the file writes with an exponent, and its barcode SRV-1 serves the tests about taken
        // barcodes.
        Item wash{.id = QStringLiteral("it-wash"), .name = QStringLiteral("غسيل"), .type = QStringLiteral("service"),
                  .unit = QStringLiteral("iu-wash"), .price = 1e21, .category = QStringLiteral("cat-services")};
        wash.units = {ItemUnit{.id = QStringLiteral("iu-wash"), .item = QStringLiteral("it-wash"),
                               .unitId = QStringLiteral("un-piece"), .name = QStringLiteral("مرة"),
                               .serialNo = QStringLiteral("SRV-1"), .qty = 1, .price = 30}};
        seedItem(d, wash);
    }

    // A refused export is recorded as a failure and gives an empty path, so the caller's next read
    // finds nothing.
    QString exportTo(const QString& name = QStringLiteral("shop"))
    {
        const auto path = ExportService(*m_stores).exportCatalog(kAdmin, m_dir.filePath(QStringLiteral("out")), name);
        EXPECT_TRUE(path.has_value());
        return path.has_value() ? *path : QString();
    }

    // Runs the whole import on the calling thread with a new service object, so nothing is carried
    // from one call to the next but the database.
    Outcome<ImportRun> importFile(const QString& path, ConflictResolution resolution = ConflictResolution::Skip,
                                  const User& actor = kAdmin)
    {
        return ImportService(*m_stores).importNow(actor, resolution, path);
    }

    // The catalogue as a shopkeeper sees it, without ids or stamps: each item with its
    // category's and its sale units' names, barcodes, factors and prices.
    std::vector<std::string> catalogueView()
    {
        // The primary unit appears as a flag, not as an id, so two shops with different ids can
        // compare equal. The stock of an item is left out too, because an import does not bring it
        // in. Items without a sale unit drop out through the inner join.
        std::vector<std::string> lines;
        for (const Json& r : db().query(QStringLiteral(
                 "SELECT i.name, i.nameEn, i.type, i.price, i.taxPerc, c.name AS category, u.name AS unit, "
                 "u.serialNo, u.qty, u.price AS unitPrice, u.purchasePrice, u.minSellPrice, m.name AS measure, "
                 "u.isScaleItem, u.pluCode, (i.unit = u.id) AS isPrimary FROM items i "
                 "LEFT JOIN categories c ON c.id = i.category JOIN item_units u ON u.item = i.id "
                 "LEFT JOIN units m ON m.id = u.unitId ORDER BY i.name, u.serialNo")))
            lines.push_back(r.dump());
        // Categories and units are listed on their own as well, so one that no item uses still
        // counts in the comparison.
        for (const Json& r : db().query(QStringLiteral("SELECT name, nameEn, type FROM categories ORDER BY name")))
            lines.push_back(r.dump());
        for (const Json& r : db().query(QStringLiteral("SELECT name, nameEn FROM units ORDER BY name")))
            lines.push_back(r.dump());
        return lines;
    }

    std::unique_ptr<Stores> m_stores;
};

// The search index an import caught up with at its end holds what the insert triggers
// would have written row by row, and the triggers are back as declared.
void expectSearchIndexAsTriggersKeepIt(SqliteDatabase& db)
{
    for (const QString& name : TableDefinitions::itemSearchInsertTriggers()) {
        // SQLite keeps the text of a trigger in `sqlite_master`. Looking for that text among the
        // declared ones shows that the trigger exists again and was not brought back in another
        // form.
        const auto stored = db.queryOne(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {jText(name)});
        ASSERT_TRUE(stored) << name.toStdString();
        EXPECT_TRUE(TableDefinitions::itemSearchInsertTriggerSql().contains(qs(stored->at("sql").get<std::string>())));
    }
    const QString text = QStringLiteral("SELECT itemRow, name, nameEn, barcodes FROM item_search_text ORDER BY itemRow");
    const std::vector<Json> kept = db.query(text);
    // The index text is cleared and filled again only to have something to compare with; nothing
    // here commits the transaction.
    SqliteDatabase::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM item_search_text"));
    db.execute(TableDefinitions::itemSearchFillSql());
    // Both lists are ordered by item row, so they compare row by row. The statement after this is
    // the FTS5 integrity check, which raises an error if the index and its text disagree.
    EXPECT_EQ(db.query(text), kept);
    // And the full-text index agrees with its text.
    db.execute(QStringLiteral("INSERT INTO item_search (item_search, rank) VALUES ('integrity-check', 1)"));
}

TEST_F(CatalogueExchangeTest, AnEmptyCatalogueIsWrittenExactly)
{
    const QString path = exportTo(QStringLiteral("empty"));
    EXPECT_TRUE(path.endsWith(QLatin1String("/out/empty.tpos")));
    const QByteArray text = readAll(path);
    // The pattern is anchored at both ends and fixes the order of the members, so extra whitespace
    // or a member more would fail it. The time may carry three or six decimals. Its optional last
    // three digits form a group of their own, which makes the checksum group 3.
    const QRegularExpression form(QString::fromUtf8(
        R"re(^\{"metadata":\{"version":"1\.0","exportedAt":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?)",)re"
        R"re("deviceUuid":"dev1","shopName":"متجر","categoriesCount":0,"itemsCount":0,"itemUnitsCount":0,)re"
        R"re("unitsCount":0\},"tables":\{"categories":\[\],"items":\[\],"units":\[\]\},"checksum":"([0-9a-f]{64})"\}$)re"));
    const auto match = form.match(QString::fromUtf8(text));
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    // The checksum covers the document without its checksum member. Cutting the text at that
    // member and closing the brace again gives exactly the bytes that were hashed.
    const QByteArray body = text.left(text.indexOf(",\"checksum\"")) + "}";
    EXPECT_EQ(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex(), match.captured(3).toLatin1());

    const auto header = ImportService(*m_stores).readMetadataNow(path);
    ASSERT_TRUE(header.metadata) << header.fault->message().toStdString();
    EXPECT_EQ(header.metadata->deviceUuid, QStringLiteral("dev1"));  // the record's id, never its uuid
}

TEST_F(CatalogueExchangeTest, ExportNamesFoldersRolesAndTheMissingShop)
{
    // None of these folders exists yet; the first export has to make the whole path.
    const QString folder = m_dir.filePath(QStringLiteral("a/b/c"));
    // An allowed name gets ".tpos" unless it ends in it already, and the comparison minds case:
    // "backup.TPOS" becomes "backup.TPOS.tpos". Separators, control characters, an empty name and
    // names of only dots and spaces are refused. Four names are accepted, which is the number of
    // files counted afterwards.
    const struct {
        const char* name;
        const char* file;  // empty: refused
    } cases[] = {
        {"catalog", "catalog.tpos"},  {"backup.tpos", "backup.tpos"}, {"backup.TPOS", "backup.TPOS.tpos"},
        {"نسخة 1", "نسخة 1.tpos"},   {"a/b", ""},                    {"a\\b", ""},
        {"..", ""},                   {"  . ", ""},                   {"x\ty", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto path = ExportService(*m_stores).exportCatalog(kAdmin, folder, QString::fromUtf8(c.name));
        if (*c.file) {
            ASSERT_TRUE(path.has_value()) << c.name;
            EXPECT_EQ(*path, QDir(folder).filePath(QString::fromUtf8(c.file)));
            EXPECT_TRUE(QFile::exists(*path));
        } else {
            ASSERT_FALSE(path.has_value()) << c.name;
            EXPECT_EQ(path.refusal().code, RefusalCode::FileNameInvalid) << c.name;
        }
    }
    // 120 characters are the longest name allowed; 121 is the first length refused.
    EXPECT_FALSE(ExportService::fileNameAllowed(QString(121, QLatin1Char('a'))));
    EXPECT_TRUE(ExportService::fileNameAllowed(QString(120, QLatin1Char('a'))));
    // No temporary file is left beside the written ones.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);

    // An existing file is replaced whole.
    const QString target = QDir(folder).filePath(QStringLiteral("catalog.tpos"));
    // The old content is far longer than the catalogue of this empty shop. Had the export written
    // over it in place, x's would be left at the end and the check for the closing brace would
    // fail.
    writeAll(target, QByteArray(100000, 'x'));
    ASSERT_TRUE(ExportService(*m_stores).exportCatalog(kAdmin, folder, QStringLiteral("catalog")).has_value());
    EXPECT_TRUE(readAll(target).startsWith("{\"metadata\""));
    EXPECT_TRUE(readAll(target).endsWith("\"}"));

    const auto refused = ExportService(*m_stores).exportCatalog(seller, folder, QStringLiteral("other"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.refusal().code, RefusalCode::MissingRole);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("other.tpos"))));

    // The shop's details come from the device record. Without it both the export and its preview
    // are refused, and no file is made.
    db().execute(QStringLiteral("DELETE FROM device"));
    const auto noShop = ExportService(*m_stores).exportCatalog(kAdmin, folder, QStringLiteral("noshop"));
    ASSERT_FALSE(noShop.has_value());
    EXPECT_EQ(noShop.refusal().code, RefusalCode::ShopRecordMissing);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("noshop.tpos"))));
    EXPECT_FALSE(ExportService(*m_stores).getExportPreview().has_value());
}

// The export writes its items straight from the rows: the same bytes as the item records
// would write, for stored values of every kind a column can hold.
TEST_F(CatalogueExchangeTest, ItemsAreWrittenAsTheirRecordsWouldWriteThem)
{
    seedShop();
    // With no units and no categories, the text before and after the items is known exactly. That
    // is what lets the items be cut out of the file further down.
    db().execute(QStringLiteral("DELETE FROM units"));
    db().execute(QStringLiteral("DELETE FROM categories"));
    // One fixed stamp for the seeded rows, so the two ways of writing them cannot differ by the
    // moment they ran.
    db().execute(QStringLiteral("UPDATE items SET lastModified = '2024-03-01T10:00:00.000'"));
    db().execute(QStringLiteral("UPDATE item_units SET lastModified = '2024-03-01T10:00:00.000'"));
    // Texts with escapes, bytes that are not UTF-8, a blob, numbers of each form and
    // texts where numbers belong, nulls, zoned and short dates, a name twice, an item
    // without sale units and stored primary units that name none of the item's own.
    db().execute(QString::fromUtf8(
        "INSERT INTO items (id, name, nameEn, image, type, unit, taxPerc, qty, price, category, categoryName, "
        "lowStockThreshold, qtyReminderEnabled, expiryReminderEnabled, isProductionItem, reorderIndex, syncStatus, "
        "lastModified) VALUES "
        "('it-edge', 'a\"b\\c' || char(1, 31, 127, 10, 9) || ' قهوة', 'Arabic قهوة', NULL, NULL, 'un-box', 15, -0.5, "
        " 1e21, NULL, NULL, 5, 1, 0, '1', 'abc', 1, '2024-03-01T10:00:00.123456'), "
        "('it-odd', CAST(X'41FF42' AS TEXT), 123, X'0102', 'add', '', 'x5', 1e-7, 'n/a', 'cat-x', 'فئة', NULL, NULL, "
        " NULL, 'true', 2.7, NULL, '2024-03-01 10:00:00+03:00'), "
        "('it-alone', 'مكرر', NULL, NULL, 'service', 'iu-none', 0.1, 1e20, 100000000000000000000000, NULL, NULL, "
        " -3, 0, 1, 0, NULL, 0, '2024-03-01'), "
        "('it-alone-2', 'مكرر', NULL, NULL, 'item', 'x', 0, 0, 0, NULL, NULL, 0, 0, 0, 0, 7, 0, "
        " '2024-03-01T10:00:00Z')"));
    // Two sale units for the first edge item, one for the odd one, and one whose item does not
    // exist. The last must appear in neither of the two texts.
    db().execute(QString::fromUtf8(
        "INSERT INTO item_units (id, item, unitId, name, nameEn, serialNo, price, minSellPrice, qty, purchasePrice, "
        "isScaleItem, pluCode, scaleUnit, syncStatus, lastModified) VALUES "
        "('iu-edge-1', 'it-edge', 'un-piece', 'حبة', NULL, NULL, 1e-7, 'x', 1, NULL, NULL, '00017', NULL, NULL, "
        " '2024-03-01T10:00:00.000'), "
        "('iu-edge-24', 'it-edge', 'un-box', 'كرتون \"كبير\"', 'Box', '628\\1', 24.5, 0, 24, 3.25, 1, NULL, 'kg', 1, "
        " '2024-03-01T10:00:00.000'), "
        "('iu-odd', 'it-odd', NULL, NULL, 'x', 42, 5, 5, 0.000001, 1e-6, 0, NULL, NULL, 0, '2024-02-30'), "
        "('iu-orphan', 'gone', 'un-piece', 'x', NULL, 'ORPHAN', 1, 0, 1, 0, 'not a flag', NULL, NULL, 0, "
        " '2024-03-01T10:00:00.000')"));
    // Only an unreadable date reads as now: kept apart below.
    db().execute(QStringLiteral("UPDATE item_units SET lastModified = '2024-03-01T10:00:00.000' WHERE id = 'iu-odd'"));

    // What the records write.
    const ItemHelper& records = m_stores->items;
    Json recordItems = Json::array();
    int recordUnits = 0;
    // The records are read in order of name. Two of the items share a name, so comparing the bytes
    // also compares how ties are ordered.
    for (const Item& item : records.findItems(Filter::all(), Page{.orderBy = SqlText("name ASC")})) {
        recordUnits += int(item.units.size());
        recordItems.push_back(item.toExport());
    }
    const std::string expected = CatalogueFileWriter::text(recordItems);

    const QString path = exportTo();
    const std::string file = readAll(path).toStdString();
    const std::string head = "\"tables\":{\"categories\":[],\"items\":";
    const std::string tail = ",\"units\":[]},\"checksum\":";
    ASSERT_NE(file.find(head), std::string::npos);
    ASSERT_NE(file.find(tail), std::string::npos);
    // Takes what lies between the two markers, which is the items array and nothing else, and
    // compares it byte for byte with the text made from the records.
    const std::size_t from = file.find(head) + head.size();
    EXPECT_EQ(file.substr(from, file.find(tail) - from), expected);
    // Three seeded items and four added ones make 7. The sale units are the 4 seeded, 2 of the
    // first edge item and 1 of the odd one, also 7, with the orphan not counted.
    EXPECT_NE(file.find("\"itemsCount\":7,\"itemUnitsCount\":" + std::to_string(recordUnits) + ","), std::string::npos);
    EXPECT_EQ(recordUnits, 7);
    // The file reads back whole, its checksum sound.
    const auto header = ImportService(*m_stores).readMetadataNow(path);
    EXPECT_TRUE(header.metadata) << header.fault->message().toStdString();

    // An unreadable date is the export's own time.
    db().execute(QStringLiteral("UPDATE items SET lastModified = 'CURRENT_TIMESTAMP' WHERE id = 'it-tea'"));
    // The same instant stands in the header and in the row: one time is taken for the export, not
    // one per row.
    const Json again = Json::parse(readAll(exportTo()).toStdString());
    for (const Json& item : again["tables"]["items"])
        if (item["id"] == "it-tea") { EXPECT_EQ(item["lastModified"], again["metadata"]["exportedAt"]); }

    // A value its record refuses fails the export as it fails the record; no file is left.
    db().execute(QStringLiteral("UPDATE items SET lowStockThreshold = 'many' WHERE id = 'it-tea'"));
    EXPECT_THROW(records.findItems(Filter::all()), ConversionError);
    EXPECT_THROW(ExportService(*m_stores).exportCatalog(kAdmin, m_dir.filePath(QStringLiteral("bad")), QStringLiteral("x")),
                 ConversionError);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("bad/x.tpos"))));
}

TEST_F(CatalogueExchangeTest, ExportThenImportIntoAnEmptyShopGivesTheSameCatalogueWithNewIds)
{
    seedShop();
    // A sale unit whose item is gone: counted by the preview, written nowhere.
    seedItemUnit(db(), ItemUnit{.id = QStringLiteral("iu-orphan"), .item = QStringLiteral("gone"),
                                .serialNo = QStringLiteral("ORPHAN")});
    const auto preview = ExportService(*m_stores).getExportPreview();
    ASSERT_TRUE(preview.has_value());
    // The preview counts the rows of the table, the 4 sale units of the shop and the orphan. The
    // file below says 4, because sale units are written inside their items.
    EXPECT_EQ(preview->itemUnitsCount, 5);
    const QString path = exportTo();
    // Taken before the shop is removed; it is what the imported catalogue has to equal.
    const std::vector<std::string> before = catalogueView();
    const QString text = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(text.contains(QLatin1String("\"price\":1e+21"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("\"price\":1e-7")));
    EXPECT_TRUE(text.contains(QLatin1String("\"qty\":-2.5")));  // stock as stored
    EXPECT_TRUE(text.contains(QLatin1String("Tea \\\"Gold\\\"")));
    EXPECT_TRUE(text.contains(QLatin1String("\"itemUnitsCount\":4")));
    EXPECT_FALSE(text.contains(QLatin1String("ORPHAN")));

    // A second shop, empty but for its device record.
    m_stores.reset();
    // The stores and the service have to be gone before the database files are deleted, or the
    // open connection would go on using the removed files.
    m_service.reset();
    // An empty shop from nothing: the file and its record.
    for (const char* suffix : {"", "-wal", "-shm", "-health"}) QFile::remove(dbPath() + QLatin1String(suffix));
    openService();
    openServiceWithDevice();
    m_stores = std::make_unique<Stores>(storesOf(service()));
    // Opening the new shop may queue rows of its own; after this the queue holds only what the
    // import adds.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    // Read before the import, which widens the cache for its run, so that the old value can be
    // compared afterwards.
    const Json cacheSize = db().queryOne(QStringLiteral("PRAGMA cache_size"))->at("cache_size");
    const auto run = importFile(path);
    ASSERT_TRUE(run.has_value());
    ASSERT_TRUE(run->result.succeeded) << run->result.errorMessage.value_or(QString()).toStdString();
    // The import's wider page cache is the connection's usual one again.
    EXPECT_EQ(db().queryOne(QStringLiteral("PRAGMA cache_size"))->at("cache_size"), cacheSize);
    EXPECT_EQ(run->result.unitsImported, 2);
    EXPECT_EQ(run->result.categoriesImported, 2);
    EXPECT_EQ(run->result.itemsImported, 3);
    EXPECT_EQ(run->result.itemUnitsImported, 4);
    EXPECT_TRUE(run->result.errors.isEmpty()) << run->result.errors.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(catalogueView(), before);
    // The ids of the file begin with "it-" and "iu-", so finding none shows that new ones were
    // given. The same query checks that no stock came along, although the file holds 40 and -2.5.
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items WHERE id LIKE 'it-%' OR qty != 0")), 0);
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM item_units WHERE id LIKE 'iu-%'")), 0);
    // Each new record is queued once for the cloud; sale units travel inside their item.
    std::multiset<std::pair<QString, QString>> queued;
    // A multiset keeps repeats, so a record queued twice would show. There is no entry for
    // `item_units`, as sale units are sent with their item.
    for (const QueuedRow& row : queuedRows(db())) queued.insert({row.tableName, row.operation});
    const std::multiset<std::pair<QString, QString>> expected{
        {"units", "CREATE"}, {"units", "CREATE"}, {"categories", "CREATE"}, {"categories", "CREATE"},
        {"items", "CREATE"}, {"items", "CREATE"}, {"items", "CREATE"}};
    EXPECT_EQ(queued, expected);
    // The search index follows the imported rows.
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM item_search_text")), 3);
    expectSearchIndexAsTriggersKeepIt(db());
}

TEST_F(CatalogueExchangeTest, SecondImportsWithEachResolution)
{
    seedShop();
    const QString path = exportTo();
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // Collects the ids of a table, so that the sets before and after an import can be compared
    // whatever the order of the rows.
    const auto ids = [&](const char* table) {
        std::set<std::string> out;
        for (const Json& r : db().query(QStringLiteral("SELECT id FROM %1").arg(QLatin1String(table))))
            out.insert(r["id"].get<std::string>());
        return out;
    };
    const auto itemIds = ids("items");
    const auto saleUnitIds = ids("item_units");

    // Skip: nothing written, everything of the file counted but the sale units.
    const std::map<QString, TableDigest> untouched = digestTables(db());
    auto skip = importFile(path, ConflictResolution::Skip);
    ASSERT_TRUE(skip.has_value() && skip->result.succeeded);
    // Two units, two categories and three items. The four sale units are not counted as duplicates
    // of their own.
    EXPECT_EQ(skip->result.duplicatesSkipped, 2 + 2 + 3);
    // The counters are added up, since one sum of 0 shows that none of them moved.
    EXPECT_EQ(skip->result.unitsImported + skip->result.categoriesImported + skip->result.itemsImported +
                  skip->result.itemUnitsImported + skip->result.replaced,
              0);
    EXPECT_EQ(digestTables(db()), untouched);

    // Replace: in place, ids, stock and production flag kept, the file's sale units taking
    // the stored ones' places whole, scale set-up included; one update queued per record;
    // nothing marked -1, nothing removed.
    db().execute(QStringLiteral("UPDATE item_units SET price = 1, serialNo = 'LOCAL' WHERE id = 'iu-tea-12'"));
    // A second local change, this time to the scale set-up. The file still says that the cheese is
    // weighed, so replacing has to bring back the flag, the code and the unit of weight.
    db().execute(QStringLiteral("UPDATE item_units SET isScaleItem = 0, pluCode = NULL WHERE id = 'iu-cheese'"));
    auto replace = importFile(path, ConflictResolution::Replace);
    ASSERT_TRUE(replace.has_value() && replace->result.succeeded);
    EXPECT_EQ(replace->result.replaced, 2 + 2 + 3);
    EXPECT_EQ(replace->result.itemsImported + replace->result.unitsImported + replace->result.itemUnitsImported, 0);
    EXPECT_EQ(ids("items"), itemIds);
    EXPECT_EQ(ids("item_units"), saleUnitIds);  // the box matched by unit and factor
    const Json tea = *db().queryOne(QStringLiteral("SELECT * FROM items WHERE id = 'it-tea'"));
    // The stock belongs to the shop and not to the file: it stays at 40 through a replacement.
    EXPECT_EQ(tea["qty"], 40.0);
    EXPECT_EQ(tea["isProductionItem"], 1);
    const Json box = *db().queryOne(QStringLiteral("SELECT * FROM item_units WHERE id = 'iu-tea-12'"));
    EXPECT_EQ(box["price"], 57.5);
    EXPECT_EQ(box["serialNo"], "6281000000028");
    const Json cheese = *db().queryOne(QStringLiteral("SELECT * FROM item_units WHERE id = 'iu-cheese'"));
    EXPECT_EQ(cheese["isScaleItem"], 1);
    EXPECT_EQ(cheese["pluCode"], "00017");
    EXPECT_EQ(cheese["scaleUnit"], "kg");
    // Adds up the rows marked -1 in three tables, so a single 0 covers them.
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT (SELECT COUNT(*) FROM items WHERE syncStatus = -1) + "
                                           "(SELECT COUNT(*) FROM units WHERE syncStatus = -1) + "
                                           "(SELECT COUNT(*) FROM categories WHERE syncStatus = -1) AS n")),
              0);
    std::multiset<std::pair<QString, QString>> queued;
    for (const QueuedRow& row : queuedRows(db())) queued.insert({row.tableName, row.operation});
    EXPECT_EQ(queued, (std::multiset<std::pair<QString, QString>>{
                          {"units", "UPDATE"}, {"units", "UPDATE"}, {"categories", "UPDATE"},
                          {"categories", "UPDATE"}, {"items", "UPDATE"}, {"items", "UPDATE"}, {"items", "UPDATE"}}));

    // Keep Both: units and categories twice, the new ones under free names; an item
    // ("(2)") whose every barcode another item carries could not be sold, so it is left
    // out with each of its sale units, as the item form would refuse it.
    auto both = importFile(path, ConflictResolution::KeepBoth);
    ASSERT_TRUE(both.has_value() && both->result.succeeded);
    EXPECT_EQ(both->result.unitsImported, 2);
    EXPECT_EQ(both->result.categoriesImported, 2);
    EXPECT_EQ(both->result.itemsImported, 0);
    EXPECT_EQ(both->result.itemUnitsImported, 0);
    // Seven problems: the tea has two taken barcodes and then no sale unit left, which makes
    // three, and the cheese and the service have one barcode and one missing sale unit, two
    // apiece. Each carries the name the copy would have had.
    std::multiset<std::pair<QString, RefusalCode>> left;
    for (const ImportProblem& p : both->result.problems) left.insert({p.name, p.reason.code});
    EXPECT_EQ(left, (std::multiset<std::pair<QString, RefusalCode>>{
                        {QStringLiteral("شاي (2)"), RefusalCode::SerialNumberTaken},
                        {QStringLiteral("شاي (2)"), RefusalCode::SerialNumberTaken},
                        {QStringLiteral("شاي (2)"), RefusalCode::ItemWithoutSaleUnit},
                        {QStringLiteral("جبن (2)"), RefusalCode::SerialNumberTaken},
                        {QStringLiteral("جبن (2)"), RefusalCode::ItemWithoutSaleUnit},
                        {QStringLiteral("غسيل (2)"), RefusalCode::SerialNumberTaken},
                        {QStringLiteral("غسيل (2)"), RefusalCode::ItemWithoutSaleUnit}}));
    EXPECT_EQ(both->result.errors.size(), 7);
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM units WHERE name = 'حبة (2)' AND nameEn = 'Piece (2)'")), 1);
    // An item without a sale unit must not remain in the table after its units were refused.
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items i WHERE NOT EXISTS "
                                           "(SELECT 1 FROM item_units u WHERE u.item = i.id)")),
              0);
    // The name with "(2)" is taken by the import before, so this one has to move on to "(3)".
    auto third = importFile(path, ConflictResolution::KeepBoth);
    ASSERT_TRUE(third.has_value() && third->result.succeeded);
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM units WHERE name = 'حبة (3)'")), 1);
    expectSearchIndexAsTriggersKeepIt(db());
}

// A name the file repeats and barcodes two of its sale units share are judged against
// the rows this import wrote before them; the search index holds each item's barcodes.
TEST_F(CatalogueExchangeTest, RowsOfOneFileMeetTheRowsWrittenBeforeThem)
{
    seedShop();
    Json doc = Json::parse(readAll(exportTo()).toStdString());
    Json& items = doc["tables"]["items"];
    Json twin = items[1];  // the tea, by name
    // The file lists items by name, which puts the tea second. If that order changed, the test
    // would stop here instead of copying another item.
    ASSERT_EQ(twin["name"], "شاي");
    twin["id"] = "twin";
    twin["nameEn"] = "Tea again";
    // New ids are needed because a file with the same id twice is refused as a whole. The barcodes
    // stay as they were, since sharing them is the point of the test.
    for (Json& unit : twin["units"]) {
        unit["id"] = unit["id"].get<std::string>() + "-twin";
        unit["item"] = "twin";
    }
    // The primary unit refers to a sale unit by id and has to follow the renaming.
    twin["unit"] = twin["units"][0]["id"];
    items.push_back(twin);
    const QString path = m_dir.filePath(QStringLiteral("twins.tpos"));
    writeAll(path, rechecksummed(doc));

    // With Replace, 5 is the two units and two categories the shop still has, and the twin over
    // the tea written moments before. With Keep Both, the 3 errors are the twin's two taken
    // barcodes and the item left without a sale unit. Three items and four sale units come in new
    // each time.
    const struct {
        ConflictResolution resolution;
        int itemsImported, saleUnitsImported, replaced, errors;
        const char* teaNameEn;  // of the tea that carries the barcodes
    } cases[] = {
        {ConflictResolution::Skip, 3, 4, 0, 0, "Tea \"Gold\""},    // the twin is the tea's duplicate
        // "(2)" would carry none of its barcodes, which stay with the tea: it is left out
        {ConflictResolution::KeepBoth, 3, 4, 0, 3, "Tea \"Gold\""},
        {ConflictResolution::Replace, 3, 4, 5, 0, "Tea again"},  // the twin replaces the tea just written
    };
    for (const auto& c : cases) {
        const int round = int(c.resolution);
        // Only items and sale units are cleared between rounds. Units and categories stay, so they
        // meet their stored counterparts again in the next import.
        db().execute(QStringLiteral("DELETE FROM item_units"));
        db().execute(QStringLiteral("DELETE FROM items"));
        const auto run = importFile(path, c.resolution);
        ASSERT_TRUE(run.has_value() && run->result.succeeded) << round;
        EXPECT_EQ(run->result.itemsImported, c.itemsImported) << round;
        EXPECT_EQ(run->result.itemUnitsImported, c.saleUnitsImported) << round;
        EXPECT_EQ(run->result.replaced, c.replaced) << round;  // with Replace, the file's units and categories too
        EXPECT_EQ(run->result.errors.size(), c.errors) << run->result.errors.join(QLatin1Char('\n')).toStdString();
        // No barcode may stand on two sale units, whichever resolution was used.
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT serialNo FROM item_units WHERE serialNo != '' "
                                               "GROUP BY serialNo HAVING COUNT(*) > 1)")),
                  0)
            << round;
        // Finds the tea by the barcode of its box, so the check is on which of the two items ended
        // up with the barcodes and not on which name exists.
        const Json tea = *db().queryOne(QStringLiteral("SELECT i.nameEn FROM items i JOIN item_units u ON u.item = i.id "
                                                       "WHERE u.serialNo = '6281000000028'"));
        EXPECT_EQ(tea["nameEn"], c.teaNameEn) << round;
        if (c.resolution == ConflictResolution::KeepBoth) {
            EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items WHERE name = 'شاي (2)'")), 0);
        }
        // Every item's search row lists its barcodes, and the index finds them.
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items i LEFT JOIN item_search_text s ON "
                                               "s.itemRow = i.rowid WHERE s.barcodes IS NOT (SELECT group_concat(serialNo, "
                                               "char(10)) FROM item_units WHERE item = i.id AND serialNo <> '')")),
                  0)
            << round;
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM item_search WHERE item_search MATCH "
                                               "'\"6281000000028\"'")),
                  1)
            << round;
    }
}

// Rows that break a rule fail alone; the rest of the file is imported.
TEST_F(CatalogueExchangeTest, ARowThatBreaksARuleIsLeftOutAlone)
{
    seedShop();
    Json doc = Json::parse(readAll(exportTo()).toStdString());
    // The file was read before these deletions. Items and the drinks category are therefore new to
    // the shop, while the services' category is still there and counts as a duplicate.
    db().execute(QStringLiteral("DELETE FROM item_units"));
    db().execute(QStringLiteral("DELETE FROM items"));
    db().execute(QStringLiteral("DELETE FROM categories WHERE id = 'cat-drinks'"));
    // Holds the barcode of the service, so the service's only sale unit will be refused. The item
    // it names does not exist, which does not free the barcode.
    seedItemUnit(db(), ItemUnit{.id = QStringLiteral("local"), .item = QStringLiteral("x"), .serialNo = QStringLiteral("SRV-1")});
    Json& items = doc["tables"]["items"];
    Json& categories = doc["tables"]["categories"];
    // items by name: جبن (cheese), شاي (tea), غسيل (wash)
    items[0]["name\"; DROP TABLE items; --"] = "x";        // not a column
    // The two changes hit both of the tea's sale units, each with a different rule. Together they
    // leave the tea with nothing to be sold by.
    items[1]["units"][1]["qty"] = 0.0;                      // a factor of 0: that sale unit only
    items[1]["units"][0]["purchasePrice"] = -1.0;           // a negative price: that sale unit only
    items[2]["category"] = "nowhere";                       // not in the file: none
    for (Json& c : categories)
        if (c["id"] == "cat-drinks") c["globalDiscountEnabled"] = "yes";  // the wrong kind
    const QString path = m_dir.filePath(QStringLiteral("edited.tpos"));
    // The checksum is made to fit the changed body, as otherwise the whole file would be refused
    // before a row was looked at.
    writeAll(path, rechecksummed(doc));

    const auto run = importFile(path, ConflictResolution::Skip);
    ASSERT_TRUE(run.has_value() && run->result.succeeded);
    // The tea's two sale units broke a rule and the wash's only one carries a barcode a
    // stored unit holds: neither item could be sold, so neither comes in.
    EXPECT_EQ(run->result.itemsImported, 0);
    EXPECT_EQ(run->result.categoriesImported, 0);  // drinks broke a rule, services is a duplicate
    EXPECT_EQ(run->result.itemUnitsImported, 0);
    const QStringList errors = run->result.errors;
    // One for the cheese, one for the drinks category, two for the tea's sale units and one for
    // the tea, one for the service's barcode and one for the service: 7.
    ASSERT_EQ(errors.size(), 7) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.filter(QStringLiteral("Item جبن: ")).size() == 1);
    EXPECT_TRUE(errors.filter(QStringLiteral("Category مشروبات: ")).size() == 1);
    EXPECT_EQ(errors.filter(QStringLiteral("ItemUnit in شاي: ")).size(), 2);
    EXPECT_EQ(errors.filter(QStringLiteral("Item شاي: ")).size(), 1);
    EXPECT_EQ(errors.filter(QStringLiteral("SRV-1 is used by another item")).size(), 1);
    EXPECT_EQ(errors.filter(QStringLiteral("Item غسيل: ")).size(), 1);
    ASSERT_EQ(run->result.problems.size(), 7u);
    // The member name holding an SQL statement was treated as an unknown column and not run: the
    // table is still there, with no item in it.
    EXPECT_EQ(db().query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'items'")).size(), 1u);
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items")), 0);
}

TEST_F(CatalogueExchangeTest, RefusedFilesWriteNothing)
{
    seedShop();
    const QByteArray good = readAll(exportTo());
    const Json doc = Json::parse(good.toStdString());
    // Removes one table and makes the checksum fit again, so the structure is what gets refused
    // and not the checksum.
    const auto without = [&](const char* table) {
        Json d = doc;
        d["tables"].erase(table);
        return rechecksummed(d);
    };
    // The same for a free change of the document. It works on a copy, so the cases do not add up.
    const auto with = [&](const std::function<void(Json&)>& change) {
        Json d = doc;
        change(d);
        return rechecksummed(d);
    };
    QByteArray changedOne = good;
    // The second byte of the first letter is replaced, which gives another letter in valid UTF-8.
    // The file is still readable JSON, so only the checksum can tell.
    changedOne[changedOne.indexOf("شاي") + 1] = char(0xa8);  // another Arabic letter
    QByteArray reordered = QByteArray::fromStdString(Json::parse(good.toStdString()).dump());
    {
        Json d = doc;
        // The same three tables in another order. The JSON object keeps the order of insertion, so
        // the text that is hashed changes though no value does.
        Json t = Json::object();
        t["items"] = d["tables"]["items"];
        t["categories"] = d["tables"]["categories"];
        t["units"] = d["tables"]["units"];
        d["tables"] = t;
        reordered = QByteArray::fromStdString(d.dump());
    }
    // A case pairs the bytes with the first check they should fail. Reading comes first, for the
    // encoding, the depth and the range of numbers, then the checksum, then the structure. The
    // upper-case one changes the last 66 bytes: 64 hexadecimal digits and the closing quote and
    // brace.
    const struct {
        const char* name;
        QByteArray bytes;
        Kind kind;
    } cases[] = {
        {"not JSON", "{\"metadata\":", Kind::NotJson},
        {"empty", "", Kind::NotJson},
        {"not UTF-8", "{\"a\":\"\xff\xfe\"}", Kind::NotUtf8},
        {"too deep", QByteArray(33, '[') + QByteArray(33, ']'), Kind::NotJson},
        {"a real out of range", "{\"checksum\":\"0\",\"x\":1e400}", Kind::NotJson},
        {"no checksum", "{\"metadata\":{},\"tables\":{}}", Kind::MissingChecksum},
        {"one character changed", changedOne, Kind::ChecksumMismatch},
        {"members reordered", reordered, Kind::ChecksumMismatch},
        {"upper-case checksum", good.left(good.size() - 66) + good.right(66).toUpper(), Kind::ChecksumMismatch},
        {"no tables", with([](Json& d) { d.erase("tables"); }), Kind::InvalidStructure},
        {"no units table", without("units"), Kind::InvalidStructure},
        {"a row that is no object", with([](Json& d) { d["tables"]["units"].push_back(5); }), Kind::InvalidStructure},
        {"an id that is no text", with([](Json& d) { d["tables"]["units"][0]["id"] = 7; }), Kind::InvalidStructure},
        {"an id twice", with([](Json& d) { d["tables"]["items"][1]["id"] = d["tables"]["items"][0]["id"]; }),
         Kind::InvalidStructure},
        // The checksum is taken of the document as read: a member named twice would pass
        // with it while one of its values was never looked at.
        {"an empty \"tables\" before the real one", QByteArray(good).replace(",\"tables\":", ",\"tables\":{},\"tables\":"),
         Kind::InvalidStructure},
        {"\"tables\" twice, alike", [&] {
             // Copies the text from the member "tables" up to the checksum and inserts it a second
             // time. Both copies are alike, so a parser that keeps just one of them would get the
             // same document and the same checksum.
             QByteArray twice = good;
             const qsizetype from = twice.indexOf(",\"tables\":"), to = twice.lastIndexOf(",\"checksum\":");
             return twice.insert(to, twice.mid(from, to - from));
         }(),
         Kind::InvalidStructure},
        {"a row's member twice", QByteArray(good).replace("\"nameEn\":", "\"name\":\"x\",\"nameEn\":"),
         Kind::InvalidStructure},
    };
    const std::map<QString, TableDigest> before = digestTables(db());
    for (const auto& c : cases) {
        const QString path = m_dir.filePath(QStringLiteral("bad.tpos"));
        writeAll(path, c.bytes);
        const auto run = importFile(path, ConflictResolution::KeepBoth);
        // A bad file is still an answered run, with its fault inside. The outcome itself is
        // refused only for the actor's roles, as checked further down.
        ASSERT_TRUE(run.has_value()) << c.name;
        EXPECT_FALSE(run->result.succeeded) << c.name;
        ASSERT_TRUE(run->fault) << c.name;
        EXPECT_EQ(run->fault->kind, c.kind) << c.name << ": " << run->fault->message().toStdString();
        EXPECT_EQ(run->result.errorMessage, run->fault->message()) << c.name;
    }
    EXPECT_EQ(importFile(m_dir.filePath(QStringLiteral("none.tpos")))->fault->kind, Kind::FileMissing);
    // Above 64 MiB: refused before a byte is read (a sparse file).
    const QString huge = m_dir.filePath(QStringLiteral("huge.tpos"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing makes the file one byte longer than the limit without writing its content, so
        // the test needs neither the time nor the disk space.
        ASSERT_TRUE(f.resize(ImportService::kMaxFileBytes + 1));
    }
    EXPECT_EQ(importFile(huge)->fault->kind, Kind::FileTooLarge);
    EXPECT_EQ(ImportService(*m_stores).readMetadataNow(huge).fault->message(),
              QStringLiteral("Exception: File too large (limit 64 MiB)"));
    // Only an administrator imports.
    const QString path = m_dir.filePath(QStringLiteral("good.tpos"));
    writeAll(path, good);
    // One needed role is taken away and two entries are added, so the list is not shorter than
    // before. The refusal has to come from the missing role and not from a count.
    User almost = kAdmin;
    almost.roles.removeAll(QStringLiteral("closeSession"));
    almost.roles << QStringLiteral("sell") << QStringLiteral("unknownKey");
    const auto refused = importFile(path, ConflictResolution::KeepBoth, almost);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("closeSession")}}));
    // Compared once after the bad files and the refused actor; a write by one of them would show
    // here.
    EXPECT_EQ(digestTables(db()), before);

    // Re-indented, the same file is read.
    writeAll(path, QByteArray::fromStdString(doc.dump(4)));
    // The import compares the checksum with the document as it writes it, not with the bytes of
    // the file, so indentation makes no difference while a changed order of members does.
    EXPECT_TRUE(importFile(path, ConflictResolution::KeepBoth)->result.succeeded);
}

// A category stored without a type is the one a file names without a type (or with an
// empty one): a Skip Duplicates import leaves it alone however often it runs.
TEST_F(CatalogueExchangeTest, ACategoryWithoutATypeIsADuplicateOfItself)
{
    db().execute(QStringLiteral("INSERT INTO categories (id, name, type) VALUES ('cat-plain', 'عام', NULL)"));
    // One category is stored with no type and the other with an empty one. Both have to find
    // themselves again in the file.
    db().execute(QStringLiteral("INSERT INTO categories (id, name, type) VALUES ('cat-empty', 'بلا نوع', '')"));
    Json doc = Json::parse(readAll(exportTo()).toStdString());
    for (Json& c : doc["tables"]["categories"])
        if (c["id"] == "cat-empty") c["type"] = nullptr;  // the file gives no type where "" is stored
    const QString path = m_dir.filePath(QStringLiteral("plain.tpos"));
    writeAll(path, rechecksummed(doc));
    const auto before = digestTables(db());
    // Repeated, because a category that was not recognised would be added in each round and meet
    // its own copies in the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto run = importFile(path, ConflictResolution::Skip);
        ASSERT_TRUE(run.has_value() && run->result.succeeded);
        EXPECT_EQ(run->result.categoriesImported, 0);
        // Both categories are counted as skipped, and the digest below shows that the shop was not
        // touched.
        EXPECT_EQ(run->result.duplicatesSkipped, 2);
        EXPECT_EQ(digestTables(db()), before);
    }
}

// One file holding every row the forms would refuse beside good ones: the good rows
// come in, each bad one is left out and listed with its reason, and nothing else of the
// shop changes.
TEST_F(CatalogueExchangeTest, EveryRowTheFormsRefuseIsLeftOutAndListedBesideTheGoodOnes)
{
    seedShop();
    Json doc = Json::parse(readAll(exportTo()).toStdString());
    // A copy taken before the document is added to; it is the pattern for the new rows. Were the
    // tea missing, the rows would be built from an empty value.
    const Json teaRow = [&] {
        for (const Json& i : doc["tables"]["items"])
            if (i["id"] == "it-tea") return i;
        return Json();
    }();
    // Shared by items and sale units, so ids and barcodes do not repeat by chance. The number 2,
    // for example, gives the barcode 6299000000002.
    int next = 0;
    // An item of the tea's shape with one sale unit per entry, each a change of the tea's piece.
    const auto itemOf = [&](const QString& name, const std::vector<std::function<void(Json&)>>& units) {
        Json item = teaRow;
        item["id"] = ss(QStringLiteral("new-item-%1").arg(++next));
        item["name"] = ss(name);
        item["units"] = Json::array();
        for (const auto& change : units) {
            Json unit = teaRow["units"][0];
            unit["id"] = ss(QStringLiteral("new-unit-%1").arg(++next));
            unit["serialNo"] = ss(QStringLiteral("6299%1").arg(next, 9, 10, QLatin1Char('0')));
            // The change runs after the unit has its own id and barcode, so it can overwrite them,
            // as the case with the tea's barcode does.
            change(unit);
            item["units"].push_back(unit);
        }
        // The first sale unit is the primary one. Where a refused unit follows a good first one,
        // the item still comes in.
        item["unit"] = item["units"].empty() ? Json("") : item["units"][0]["id"];
        return item;
    };
    const auto keep = [](Json&) {};
    const auto scale = [](const char* plu, const char* unitName) {
        return [=](Json& u) {
            u["isScaleItem"] = 1;
            u["pluCode"] = plu;
            u["scaleUnit"] = unitName;
        };
    };
    const QString longName(100000, QChar(0x0646));
    Json& items = doc["tables"]["items"];
    items.push_back(itemOf(QStringLiteral("قهوة"), {keep, scale("00018", "g")}));           // good
    // Code 1 is free and 17 is not: codes are compared without leading zeros, so 17 is the
    // cheese's 00017. The item comes in with its other two units.
    items.push_back(itemOf(QStringLiteral("ميزان"), {keep, scale("1", "kg"), scale("17", "kg")}));  // the cheese holds 17
    items.push_back(itemOf(QString(), {keep}));                                               // no name
    items.push_back(itemOf(longName, {keep}));                                                // 100,000 characters
    // Both sale units are bad for different reasons, a negative price and a factor that is no
    // number, so the item is refused as well. That makes three entries in the list.
    items.push_back(itemOf(QStringLiteral("زيت"), {[](Json& u) { u["price"] = -5.0; }, [](Json& u) { u["qty"] = "abc"; }}));
    items.push_back(itemOf(QStringLiteral("شاي أخضر"), {[](Json& u) { u["serialNo"] = "6281000000011"; }}));  // the tea's
    items.push_back(itemOf(QStringLiteral("طن"), {keep, scale("00019", "ton")}));
    items.push_back(itemOf(QStringLiteral("بلا وحدات"), {}));
    items.push_back(itemOf(QStringLiteral("سكر"), {[](Json& u) { u["price"] = 0.001; }}));  // below a cent
    items.push_back(itemOf(QStringLiteral("ملح"), {keep, scale("00020", "")}));          // no scale unit
    const QString path = m_dir.filePath(QStringLiteral("mixed.tpos"));
    writeAll(path, rechecksummed(doc));

    const std::vector<std::string> shopBefore = catalogueView();
    const auto run = importFile(path, ConflictResolution::Skip);
    ASSERT_TRUE(run.has_value() && run->result.succeeded);
    EXPECT_EQ(run->result.itemsImported, 4);  // the coffee, the scale, the tonne's and the salt's items by their other unit
    using R = ImportProblem::Record;
    std::multiset<std::tuple<R, QString, RefusalCode>> left;
    // Names are cut to 10 characters, which keeps the one of 100,000 readable if the comparison
    // fails.
    for (const ImportProblem& p : run->result.problems) left.insert({p.record, p.name.left(10), p.reason.code});
    EXPECT_EQ(left, (std::multiset<std::tuple<R, QString, RefusalCode>>{
                        {R::SaleUnit, QStringLiteral("ميزان"), RefusalCode::PluCodeTaken},
                        {R::Item, QString(), RefusalCode::NameMissing},
                        {R::Item, longName.left(10), RefusalCode::NameTooLong},
                        {R::SaleUnit, QStringLiteral("زيت"), RefusalCode::AmountOutOfRange},
                        {R::SaleUnit, QStringLiteral("زيت"), RefusalCode::ImportValueUnfit},
                        {R::Item, QStringLiteral("زيت"), RefusalCode::ItemWithoutSaleUnit},
                        {R::SaleUnit, QStringLiteral("شاي أخضر"), RefusalCode::SerialNumberTaken},
                        {R::Item, QStringLiteral("شاي أخضر"), RefusalCode::ItemWithoutSaleUnit},
                        {R::SaleUnit, QStringLiteral("طن"), RefusalCode::ScaleUnitInvalid},
                        {R::Item, QStringLiteral("بلا وحدات"), RefusalCode::ItemWithoutSaleUnit},
                        {R::SaleUnit, QStringLiteral("سكر"), RefusalCode::AmountNotWholeCents},
                        {R::Item, QStringLiteral("سكر"), RefusalCode::ItemWithoutSaleUnit},
                        {R::SaleUnit, QStringLiteral("ملح"), RefusalCode::ScaleUnitInvalid}}))
        << run->result.errors.join(QLatin1Char('\n')).toStdString();
    // The texts and the structured problems are two forms of the same list, one text for one
    // problem.
    EXPECT_EQ(run->result.errors.size(), qsizetype(run->result.problems.size()));

    // The good rows, each with a sale unit and its primary unit among them; the scale codes
    // each held once; the rows that were there as they were.
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items i WHERE NOT EXISTS "
                                           "(SELECT 1 FROM item_units u WHERE u.id = i.unit AND u.item = i.id)")),
              0);
    for (const char* name : {"قهوة", "ميزان", "طن"}) {
        const auto row = db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM items WHERE name = ?"),
                                       {jText(QString::fromUtf8(name))});
        EXPECT_EQ((*row)["n"].get<long long>(), 1) << name;
    }
    // Removes leading zeros before grouping, so 17 and 00017 would count as one code held twice.
    EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT ltrim(pluCode, '0') FROM item_units "
                                           "WHERE pluCode IS NOT NULL GROUP BY 1 HAVING COUNT(*) > 1)")),
              0);
    std::vector<std::string> shopAfter;
    // Lines that belong to the newly imported items are dropped. What is left has to be the shop
    // as it was, line for line.
    for (const std::string& line : catalogueView())
        if (line.find("قهوة") == std::string::npos && line.find("ميزان") == std::string::npos &&
            line.find("\"طن\"") == std::string::npos && line.find("\"ملح\"") == std::string::npos)
            shopAfter.push_back(line);
    EXPECT_EQ(shopAfter, shopBefore);
}

// A good of a Piece (factor 1, the unit it counts its stock in) and a Pack of 6, with one
// bad value on the Piece: the good is left out whole and listed with the Piece's reason,
// and no table changes for it; another good of the same file that took the code first
// is stored. A bad Pack leaves the good with its Piece.
TEST_F(CatalogueExchangeTest, AGoodWhoseBaseUnitIsRefusedIsLeftOutWholeWithItsReason)
{
    seedShop();
    const Json exported = Json::parse(readAll(exportTo()).toStdString());
    const Json teaRow = [&] {
        for (const Json& i : exported["tables"]["items"])
            if (i["id"] == "it-tea") return i;
        return Json();
    }();
    int next = 0;
    // Builds a good from the tea's row with a Piece as primary unit and a Pack of 6. The changes
    // are applied last, so they can overwrite anything set here. For number 1 the barcodes end in
    // 00011 and 00016, for number 2 in 00021 and 00026, so two goods do not clash unless a case
    // wants it.
    const auto good = [&](const QString& name, const std::function<void(Json&)>& onPiece,
                          const std::function<void(Json&)>& onPack = [](Json&) {}) {
        ++next;
        Json item = teaRow;
        item["id"] = ss(QStringLiteral("g-%1").arg(next));
        item["name"] = ss(name);
        item["nameEn"] = nullptr;
        Json piece = teaRow["units"][0];
        piece["id"] = ss(QStringLiteral("g-%1-piece").arg(next));
        piece["serialNo"] = ss(QStringLiteral("62990000%1").arg(next * 10 + 1, 5, 10, QLatin1Char('0')));
        piece["qty"] = 1;
        Json pack = teaRow["units"][1];
        pack["id"] = ss(QStringLiteral("g-%1-pack").arg(next));
        pack["serialNo"] = ss(QStringLiteral("62990000%1").arg(next * 10 + 6, 5, 10, QLatin1Char('0')));
        pack["qty"] = 6;
        onPiece(piece);
        onPack(pack);
        item["units"] = Json::array({piece, pack});
        // Naming the Piece as the primary unit is what makes a bad Piece cost the whole good,
        // while a bad Pack costs only itself.
        item["unit"] = piece["id"];
        return item;
    };
    // The code is taken as a JSON value, so a case can pass it as a number to try the wrong kind.
    const auto scale = [](Json plu, const char* unitName = "kg") {
        return [=](Json& u) {
            u["isScaleItem"] = 1;
            u["pluCode"] = plu;
            u["scaleUnit"] = unitName;
        };
    };
    const auto set = [](const char* key, Json value) { return [=](Json& u) { u[key] = value; }; };
    struct Case {
        const char* name;
        std::function<void(Json&)> first;  // a good before it in the same file; none without
        std::function<void(Json&)> piece;
        RefusalCode reason;
    };
    // The cases with a first good test a clash within one file, the others a value that is wrong
    // by itself or taken in the shop. NaN is given as text, since JSON has no such number. 00001
    // and 1 are the same code. The goods stored first stay in the shop, so their codes differ from
    // case to case.
    const Case cases[] = {
        {"price -3", {}, set("price", -3.0), RefusalCode::AmountOutOfRange},
        {"price NaN", {}, set("price", "NaN"), RefusalCode::ImportValueUnfit},
        {"price 1e308", {}, set("price", 1e308), RefusalCode::AmountOutOfRange},
        {"purchase price -5", {}, set("purchasePrice", -5.0), RefusalCode::AmountOutOfRange},
        {"minimum price 1e308", {}, set("minSellPrice", 1e308), RefusalCode::AmountOutOfRange},
        {"factor 0", {}, set("qty", 0), RefusalCode::FactorOutOfRange},
        {"a PLU twice in the file", scale("00031"), scale("00031"), RefusalCode::PluCodeTaken},
        {"a PLU the shop holds", {}, scale("00017"), RefusalCode::PluCodeTaken},
        {"00001 written as 1", scale("00001"), scale("1"), RefusalCode::PluCodeTaken},
        {"a barcode twice in the file", set("serialNo", "6299111111111"), set("serialNo", "6299111111111"),
         RefusalCode::SerialNumberTaken},
        {"the shop's barcode", {}, set("serialNo", "6281000000011"), RefusalCode::SerialNumberTaken},
        {"scale unit ton", {}, scale("00032", "ton"), RefusalCode::ScaleUnitInvalid},
        {"PLU ABCDE", {}, scale("ABCDE"), RefusalCode::PluCodeOutOfRange},
        {"PLU 123456", {}, scale("123456"), RefusalCode::PluCodeOutOfRange},
        {"PLU as a number", {}, scale(123456), RefusalCode::ImportValueUnfit},
        {"a name that is a number", {}, set("name", 7), RefusalCode::ImportValueUnfit},
    };
    using R = ImportProblem::Record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = exported;
        // `good` counts up before it builds, so the number it will use is one higher than the
        // present one.
        const QString name = QStringLiteral("سلعة %1").arg(next + 1);
        doc["tables"]["items"].push_back(good(name, c.piece));
        if (c.first) {
            Json& items = doc["tables"]["items"];
            // Put in before the good under test, which is last. Rows are judged in file order, so
            // this one gets the code and the other is refused.
            items.insert(items.end() - 1, good(QStringLiteral("أولى %1").arg(next), c.first));
        }
        const QString path = m_dir.filePath(QStringLiteral("base-%1.tpos").arg(next));
        writeAll(path, rechecksummed(doc));
        const std::map<QString, TableDigest> before = digestTables(db());
        const long long itemsBefore = countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items"));

        const auto run = importFile(path, ConflictResolution::Skip);
        ASSERT_TRUE(run.has_value() && run->result.succeeded);
        // The problem must be listed for the item itself and with the reason of its Piece, not
        // just as an item without a sale unit.
        bool listed = false;
        for (const ImportProblem& p : run->result.problems)
            listed = listed || (p.record == R::Item && p.name == name && p.reason.code == c.reason);
        EXPECT_TRUE(listed) << run->result.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items WHERE name = '%1'").arg(name)), 0);
        if (c.first) {
            EXPECT_EQ(run->result.itemsImported, 1);
            EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items")), itemsBefore + 1);
        } else {
            EXPECT_EQ(run->result.itemsImported, 0);
            // Without a first good nothing of the file is new but the refused one, so the whole
            // database has to be as before.
            EXPECT_EQ(digestTables(db()), before);
        }
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM items i WHERE NOT EXISTS "
                                               "(SELECT 1 FROM item_units u WHERE u.id = i.unit AND u.item = i.id)")),
                  0);
    }

    // A Pack of a factor finer than the item form's step is left out alone: the good keeps
    // its Piece.
    for (const double factor : {1e-300, 0.0009}) {
        SCOPED_TRACE(factor);
        Json doc = exported;
        const QString name = QStringLiteral("سلعة %1").arg(next + 1);
        // The Piece is left alone and only the Pack gets the tiny factor. 0.0009 lies just below
        // the smallest accepted step of 0.001, and 1e-300 is far below but not 0.
        doc["tables"]["items"].push_back(good(name, [](Json&) {}, set("qty", factor)));
        const QString path = m_dir.filePath(QStringLiteral("factor-%1.tpos").arg(next));
        writeAll(path, rechecksummed(doc));
        const auto run = importFile(path, ConflictResolution::Skip);
        ASSERT_TRUE(run.has_value() && run->result.succeeded);
        EXPECT_EQ(run->result.itemsImported, 1);
        // Exactly one problem, the Pack; the three goods already in the shop are duplicates and
        // are skipped without one.
        ASSERT_EQ(run->result.problems.size(), 1u);
        EXPECT_EQ(run->result.problems.front().reason.code, RefusalCode::FactorOutOfRange);
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM item_units u JOIN items i ON i.id = u.item "
                                               "WHERE i.name = '%1' AND u.qty = 1 AND i.unit = u.id").arg(name)),
                  1);
        EXPECT_EQ(countOf(db(), QStringLiteral("SELECT COUNT(*) AS n FROM item_units WHERE qty < 0.001")), 0);
    }
}

// Seeded mutations of a valid file, raw (stopped by the checksum) and re-checksummed (to
// reach the row checks). Each import is refused writing nothing, or adds exactly the rows
// it counts, leaving every row that was there as it was, with no reference to a row that
// is not there.
TEST_F(CatalogueExchangeTest, MutatedFilesAreRefusedWhole_OrImportExactlyTheirAcceptedRows)
{
    seedShop();
    const QByteArray good = readAll(exportTo());
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // The fixed seed draws the same numbers in each run, so a failing round can be repeated.
    QRandomGenerator random(20261216);
    const char* pieces[] = {"null", "-1", "0", "1e400", "\"\"", "{}", "[]", "\"x\"", "1.5", "true", "\"\\u0000\""};
    const QString path = m_dir.filePath(QStringLiteral("fuzz.tpos"));
    // Keeps each row as text under its id, so that after an import one can tell a lost row from a
    // changed one.
    const auto rowsOf = [&](const char* table) {
        std::map<std::string, std::string> out;
        for (const Json& r : db().query(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            out[r["id"].get<std::string>()] = r.dump();
        return out;
    };
    int accepted = 0;
    // Odd rounds get a fitting checksum, even ones keep the old one. Every third round imports
    // with Keep Both and the others with Skip; Replace is left out because it is meant to change
    // stored rows. Accepted rows stay, so the shop grows as the rounds go on.
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(random.bounded(3));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(bytes.size()));
            switch (random.bounded(4)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes.remove(at, 1 + int(random.bounded(8))); break;
            case 2: bytes.insert(at, pieces[random.bounded(int(std::size(pieces)))]); break;
            default: {
                // Replace a value after a colon, keeping the text JSON more often.
                const int colon = int(bytes.indexOf(':', at));
                // Leaves only the switch: without a colon after the position this edit changes
                // nothing, and the round goes on.
                if (colon < 0) break;
                // A missing comma or brace gives -1, which the minimum picks up. The end is then
                // not past the colon and the edit is left out.
                const int end = int(std::min(bytes.indexOf(',', colon), bytes.indexOf('}', colon)));
                if (end > colon) bytes.replace(colon + 1, end - colon - 1, pieces[random.bounded(int(std::size(pieces)))]);
            }
            }
        }
        if (round % 2 == 1) {
            // If the edits broke the JSON there is no document to sum, and the bytes go to the
            // import as they are.
            try {
                bytes = rechecksummed(Json::parse(bytes.toStdString()));
            } catch (const std::exception&) {
            }
        }
        writeAll(path, bytes);
        // Taken anew in each round, because the shop now also holds what earlier rounds brought
        // in.
        const std::map<std::string, std::string> items = rowsOf("items"), units = rowsOf("item_units"),
                                                  measures = rowsOf("units"), categories = rowsOf("categories");
        const std::map<QString, TableDigest> before = digestTables(db());
        const auto run = importFile(path, round % 3 == 0 ? ConflictResolution::KeepBoth : ConflictResolution::Skip);
        ASSERT_TRUE(run.has_value());
        if (!run->result.succeeded) {
            EXPECT_EQ(digestTables(db()), before) << "round " << round;
            continue;
        }
        ++accepted;
        // Each old row must still be there unchanged, and the table must have grown by exactly the
        // number reported. A failed ASSERT inside ends this check of one table, not the test.
        const auto keeps = [&](const std::map<std::string, std::string>& old, const char* table, int added) {
            const auto now = rowsOf(table);
            for (const auto& [id, row] : old) {
                const auto it = now.find(id);
                ASSERT_TRUE(it != now.end()) << table << " lost " << id << " in round " << round;
                EXPECT_EQ(it->second, row) << table << " changed in round " << round;
            }
            EXPECT_EQ(now.size(), old.size() + std::size_t(added)) << table << " in round " << round;
        };
        keeps(items, "items", run->result.itemsImported);
        keeps(units, "item_units", run->result.itemUnitsImported);
        keeps(measures, "units", run->result.unitsImported);
        keeps(categories, "categories", run->result.categoriesImported);
        // Three kinds of loose reference in one sum: sale units without their item, items with an
        // unknown category and sale units with an unknown unit.
        EXPECT_EQ(countOf(db(), QStringLiteral(
                                    "SELECT (SELECT COUNT(*) FROM item_units WHERE item NOT IN (SELECT id FROM items)) + "
                                    "(SELECT COUNT(*) FROM items WHERE category IS NOT NULL AND category NOT IN "
                                    "(SELECT id FROM categories)) + (SELECT COUNT(*) FROM item_units WHERE unitId IS "
                                    "NOT NULL AND unitId NOT IN (SELECT id FROM units)) AS n")),
                  0)
            << "round " << round;
        EXPECT_EQ(db().quickCheck(), QStringLiteral("ok"));
    }
    // Guards the test itself: if nearly all files were refused, the checks on accepted rows would
    // hardly have run.
    EXPECT_GT(accepted, 20);  // the re-checksummed half reaches the row checks
}

// An import killed at a random moment leaves the file as it was before or as it is
// after, never between, and sound.
TEST_F(CatalogueExchangeTest, AnImportKilledMidwayLeavesTheFileBeforeOrAfter)
{
    for (int i = 0; i < 200; ++i)
        seedItem(db(), Item{.id = QStringLiteral("bulk-%1").arg(i), .name = QStringLiteral("صنف %1").arg(i),
                            .unit = QStringLiteral("bu-%1").arg(i),
                            .units = {ItemUnit{.id = QStringLiteral("bu-%1").arg(i), .item = QStringLiteral("bulk-%1").arg(i),
                                               .serialNo = QStringLiteral("B%1").arg(i), .qty = 1, .price = 2}}});
    // The file keeps the 200 items while the shop is emptied below. The number of items found
    // later then tells whether an import got through: 0 or 200.
    const QString path = exportTo();
    db().execute(QStringLiteral("DELETE FROM item_units"));
    db().execute(QStringLiteral("DELETE FROM items"));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    std::map<QString, TableDigest> before = digestTables(db());
    m_stores.reset();
    // The database is closed before the process forks, since an SQLite connection must not be
    // carried over into a child process. Parent and child open their own.
    m_service.reset();

    QRandomGenerator random(7);
    int completed = 0, interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        int ready[2];
        // The pipe is how the child tells the parent that it is about to begin.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // The child opens the database by itself and builds its own stores and importer,
            // sharing nothing open with the parent but the pipe.
            auto service = DatabaseService::openAt(dbPath());
            const Stores stores = storesOf(*service);
            ImportService importer(stores);
            // Told once the database is open, so that the kill lands in the import itself.
            const char go = 'g';
            (void)!write(ready[1], &go, 1);
            const auto run = importer.importNow(kAdmin, ConflictResolution::KeepBoth, path);
            // Ends the child at once, without the destructors and exit handlers it inherited,
            // which belong to the test program.
            _exit(run.has_value() && run->result.succeeded ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        // With its own copy of the writing end closed, the parent's read returns 0 if the child
        // dies before it is ready. The test then fails instead of waiting for ever.
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        // Waits between 0 and just under 120 milliseconds, so the kill falls at different points
        // of the import, and perhaps after its end.
        usleep(useconds_t(random.bounded(120000)));
        // A child that has already finished can still be signalled, because it has not been waited
        // for yet; the signal then does nothing.
        kill(pid, SIGKILL);
        int status = 0;
        // Only after this is the child certainly gone and its locks with it, so the database can
        // be opened.
        waitpid(pid, &status, 0);

        // Opening the file and reading it is also what makes SQLite undo or complete what the
        // killed process left in its journal.
        auto reopened = SqliteDatabase::open(dbPath());
        EXPECT_EQ((*reopened->queryOne(QStringLiteral("PRAGMA integrity_check")))["integrity_check"], "ok");
        expectSearchIndexAsTriggersKeepIt(*reopened);
        const long long items = countOf(*reopened, QStringLiteral("SELECT COUNT(*) AS n FROM items"));
        if (items == 0) {
            ++interrupted;
            EXPECT_EQ(digestTables(*reopened), before) << "round " << round;
        } else {
            ++completed;
            // A finished import has to be complete in three places: 200 items, 200 sale units and
            // 200 queued items.
            EXPECT_EQ(items, 200) << "round " << round;
            EXPECT_EQ(countOf(*reopened, QStringLiteral("SELECT COUNT(*) AS n FROM item_units")), 200);
            EXPECT_EQ(countOf(*reopened, QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue WHERE tableName = 'items'")), 200);
            // Back to before for the next round.
            reopened->execute(QStringLiteral("DELETE FROM item_units"));
            reopened->execute(QStringLiteral("DELETE FROM items"));
            reopened->execute(QStringLiteral("DELETE FROM sync_queue"));
            before = digestTables(*reopened);  // the search index keeps its own traces
        }
    }
    // How the rounds divide depends on the speed of the machine, so neither number is demanded;
    // both are recorded with the test's result.
    EXPECT_GT(interrupted + completed, 0);
    RecordProperty("interrupted", interrupted);
    RecordProperty("completed", completed);
    // The test closed the service at its start; the fixture gets an open one back before it is
    // torn down.
    openService();
}

TEST_F(CatalogueExchangeTest, TheImportReportsItsPhasesAndAnswersOnTheEventLoop)
{
    seedShop();
    const QString path = exportTo();
    std::vector<ImportPhase> phases;
    std::optional<Outcome<ImportRun>> answer;
    ImportService service(*m_stores);
    // The call returns at once and reports through the two callbacks, one for the phases and one
    // for the result. Both write to variables of this test, which outlive the service.
    service.importCatalog(kAdmin, ConflictResolution::KeepBoth, path, [&](ImportPhase p) { phases.push_back(p); },
                          [&](Outcome<ImportRun> run) { answer.emplace(std::move(run)); });
    EXPECT_FALSE(answer.has_value());  // the file is read and checked off this thread
    // Waiting here runs the event loop, without which the answer could not be delivered to this
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
    ASSERT_TRUE(answer->has_value() && (*answer)->result.succeeded);
    // Exactly three reports in this order; a phase reported twice or left out would fail.
    EXPECT_EQ(phases, (std::vector<ImportPhase>{ImportPhase::Reading, ImportPhase::Validating, ImportPhase::Importing}));

    // A service gone before its answer drops it.
    bool called = false;
    {
        // The service is destroyed at the end of this block, while its reading may still be under
        // way.
        ImportService gone(*m_stores);
        gone.getMetadata(path, [&](MetadataReading) { called = true; });
    }
    // Gives the event loop time to deliver a late answer, so that the flag staying false means
    // something.
    QTest::qWait(300);
    EXPECT_FALSE(called);
    std::optional<MetadataReading> header;
    // The same request on a service that stays alive does get its answer, so the silence above
    // came from the service being gone and not from the file.
    service.getMetadata(path, [&](MetadataReading r) { header = std::move(r); });
    QTRY_VERIFY_WITH_TIMEOUT(header.has_value(), 10000);
    ASSERT_TRUE(header->metadata);
    EXPECT_EQ(header->metadata->itemsCount, 3);
}

}  // namespace
}  // namespace korval::test
