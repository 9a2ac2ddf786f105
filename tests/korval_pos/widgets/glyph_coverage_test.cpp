// Icon characters in the screens' texts must be drawable with the fonts every installation has:
// DejaVu Sans (installed with Qt on Debian) and the symbol fonts the application ships. Anything
// else draws as an empty box on a plain desktop.
#include "korval_test_paths.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QGlyphRun>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

static void initFontResources() { Q_INIT_RESOURCE(fonts); }

namespace korval {
namespace {

const QString kSystemFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QStringList kShippedSymbolFonts = {QStringLiteral(":/assets/fonts/NotoSansSymbols2-Regular.ttf"),
                                         QStringLiteral(":/assets/fonts/NotoSansSymbols-Regular.ttf")};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Letters and presentation forms of Arabic are drawn by the text fonts; spaces, joiners and
// direction marks draw nothing.
bool needsSymbolFont(char32_t c)
{
    if (c < 0x2000) return false;
    if ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return false;
    if (c >= 0xFE00 && c <= 0xFE0F) return false;  // variation selectors
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return true;
    }
}

TEST(GlyphCoverage, EverySymbolInTheSourcesHasAFont)
{
    initFontResources();
    if (!QFileInfo::exists(kSystemFont)) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::vector<QRawFont> fonts{QRawFont(kSystemFont, 16)};
    for (const QString& path : kShippedSymbolFonts) fonts.emplace_back(readAll(path), 16);
    for (const QRawFont& font : fonts) ASSERT_TRUE(font.isValid()) << font.familyName().toStdString();

    QMap<char32_t, QStringList> uncovered;
    int scanned = 0;
    for (const char* dir : {"korval_pos", "korval_shared"}) {
        const QString root = QStringLiteral(KORVAL_SOURCE_DIR "/") + QLatin1String(dir);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++scanned;
            for (const char32_t c : QString::fromUtf8(readAll(path)).toUcs4()) {
                if (!needsSymbolFont(c)) continue;
                const bool covered = std::any_of(fonts.begin(), fonts.end(),
                                                 [c](const QRawFont& f) { return f.supportsCharacter(c); });
                const QString file = QFileInfo(path).fileName();
                if (!covered && !uncovered[c].contains(file)) uncovered[c] += file;
            }
        }
    }
    ASSERT_GT(scanned, 100) << "the sources were not found under " KORVAL_SOURCE_DIR;

    QStringList report;
    for (auto it = uncovered.cbegin(); it != uncovered.cend(); ++it)
        report += QStringLiteral("U+%1 %2 in %3")
                      .arg(QString::number(quint32(it.key()), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                           QString::fromUcs4(&it.key(), 1), it.value().join(QStringLiteral(", ")));
    EXPECT_TRUE(report.isEmpty()) << "no font draws:\n" << report.join(QLatin1Char('\n')).toStdString();
}

TEST(GlyphCoverage, ShippedSymbolFontsAreFallbacksOfTheApplicationFont)
{
    initFontResources();
    theme::installUiFonts();  // the test runner already did; a second call must change nothing
    QStringList symbolFamilies;
    for (const QString& path : kShippedSymbolFonts) symbolFamilies += QRawFont(readAll(path), 16).familyName();

    // Labels sizing their text in a style sheet keep the fallbacks.
    QLabel styled;
    styled.setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold;"));
    styled.ensurePolished();
    for (const QFont& font : {QApplication::font(), styled.font()}) {
        const QString families = font.families().join(QStringLiteral(", "));
        for (const QString& family : symbolFamilies)
            EXPECT_EQ(font.families().count(family), 1) << family.toStdString() << " in " << families.toStdString();

        // Text stays in the text font (a symbol font first in the list would draw the digits);
        // the bell, which the common fonts lack, comes from the shipped one.
        QTextLayout layout(QStringLiteral("Total 2026 🕭"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_GE(runs.size(), 2) << families.toStdString();
        QStringList drawnBy;
        for (const QGlyphRun& run : runs) {
            drawnBy += run.rawFont().familyName();
            EXPECT_FALSE(run.glyphIndexes().contains(0)) << run.rawFont().familyName().toStdString();
        }
        EXPECT_FALSE(symbolFamilies.contains(layout.glyphRuns(0, 5).value(0).rawFont().familyName()))
            << drawnBy.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(symbolFamilies.contains(layout.glyphRuns(11, 2).value(0).rawFont().familyName()))
            << drawnBy.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
}  // namespace korval
