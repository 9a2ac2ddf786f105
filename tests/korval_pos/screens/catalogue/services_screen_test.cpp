// The services and add-ons lists and their forms over a real database, driven by keys
// and mouse.
#include "catalogue_lists_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/catalogue/services_screen.h"
#include "korval_pos/widgets/catalogue/add_on_form.h"
#include "korval_pos/widgets/catalogue/service_form.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"

#include <QCheckBox>

namespace korval::test {
namespace {

// Runs both special lists, services at /services and add-ons at /adds, through the one
// ServicesScreen class, from the empty view to adding, editing, refusing and deleting. A test
// seeds items through the fixture, opens a route, acts on the search, the row actions or a form as
// a user would, and then reads the stored items back to see what was written. The helpers share
// the screen member, so openScreen has to run before those that read it, and each later call turns
// them to the new screen.
class ServicesScreenTest : public CatalogueListsFixture {
protected:
    ServicesScreen* openScreen(const char* route) { return screen = open<ServicesScreen>(QString::fromLatin1(route)); }
    QString cell(int row, ServicesScreen::Column column) const { return cellText(screen->table(), row, column); }
    std::optional<Item> stored(const QString& name)
    {
        const auto found = items().findItems(Filter{"name = ?", {jText(name)}});
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // Opens the form of the only row the search finds.
    template <class Form>
    Form* editFormOf(const QString& name)
    {
        // The search must leave exactly one row, because the click goes to row 0 whatever it
        // holds. Otherwise, or when the top card is not a Form, the caller gets null, which is why
        // each caller asserts on the result before using it.
        retype(screen->search()->input(), name);
        EXPECT_TRUE(settled(screen->list()));
        EXPECT_EQ(screen->rows().size(), 1u);
        if (screen->rows().size() != 1u) return nullptr;
        EXPECT_TRUE(clickAction(screen->table(), 0, QStringLiteral("edit")));
        return qobject_cast<Form*>(window().context().modals.topCard());
    }
    void saveAndWaitClosed(CatalogueFormCard* form)
    {
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
    }
    // An item with the columns the forms do not show set away from their defaults.
    Item withHiddenColumns(Item item)
    {
        // A save that rebuilt the item from the form's fields alone would lose these values and be
        // caught by the comparisons after it. The item is read back by id at the end, so the
        // caller holds what the database holds.
        item.reorderIndex = 4;
        item.lowStockThreshold = 7;
        item.qtyReminderEnabled = true;
        item.isProductionItem = true;
        reseedItem(db(), item);
        return *items().findItemById(*item.id);
    }

    ServicesScreen* screen = nullptr;
};

TEST_F(ServicesScreenTest, EachListHoldsOnlyItsOwnTypeOfItsCategory)
{
    // A first visit makes the reserved category and shows the empty view.
    ASSERT_TRUE(openScreen("/services"));
    ASSERT_TRUE(screen->category());
    EXPECT_EQ(screen->category()->type, QStringLiteral("services"));
    EXPECT_EQ(screen->list().total(), 0);
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
    // With nothing to page through there is no paginator at all, so code that uses it must first
    // know that the list has rows.
    EXPECT_EQ(screen->shell()->paginator(), nullptr);
    const Category services = *screen->category();
    const Category adds = *categories().ensureSpecialCategory(stocker, SpecialCategory::Adds);

    // Thirteen is one more than the twelve rows of a page, so the list needs a second page with a
    // single row. Two-digit numbers keep the names in counting order, from 01 to 13.
    for (int i = 1; i <= 13; ++i) {
        Item service = addItem(QStringLiteral("خدمة %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("service"), services);
        service.taxPerc = i == 13 ? 15 : 0;
        reseedItem(db(), service);
    }
    // A good filed under the services category, and an add-on.
    addItem(QStringLiteral("سلعة"), QStringLiteral("item"), services);
    Item cheese = addItem(QStringLiteral("جبنة"), QStringLiteral("add"), adds);
    cheese.price = 1234.5;
    reseedItem(db(), cheese);
    addItem(QStringLiteral("صوص"), QStringLiteral("add"), adds);

    screen->list().load();
    ASSERT_TRUE(settled(screen->list()));
    // 13 of the 16 items: the good shares the category but not the type, and the two add-ons share
    // neither.
    EXPECT_EQ(screen->list().total(), 13);
    ASSERT_EQ(screen->rows().size(), 12u);
    EXPECT_EQ(cell(0, ServicesScreen::NameColumn), QStringLiteral("خدمة 13"));
    EXPECT_EQ(cell(0, ServicesScreen::FigureColumn), QStringLiteral("15.0%"));
    EXPECT_EQ(cell(1, ServicesScreen::FigureColumn), QStringLiteral("0.0%"));
    EXPECT_EQ(cell(0, ServicesScreen::EnglishNameColumn), QStringLiteral("-"));
    QTest::mouseClick(screen->shell()->paginator()->pageButton(2), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list().page() == 2 && screen->rows().size() == 1; }, 2000));

    // Typed text and the number of services it must leave. "خدمة 1" leaves 4, the names ending in
    // 10, 11, 12 and 13, since 01 to 09 have a 0 after the space. The good's name leaves 0
    // although the good is in the category.
    struct Case {
        const char* search;
        long long total;
    };
    // The category's name is searched too; typed wildcards match only themselves.
    for (const Case& c : {Case{"خدمة 1", 4}, Case{"الخدمات", 13}, Case{"%", 0}, Case{"_", 0}, Case{"سلعة", 0}}) {
        retype(screen->search()->input(), QString::fromUtf8(c.search));
        ASSERT_TRUE(settled(screen->list()));
        EXPECT_EQ(screen->list().total(), c.total) << c.search;
        // Page 2 was open before the first search; a new search has to go back to page 1, or a
        // short result would be looked for past its end.
        EXPECT_EQ(screen->list().page(), 1) << c.search;
    }

    ASSERT_TRUE(openScreen("/adds"));
    EXPECT_EQ(screen->category()->id, adds.id);
    EXPECT_EQ(screen->list().total(), 2);
    // The figure column changes its meaning with the list: tax as a percentage for services, price
    // with two decimals for add-ons. The sauce keeps the price addItem gave it, shown as 0.00, and
    // 1234.5 becomes 1,234.50.
    EXPECT_EQ(cell(0, ServicesScreen::FigureColumn), QStringLiteral("0.00"));
    EXPECT_EQ(cell(1, ServicesScreen::FigureColumn), QStringLiteral("1,234.50"));
}

TEST_F(ServicesScreenTest, EmptyViewsSpeakForTheirList)
{
    struct Case {
        const char* route;
        const char* locale;
        const char* title;
        const char* hint;
        const char* button;
    };
    for (const Case& c : {Case{"/services", "en", "No Services found", "Start by adding your first Services", "Add Service"},
                          Case{"/services", "ar", "لم يتم العثور على الخدمات", "ابدأ بإضافة أول الخدمات لك", "إضافة خدمة"},
                          Case{"/adds", "en", "No Adds found", "Start by adding your first Adds", "Add"},
                          Case{"/adds", "ar", "لم يتم العثور على الإضافات", "ابدأ بإضافة أول الإضافات لك", "إضافة"}}) {
        SCOPED_TRACE(std::string(c.route) + " " + c.locale);
        app().setLocale(QString::fromLatin1(c.locale));
        ASSERT_TRUE(openScreen(c.route));
        EXPECT_EQ(screen->emptyState()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(screen->emptyState()->hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(screen->emptyState()->addButton()->text(), QStringLiteral("+  ") + QString::fromUtf8(c.button));
        CatalogueFormCard* form = clickOpens<CatalogueFormCard>(screen->emptyState()->addButton());
        ASSERT_NE(form, nullptr);
        // Compares two truths, so it works for both routes: at /services the card must be a
        // ServiceForm, at /adds it must not be one.
        EXPECT_EQ(qobject_cast<ServiceForm*>(form) != nullptr, QLatin1String(c.route) == QLatin1String("/services"));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
    }
}

TEST_F(ServicesScreenTest, ServiceFormKeepsWhatItDoesNotShow)
{
    const Category services = *categories().ensureSpecialCategory(stocker, SpecialCategory::Services);
    // The lambda is called on the spot and fills in price and image, which the addItem call does
    // not pass; withHiddenColumns then writes the whole item in one go and returns the stored
    // copy.
    const Item wash = withHiddenColumns([&] {
        Item item = addItem(QStringLiteral("غسيل"), QStringLiteral("service"), services);
        item.price = 9;
        item.image = QStringLiteral("wash.png");
        return item;
    }());
    const Category dairy = addCategory(QStringLiteral("ألبان"));
    addItem(QStringLiteral("حليب"), QStringLiteral("item"), dairy);
    ASSERT_TRUE(openScreen("/services"));

    // What is typed stays as typed; what no tax reads as is refused with its word; a lone
    // point is no amount.
    auto* form = clickOpens<ServiceForm>(screen->addButton());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->taxField()->text(), QStringLiteral("0.0"));
    struct Typed {
        const char* keys;
        const char* shown;
        const char* error;
    };
    for (const Typed& t : {Typed{"12.345", "12.345", "At most 2 decimals"}, Typed{"12a", "12a", "Digits only"},
                           Typed{"1.2.3", "1.2.3", "One decimal point only"}, Typed{".", ".", "Incorrect Amount"},
                           Typed{"", "", "Field is required"}}) {
        retype(form->taxField(), QString::fromLatin1(t.keys));
        EXPECT_EQ(form->taxField()->text(), QString::fromLatin1(t.shown)) << t.keys;
        if (*t.error) {
            // The name is made valid each time, so that only the tax can hold the save back.
            retype(form->nameField(), QStringLiteral("تغليف"));
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            EXPECT_EQ(form->taxError(), QString::fromLatin1(t.error)) << t.keys;
            EXPECT_TRUE(formOpen());
        }
    }
    // A name another item (a good) has is refused and nothing is written.
    const auto before = allItems();
    // The tax is made valid so that the name alone is at fault. The clash crosses both type and
    // category: the name belongs to a good filed under dairy, and a service still may not take it.
    retype(form->taxField(), QStringLiteral("5"));
    retype(form->nameField(), QStringLiteral("حليب"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->nameError(), QStringLiteral("Item name already exists"));
    EXPECT_TRUE(formOpen());
    EXPECT_EQ(allItems(), before);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));

    // The optional switch names the service and hides the names; off again clears them.
    form = editFormOf<ServiceForm>(QStringLiteral("غسيل"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->taxField()->text(), QStringLiteral("0.0"));
    // The switch is clicked three times in all, on, off and on again, so the save below happens
    // with it on and with the Arabic and English names filled in by the form.
    QTest::mouseClick(form->optionalSwitch(), Qt::LeftButton);
    EXPECT_FALSE(form->namesShown());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("إختياري"));
    EXPECT_EQ(form->englishNameField()->text(), QStringLiteral("Optional"));
    QTest::mouseClick(form->optionalSwitch(), Qt::LeftButton);
    EXPECT_TRUE(form->namesShown());
    EXPECT_EQ(form->nameField()->text(), QString());
    QTest::mouseClick(form->optionalSwitch(), Qt::LeftButton);
    retype(form->taxField(), QStringLiteral("15"));
    saveAndWaitClosed(form);
    const Item saved = *items().findItemById(*wash.id);
    EXPECT_EQ(saved.name, QStringLiteral("إختياري"));
    EXPECT_EQ(saved.nameEn, QStringLiteral("Optional"));
    EXPECT_DOUBLE_EQ(saved.taxPerc, 15);
    // What the form does not show stays.
    EXPECT_EQ(saved.price, std::optional<double>(9));
    EXPECT_EQ(saved.image, QStringLiteral("wash.png"));
    EXPECT_EQ(saved.reorderIndex, 4);
    EXPECT_EQ(saved.lowStockThreshold, 7);
    EXPECT_TRUE(saved.qtyReminderEnabled);
    EXPECT_TRUE(saved.isProductionItem);
    EXPECT_EQ(saved.type, QStringLiteral("service"));

    // Reopened, the optional service shows its switch on; a second one is refused.
    form = editFormOf<ServiceForm>(QStringLiteral("Optional"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->optionalSwitch()->isChecked());
    EXPECT_EQ(form->taxField()->text(), QStringLiteral("15.0"));
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
    form = clickOpens<ServiceForm>(screen->addButton());
    ASSERT_NE(form, nullptr);
    // The switch fills in the name the first optional service already has. With the names hidden
    // there is no visible field to say so under, and the refusal comes as a floating message.
    QTest::mouseClick(form->optionalSwitch(), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(formOpen());
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("Item name already exists")));
    EXPECT_EQ(items().countItems(Filter{"name = ?", {jText(QStringLiteral("إختياري"))}}), 1);
}

TEST_F(ServicesScreenTest, AddOnFormSavesPricesAndKeepsWhatItDoesNotShow)
{
    const Category adds = *categories().ensureSpecialCategory(stocker, SpecialCategory::Adds);
    // 1.125 has one decimal more than the form lets a user type, so it can tell an untouched price
    // from one read back out of the field.
    const Item sauce = withHiddenColumns([&] {
        Item item = addItem(QStringLiteral("صوص"), QStringLiteral("add"), adds);
        item.price = 1.125;
        item.taxPerc = 5;
        return item;
    }());
    ASSERT_TRUE(openScreen("/adds"));

    struct Case {
        const char* name;
        const char* keys;  // typed into the price
        const char* nameError;
        const char* priceError;
        // Doubles as the expected outcome: a value means the save goes through and stores it,
        // nothing means it is refused and the form stays open.
        std::optional<double> storedPrice;
    };
    // The first case has to succeed: the item it stores, جبنة, is the name the rename further down
    // runs into. Its spaces show that names are trimmed before they are stored. The refused cases
    // pair a free name with a bad price, or a good price with a blank or taken name, so one field
    // at a time is at fault.
    for (const Case& c : {Case{"  جبنة ", "12.34", "", "", 12.34}, Case{"زيتون", "12.345", "", "At most 2 decimals", std::nullopt},
                          Case{"زيتون", "", "", "Field is required", std::nullopt},
                          Case{"زيتون", ".", "", "Invalid number", std::nullopt},
                          Case{"   ", "3", "Name is required", "", std::nullopt},
                          Case{"صوص", "3", "Item name already exists", "", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const auto before = allItems();
        auto* form = clickOpens<AddOnForm>(screen->addButton());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->priceField()->text(), QStringLiteral("0.0"));
        retype(form->nameField(), QString::fromUtf8(c.name));
        retype(form->priceField(), QString::fromLatin1(c.keys));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(form->nameError(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(form->priceError(), QString::fromUtf8(c.priceError));
        if (!c.storedPrice) {
            EXPECT_TRUE(formOpen());
            EXPECT_EQ(allItems(), before);
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
        const auto saved = stored(QString::fromUtf8(c.name).trimmed());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->price, c.storedPrice);
        EXPECT_EQ(saved->type, QStringLiteral("add"));
        EXPECT_EQ(saved->category, adds.id);
        EXPECT_EQ(saved->categoryName, adds.name);
        EXPECT_EQ(saved->nameEn, QString());  // left blank: an empty text
        EXPECT_TRUE(saved->units.empty());
    }

    // A stored price shows in full; a rename keeps every column the form does not show.
    auto* form = editFormOf<AddOnForm>(QStringLiteral("صوص"));
    ASSERT_NE(form, nullptr);
    // Money fields show cents; the stored number stays exactly as it was while untouched.
    EXPECT_EQ(form->priceField()->text(), QStringLiteral("1.13"));
    // Renamed to another item's name: refused, nothing written.
    const auto before = allItems();
    retype(form->nameField(), QStringLiteral("جبنة"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->nameError(), QStringLiteral("Item name already exists"));
    EXPECT_EQ(allItems(), before);
    retype(form->nameField(), QStringLiteral("صوص حار"));
    retype(form->englishNameField(), QStringLiteral("Hot sauce"));
    saveAndWaitClosed(form);
    const Item saved = *items().findItemById(*sauce.id);
    EXPECT_EQ(saved.name, QStringLiteral("صوص حار"));
    EXPECT_EQ(saved.nameEn, QStringLiteral("Hot sauce"));
    EXPECT_EQ(saved.price, std::optional<double>(1.125));  // untouched: the stored number exactly
    EXPECT_DOUBLE_EQ(saved.taxPerc, 5);
    EXPECT_EQ(saved.reorderIndex, 4);
    EXPECT_EQ(saved.lowStockThreshold, 7);
    EXPECT_TRUE(saved.qtyReminderEnabled);
    EXPECT_TRUE(saved.isProductionItem);

    // Deleted through the dialog; without the role the delete neither shows nor works.
    retype(screen->search()->input(), QStringLiteral("صوص"));
    ASSERT_TRUE(settled(screen->list()));
    // The search finds part of a name, so صوص still finds صوص حار after the rename.
    ASSERT_EQ(screen->rows().size(), 1u);
    // The list is loaded again after each change of user, so that its row actions are those of the
    // new one.
    app().setUser(seller);
    screen->list().load();
    ASSERT_TRUE(settled(screen->list()));
    EXPECT_FALSE(rowAction(screen->table(), 0, QStringLiteral("delete"))->enabled);
    // The helper refuses the same user on its own, so the rule holds even for a caller that does
    // not go through the screen.
    EXPECT_FALSE(items().saveServiceOrAddOn(seller, saved));
    app().setUser(keeper);
    screen->list().load();
    ASSERT_TRUE(settled(screen->list()));
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("delete")));
    auto* alert = qobject_cast<DeleteAlert*>(window().context().modals.topCard());
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    // The total reaches 0 because the search is still on: جبنة stays in the database but does not
    // match it. The wait allows DeleteAlert::kResultMs on top of the usual 2 seconds, as the alert
    // must have closed too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list().total() == 0 && !formOpen(); }, DeleteAlert::kResultMs + 2000));
    EXPECT_FALSE(items().findItemById(*sauce.id));
}

}  // namespace
}  // namespace korval::test
