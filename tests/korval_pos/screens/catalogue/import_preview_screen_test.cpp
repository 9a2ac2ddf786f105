// The import preview over a real database file and a catalogue file written by the
// export: its counts, the choice of resolution, the import with its phases and its
// result, driven by the mouse; and its pictures in both languages.
#include "../screen_pixels.h"
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/catalogue/import_preview_screen.h"
#include "korval_pos/services/catalogue_file_writer.h"
#include "korval_pos/services/export_service.h"
#include "korval_pos/services/catalogue_seed.h"
#include "korval_shared/l10n/bidi_isolate.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace korval::test {
namespace {

using View = ImportPreviewScreen::View;

// Each test starts with one unit, one category and three items in the database, and with an export
// of those same rows in `m_file`. Importing that file therefore meets rows that are already
// stored, which is what gives the choice of resolution its effect. open brings up a window with
// the preview on top, choose picks a resolution, and the tests then press the screen's buttons and
// compare its labels with the database.
class ImportPreviewScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        SqliteDatabase& d = db();
        // The unit and the category come first because the items below refer to them by id.
        seedUnit(d, Unit{.id = QStringLiteral("un-piece"), .name = QStringLiteral("حبة"), .nameEn = QStringLiteral("Piece")});
        seedCategory(d, Category{.id = QStringLiteral("cat-drinks"), .name = QStringLiteral("مشروبات")});
        // Item 1, for example, is "it-1" with the sale unit "it-1-u", the barcode "B1", a stock of
        // 10 and a price of 2.5. The tests rely on these ids and values.
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("it-%1").arg(i);
            // The last has an English name too, for the English list of rows left out.
            seedItem(d, Item{.id = id, .name = QStringLiteral("صنف %1").arg(i),
                             .nameEn = i == 2 ? std::optional(QStringLiteral("Goods 2")) : std::nullopt,
                             .unit = id + QStringLiteral("-u"),
                             .qty = 10, .category = QStringLiteral("cat-drinks"),
                             .units = {ItemUnit{.id = id + QStringLiteral("-u"), .item = id,
                                                .unitId = QStringLiteral("un-piece"),
                                                .serialNo = QStringLiteral("B%1").arg(i), .qty = 1, .price = 2.5}}});
        }
        // Exported before a test changes anything, so the file keeps the seeded values whatever is
        // done to the database later.
        const auto path = ExportService(storesOf(service())).exportCatalog(
            User{.roles = {QStringLiteral("settingsManage")}}, m_dir.filePath(QStringLiteral("files")), QStringLiteral("shop"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty file path.
        ASSERT_TRUE(path.has_value());
        m_file = *path;
    }

    ImportPreviewScreen* open(const QString& file)
    {
        // The first call creates the administrator. A later call in the same test opens a new
        // window and signs the same account in again instead of adding a second one.
        if (!m_admin) {
            m_admin = openAsAdministrator();
        } else {
            openWindow(QStringLiteral("/device-mode"));
            app().setUser(*m_admin);
        }
        // One fixed size for both languages, so their pictures can be compared.
        window().resize(kScreen);
        app().setPendingImportFile(file);
        EXPECT_TRUE(navigator().push(QStringLiteral("/import-preview")));
        auto* screen = topAs<ImportPreviewScreen>();
        EXPECT_NE(screen, nullptr);
        if (screen) {
            // Both a preview and an error end the loading, so the caller has to assert which of
            // the two it got.
            EXPECT_TRUE(QTest::qWaitFor([&] { return screen->view() != View::Loading; }, 10000));
        }
        return screen;
    }

    // Clicks the option's mark, which stands on the right in Arabic.
    static void choose(ImportPreviewScreen* screen, ConflictResolution resolution)
    {
        // Qt takes a click on a radio button only over its mark and text, so the middle of a wide
        // one can miss. The click lands 8 pixels from the reading edge: on a button 200 wide, at 8
        // in English and at 192 in Arabic.
        QRadioButton* button = screen->option(resolution);
        const int x = button->isRightToLeft() ? button->width() - 8 : 8;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(x, button->height() / 2));
    }

    static QString textOf(QWidget* root, const char* name)
    {
        // A label that is not found gives an empty text, so the comparison fails instead of the
        // test crashing.
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    QString m_file;
    std::optional<User> m_admin;
};

TEST_F(ImportPreviewScreenTest, ImportsWithTheChosenResolutionAndGoesHome)
{
    ImportPreviewScreen* screen = open(m_file);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), View::Preview);
    // The header's counts: categories, items, sale units, units.
    EXPECT_EQ(textOf(screen, "importCount0"), QStringLiteral("1"));
    EXPECT_EQ(textOf(screen, "importCount1"), QStringLiteral("3"));
    EXPECT_EQ(textOf(screen, "importCount2"), QStringLiteral("3"));
    EXPECT_EQ(textOf(screen, "importCount3"), QStringLiteral("1"));
    EXPECT_TRUE(textOf(screen, "importFrom").endsWith(QStringLiteral(": متجر")));

    choose(screen, ConflictResolution::Replace);
    EXPECT_EQ(screen->resolution(), ConflictResolution::Replace);
    // Changed after the export: the database now says 9 and the file 2.5. Without this difference
    // the price read at the end could not show that the row was replaced.
    db().execute(QStringLiteral("UPDATE item_units SET price = 9 WHERE id = 'it-1-u'"));

    // At every step the options are locked and the progress card stands in for the buttons.
    QStringList steps;
    // The screen is also the context object, so the connection ends with it. `steps` is declared
    // outside because the lambda fills it by reference.
    QObject::connect(screen, &ImportPreviewScreen::progressed, screen, [&] {
        steps << screen->progressText();
        EXPECT_TRUE(screen->importing());
        EXPECT_FALSE(screen->option(ConflictResolution::KeepBoth)->isEnabled());
        EXPECT_FALSE(screen->option(ConflictResolution::Replace)->isEnabled());
        EXPECT_TRUE(screen->progressCard()->isVisible());
        EXPECT_FALSE(screen->startButton()->isVisible());
    });
    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(screen->view() == View::Result, 10000);
    // The whole list is compared, so a phase that is repeated, skipped or out of order fails.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Importing..."), QStringLiteral("Reading file..."),
                                  QStringLiteral("Validating data..."), QStringLiteral("Importing records...")}));

    ASSERT_TRUE(screen->result() && screen->result()->succeeded);
    // One unit, one category and three items make 5. Counting the three sale units on their own
    // would give 8.
    EXPECT_EQ(screen->result()->replaced, 1 + 1 + 3);
    EXPECT_EQ(textOf(screen, "resultReplacedValue"), QStringLiteral("5"));
    EXPECT_EQ(textOf(screen, "resultItemsValue"), QStringLiteral("0"));
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT price FROM item_units WHERE id = 'it-1-u'")))["price"], 2.5);
    // The stock is neither added up, 10 + 10 = 20, nor cleared by the replacement.
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'it-1'")))["qty"], 10.0);
    // The file is forgotten once the import has succeeded, before Done is pressed.
    EXPECT_FALSE(app().pendingImportFile().has_value());

    QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
}

TEST_F(ImportPreviewScreenTest, ABrokenFileShowsWhyAndEveryWayOutGoesHome)
{
    QByteArray bytes;
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // One digit in a name changes and the length stays the same. The file is still well-formed
    // JSON, so the checksum is what gives it away.
    bytes.replace("صنف 1", "صنف 7");
    // Written under another name, because the second half of the test needs the sound file.
    const QString broken = m_dir.filePath(QStringLiteral("broken.tpos"));
    {
        // The block ends the life of the QFile, which writes out its buffer and closes it before
        // the screen reads the file.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ImportPreviewScreen* screen = open(broken);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), View::Error);
    EXPECT_EQ(textOf(screen, "importErrorText"), QStringLiteral("File corrupted: checksum mismatch"));
    QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
    EXPECT_FALSE(app().pendingImportFile().has_value());

    // Cancel from the preview forgets the file too.
    screen = open(m_file);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), View::Preview);
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
    EXPECT_FALSE(app().pendingImportFile().has_value());
    // Still the three seeded items: neither the refused file nor the cancelled preview has written
    // any.
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM items")))["n"], 3);
}

TEST_F(ImportPreviewScreenTest, PreviewAndResultInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        // Stored before open, so that the new window comes up in this language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        ImportPreviewScreen* screen = open(m_file);
        ASSERT_TRUE(screen);
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("import-preview"), QString::fromLatin1(code)));
        // The copies take the name "(2)", but their barcodes belong to the stored items, so none
        // is kept. That is why the Arabic round, over the same database, meets "(2)" again and not
        // a higher number.
        choose(screen, ConflictResolution::KeepBoth);
        // Confirms that the click met the mark before the import starts with whatever is chosen.
        ASSERT_EQ(screen->resolution(), ConflictResolution::KeepBoth) << code;
        QTest::mouseClick(screen->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->view() == View::Result, 10000);
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("import-result"), QString::fromLatin1(code)));
        // Every item's barcode is taken: each item is listed with its sale unit, in the
        // page's language, and the list can be kept as text.
        const bool english = QLatin1String(code) == QLatin1String("en");
        auto* list = screen->findChild<QPlainTextEdit*>(QStringLiteral("resultErrorList"));
        ASSERT_TRUE(list) << code;
        const QStringList lines = list->toPlainText().split(QLatin1Char('\n'));
        // Three items with two lines each, one for the refused sale unit and one for the item left
        // without any, make 6. The unit and the category add no line.
        EXPECT_EQ(lines.size(), 6) << code;
        // Kept beside the stored one, the item was named "(2)".
        const QString firstItem = english ? QStringLiteral("صنف 0 (2)") : isolated(QStringLiteral("صنف 0 (2)"), true);
        EXPECT_TRUE(lines.contains(english ? QStringLiteral("Sale unit صنف 0 (2): Serial number already exists: B0")
                                           : QStringLiteral("وحدة بيع ") + firstItem + QStringLiteral(": الرقم التسلسلي مستخدم مسبقاً: ") +
                                                 isolated(QStringLiteral("B0"), true)))
            << ss(list->toPlainText());
        EXPECT_TRUE(lines.contains(english ? QStringLiteral("Item صنف 0 (2): None of its sale units could be taken: the item could not be sold.")
                                           : QStringLiteral("صنف ") + firstItem +
                                                 QStringLiteral(": لم تُقبل أي وحدة بيع له: لا يمكن بيع الصنف.")))
            << ss(list->toPlainText());
        // A row with an English name is named by it on the English page.
        EXPECT_EQ(list->toPlainText().contains(QStringLiteral("Goods 2")), english) << ss(list->toPlainText());
        // Each line starts at the margin of the page's reading side.
        const int ragged = raggedStart(list, english ? Qt::LeftToRight : Qt::RightToLeft);
        // Measured from the left in English and from the right in Arabic. A value from 0 to 12 is
        // accepted, and a negative one fails.
        EXPECT_GE(ragged, 0) << code;
        EXPECT_LE(ragged, 12) << code;
        const QString saved = m_dir.filePath(QStringLiteral("errors-%1.txt").arg(QLatin1String(code)));
        // Answers in place of a file dialog, which would wait for a person. It holds `saved` by
        // reference, so it serves this round alone.
        screen->setSavePathChooser([&](QWidget*, const QString&) { return std::optional<QString>(saved); });
        ASSERT_TRUE(screen->saveProblemsButton());
        QTest::mouseClick(screen->saveProblemsButton(), Qt::LeftButton);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << code;
        // The file is the list exactly as shown, isolating marks included, closed by one line
        // break.
        EXPECT_EQ(QString::fromUtf8(file.readAll()), list->toPlainText() + QLatin1Char('\n'));
        // The screen and its list go with the window, so their pointers end here; the next round
        // opens a new window in the other language.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
