// The unit and category forms, opened by the stock keeper and saved by someone who does
// not manage the inventory (or after everyone signed out): the store's refusal is said
// in the language shown, the form stays open with what was typed, and nothing is stored.
#include "catalogue_lists_fixture.h"
#include "korval_pos/screens/catalogue/categories_screen.h"
#include "korval_pos/screens/catalogue/units_screen.h"
#include "korval_pos/widgets/catalogue/category_form.h"
#include "korval_pos/widgets/catalogue/unit_form.h"
#include "korval_shared/l10n/active_language.h"

namespace korval::test {
namespace {

class CatalogueFormRightsTest : public CatalogueListsFixture {
protected:
    // The add button of the route's screen.
    QPushButton* addButtonOf(const QString& route)
    {
        if (route == QLatin1String("/units")) {
            auto* screen = open<UnitsScreen>(route);
            return screen ? screen->addButton() : nullptr;
        }
        auto* screen = open<CategoriesScreen>(route);
        return screen ? screen->addButton() : nullptr;
    }
};

TEST_F(CatalogueFormRightsTest, AFormSavedWithoutTheRightSaysSoInTheLanguageShown)
{
    struct Case {
        const char* route;
        UiLanguage language;
        bool signedOut;
        const char* text;
    };
    const Case cases[] = {
        {"/units", UiLanguage::English, false, "You do not have the permission \"Inventory Management\"."},
        {"/units", UiLanguage::Arabic, false, "ليس لديك صلاحية \"إدارة المخزون\"."},
        {"/units", UiLanguage::English, true, "You do not have the permission \"Inventory Management\"."},
        {"/categories", UiLanguage::English, false, "You do not have the permission \"Inventory Management\"."},
        {"/categories", UiLanguage::Arabic, false, "ليس لديك صلاحية \"إدارة المخزون\"."},
        {"/categories", UiLanguage::Arabic, true, "ليس لديك صلاحية \"إدارة المخزون\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.text);
        ActiveLanguage::set(c.language);
        app().setUser(keeper);
        qDeleteAll(window().findChildren<FloatingMessage*>());
        auto* form = clickOpens<CatalogueFormCard>(addButtonOf(QString::fromLatin1(c.route)));
        ASSERT_NE(form, nullptr);
        // Whoever opened the form, the one signed in when it saves is the one who acts.
        if (c.signedOut)
            app().setUser(std::nullopt);
        else
            app().setUser(seller);
        const auto before = digestTables(db());
        retype(form->nameField(), QStringLiteral("مثلجات"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(floating(FloatingMessage::Kind::Error), QStringList{QString::fromUtf8(c.text)});
        EXPECT_TRUE(formOpen());
        EXPECT_EQ(form->nameField()->text(), QStringLiteral("مثلجات"));
        EXPECT_EQ(digestTables(db()), before);
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
        navigator().pop();
    }
    ActiveLanguage::set(UiLanguage::English);
}

}  // namespace
}  // namespace korval::test
