// Pictures of the data management page, the export dialog, the import authorisation
// screen and the update banner in both languages at 1366 × 768, for a person to look at.
#include "../catalogue/products_shop.h"
#include "../screenshot_support.h"

#include "korval_pos/providers/update_checker.h"
#include "korval_pos/screens/catalogue/import_auth_screen.h"
#include "korval_pos/screens/settings/data_management_page.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/widgets/settings/data_export_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QLineEdit>
#include <QTemporaryDir>

namespace korval::test {
namespace {

// Makes one pass per language in which the steps feed each other: the catalogue exported through
// the dialog is the file the import screen then opens, and a second window is built around an
// UpdateChecker for the banner. PublishedVersion answers that checker with a fixed 2.1.0, so no
// network is involved. The stock, the user and the export folder are made once before the loop and
// serve both passes.
class PublishedVersion : public UpdateSource {
public:
    // Calls done before returning, so check() has its answer without any waiting.
    void fetchLatestVersion(std::function<void(std::optional<QString>)> done) override { done(QStringLiteral("2.1.0")); }
};

class DataManagementScreenshots : public ProductsShop {
protected:
    void shoot(const QString& name, const QString& code)
    {
        QTest::qWait(1500);  // the entrances have played
        EXPECT_TRUE(saveScreenshot(window(), name, code)) << ss(name);
    }
};

TEST_F(DataManagementScreenshots, PageDialogImportAndBannerInBothLanguages)
{
    stockTheShop();
    const User admin = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"), roles::allRoles());
    QTemporaryDir exports;
    QString exported;
    for (const char* language : {"en", "ar"}) {
        const QString code = QString::fromLatin1(language);
        settings().setString(QStringLiteral("locale"), code);
        openWindow(QStringLiteral("/login"));
        window().resize(kScreen);
        app().setUser(admin);
        ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* settingsScreen = topAs<SettingsScreen>();
        ASSERT_TRUE(settingsScreen->selectPage(6));
        auto* page = qobject_cast<DataManagementPage*>(settingsScreen->currentPage());
        ASSERT_TRUE(page);
        // exported is captured by reference: it is still empty in the first pass when the pickers
        // are set, and holds the new file's path by the time the import asks for it.
        page->setPickers({.catalogueFile = [&](QWidget*, const QString&) { return exported; },
                          .folder = [&](QWidget*, const QString&, const QString&) { return exports.path(); },
                          .showInFolder = [](const QString&) {}});

        page->openExport();
        auto* dialog = qobject_cast<DataExportDialog*>(window().modals().topCard());
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }, 3000));
        dialog->chooseFolder();
        // The language code keeps the two names apart (catalog_20250307_en and
        // catalog_20250307_ar), so the second export meets no existing file and no replace
        // question comes up.
        dialog->nameField()->setText(QStringLiteral("catalog_20250307_") + code);
        shoot(QStringLiteral("export"), code);
        dialog->exportCatalogue();
        // The dialog closes itself when the export is done, so the file is there for the import
        // below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
        // The name was typed without an ending and the dialog adds ".tpos", so the path has to add
        // it too.
        exported = exports.filePath(QStringLiteral("catalog_20250307_") + code + QStringLiteral(".tpos"));
        shoot(QStringLiteral("data-management"), code);

        // Signs the user out first, so the import screen is pictured with nobody signed in.
        app().setUser(std::nullopt);
        page->startImport();
        auto* importing = topAs<ImportAuthScreen>();
        ASSERT_TRUE(importing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !importing->isLoading(); }, 5000));
        QTest::keyClicks(importing->passwordField(), QStringLiteral("secret"));
        shoot(QStringLiteral("import-auth"), code);
        m_window.reset();

        UpdateChecker checker(std::make_unique<PublishedVersion>(), m_dir.filePath(QStringLiteral("version.txt")));
        // Has to be written before check() runs; 2.0.11 is older than the published 2.1.0, which
        // is what brings up the banner.
        writeFile(m_dir.filePath(QStringLiteral("version.txt")), QByteArray("2.0.11"));
        checker.check();
        openWindow(QStringLiteral("/login"));
        app().setUser(admin);
        // Replaces the window that openWindow made with one that is handed the checker. The user
        // is already set, as this window starts on "/home".
        m_window = std::make_unique<MainWindow>(*m_services.app, *m_services.printing, QStringLiteral("/home"), &checker);
        m_window->resize(kScreen);
        m_window->show();
        shoot(QStringLiteral("update-banner"), code);
        // The window holds a pointer to checker, a local of this loop body, so it has to be
        // destroyed before checker goes out of scope.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
