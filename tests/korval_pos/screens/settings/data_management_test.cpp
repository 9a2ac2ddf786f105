// The data management page in the settings over a real shop: the export dialog writes
// the catalogue file where the user says, refuses names no file can have, asks before
// replacing a file, and the import action hands the picked file to "/import".
#include "../catalogue/products_shop.h"

#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/catalogue/import_auth_screen.h"
#include "korval_pos/screens/settings/data_management_page.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/export_service.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/settings/data_export_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace korval::test {
namespace {

// Exports and imports through the page's own buttons, with the system's file dialogs replaced by
// functions that answer from the fixture's members. openPage installs those functions, openDialog
// brings the export dialog to the point where a name can be given, and exportAs gives it. The
// tests then look at the real files in a temporary folder, at the current route and at the paths
// handed to the file manager.
class DataManagementTest : public ProductsShop {
protected:
    // Meant to be called once per test, because it also stocks the shop and adds the admin.
    DataManagementPage* openPage()
    {
        stockTheShop();
        openWindow(QStringLiteral("/login"));
        app().setUser(addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles()));
        EXPECT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* settings = topAs<SettingsScreen>();
        EXPECT_TRUE(settings->selectPage(6));
        auto* page = qobject_cast<DataManagementPage*>(settings->currentPage());
        EXPECT_TRUE(page);
        // The functions read the members when they are called, so a test can set pickedFile long
        // after the page was opened.
        page->setPickers({.catalogueFile = [this](QWidget*, const QString&) { return pickedFile; },
                          .folder = [this](QWidget*, const QString&, const QString&) { return m_folder.path(); },
                          .showInFolder = [this](const QString& file) { shownInFolder << file; }});
        return page;
    }

    // The dialog opened by "Export Data", its preview read, the export folder chosen.
    DataExportDialog* openDialog(DataManagementPage* page)
    {
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        auto* dialog = qobject_cast<DataExportDialog*>(window().modals().topCard());
        EXPECT_TRUE(dialog);
        // The preview loads in the background, so the event loop has to run until it is there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }, 3000));
        QTest::mouseClick(dialog->locationButton(), Qt::LeftButton);
        return dialog;
    }

    // Returns right after the click without waiting, because the outcome differs: the dialog may
    // close, show an error or put a question on top. The caller waits for the one it expects.
    void exportAs(DataExportDialog* dialog, const QString& name)
    {
        dialog->nameField()->setText(name);
        QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    }

    // Hidden files are listed too, so a leftover whose name starts with a dot would fail the
    // comparisons.
    QStringList folderFiles() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

    // Has to stay above m_folder, whose initialiser uses it: members are built in the order of
    // their declaration and destroyed in reverse.
    QTemporaryDir m_root;
    // The blanks and quotes in the name put a path through export and import that breaks if it is
    // split or quoted wrongly. Qt replaces the XXXXXX with random letters.
    QTemporaryDir m_folder{m_root.filePath(QStringLiteral("exports of 'the shop' XXXXXX"))};
    // Null until a test sets it, which stands for a file dialog the user cancelled.
    QString pickedFile;
    QStringList shownInFolder;
};

TEST_F(DataManagementTest, ExportWritesTheFileAndItsFolderOpens)
{
    DataManagementPage* page = openPage();
    DataExportDialog* dialog = openDialog(page);
    // The expected numbers come from the same stores the page works on, so the test need not
    // change when the stocked goods do.
    const Outcome<ExportMetadata> counts = ExportService(shellServicesOf(service(), *m_services.printing).stores).getExportPreview();
    ASSERT_TRUE(counts);
    EXPECT_EQ(dialog->count(0)->text(), QString::number(counts->categoriesCount));
    EXPECT_EQ(dialog->count(1)->text(), QString::number(counts->itemsCount));
    EXPECT_EQ(dialog->count(2)->text(), QString::number(counts->itemUnitsCount));
    EXPECT_EQ(dialog->count(3)->text(), QString::number(counts->unitsCount));
    EXPECT_EQ(dialog->nameField()->text(), DataExportDialog::defaultName(QDate::currentDate()));
    // A fixed date pins the format: 7 March 2025 gives 20250307, with month and day padded to two
    // digits.
    EXPECT_EQ(DataExportDialog::defaultName(QDate(2025, 3, 7)), QStringLiteral("catalog_20250307"));

    // The ending is typed here, and the folder check below shows that it is not added a second
    // time.
    exportAs(dialog, QStringLiteral("weekly.tpos"));
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("weekly.tpos"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("weekly.tpos")});
    EXPECT_FALSE(page->exportResult()->isHidden());
    EXPECT_TRUE(page->exportResultText()->text().contains(QStringLiteral("Export Successful")));
    EXPECT_TRUE(page->exportResultText()->text().contains(file));
    QTest::mouseClick(page->openFolderButton(), Qt::LeftButton);
    // The page hands over the full path of the file, not just its folder.
    EXPECT_EQ(shownInFolder, QStringList{file});

    // What was written reads back as this shop's catalogue on the import screen.
    pickedFile = file;
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    ASSERT_EQ(navigator().topName(), QStringLiteral("/import"));
    auto* importing = topAs<ImportAuthScreen>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !importing->isLoading(); }, 5000));
    // The screen's own error text is added to a failure, since a file that cannot be read would
    // otherwise show up only as a wrong count.
    EXPECT_EQ(importing->categoriesCount()->text(), QString::number(counts->categoriesCount))
        << importing->errorText()->text().toStdString();
    EXPECT_EQ(importing->itemsCount()->text(), QString::number(counts->itemsCount));
}

TEST_F(DataManagementTest, NamesNoFileCanHaveAreRefusedWritingNothing)
{
    DataExportDialog* dialog = openDialog(openPage());
    // An empty name has its own hint under the field; the names in the loop below are reported
    // through errorText instead.
    exportAs(dialog, QString());
    EXPECT_FALSE(dialog->nameHint()->isHidden());
    EXPECT_EQ(dialog->nameHint()->text(), QStringLiteral("Please enter a file name"));
    // Covers both slashes, a control character, dots alone, blanks alone, the two mixed, and 121
    // characters, one more than allowed.
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("tab\tname"),
                                QStringLiteral("..."), QStringLiteral("   "), QStringLiteral(". ."), QString(121, u'x')}) {
        exportAs(dialog, name);
        EXPECT_EQ(dialog->errorText()->text(), QStringLiteral("Invalid file name")) << name.toStdString();
        // A refusal leaves the dialog open on top, which is also what lets the loop go on using
        // it.
        EXPECT_TRUE(window().modals().topCard() == dialog) << name.toStdString();
    }
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u',').toStdString();
    // The longest name allowed is written.
    exportAs(dialog, QString(120, u'x'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
    // The limit counts the typed name without its ending: 120 characters pass although the file
    // name comes to 125.
    EXPECT_EQ(folderFiles(), QStringList{QString(120, u'x') + QStringLiteral(".tpos")});
}

TEST_F(DataManagementTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    DataExportDialog* dialog = openDialog(openPage());
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("catalog_x.tpos"));
    // The content "old" serves as a marker that tells an untouched file from a replaced one.
    writeFile(file, QByteArray("old"));

    exportAs(dialog, QStringLiteral("catalog_x"));
    // The name was typed without an ending, yet it collides with catalog_x.tpos, so the check is
    // made on the completed name.
    auto* question = qobject_cast<ConfirmDialog*>(window().modals().topCard());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->question(), QStringLiteral("A file named catalog_x.tpos already exists. Replace it?"));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    // Cancel leads back to the export dialog rather than closing it, and the second attempt uses
    // that same dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == dialog; }, 3000));
    EXPECT_EQ(readFile(file), QStringLiteral("old"));

    exportAs(dialog, QStringLiteral("catalog_x"));
    question = qobject_cast<ConfirmDialog*>(window().modals().topCard());
    ASSERT_TRUE(question);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
    // An export begins with a brace, so the first character is enough to tell it from "old".
    EXPECT_TRUE(readFile(file).startsWith(u'{'));
    // No second file is left beside the new one, not even a hidden one.
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("catalog_x.tpos")});
}

TEST_F(DataManagementTest, ImportWaitsForAPickedFile)
{
    DataManagementPage* page = openPage();
    // pickedFile is still null, so this click acts as a cancelled choice: the route stays and no
    // file is pending.
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    EXPECT_EQ(navigator().topName(), QStringLiteral("/settings"));
    EXPECT_FALSE(app().pendingImportFile().has_value());

    // This file is never created. The page passes the path on without needing it to exist; reading
    // it is left to the import screen.
    pickedFile = m_folder.filePath(QStringLiteral("from head office.tpos"));
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    EXPECT_EQ(navigator().topName(), QStringLiteral("/import"));
    EXPECT_EQ(app().pendingImportFile(), pickedFile);
}

}  // namespace
}  // namespace korval::test
