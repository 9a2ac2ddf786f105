// The PLU list read back as printed: thirty rows a page, the footer, the numbers and
// barcodes, what the rules leave out, and the viewer it is handed to.
#include "korval_shared/utils/scale_export.h"

#include "document_test_support.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;

namespace {

// Builds the input the export tests start from: units coded 1 to count in order, each code held
// once, so all of them are listed until a test spoils some. The tests pass them to exportToPdf and
// read the file back with PdfProbe, so a row is looked up by its code, such as 00031 for the 31st.
std::vector<ScaleUnitRecord> pluListUnits(int count)
{
    std::vector<ScaleUnitRecord> records;
    for (int i = 1; i <= count; ++i) {
        ItemUnit unit;
        unit.name = QStringLiteral("كيلو");
        unit.isScaleItem = true;
        unit.pluCode = ScaleExport::pluCodeText(i);
        unit.price = 1000 + i;
        records.push_back({QStringLiteral("صنف موزون %1").arg(i), unit});
    }
    return records;
}

// A needle with spaces is read without them: poppler reads the footer's "1 / 2" among
// Arabic words as "2/1".
bool pluListHas(const std::vector<QString>& lines, QString needle)
{
    const bool spaced = needle.contains(QLatin1Char(' '));
    needle.remove(QLatin1Char(' '));
    // The line is taken by value because remove() edits it in place; the caller's lines keep their
    // spaces for the next needle.
    return std::any_of(lines.begin(), lines.end(), [&](QString line) {
        return PdfProbe::reads(spaced ? line.remove(QLatin1Char(' ')) : line, needle);
    });
}

// The fonts the file embeds, as poppler lists them.
QString pluListFonts(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdffonts"), {path});
    // If pdffonts can't be started or runs past 30 seconds, the output comes back empty or
    // partial, and the caller's search for a font name fails instead of hanging.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Points TMPDIR at a folder of the test's own, so the export writes there and the folder goes with
// the fixture. m_tmp is constructed before SetUp runs, so it is itself created under the earlier
// TMPDIR.
class ScalePluListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", m_previous); }

    QTemporaryDir m_tmp;
    QByteArray m_previous;
};

TEST_F(ScalePluListTest, UnitsTheRulesLeaveOutAreNotListedNorCounted)
{
    std::vector<ScaleUnitRecord> records = pluListUnits(33);
    // A code the till cannot tell apart from an item code, and a second holder of 00011.
    records.insert(records.begin() + 3, {QStringLiteral("too long"), records[0].unit});
    records[3].unit.pluCode = QStringLiteral("123456");
    // The insertion moved each later unit up by one, so index 11 now holds 00011. The list is 35
    // records long.
    records.push_back(records[11]);

    const ScaleExport::Written written = ScaleExport::exportToPdf(records, test::font());
    ASSERT_EQ(written.files.size(), 1);
    EXPECT_EQ(written.files[0], QDir(m_tmp.path()).filePath(QStringLiteral("scale_plu_list.pdf")));
    // The six-digit code and both holders of 00011: a shared code drops each of its units, not
    // just the later one. 35 - 3 leaves 32 rows, which is 30 on the first page and 2 on the
    // second.
    EXPECT_EQ(written.leftOut, 3);

    const PdfProbe probe = PdfProbe::fromFile(written.files[0]);
    ASSERT_TRUE(probe.ok());
    ASSERT_EQ(probe.pages(), 2);
    EXPECT_NEAR(probe.pageSize(0).width(), 595, 1);
    EXPECT_NEAR(probe.pageSize(0).height(), 842, 1);
    const std::vector<QString> first = probe.lines(0);
    const std::vector<QString> second = probe.lines(1);
    EXPECT_TRUE(pluListHas(first, QStringLiteral("00001")));
    EXPECT_TRUE(pluListHas(first, *ScaleExport::buildScaleBarcode(QStringLiteral("00001"))));
    EXPECT_FALSE(pluListHas(first, QStringLiteral("00011")));
    // What 123456 would look like if it were cut to five digits instead of left out.
    EXPECT_FALSE(pluListHas(first, QStringLiteral("12345")));
    EXPECT_TRUE(pluListHas(first, QStringLiteral("00031")));  // the 30th row kept
    EXPECT_TRUE(pluListHas(first, QStringLiteral("1 / 2")));
    // The footer counts the rows listed in the whole file, neither the 35 records passed in nor
    // the 30 on this page.
    EXPECT_TRUE(pluListHas(first, QStringLiteral(": 32")));
    EXPECT_TRUE(pluListHas(second, QStringLiteral("00032")));
    EXPECT_TRUE(pluListHas(second, QStringLiteral("00033")));
    EXPECT_TRUE(pluListHas(second, QStringLiteral("2 / 2")));

    // The barcode column is set in a fixed-width face.
    const QString fonts = pluListFonts(written.files[0]);
    EXPECT_TRUE(fonts.contains(QStringLiteral("Mono"))) << fonts.toStdString();
}

TEST_F(ScalePluListTest, ThirtyUnitsFitOnePageAndTheThirtyFirstStartsTheNext)
{
    for (const int count : {30, 31}) {
        const ScaleExport::Written written = ScaleExport::exportToPdf(pluListUnits(count), test::font());
        const PdfProbe probe = PdfProbe::fromFile(written.files.value(0));
        ASSERT_TRUE(probe.ok());
        ASSERT_EQ(probe.pages(), count == 30 ? 1 : 2) << count;
        const std::vector<QString> last = probe.lines(probe.pages() - 1);
        EXPECT_TRUE(pluListHas(last, count == 30 ? QStringLiteral("1 / 1") : QStringLiteral("2 / 2"))) << count;
        EXPECT_TRUE(pluListHas(last, QStringLiteral(": %1").arg(count))) << count;
        // Every row of the first page stands on it above the footer.
        const auto words = probe.words(0);
        // Gives the box of the first word that matches exactly, or a null rectangle when the page
        // has none.
        const auto at = [&words](const QString& text) {
            for (const auto& w : words)
                if (w.text == text) return w.box;
            return QRectF();
        };
        const QRectF row30 = at(QStringLiteral("00030"));
        // A null rectangle has its bottom at 0 and would pass the position check below, so a
        // missing row has to stop the test here.
        ASSERT_FALSE(row30.isNull()) << count;
        // The box is measured from the top of the page, so the row must end before 798 of the 842
        // points.
        EXPECT_LT(row30.bottom(), 842 - 24 - 20) << count;
        if (count == 31) {
            EXPECT_TRUE(pluListHas(last, QStringLiteral("00031")));
            EXPECT_TRUE(pluListHas(last, *ScaleExport::buildScaleBarcode(QStringLiteral("00031"))));
            // Kept beside the screenshots, as file and pictures, to be looked at.
            const QString shots = test::screenshotDir();
            // QFile::copy doesn't overwrite, so a file kept from an earlier run would make it
            // fail.
            QFile::remove(shots + QStringLiteral("/plu-list.pdf"));
            EXPECT_TRUE(QFile::copy(written.files.value(0), shots + QStringLiteral("/plu-list.pdf")));
            for (int page = 0; page < probe.pages(); ++page)
                EXPECT_TRUE(probe.render(page, 150.0 / 72)
                                .save(shots + (page == 0 ? QStringLiteral("/plu-list.png") : QStringLiteral("/plu-list-%1.png").arg(page + 1))));
        }
    }
}

TEST_F(ScalePluListTest, NothingLeftToListStillWritesAPageSayingNone)
{
    std::vector<ScaleUnitRecord> records = pluListUnits(2);
    // Both units now share one code, so both are dropped and no row remains. The page count must
    // still be 1, where dividing 0 rows by 30 would give 0.
    records[1].unit.pluCode = records[0].unit.pluCode;
    const ScaleExport::Written written = ScaleExport::exportToPdf(records, test::font());
    EXPECT_EQ(written.leftOut, 2);
    const PdfProbe probe = PdfProbe::fromFile(written.files.value(0));
    ASSERT_EQ(probe.pages(), 1);
    EXPECT_TRUE(pluListHas(probe.lines(0), QStringLiteral("1 / 1")));
}

TEST_F(ScalePluListTest, AnUnwritableTemporaryFolderIsReported)
{
    // filePath only composes the path and creates nothing, so the folder doesn't exist when the
    // export tries to write. TearDown puts the earlier TMPDIR back.
    qputenv("TMPDIR", m_tmp.filePath(QStringLiteral("missing")).toUtf8());
    EXPECT_THROW(ScaleExport::exportToPdf(pluListUnits(1), test::font()), std::runtime_error);
}

TEST(ScalePluListViewerTest, TheWrittenFileGoesToTheViewerPutInTheDesktopsPlace)
{
    QStringList opened;
    ScaleExport::setViewer([&opened](const QString& path) {
        opened << path;
        // Returning false shows that openInViewer passes the viewer's own answer on to its caller.
        return false;
    });
    EXPECT_FALSE(ScaleExport::openInViewer(QStringLiteral("/tmp/scale_plu_list.pdf")));
    // The viewer holds a reference to the local list, so it must be taken out before the test
    // returns.
    ScaleExport::setViewer({});
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/scale_plu_list.pdf")});
}

}  // namespace
