// The shop and invoice header page driven by keys and mouse over a real shop record: what
// it refuses, what it stores, and the logo reaching the next receipt.
#include "../shell_fixture.h"

#include "korval_pos/screens/settings/invoice_settings_page.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/settings/add_contact.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "korval_shared/documents/currency_sign.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/utils/app_paths.h"

#include "korval_shared/documents/sample_documents.h"
#include "pdf_probe.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// Edits the page as a user would and compares it with the device record, which is read again
// through deviceHelper after a step. Edits stay in the page until Save is clicked, so the tests
// look at the record both before and after that click. openPage prepares the shop, the user and
// the window, while addContact and retype send real keys so that the fields' own filters run. The
// file chooser is static and so shared between tests, which is why TearDown clears it.
class InvoiceSettingsPageTest : public ShellFixture {
protected:
    void TearDown() override
    {
        // A test's chooser captures its local variables by reference. Left in place, it would
        // refer to variables that are gone once that test has returned.
        InvoiceSettingsPage::setFileChooser({});
        ShellFixture::TearDown();
    }

    // Gives null when a step on the way to the page fails, so callers assert on the result before
    // using it. With withShop false there is no device record at all.
    InvoiceSettingsPage* openPage(const QStringList& roles = roles::allRoles(), bool withShop = true)
    {
        if (withShop) {
            openServiceWithDevice();
            // The address is a required field, so without one on record a test that changes only
            // the tax could not save.
            db().execute(QStringLiteral("UPDATE device SET address = '12 Nile St'"));
        } else {
            openService();
        }
        openWindow(QStringLiteral("/login"));
        app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("Pass-1"), roles));
        if (!navigator().push(QStringLiteral("/settings"))) return nullptr;
        auto* screen = topAs<SettingsScreen>();
        if (!screen || !screen->selectPage(1)) return nullptr;
        return qobject_cast<InvoiceSettingsPage*>(screen->currentPage());
    }

    // Does not wait for the dialog to close, because a refused contact leaves it open. The caller
    // checks for whichever outcome it expects.
    void addContact(InvoiceSettingsPage* page, const QString& typed)
    {
        QTest::mouseClick(page->addContactButton(), Qt::LeftButton);
        auto* dialog = qobject_cast<AddContact*>(window().modals().topCard());
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->field(), typed);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    }

    QStringList floatingTexts()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>()) texts << m->text();
        return texts;
    }

    // Clears and types by key presses, so the field handles the text one character at a time as it
    // does for a user. An empty text just clears the field.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

TEST_F(InvoiceSettingsPageTest, TaxFieldKeepsTwoDecimalsAndRefusesAnyOtherMarkWithTheFieldsWord)
{
    // Digits past the second decimal are cut, not rounded, and a second point ends the text:
    // "1.2.3" becomes "1.2". A trailing point stays so that typing can go on. Letters and commas
    // are kept as well, so the field can report them instead of quietly turning "1,5" into 15.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"12.345", "12.34"}, {"15abc", "15abc"}, {"a15", "a15"}, {"1,5", "1,5"},
                 {"1.2.3", "1.2"},     {"7.", "7."},       {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceSettingsPage::filteredTaxText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.kept)) << c.typed;

    InvoiceSettingsPage* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->taxField()->text(), QStringLiteral("15.0"));  // as stored, unfiltered
    retype(page->taxField(), QStringLiteral("12.345"));
    EXPECT_EQ(page->taxField()->text(), QStringLiteral("12.34"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // getDevice() is called again for each check, so the value compared is the stored one and not
    // the page's.
    EXPECT_DOUBLE_EQ(service().deviceHelper->getDevice()->taxPerc, 12.34);
    EXPECT_TRUE(floatingTexts().contains(QStringLiteral("✓  Saved successfully")));

    // Out of range: said under the field, nothing stored.
    retype(page->taxField(), QStringLiteral("150"));
    // "150" consists of digits alone and passes the filter; the range from 0 to 100 is checked on
    // Save.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_EQ(page->fieldError(QStringLiteral("tax")), QStringLiteral("Enter a percent from 0 to 100"));
    // Still the 12.34 saved above, which shows that the refused value was not stored.
    EXPECT_DOUBLE_EQ(service().deviceHelper->getDevice()->taxPerc, 12.34);
    // A comma is no decimal separator here: "1,5" is refused with the field's word, never 15 %.
    retype(page->taxField(), QStringLiteral("1,5"));
    EXPECT_EQ(page->taxField()->text(), QStringLiteral("1,5"));
    // The fault shows as soon as the comma is typed, before Save is clicked.
    EXPECT_EQ(page->fieldError(QStringLiteral("tax")), page->taxField()->faultText());
    EXPECT_FALSE(page->fieldError(QStringLiteral("tax")).isEmpty());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Save keeps the field's own word and does not put the range message in its place.
    EXPECT_EQ(page->fieldError(QStringLiteral("tax")), page->taxField()->faultText());
    EXPECT_DOUBLE_EQ(service().deviceHelper->getDevice()->taxPerc, 12.34);
    // An empty field stores 0.
    retype(page->taxField(), QString());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(service().deviceHelper->getDevice()->taxPerc, 0);
}

TEST_F(InvoiceSettingsPageTest, RequiredNamesAndContactsAreCheckedBeforeAnythingIsStored)
{
    InvoiceSettingsPage* page = openPage();
    ASSERT_TRUE(page);
    // A full copy of the record, so that one comparison after the refused save covers every field
    // that operator== looks at.
    const Device before = *service().deviceHelper->getDevice();

    // Blanks only count as empty.
    retype(page->companyNameField(), QStringLiteral("   "));
    page->addressField()->setPlainText(QStringLiteral("  "));
    // Both empty fields are reported by the same click; the check does not stop at the first one.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_EQ(page->fieldError(QStringLiteral("companyName")), QStringLiteral("Field is required"));
    EXPECT_EQ(page->fieldError(QStringLiteral("address")), QStringLiteral("Field is required"));
    EXPECT_EQ(page->fieldError(QStringLiteral("shopName")), QString());
    EXPECT_EQ(*service().deviceHelper->getDevice(), before);

    // A comma would split the contact in two once read back: refused in the dialog.
    addContact(page, QStringLiteral("0912,345"));
    // addContact keeps its dialog pointer to itself, so the dialog still open on top is fetched
    // again here.
    auto* dialog = qobject_cast<AddContact*>(window().modals().topCard());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->error(), QStringLiteral("A contact cannot contain a comma"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The closing has to be waited for: the next addContact would otherwise find the old dialog
    // still on top.
    QTRY_VERIFY(!window().modals().isOpen());

    // Two equal contacts: the close mark takes the first of them only.
    const QStringList stored = page->contacts();
    addContact(page, QStringLiteral(" 0912 345 678"));
    QTRY_VERIFY(!window().modals().isOpen());
    addContact(page, QStringLiteral(" 0912 345 678"));
    QTRY_VERIFY(!window().modals().isOpen());
    // The leading blank is kept: a contact enters the list as it was typed, unlike the company
    // name, which is trimmed on Save.
    EXPECT_EQ(page->contacts(), (stored + QStringList{QStringLiteral(" 0912 345 678"), QStringLiteral(" 0912 345 678")}));
    // Chips of an earlier drawing are hidden; new ones show once the layout gets to them.
    const auto shownMarks = [&] {
        QList<QToolButton*> marks;
        // The test is on the parent because isHidden() tells whether a widget itself was hidden; a
        // mark inside a hidden chip would still answer false.
        for (QToolButton* mark : page->findChildren<QToolButton*>(QStringLiteral("removeContact")))
            if (!mark->parentWidget()->isHidden()) marks << mark;
        return marks;
    };
    // Two more than at the start, one mark for each added contact.
    QTRY_COMPARE(shownMarks().size(), stored.size() + 2);
    const QList<QToolButton*> marks = shownMarks();
    // One of the two equal entries has to remain. Removing by value without stopping at the first
    // match would take both.
    QTest::mouseClick(marks.last(), Qt::LeftButton);
    EXPECT_EQ(page->contacts(), stored + QStringList{QStringLiteral(" 0912 345 678")});
    // Nothing reaches the record before Save.
    EXPECT_EQ(service().deviceHelper->getDevice()->contacts, before.contacts);

    retype(page->companyNameField(), QStringLiteral(" Korval Trading "));
    page->addressField()->setPlainText(QStringLiteral("12 Nile St"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    const Device after = *service().deviceHelper->getDevice();
    // The blanks around the name are trimmed before it is stored.
    EXPECT_EQ(after.companyName, QStringLiteral("Korval Trading"));
    EXPECT_EQ(after.contacts, page->contacts());
}

TEST_F(InvoiceSettingsPageTest, APickedLogoIsStoredAndPrintedOnTheNextReceipt)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString jpeg = pictures.filePath(QStringLiteral("shop.jpg"));
    ASSERT_TRUE(red.save(jpeg, "JPG"));
    const QString junk = pictures.filePath(QStringLiteral("junk.png"));
    // The name ends in .png but the content is no picture, so the refusal has to come from reading
    // the file and not from its ending.
    writeFile(junk, "not a picture");

    InvoiceSettingsPage* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->showsLogo());
    EXPECT_FALSE(app().logo());

    QString chosen = junk;
    // chosen is captured by reference, so assigning jpeg to it further down changes what the same
    // chooser answers.
    InvoiceSettingsPage::setFileChooser([&](QWidget*) { return chosen; });
    QTest::mouseClick(page->logoButton(), Qt::LeftButton);
    EXPECT_TRUE(floatingTexts().contains(QStringLiteral("The picture cannot be read")));
    // A file that cannot be read leaves the page without a logo.
    EXPECT_FALSE(page->showsLogo());

    chosen = jpeg;
    QTest::mouseClick(page->logoButton(), Qt::LeftButton);
    EXPECT_TRUE(page->showsLogo());
    EXPECT_FALSE(QFile::exists(appSupportPath(QStringLiteral("logo.png"))));  // nothing before Save

    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    const Device shop = *service().deviceHelper->getDevice();
    // A JPEG was picked, but the record holds the fixed name logo.png without a folder;
    // appSupportPath gives the full path.
    EXPECT_EQ(shop.logo, QStringLiteral("logo.png"));
    QFile file(appSupportPath(QStringLiteral("logo.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(app().logo());
    // The app holds the same bytes as the file, so a receipt made right after Save carries the new
    // logo without a restart.
    EXPECT_EQ(*app().logo(), file.readAll());

    // The next receipt carries it, red on the page.
    const QString receipt = Invoice80::createSell(kCurrencySign, *app().device(), font(), app().logo(), samples::sale(false));
    const QImage page0 = PdfProbe::fromFile(receipt).render(0, 1.0);
    // Counts pixels that are nearly pure red. The limits leave room for the small shifts that JPEG
    // and scaling cause, while black, grey and white fail them.
    int reds = 0;
    for (int y = 0; y < page0.height(); ++y)
        for (int x = 0; x < page0.width(); ++x) {
            const QColor c = page0.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++reds;
        }
    // The picture has 60 × 30 = 1800 pixels. A limit of 500 rules out a few stray ones without
    // fixing the size at which the logo is printed.
    EXPECT_GT(reds, 500);
}

TEST_F(InvoiceSettingsPageTest, WithoutAShopRecordNothingCanBeSaved)
{
    InvoiceSettingsPage* page = openPage(roles::allRoles(), false);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->hasShopRecord());
    // isVisibleTo asks whether the notice would show if the page did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(page->notice()->isVisibleTo(page));
    EXPECT_EQ(page->notice()->text(), QStringLiteral("There is no shop record yet"));
    EXPECT_FALSE(page->saveButton()->isEnabled());

    // The language changes while the page is open, and its texts have to follow without the page
    // being opened again.
    app().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(page->notice()->text(), QStringLiteral("لا يوجد سجل للمتجر بعد"));
    EXPECT_EQ(page->addContactButton()->text(), QStringLiteral("+  إضافة معلومات تواصل"));
}

}  // namespace
}  // namespace korval::test
