// The printers page and the printer form driven by mouse and keys on the fixture shop (a
// real database file), over a stand-in list of the system's queues and a stand-in
// printing program that records its arguments: the stored rows, the one primary
// printer, the test page really handed over, the delete texts, and the kitchen tickets
// of a cash sale routed by the categories stored here.
#include "../../providers/sell_shop_fixture.h"
#include "../screenshot_support.h"
#include "pdf_probe.h"

#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/checkout.h"
#include "korval_pos/screens/settings/printer_form.h"
#include "korval_pos/screens/settings/printers_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/elided_label.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/settings/category_selection_dialog.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QAbstractItemView>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

const std::vector<SystemPrinter> kShopQueues{{QStringLiteral("Front desk"), QStringLiteral("front")},
                                             {QStringLiteral("Kitchen 80mm"), QStringLiteral("kitchen_80")}};

class PrintersSettingsTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        db().executeScript(QStringLiteral(
            "INSERT INTO categories (id, name, nameEn, type) VALUES ('c1', 'مشويات', 'Grill', 'goods');"
            "INSERT INTO categories (id, name, nameEn, type) VALUES ('c2', 'بار', 'Bar', 'goods');"
            "INSERT INTO categories (id, name, nameEn, type) VALUES ('c3', 'مخبز', 'Bakery', 'goods');"));
        // The printing program as the shop has it, but writing down what it was handed:
        // one line per run and a copy of the file, and a refusal while the "offline" file
        // exists.
        m_program = m_dir.filePath(QStringLiteral("pos_printer"));
        writeFile(m_program, "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "[ -f \"$dir/offline\" ] && { echo 'printer offline' >&2; exit 3; }\n"
                             "n=$(cat \"$dir/runs.txt\" 2>/dev/null | wc -l)\n"
                             "cp \"$1\" \"$dir/run$n.pdf\"\n"
                             "echo \"$#|$1|$2\" >> \"$dir/runs.txt\"\n");
        QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_printerProgram = std::make_unique<ExternalPrinterProgram>(m_program, 20000);
        printerProgram = m_printerProgram.get();
    }

    PrintService& printing() { return *m_services.printing; }
    SystemPrinters& systemPrinters() { return printing().systemPrinters(); }

    // The printers page as a manager opens it, over the shop's queues.
    PrintersSettings* openPage(std::vector<SystemPrinter> queues = kShopQueues, int listDelayMs = 0)
    {
        openWindow(QStringLiteral("/login"));
        systemPrinters().setReader(SystemPrinters::fixed(std::move(queues), listDelayMs));
        app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal%1").arg(++m_users), QStringLiteral("Pass-1"),
                              {QStringLiteral("settingsManage"), QStringLiteral("sell")}));
        EXPECT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* screen = topAs<SettingsScreen>();
        if (!screen || !screen->selectPage(SettingsScreen::kPrinterSettingsIndex)) return nullptr;
        return qobject_cast<PrintersSettings*>(screen->currentPage());
    }
    template <class T>
    T* topDialog()
    {
        return qobject_cast<T*>(window().modals().topCard());
    }
    // The form the button opened, once the system's list has answered.
    PrinterForm* formFrom(QPushButton* opener)
    {
        QTest::mouseClick(opener, Qt::LeftButton);
        auto* form = topDialog<PrinterForm>();
        if (form) { EXPECT_TRUE(QTest::qWaitFor([&] { return systemPrinters().isLoaded() && !systemPrinters().isReading(); }, 5000)); }
        return form;
    }
    // Picks the listed queue at `index` in the drop-down, as the user does.
    void chooseQueue(PrinterForm* form, int index)
    {
        QComboBox* combo = form->addressField()->combo();
        emit combo->activated(index);
    }
    void tickCategories(PrinterForm* form, const std::vector<int>& rows)
    {
        QTest::mouseClick(form->selectCategoriesButton(), Qt::LeftButton);
        auto* dialog = topDialog<CategorySelectionDialog>();
        ASSERT_TRUE(dialog);
        for (int row : rows) QTest::mouseClick(dialog->row(row), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return topDialog<PrinterForm>() == form; }, 3000));
    }
    // Fills and saves a new printer; the form closes with it stored.
    void addPrinter(PrintersSettings* page, const QString& name, int queue, int paper, bool primary,
                    const std::vector<int>& categoryRows)
    {
        PrinterForm* form = formFrom(page->addButton());
        ASSERT_TRUE(form);
        QTest::keyClicks(form->nameField(), name);
        chooseQueue(form, queue);
        QTest::mouseClick(form->typeTile(paper), Qt::LeftButton);
        if (primary) QTest::mouseClick(form->primarySwitch(), Qt::LeftButton);
        if (!categoryRows.empty()) tickCategories(form, categoryRows);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !topDialog<PrinterForm>(); }, 3000));
    }
    // The category dialog lists every category in stored order; this one's row.
    int categoryRow(const QString& id)
    {
        const std::vector<Category> all = service().categoryHelper->findCategories({});
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].id == id) return static_cast<int>(i);
        return -1;
    }
    Json printerRow(const QString& name)
    {
        return db().queryOne(QStringLiteral("SELECT * FROM pos_printers WHERE name = ?"), {jText(name)}).value_or(Json());
    }
    QStringList floatingTexts()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>()) texts << m->text();
        return texts;
    }
    bool waitForFloating(const QString& text)
    {
        return QTest::qWaitFor([&] { return floatingTexts().contains(text); }, 10000);
    }
    // The program's runs as (argument count, file, address).
    std::vector<QStringList> runs()
    {
        std::vector<QStringList> out;
        for (const QString& line : readFile(m_dir.filePath(QStringLiteral("runs.txt"))).split(QLatin1Char('\n')))
            if (!line.isEmpty()) out.push_back(line.split(QLatin1Char('|')));
        return out;
    }
    void setOffline(bool offline)
    {
        const QString flag = m_dir.filePath(QStringLiteral("offline"));
        if (offline) writeFile(flag, "1");
        else QFile::remove(flag);
    }

    QString m_program;
    std::unique_ptr<ExternalPrinterProgram> m_printerProgram;
    int m_users = 0;
};

// Kitchen (80 mm, Grill and Bar) and Front (A4, primary) added through the form; then
// Kitchen made primary from its card keeps its categories and takes the flag alone.
TEST_F(PrintersSettingsTest, PrintersAddedThroughTheFormAndTheOnePrimaryMoved)
{
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->showsEmptyView());
    addPrinter(page, QStringLiteral("  Kitchen  "), 1, 0, false, {categoryRow("c1"), categoryRow("c2")});
    addPrinter(page, QStringLiteral("Front"), 0, 1, true, {});

    const Json kitchen = printerRow(QStringLiteral("Kitchen"));
    ASSERT_TRUE(kitchen.is_object());
    EXPECT_EQ(kitchen["categories"], "c1,c2");
    EXPECT_EQ(kitchen["address"], "kitchen_80");
    EXPECT_EQ(kitchen["type"], "80mm");
    EXPECT_EQ(kitchen["isPrimary"], 0);
    EXPECT_TRUE(kitchen["kind"].is_null());
    const Json front = printerRow(QStringLiteral("Front"));
    EXPECT_EQ(front["type"], "A4");
    EXPECT_EQ(front["address"], "front");
    EXPECT_EQ(front["isPrimary"], 1);
    EXPECT_EQ(front["categories"], "");

    ASSERT_EQ(page->printers().size(), 2u);
    const int k = page->printers()[0].name == QLatin1String("Kitchen") ? 0 : 1;
    const int f = 1 - k;
    EXPECT_EQ(page->chipTexts(k), (QStringList{"Grill", "Bar"}));
    EXPECT_EQ(page->cardText(k, "printerAddress"), QStringLiteral("kitchen_80"));
    EXPECT_EQ(page->cardText(k, "printerType"), QStringLiteral("Type: 80mm"));
    EXPECT_TRUE(page->cardText(k, "primaryBadge").isEmpty());
    EXPECT_EQ(page->cardText(f, "primaryBadge"), QStringLiteral("PRIMARY"));
    EXPECT_FALSE(page->cardButton(f, "setPrimary"));

    QTest::mouseClick(page->cardButton(k, "setPrimary"), Qt::LeftButton);
    EXPECT_TRUE(waitForFloating(QStringLiteral("✓  Kitchen set as primary printer")));
    const auto primaries = db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM pos_printers WHERE isPrimary = 1"));
    EXPECT_EQ((*primaries)["n"], 1);
    EXPECT_EQ(printerRow(QStringLiteral("Kitchen"))["isPrimary"], 1);
    EXPECT_EQ(printerRow(QStringLiteral("Kitchen"))["categories"], "c1,c2");
    EXPECT_EQ(printerRow(QStringLiteral("Front"))["isPrimary"], 0);
    // The next document already goes to the new primary printer.
    ASSERT_TRUE(app().primaryPrinter());
    EXPECT_EQ(app().primaryPrinter()->name, QStringLiteral("Kitchen"));
    const int kitchenNow = page->printers()[0].name == QLatin1String("Kitchen") ? 0 : 1;
    EXPECT_EQ(page->cardText(kitchenNow, "primaryBadge"), QStringLiteral("PRIMARY"));
    EXPECT_EQ(page->chipTexts(kitchenNow), (QStringList{"Grill", "Bar"}));

    // Editing shows what is stored: the queue chosen, the categories, the section for a
    // primary printer too.
    PrinterForm* form = formFrom(page->cardButton(kitchenNow, "editPrinter"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Edit Printer"));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Update"));
    EXPECT_EQ(form->address(), QStringLiteral("kitchen_80"));
    EXPECT_EQ(form->addressField()->combo()->currentText(), QStringLiteral("Kitchen 80mm"));
    EXPECT_TRUE(form->categoriesSection()->isVisible());
    EXPECT_EQ(form->categoriesSummary()->text(), QStringLiteral("2 categories selected"));
    EXPECT_EQ(form->chipTexts(), (QStringList{"Grill", "Bar"}));
    QTest::mouseClick(form->primarySwitch(), Qt::LeftButton);  // the switch leaves the categories alone
    EXPECT_EQ(form->selectedCategories(), (QStringList{"c1", "c2"}));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
}

// Only a listed queue and a name are saved; a stored queue the system no longer lists
// shows no choice and is neither tested nor saved until one is chosen; a store that
// fails says "Error saving data" and keeps the form as typed.
TEST_F(PrintersSettingsTest, FormRefusesUntilANameAndAListedQueueAreChosen)
{
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")}),
        PosPrinter{.name = QStringLiteral("Old bar"), .address = QStringLiteral("old_queue"), .type = QStringLiteral("80mm")}));
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);

    PrinterForm* form = formFrom(page->addButton());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Add Printer"));
    QTest::keyClicks(form->nameField(), QStringLiteral("   "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->nameError(), QStringLiteral("Field is required"));
    EXPECT_EQ(form->addressError(), QStringLiteral("Please select printer address first"));
    QTest::mouseClick(form->testButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForFloating(QStringLiteral("Please select printer address first")));
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !topDialog<PrinterForm>(); }, 3000));
    form = formFrom(page->cardButton(0, "editPrinter"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->addressField()->combo()->currentIndex(), -1);
    EXPECT_TRUE(form->address().isEmpty());
    QTest::mouseClick(form->testButton(), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->addressError(), QStringLiteral("Please select printer address first"));
    QTest::qWait(300);
    EXPECT_TRUE(runs().empty());  // nothing went to the vanished queue
    EXPECT_EQ(printerRow(QStringLiteral("Old bar"))["address"], "old_queue");

    // A store that fails: the fixed text, the form as typed.
    db().execute(QStringLiteral("ALTER TABLE pos_printers RENAME TO pos_printers_away"));
    chooseQueue(form, 0);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForFloating(QStringLiteral("Error saving data")));
    EXPECT_EQ(topDialog<PrinterForm>(), form);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Old bar"));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    db().execute(QStringLiteral("ALTER TABLE pos_printers_away RENAME TO pos_printers"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !topDialog<PrinterForm>(); }, 3000));
    EXPECT_EQ(printerRow(QStringLiteral("Old bar"))["address"], "front");
}

// The form is usable at once while the system takes its time to list its queues, and
// fills the choice when the answer comes.
TEST_F(PrintersSettingsTest, TheFormOpensBeforeTheSystemAnswersAndFillsWhenItDoes)
{
    PrintersSettings* page = openPage(kShopQueues, 400);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    auto* form = topDialog<PrinterForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->addressField()->combo()->count(), 0);
    auto* notice = form->findChild<QLabel*>(QStringLiteral("systemPrintersNotice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("Reading the system's printers..."));
    QTest::keyClicks(form->nameField(), QStringLiteral("Bar"));  // typing goes on meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->addressField()->combo()->count() == 2; }, 5000));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(form->addressField()->combo()->itemText(1), QStringLiteral("Kitchen 80mm"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Bar"));

    // A system without queues says so, and nothing can be chosen.
    systemPrinters().setReader(SystemPrinters::fixed({}));
    QTest::mouseClick(form->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->addressField()->combo()->count() == 0; }, 5000));
    EXPECT_EQ(notice->text(), QStringLiteral("No printers are installed on this system"));
}

// "Test" hands a real test page to the program, on the form's queue or the card's, and
// says what the printer answered.
TEST_F(PrintersSettingsTest, TestPrintsARealPageAndSaysWhatThePrinterDid)
{
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    PrinterForm* form = formFrom(page->addButton());
    ASSERT_TRUE(form);
    chooseQueue(form, 1);
    QTest::mouseClick(form->testButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForFloating(QStringLiteral("✓  Printer test successful")));
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0][0], QStringLiteral("2"));
    EXPECT_TRUE(runs()[0][1].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(runs()[0][2], QStringLiteral("kitchen_80"));
    EXPECT_TRUE(db().query(QStringLiteral("SELECT * FROM pos_printers")).empty());  // a test saves nothing

    setOffline(true);
    QTest::mouseClick(form->testButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForFloating(QStringLiteral("Printer test failed")));
    setOffline(false);
    QTest::keyClicks(form->nameField(), QStringLiteral("Kitchen"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !topDialog<PrinterForm>(); }, 3000));

    for (auto* message : window().findChildren<FloatingMessage*>()) message->deleteLater();
    ASSERT_TRUE(QTest::qWaitFor([&] { return floatingTexts().isEmpty(); }, 2000));
    QTest::mouseClick(page->cardButton(0, "testPrinter"), Qt::LeftButton);
    ASSERT_TRUE(waitForFloating(QStringLiteral("✓  Printer test successful")));
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[1][2], QStringLiteral("kitchen_80"));

    // The queue removed from the system: the card's test asks for a queue instead.
    systemPrinters().setReader(SystemPrinters::fixed({kShopQueues.front()}));
    QTest::mouseClick(page->cardButton(0, "testPrinter"), Qt::LeftButton);
    EXPECT_TRUE(waitForFloating(QStringLiteral("Please select printer address first")));
    QTest::qWait(200);
    EXPECT_EQ(runs().size(), 2u);
}

TEST_F(PrintersSettingsTest, DeleteAsksFirstAndWarnsWhenThePrimaryGoes)
{
    const User manager = actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")});
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        manager, PosPrinter{.name = QStringLiteral("Front"), .address = QStringLiteral("front"), .type = QStringLiteral("A4"),
                            .isPrimary = true}));
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        manager, PosPrinter{.name = QStringLiteral("Kitchen"), .address = QStringLiteral("kitchen_80"),
                            .type = QStringLiteral("80mm"), .categories = {QStringLiteral("c1")}}));
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->printers().size(), 2u);

    struct Case {
        const char* name;
        bool confirm;
        QString question;
    };
    const QString warning = QStringLiteral("\n\nDocuments will not print until another printer is primary");
    const std::vector<Case> cases = {
        {"Kitchen", false, QStringLiteral("Are you sure you want to delete \"Kitchen\"?")},
        {"Front", true, QStringLiteral("Are you sure you want to delete \"Front\"?") + warning},
        {"Kitchen", true, QStringLiteral("Are you sure you want to delete \"Kitchen\"?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = -1;
        for (std::size_t i = 0; i < page->printers().size(); ++i)
            if (page->printers()[i].name == QLatin1String(c.name)) index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        QTest::mouseClick(page->cardButton(index, "deletePrinter"), Qt::LeftButton);
        auto* dialog = topDialog<ConfirmDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->question(), c.question);
        QTest::mouseClick(c.confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !topDialog<ConfirmDialog>(); }, 3000));
        EXPECT_EQ(printerRow(QString::fromLatin1(c.name)).is_object(), !c.confirm);
        if (c.confirm) { EXPECT_TRUE(waitForFloating(QStringLiteral("✓  Printer deleted successfully"))); }
    }
    EXPECT_TRUE(page->showsEmptyView());
    EXPECT_FALSE(app().primaryPrinter());  // documents no longer print until one is set

    // The warning in Arabic, the name kept in its own order.
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        manager, PosPrinter{.name = QStringLiteral("Front"), .address = QStringLiteral("front"), .type = QStringLiteral("A4"),
                            .isPrimary = true}));
    app().setLocale(QStringLiteral("ar"));
    page->load();
    QTest::mouseClick(page->cardButton(0, "deletePrinter"), Qt::LeftButton);
    auto* arabic = topDialog<ConfirmDialog>();
    ASSERT_TRUE(arabic);
    EXPECT_TRUE(arabic->question().startsWith(QStringLiteral("هل أنت متأكد من أنك تريد حذف ")));
    EXPECT_TRUE(arabic->question().endsWith(QStringLiteral("لن تُطبع المستندات حتى تُعيَّن طابعة رئيسية أخرى")));
    QTest::mouseClick(arabic->cancelButton(), Qt::LeftButton);
}

// Many printers: the first cards come with the page, the rest follow in order, and a
// drawing started meanwhile is not mixed with the older one.
// The system's printers open from a click anywhere on their box: its label, its value
// line or its icon, not only the thin line of the value.
TEST_F(PrintersSettingsTest, TheSystemPrinterListOpensFromAClickAnywhereOnItsBox)
{
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    window().resize(kScreen);
    AppDropdownField* field = nullptr;
    for (const char* where : {"label", "icon", "bottom edge"}) {
        SCOPED_TRACE(where);
        PrinterForm* form = formFrom(page->addButton());
        ASSERT_TRUE(form);
        field = form->addressField();
        QWidget* box = field->combo()->parentWidget();
        const QPoint at = QString::fromLatin1(where) == QLatin1String("label")  ? QPoint(box->width() / 2, 10)
                          : QString::fromLatin1(where) == QLatin1String("icon") ? QPoint(box->width() - 20, box->height() / 2)
                                                                                : QPoint(box->width() / 3, box->height() - 4);
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, box->mapTo(&window(), QStyle::visualPos(box->layoutDirection(), box->rect(), at)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->combo()->view()->isVisible(); }, 2000));
        EXPECT_EQ(field->combo()->count(), 2);
        field->combo()->hidePopup();
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !topDialog<PrinterForm>(); }, 3000));
    }
}

// A printer named by two hundred characters keeps every printer's actions on the page, in
// both languages: the name is cut with an ellipsis and shown whole on hover.
TEST_F(PrintersSettingsTest, ALongNameIsCutAndKeepsEveryActionOnThePage)
{
    const User manager = actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")});
    const QString longName = QStringLiteral("مطبخ ") + QString(195, QChar(0x628));  // the longest name a printer takes
    for (const QString& name : {longName, QStringLiteral("Front desk")})
        ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
            manager, PosPrinter{.name = name, .address = QStringLiteral("front"), .type = QStringLiteral("80mm")}));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        PrintersSettings* page = openPage();
        ASSERT_TRUE(page);
        window().setGeometry(QRect(QPoint(0, 0), kScreen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->card(1) != nullptr; }, 3000));
        QTest::qWait(200);
        const QRect inside(window().mapToGlobal(QPoint(0, 0)), window().size());
        for (int i = 0; i < 2; ++i) {
            for (const char* action : {"setPrimary", "editPrinter", "testPrinter", "deletePrinter"}) {
                QPushButton* button = page->cardButton(i, action);
                if (!button) continue;
                EXPECT_TRUE(button->isVisible()) << action;
                EXPECT_TRUE(inside.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << i << " " << action;
            }
            auto* name = page->card(i)->findChild<ElidedLabel*>(QStringLiteral("printerName"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), page->printers()[static_cast<std::size_t>(i)].name);
            const bool isLong = name->text() == longName;
            EXPECT_EQ(name->isElided(), isLong);
            EXPECT_EQ(name->toolTip(), isLong ? longName : QString());
        }
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("printers-long-name"), QString::fromLatin1(code)));
        m_window.reset();
    }
}

// Each card's action marks stand out from their buttons on the display, as the printer
// mark does: the pencil was a faint outline that read as a disabled button.
TEST_F(PrintersSettingsTest, EveryActionMarkOfACardIsDrawnPlainlyOnTheDisplay)
{
    const User manager = actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")});
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        manager, PosPrinter{.name = QStringLiteral("Front desk"), .address = QStringLiteral("front"), .type = QStringLiteral("80mm")}));
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    window().setGeometry(QRect(QPoint(0, 0), kScreen));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->card(0) != nullptr; }, 3000));
    QTest::qWait(200);
    for (const char* action : {"editPrinter", "testPrinter", "deletePrinter"}) {
        SCOPED_TRACE(action);
        QPushButton* button = page->cardButton(0, action);
        ASSERT_TRUE(button && button->isEnabled());
        const QImage shown = shownOnScreen(button);
        ASSERT_FALSE(shown.isNull());
        // The fill is the colour at the middle of the button's edge; the mark is what is far from it.
        const QRgb fill = shown.pixel(3, shown.height() / 2);
        int strong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                const int d = std::max({std::abs(qRed(p) - qRed(fill)), std::abs(qGreen(p) - qGreen(fill)),
                                        std::abs(qBlue(p) - qBlue(fill))});
                if (d >= 110) ++strong;
            }
        EXPECT_GE(strong, 20) << "only " << strong << " pixels of the mark stand out";
    }
}

TEST_F(PrintersSettingsTest, ManyPrintersAllGetTheirCardsInOrder)
{
    const User manager = actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")});
    const int count = static_cast<int>(PrintersSettings::kCardsAtOnce) * 2 + 3;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
            manager, PosPrinter{.name = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                                .address = QStringLiteral("q%1").arg(i), .type = QStringLiteral("80mm")}));
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    page->rebuild();  // twice in a row: only the newer drawing fills in
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->card(count - 1) != nullptr; }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(page->card(count), nullptr);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(page->cardText(i, "printerName"), page->printers()[static_cast<std::size_t>(i)].name) << i;
}

// A printer saved without categories is stored as one empty id: it shows no chip and
// its form starts with nothing chosen.
TEST_F(PrintersSettingsTest, APrinterWithoutCategoriesShowsNoChipAndChoosesNone)
{
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")}),
        PosPrinter{.name = QStringLiteral("Front"), .address = QStringLiteral("front"), .type = QStringLiteral("A4")}));
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->chipTexts(0), QStringList());
    PrinterForm* form = formFrom(page->cardButton(0, "editPrinter"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->selectedCategories(), QStringList());
    EXPECT_EQ(form->chipTexts(), QStringList());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
}

// The category dialog works on a copy: ticks append in the order made, Cancel keeps the
// form's selection, Done with nothing empties it; an id whose category is gone is kept
// and counted, but shows no empty chip.
TEST_F(PrintersSettingsTest, CategoryChoiceIsACopyUntilDone)
{
    ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(
        actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")}),
        PosPrinter{.name = QStringLiteral("Kitchen"), .address = QStringLiteral("kitchen_80"), .type = QStringLiteral("80mm"),
                   .categories = {QStringLiteral("gone"), QStringLiteral("c3")}}));
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->chipTexts(0), (QStringList{"Bakery"}));
    PrinterForm* form = formFrom(page->cardButton(0, "editPrinter"));
    ASSERT_TRUE(form);

    QTest::mouseClick(form->selectCategoriesButton(), Qt::LeftButton);
    auto* dialog = topDialog<CategorySelectionDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("2 selected"));
    EXPECT_TRUE(dialog->row(categoryRow("c3"))->isChecked());
    for (const char* id : {"c2", "c1"}) QTest::mouseClick(dialog->row(categoryRow(id)), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(dialog->row(categoryRow("c3")), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dialog->selection(), (QStringList{"gone", "c2", "c1"}));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return topDialog<PrinterForm>() == form; }, 3000));
    EXPECT_EQ(form->selectedCategories(), (QStringList{"gone", "c3"}));

    tickCategories(form, {categoryRow("c2"), categoryRow("c1"), categoryRow("c3")});
    EXPECT_EQ(form->selectedCategories(), (QStringList{"gone", "c2", "c1"}));
    EXPECT_EQ(form->chipTexts(), (QStringList{"Bar", "Grill"}));

    QTest::mouseClick(form->selectCategoriesButton(), Qt::LeftButton);
    dialog = topDialog<CategorySelectionDialog>();
    ASSERT_TRUE(dialog);
    for (const char* id : {"c2", "c1"}) QTest::mouseClick(dialog->row(categoryRow(id)), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("1 selected"));  // the gone one still counts
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return topDialog<PrinterForm>() == form; }, 3000));
    EXPECT_EQ(form->selectedCategories(), (QStringList{"gone"}));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
}

// The seam of this page with every sale: a cash sale of two Grill lines and one Bakery
// line, with order numbers on, prints the receipt once on Front (the primary) and one
// ticket on Kitchen (which lists Grill and Bar); nobody lists Bakery, so nothing more.
TEST_F(PrintersSettingsTest, ACashSalePrintsOnThePrimaryAndTicketsTheKitchenByCategory)
{
    PrintersSettings* page = openPage();
    ASSERT_TRUE(page);
    addPrinter(page, QStringLiteral("Kitchen"), 1, 0, false, {categoryRow("c1"), categoryRow("c2")});
    addPrinter(page, QStringLiteral("Front"), 0, 1, true, {});

    InvoiceOptionsDetails options = app().invoiceOptions();
    options.orderNoEnabled = true;
    options.orderNoCounter = 41;
    ASSERT_TRUE(app().setInvoiceOptions(options));
    SellItem tea = line(QStringLiteral("tea-piece"), 2);
    SellItem coffee = line(QStringLiteral("coffee-cup"), 1);
    SellItem cake = line(QStringLiteral("cake-piece"), 1);
    tea.category = coffee.category = QStringLiteral("c1");
    cake.category = QStringLiteral("c3");
    app().sellTabs().createTab();
    app().sellTabs().updateActiveTabItems({tea, cake, coffee});
    const QString tabId = app().sellTabs().activeTab()->id();

    Checkout checkout(app(), app().sellTabs(), storesOf(service()), printing());
    std::vector<CheckoutPrint> prints;
    QObject::connect(&checkout, &Checkout::printFinished, [&](const CheckoutPrint& p) { prints.push_back(p); });
    const User cashier{.id = QStringLiteral("u-cash"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
    ASSERT_TRUE(checkout.start(cashier, tabId, PaymentKind::Cash));
    const double total = checkout.grandTotal();
    EXPECT_DOUBLE_EQ(total, 51.75);
    const Outcome<Sell> sale = checkout.complete({.total = total, .cash = 60, .print = true});
    ASSERT_TRUE(sale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prints.empty() && printing().pendingJobs() == 0; }, 20000));
    EXPECT_TRUE(prints[0].printed);

    const std::vector<QStringList> handed = runs();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0][2], QStringLiteral("front"));
    EXPECT_EQ(handed[0][1], prints[0].documentPath);
    EXPECT_EQ(handed[1][2], QStringLiteral("kitchen_80"));
    EXPECT_NE(handed[1][1], handed[0][1]);
    const QString ticket = PdfProbe::fromFile(m_dir.filePath(QStringLiteral("run1.pdf"))).text();
    // The ticket is headed by its category, in whichever language the shop prints it.
    EXPECT_TRUE(ticket.contains(QStringLiteral("Grill")) || ticket.contains(QStringLiteral("مشويات"))) << ticket.toStdString();
    EXPECT_FALSE(ticket.contains(QStringLiteral("Bakery")) || ticket.contains(QStringLiteral("مخبز")));
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 42);
}

TEST_F(PrintersSettingsTest, PicturesOfThePageTheFormAndTheCategoriesInBothLanguages)
{
    const User manager = actingUser(QStringLiteral("u-set"), QStringLiteral("Set"), {QStringLiteral("settingsManage")});
    const PosPrinter printers[] = {
        {.name = QStringLiteral("Front desk"), .address = QStringLiteral("front"), .type = QStringLiteral("A4"),
         .isPrimary = true},
        {.name = QStringLiteral("مطبخ المشويات"), .address = QStringLiteral("kitchen_80"), .type = QStringLiteral("80mm"),
         .categories = {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("cat-sweets")}},
        {.name = QStringLiteral("Bar"), .address = QStringLiteral("bar_58"), .type = QStringLiteral("80mm"),
         .categories = {QStringLiteral("c2")}},
    };
    for (const PosPrinter& p : printers) ASSERT_TRUE(service().posPrinterHelper->createPosPrinter(manager, p));
    PrintersSettings* page = openPage({kShopQueues[0], kShopQueues[1], {QStringLiteral("Bar 58mm"), QStringLiteral("bar_58")}});
    ASSERT_TRUE(page);
    window().resize(kScreen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        app().setLocale(code16);
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("printers"), code16));
        PrinterForm* form = formFrom(page->cardButton(1, "editPrinter"));
        ASSERT_TRUE(form);
        QTest::qWait(PrinterForm::kFadeMs + 200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("printer-form"), code16));
        QTest::mouseClick(form->selectCategoriesButton(), Qt::LeftButton);
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("kitchen-categories"), code16));
        window().modals().topCard()->done();
        QTest::qWait(100);
        form->done();
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test
