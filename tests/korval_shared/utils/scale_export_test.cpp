// The scale files as the scales' PC software reads them, byte for byte, and the scale
// barcodes. The two whole TMS files in scale_export_golden/ were built from the format's
// own tables, not by this code.
#include "korval_shared/utils/scale_export.h"

#include "korval_test_paths.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace korval;

namespace {

ScaleUnitRecord scaleRecord(const QString& name, std::optional<QString> plu, double price, std::optional<QString> scaleUnit = {})
{
    ItemUnit unit;
    unit.name = QStringLiteral("كيلو");
    unit.isScaleItem = true;
    unit.pluCode = std::move(plu);
    unit.price = price;
    unit.scaleUnit = std::move(scaleUnit);
    return {name, unit};
}

// The order and values are tied to four_units.TMS and to the rows written out in the TXP test, so
// a change here has to go with both. The units cover a padded and an unpadded code, a comma in a
// name, and a code, 74, past the end of the key table.
std::vector<ScaleUnitRecord> scaleFourUnits()
{
    return {scaleRecord(QStringLiteral("جبنة بيضاء"), QStringLiteral("00005"), 12500, QStringLiteral("kg")),
            scaleRecord(QStringLiteral("Olives, green"), QStringLiteral("12"), 499.99, QStringLiteral("g")),
            scaleRecord(QStringLiteral("لحم"), QStringLiteral("00064"), 2500, QStringLiteral("g")),
            scaleRecord(QStringLiteral("Dates"), QStringLiteral("00074"), 1500, QStringLiteral("kg"))};
}

// A file that cannot be opened fails the test without stopping it, and the empty bytes returned
// then fail the comparison as well. ASSERT cannot be used here, as it needs a function returning
// void.
QByteArray scaleGolden(const char* name)
{
    QFile file(QStringLiteral(KORVAL_SOURCE_DIR "/tests/korval_shared/utils/scale_export_golden/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The marker keeps a file that cannot be opened apart from one that is there but empty.
QByteArray scaleReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The TMS lines as TAB-separated fields, the trailing TAB of each dropped.
std::vector<QStringList> scaleTmsLines(const QByteArray& bytes)
{
    std::vector<QStringList> lines;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        // A line ends in a TAB, so the split leaves an empty last field: END, ECS and "" for the
        // closing line. An empty line stays as one empty field, so a caller can read front() of
        // it.
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1) fields.removeLast();
        lines.push_back(fields);
    }
    return lines;
}

// Compares the whole first field, not a prefix, and keeps the order of the file, which the tests
// rely on when they index the result.
std::vector<QStringList> scaleLinesStartingWith(const QByteArray& bytes, const QString& tag)
{
    std::vector<QStringList> found;
    for (const QStringList& line : scaleTmsLines(bytes))
        if (line.front() == tag) found.push_back(line);
    return found;
}

}  // namespace

TEST(ScaleExportTmsTest, WholeFilesMatchTheFormatByteForByte)
{
    // Key values for 5, 12 and 64 (group 0 only) and none for 74; prices 13,0, 1,0, 3,0,
    // 2,0; units kg, g, g, kg tie and the first met wins; the shop's name near the end.
    EXPECT_EQ(ScaleExport::buildTMSBytes(scaleFourUnits(), QStringLiteral("بقالة النيل")), scaleGolden("four_units.TMS"));
    // No units: every key 0, no PLU line, "kg" on the label, an empty shop name.
    EXPECT_EQ(ScaleExport::buildTMSBytes({}, QString()), scaleGolden("empty.TMS"));
}

TEST(ScaleExportTmsTest, TheLabelTakesTheCommonestScaleUnitAndTheFirstMetOnATie)
{
    struct Case {
        std::vector<std::optional<QString>> units;
        const char* label;
    };
    // Empty and missing units do not vote: "" with pcs gives pcs, and with nothing left to count
    // the label falls back to kg. In the last case kg wins over KG by two to one.
    const std::vector<Case> cases = {
        {{"kg", "g", "g", "kg"}, "kg"}, {{"g", "kg", "kg"}, "kg"}, {{"", "pcs"}, "pcs"},
        {{std::nullopt, "g"}, "g"},     {{"", std::nullopt}, "kg"}, {{"KG", "kg", "kg"}, "kg"},
    };
    for (const Case& c : cases) {
        std::vector<ScaleUnitRecord> records;
        for (size_t i = 0; i < c.units.size(); ++i)
            records.push_back(scaleRecord(QStringLiteral("unit"), ScaleExport::pluCodeText(static_cast<int>(i) + 1), 100, c.units[i]));
        const QByteArray bytes = ScaleExport::buildTMSBytes(records, QString());
        EXPECT_EQ(scaleLinesStartingWith(bytes, QStringLiteral("LAB")).at(0).at(13), QString::fromLatin1(c.label)) << c.label;
        EXPECT_TRUE(bytes.endsWith("END\tECS\t"));
    }
}

TEST(ScaleExportTmsTest, KeyTableCarriesOnlyPlusBelowItsGroupsEnd)
{
    const QByteArray bytes = ScaleExport::buildTMSBytes(scaleFourUnits(), QString());
    std::map<std::pair<QString, QString>, QString> keys;
    // The fields are tag, group, key and value. Lines of another length with this tag are passed
    // over, and a pair met twice would overwrite the first, so the size below counts distinct
    // pairs.
    for (const QStringList& line : scaleLinesStartingWith(bytes, QStringLiteral("SCP")))
        if (line.size() == 4) keys[{line[1], line[2]}] = line[3];
    // This fits keys 0 to 73 in group 0, 0 to 63 in group 1 and 1 to 63 in group 2: 74 + 64 + 63 =
    // 201.
    EXPECT_EQ(keys.size(), 201u);
    struct Case {
        const char* group;
        const char* key;
        const char* value;
    };
    // A key holds 10000 plus its own number when a unit has that PLU, and 0 when none has: 12
    // gives 10012 and 63 gives 0.
    for (const Case& c : std::vector<Case>{{"0", "5", "10005"}, {"1", "5", "10005"}, {"2", "5", "10005"}, {"0", "12", "10012"},
                                           {"2", "12", "10012"}, {"0", "64", "10064"}, {"1", "63", "0"}, {"0", "73", "0"},
                                           {"0", "0", "0"}, {"1", "0", "0"}}) {
        const auto it = keys.find({QString::fromLatin1(c.group), QString::fromLatin1(c.key)});
        ASSERT_NE(it, keys.end()) << c.group << "/" << c.key;
        EXPECT_EQ(it->second, QString::fromLatin1(c.value)) << c.group << "/" << c.key;
    }
    // PLU 64 is in use but lies past the end of group 1, so the pair is absent altogether and not
    // just 0. Group 2 has no key 0, though groups 0 and 1 have one.
    EXPECT_EQ(keys.count({QStringLiteral("1"), QStringLiteral("64")}), 0u);
    EXPECT_EQ(keys.count({QStringLiteral("2"), QStringLiteral("0")}), 0u);
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(), [](const auto& k) { return k.second == QStringLiteral("10074"); }));

    const auto plus = scaleLinesStartingWith(bytes, QStringLiteral("PLU"));
    ASSERT_EQ(plus.size(), 4u);
    EXPECT_EQ(plus[3].mid(0, 4), (QStringList{"PLU", "74", "10074", "10074"}));
    for (const QStringList& line : plus) EXPECT_EQ(line.size(), 69);
}

TEST(ScaleExportTmsTest, PricesAreThousandsHalvesUpAndNeverBelowOne)
{
    struct Case {
        double price;
        const char* tms;
        const char* txp;
    };
    // TMS: 2500 is 2.5 thousands and gives 3, where rounding to even would give 2; 499 rounds to 0
    // and is raised to 1. TXP: one decimal with the point dropped, so 12.34 gives 123, and 0.5
    // keeps its leading zero as 05. A double holds 1.15 and 12.35 as slightly less than written,
    // yet they must round up, to 12 and 124.
    const std::vector<Case> cases = {
        {12500, "13,0", "125000"}, {1499, "1,0", "14990"}, {499.99, "1,0", "5000"}, {499, "1,0", "4990"},
        {500, "1,0", "5000"},      {1500, "2,0", "15000"}, {2500, "3,0", "25000"},  {0, "1,0", "00"},
        {12, "1,0", "120"},        {12.5, "1,0", "125"},   {12.34, "1,0", "123"},   {12.35, "1,0", "124"},
        {1.15, "1,0", "12"},       {0.5, "1,0", "05"},     {0.04, "1,0", "00"},     {1e12, "1000000000,0", "10000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleExport::tmsPrice(c.price), QString::fromLatin1(c.tms)) << c.price;
        EXPECT_EQ(ScaleExport::txpPrice(c.price), QString::fromLatin1(c.txp)) << c.price;
    }
}

TEST(ScaleExportTmsTest, NamesWithTabsOrLineBreaksCannotSplitALine)
{
    // Each TAB, line feed and carriage return turns into one space and nothing is trimmed, so the
    // name keeps a space at its end. Left in, a TAB would shift the fields after it and a line
    // feed would start a new line.
    const std::vector<ScaleUnitRecord> records = {
        scaleRecord(QStringLiteral("Feta\tfresh\nsoft\r"), QStringLiteral("00007"), 3000, QStringLiteral("k\tg"))};
    const QByteArray tms = ScaleExport::buildTMSBytes(records, QStringLiteral("Shop\nName"));
    const auto plu = scaleLinesStartingWith(tms, QStringLiteral("PLU"));
    ASSERT_EQ(plu.size(), 1u);
    EXPECT_EQ(plu[0].size(), 69);
    EXPECT_EQ(plu[0][15], QStringLiteral("Feta fresh soft "));
    EXPECT_EQ(scaleLinesStartingWith(tms, QStringLiteral("LAB")).at(0).at(13), QStringLiteral("k g"));
    EXPECT_TRUE(tms.contains("TMT\t0\tShop Name\t\n"));
    const QString txp = QString::fromUtf8(ScaleExport::buildPrimaryTXPBytes(records));
    EXPECT_EQ(txp.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(txp.split(QLatin1Char('\t')).size(), 24);
}

TEST(ScaleExportRulesTest, CodesBreakingThePluRulesAndUnusablePricesAreLeftOut)
{
    struct Case {
        std::optional<QString> code;
        std::optional<int> number;
    };
    // Valid are 1 to 9999, written without leading zeros or padded to exactly five digits. So 42
    // and 00042 are the same number, while 042 is refused. Spaces, signs and Arabic digits are
    // refused too, not trimmed or converted.
    const std::vector<Case> codes = {
        {QStringLiteral("00042"), 42}, {QStringLiteral("42"), 42}, {QStringLiteral("1"), 1}, {QStringLiteral("09999"), 9999},
        {QStringLiteral("9999"), 9999}, {QStringLiteral("0"), {}}, {QStringLiteral("00000"), {}}, {QStringLiteral("10000"), {}},
        {QStringLiteral("99999"), {}}, {QStringLiteral("123456"), {}}, {QStringLiteral("042"), {}}, {QStringLiteral(" 42"), {}},
        {QStringLiteral("4a"), {}}, {QStringLiteral("-42"), {}}, {QStringLiteral("٤٢"), {}}, {QString(), {}}, {std::nullopt, {}},
    };
    for (const Case& c : codes) EXPECT_EQ(ScaleExport::pluNumber(c.code.value_or(QString())), c.number) << c.code.value_or("<none>").toStdString();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 00005 and 5 are the same PLU, so both units go, not just the second. Price 0 is kept, while
    // NaN, infinity, -1 and 1e15 are not. Of the 10 records, 2 duplicates, 1 code out of range, 1
    // missing code and 4 prices make the 8 left out; the other two keep their order.
    const std::vector<ScaleUnitRecord> records = {
        scaleRecord(QStringLiteral("kept 1"), QStringLiteral("00001"), 10),
        scaleRecord(QStringLiteral("duplicate a"), QStringLiteral("00005"), 10),
        scaleRecord(QStringLiteral("out of range"), QStringLiteral("12345"), 10),
        scaleRecord(QStringLiteral("duplicate b"), QStringLiteral("5"), 10),
        scaleRecord(QStringLiteral("no code"), std::nullopt, 10),
        scaleRecord(QStringLiteral("nan"), QStringLiteral("00020"), nan),
        scaleRecord(QStringLiteral("inf"), QStringLiteral("00021"), inf),
        scaleRecord(QStringLiteral("negative"), QStringLiteral("00022"), -1),
        scaleRecord(QStringLiteral("huge"), QStringLiteral("00023"), 1e15),
        scaleRecord(QStringLiteral("kept 2"), QStringLiteral("00030"), 0),
    };
    const ScaleExport::Selection selection = ScaleExport::exportable(records);
    ASSERT_EQ(selection.records.size(), 2u);
    EXPECT_EQ(selection.records[0].itemName, QStringLiteral("kept 1"));
    EXPECT_EQ(selection.records[1].itemName, QStringLiteral("kept 2"));
    EXPECT_EQ(selection.leftOut, 8);

    // Every writer leaves the same ones out.
    const auto plus = scaleLinesStartingWith(ScaleExport::buildTMSBytes(records, QString()), QStringLiteral("PLU"));
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_EQ(plus[0][1], QStringLiteral("1"));
    EXPECT_EQ(plus[1][1], QStringLiteral("30"));
    EXPECT_EQ(ScaleExport::buildPrimaryTXPBytes(records).count('\n'), 2);
}

TEST(ScaleExportTxpTest, TheSetReadsAsTheFormatGivesIt)
{
    // A fixed time makes the RSN lines predictable: 14:07:09 is written 2:07:09 PM, and the month
    // has no leading zero while the day has one.
    const QDateTime now(QDate(2025, 3, 5), QTime(14, 7, 9));
    const auto set = ScaleExport::buildTXPSet(scaleFourUnits(), now);
    ASSERT_EQ(set.size(), 6u);
    QStringList names;
    for (const auto& file : set) names << file.name;
    EXPECT_EQ(names, (QStringList{"products.TXP", "products.REB", "products.INFO", "products.MSG", "products.RSC", "products.RSN"}));

    const QString txp = QString::fromUtf8(set[0].bytes);
    EXPECT_TRUE(txp.startsWith(QStringLiteral(
        "10005\tجبنة بيضاء\t10005\t10005\t7\t125000\t4\t20\t 0.000\t0\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0.0\n"
        "10012\tOlives, green\t10012\t10012\t7\t5000\t4\t20\t 0.000\t0\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0.0\n")));
    EXPECT_EQ(txp.count(QLatin1Char('\n')), 4);
    EXPECT_TRUE(txp.endsWith(QLatin1Char('\n')));
    // One line for each PLU, with line feeds between them and none after the last, unlike the TXP
    // file, where the last line ends in one too.
    EXPECT_EQ(set[1].bytes, QByteArray("10005\t0\n10012\t0\n10064\t0\n10074\t0"));
    EXPECT_TRUE(set[2].bytes.isEmpty());
    EXPECT_TRUE(set[3].bytes.isEmpty());

    // The piece after the last line feed is empty and makes 51. Ten M values by five S values give
    // the fifty lines, with S running fastest: M0,S1 follows M0,S0, and M9,S4 is the last.
    const QList<QByteArray> rsc = set[4].bytes.split('\n');
    ASSERT_EQ(rsc.size(), 51);  // fifty lines, each ending in LF
    EXPECT_EQ(rsc[0], "M0,S0,00,00,100");
    EXPECT_EQ(rsc[1], "M0,S1,00,00,100");
    EXPECT_EQ(rsc[49], "M9,S4,00,00,100");
    EXPECT_TRUE(rsc[50].isEmpty());

    // 136 pieces fit 45 numbers with three lines each, 135 in all, and the rest after the last
    // line feed. Index 3 is thus the first line of number 2, and index 134 the last of number 45.
    const QList<QByteArray> rsn = set[5].bytes.split('\n');
    ASSERT_EQ(rsn.size(), 136);
    EXPECT_EQ(rsn[0], "1,3/05/2025 2:07:09 PM,12/30/1899,3/05/2025 2:07:09 PM,12/30/1899,0,0.00,0,0,0,0");
    EXPECT_EQ(rsn[2], rsn[0]);
    EXPECT_TRUE(rsn[3].startsWith("2,"));
    EXPECT_TRUE(rsn[134].startsWith("45,"));

    const auto empty = ScaleExport::buildTXPSet({}, now);
    EXPECT_TRUE(empty[0].bytes.isEmpty());
    EXPECT_TRUE(empty[1].bytes.isEmpty());
}

TEST(ScaleExportFilesTest, ExportsWriteWholeFilesWhereThePlatformJoinsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<ScaleUnitRecord> records = scaleFourUnits();
    // Code 0 is not valid, so this unit is left out of both exports, and the TMS bytes still equal
    // the golden file of the other four.
    records.push_back(scaleRecord(QStringLiteral("bad"), QStringLiteral("0"), 1));

    const ScaleExport::Written tms = ScaleExport::exportTMS(records, dir.path(), QStringLiteral("بقالة النيل"));
    ASSERT_EQ(tms.files.size(), 1);
    EXPECT_EQ(tms.files[0], QDir(dir.path()).filePath(QStringLiteral("JHSCALE/A_xxx.TMS")));
    EXPECT_EQ(tms.leftOut, 1);
    EXPECT_EQ(scaleReadAll(tms.files[0]), scaleGolden("four_units.TMS"));
    // Again over the file and the folder that are there now: replaced, not appended.
    ScaleExport::exportTMS({}, dir.path(), QString());
    EXPECT_EQ(scaleReadAll(tms.files[0]), scaleGolden("empty.TMS"));

    const ScaleExport::Written txp = ScaleExport::exportTXP(records, dir.path());
    ASSERT_EQ(txp.files.size(), 6);
    EXPECT_EQ(txp.leftOut, 1);
    for (const char* ext : {"TXP", "REB", "INFO", "MSG", "RSC", "RSN"})
        EXPECT_TRUE(txp.files.contains(QDir(dir.path()).filePath(QStringLiteral("products.") + QLatin1String(ext)))) << ext;
    EXPECT_EQ(scaleReadAll(txp.files[0]), ScaleExport::buildPrimaryTXPBytes(records));
    // No temporary is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6);
}

TEST(ScaleExportFilesTest, FailuresNameThePathAndLeaveEarlierFilesAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder to export into must exist already: JHSCALE is created inside it, but neither
    // export creates the folder itself.
    const QString missing = dir.filePath(QStringLiteral("gone/deeper"));
    EXPECT_THROW(ScaleExport::exportTMS(scaleFourUnits(), missing, QString()), std::runtime_error);
    EXPECT_THROW(ScaleExport::exportTXP(scaleFourUnits(), missing), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A folder in the way of the TMS file's: the error says where.
    QFile blocker(dir.filePath(QStringLiteral("JHSCALE")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        ScaleExport::exportTMS(scaleFourUnits(), dir.path(), QString());
        ADD_FAILURE() << "a file named like the folder was written over";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("JHSCALE"))) << e.what();
    }

    // A full disk: the export fails and the file there before stays whole.
    QTemporaryDir full;
    ScaleExport::exportTMS({}, full.path(), QString());
    {
        // The 201 key lines take at least 11 bytes each, over 2000 in all, so the new file cannot
        // fit in 1024. The limit object goes at the end of this block, before the old file is read
        // back.
        test::FileSizeLimit limit(1024);
        EXPECT_THROW(ScaleExport::exportTMS(scaleFourUnits(), full.path(), QString()), std::runtime_error);
    }
    EXPECT_EQ(scaleReadAll(full.filePath(QStringLiteral("JHSCALE/A_xxx.TMS"))), scaleGolden("empty.TMS"));

    // A file of the set that cannot be replaced stops the set there; what came before stays.
    QTemporaryDir txpDir;
    // A file cannot replace a directory of that name. INFO is third in the set, so REB is already
    // written when the export fails and MSG is not reached; nothing is rolled back.
    ASSERT_TRUE(QDir(txpDir.path()).mkdir(QStringLiteral("products.INFO")));
    EXPECT_THROW(ScaleExport::exportTXP(scaleFourUnits(), txpDir.path()), std::runtime_error);
    EXPECT_TRUE(QFileInfo::exists(txpDir.filePath(QStringLiteral("products.REB"))));
    EXPECT_FALSE(QFileInfo::exists(txpDir.filePath(QStringLiteral("products.MSG"))));
}

TEST(ScaleBarcodeTest, EanThirteenOfTheFiveDigitCodeAndNoneForCodesBreakingTheRules)
{
    struct Case {
        const char* plu;
        const char* barcode;  // null: none, shown "—"
    };
    // The barcode is 20, the code padded to five digits, five zeros and the EAN check digit. For
    // 17 the first twelve digits are 200001700000; with weights 1 and 3 in turn they sum to 2 + 3
    // x 1 + 7 = 12, and 8 more reaches 20, so the last digit is 8.
    const std::vector<Case> cases = {
        {"17", "2000017000008"},  {"5", "2000005000003"},    {"12", "2000012000003"}, {"00042", "2000042000004"},
        {"42", "2000042000004"},  {"09999", "2009999000006"}, {"123456", nullptr},     {"99999", nullptr},
        {"0", nullptr},           {"", nullptr},             {"4a", nullptr},         {"042", nullptr},
    };
    for (const Case& c : cases) {
        const auto barcode = ScaleExport::buildScaleBarcode(QString::fromLatin1(c.plu));
        if (c.barcode) EXPECT_EQ(barcode, QString::fromLatin1(c.barcode)) << c.plu;
        else EXPECT_EQ(barcode, std::nullopt) << c.plu;
    }
    // The five digits after the code hold the second argument, 00456 here, in place of the zeros.
    // 100000 needs six digits and -1 is negative, so neither gives a label.
    EXPECT_EQ(ScaleExport::buildScaleLabel(QStringLiteral("00123"), 456), QStringLiteral("2000123004563"));
    EXPECT_EQ(ScaleExport::buildScaleLabel(QStringLiteral("00123"), 100000), std::nullopt);
    EXPECT_EQ(ScaleExport::buildScaleLabel(QStringLiteral("00123"), -1), std::nullopt);
    EXPECT_EQ(ScaleExport::pluCodeText(42), QStringLiteral("00042"));
}

TEST(ScaleExportFuzzTest, AnyPluTextBuildsFilesWithoutLosingAKeptUnit)
{
    QRandomGenerator random(20251216);
    const QString alphabet = QStringLiteral("0123456789 \t\n-+.,a٤\u200f");
    for (int round = 0; round < 300; ++round) {
        std::vector<ScaleUnitRecord> records;
        const int count = random.bounded(0, 12);
        for (int i = 0; i < count; ++i) {
            QString code;
            const int length = random.bounded(0, 8);
            for (int c = 0; c < length; ++c) code += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
            // Random text is seldom a valid code, so about one in four is replaced by a plain
            // number. The upper end is left out, giving 0 to 11999: mostly valid, but also 0 and
            // numbers above 9999.
            if (random.bounded(4) == 0) code = QString::number(random.bounded(0, 12000));
            const double price = random.bounded(0, 3) == 0 ? random.generateDouble() * 1e6 : random.bounded(0, 100000) / 100.0;
            records.push_back(scaleRecord(QStringLiteral("item %1").arg(i), random.bounded(8) == 0 ? std::nullopt : std::optional(code),
                                          price, QStringLiteral("kg")));
        }
        const ScaleExport::Selection selection = ScaleExport::exportable(records);
        ASSERT_EQ(static_cast<int>(selection.records.size()) + selection.leftOut, count);
        const QByteArray tms = ScaleExport::buildTMSBytes(records, QStringLiteral("shop"));
        const auto plus = scaleLinesStartingWith(tms, QStringLiteral("PLU"));
        // The loop below uses positions in the file to index the selection, so unequal sizes must
        // end the test here.
        ASSERT_EQ(plus.size(), selection.records.size());
        std::set<QString> seen;
        for (size_t i = 0; i < plus.size(); ++i) {
            ASSERT_EQ(plus[i].size(), 69);
            EXPECT_EQ(plus[i][15], selection.records[i].itemName);
            EXPECT_TRUE(seen.insert(plus[i][1]).second) << "PLU " << plus[i][1].toStdString() << " twice";
            const int plu = plus[i][1].toInt();
            EXPECT_TRUE(plu >= 1 && plu <= 9999);
            // A code the export keeps must also give a barcode, so both have to follow the same
            // PLU rules.
            EXPECT_TRUE(ScaleExport::buildScaleBarcode(selection.records[i].unit.pluCode.value_or(QString())).has_value());
        }
        EXPECT_TRUE(tms.endsWith("END\tECS\t"));
        const QByteArray txp = ScaleExport::buildPrimaryTXPBytes(records);
        EXPECT_EQ(txp.count('\n'), static_cast<qsizetype>(selection.records.size()));
    }
}
