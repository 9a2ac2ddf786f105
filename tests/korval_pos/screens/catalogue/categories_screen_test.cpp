// The categories list and its form over a real database, driven by keys and mouse.
#include "catalogue_lists_fixture.h"
#include "korval_pos/services/catalogue_seed.h"
#include "../screenshot_support.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/catalogue/categories_screen.h"
#include "korval_pos/widgets/catalogue/category_form.h"
#include "korval_pos/widgets/catalogue/picture_tile.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_table.h"

#include <QLabel>

namespace korval::test {
namespace {

// Drives the categories list, its type filter and search, the add and edit form and the delete
// dialog by mouse and keys, then compares what is shown with what the database holds. The tests
// write their categories first and open the screen afterwards, so the first load already has them.
// Opening stores the screen pointer that the row, cell and edit helpers read, so those must not be
// called earlier. Setup writes are made as the stocker, while the screen acts for whoever is
// signed in: the keeper at first, the seller where a refusal is wanted.
class CategoriesScreenTest : public CatalogueListsFixture {
protected:
    CategoriesScreen* openScreen() { return screen = open<CategoriesScreen>(QStringLiteral("/categories")); }
    QString cell(int row, CategoriesScreen::Column column) const { return cellText(screen->table(), row, column); }
    // Looks only through the rows the screen has loaded, so a category hidden by the filter or
    // search gives -1 even though it is stored.
    int rowOf(const QString& name) const
    {
        for (size_t i = 0; i < screen->rows().size(); ++i)
            if (screen->rows()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // Asks the database by exact name rather than the screen, so it also proves what a save or a
    // delete really did.
    std::optional<Category> stored(const QString& name)
    {
        const auto found = categories().findCategories(Filter{"name = ?", {jText(name)}});
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // Returns null when the name is not among the loaded rows or when the card on top is not a
    // category form, so callers assert the result before using it.
    CategoryForm* editFormOf(const QString& name)
    {
        screen->search()->setText(QString());
        // The list is given the empty text directly as well, so the reload does not depend on the
        // field passing on a change made by code.
        screen->list().setText(QString());
        EXPECT_TRUE(settled(screen->list()));
        const int row = rowOf(name);
        if (row < 0) return nullptr;
        EXPECT_TRUE(clickAction(screen->table(), row, QStringLiteral("edit")));
        return qobject_cast<CategoryForm*>(window().context().modals.topCard());
    }

    // Null until openScreen has run.
    CategoriesScreen* screen = nullptr;
};

TEST_F(CategoriesScreenTest, TypeFilterAndLiteralSearchNarrowTheListTogether)
{
    addCategory(QStringLiteral("مشروبات"), QStringLiteral("sellOnly"));
    // addCategory cannot set an English name, so the stored record is read back with its id and
    // saved again. That updates the oldest row instead of adding a newer one.
    ASSERT_TRUE(categories().saveCategoryDetails(stocker, [&] {
        Category c = *stored(QStringLiteral("مشروبات"));
        c.nameEn = QStringLiteral("Drinks");
        return c;
    }()));
    Category dresses{.name = QStringLiteral("ملابس"), .nameEn = QStringLiteral("Dresses"), .type = QStringLiteral("purchaseOnly")};
    ASSERT_TRUE(categories().saveCategoryDetails(stocker, dresses));
    ASSERT_TRUE(categories().saveCategoryDetails(stocker, Category{.name = QStringLiteral("خبز"), .nameEn = QString()}));
    addCategory(QStringLiteral("خصم 50%"));
    // Services is made before Adds, which puts Adds in row 0 and Services in row 1 of a
    // newest-first list.
    ASSERT_TRUE(categories().ensureSpecialCategory(stocker, SpecialCategory::Services));
    ASSERT_TRUE(categories().ensureSpecialCategory(stocker, SpecialCategory::Adds));
    ASSERT_TRUE(openScreen());

    // Every type, the reserved ones too, newest first.
    EXPECT_EQ(screen->list().total(), 6);
    ASSERT_EQ(screen->rows().size(), 6u);
    // Ids that strictly fall from row to row prove the order and also that no row appears twice.
    for (size_t i = 1; i < screen->rows().size(); ++i) EXPECT_GT(*screen->rows()[i - 1].id, *screen->rows()[i].id);
    EXPECT_EQ(screen->rows().front().type, QStringLiteral("adds"));
    // A reserved category reads as what it holds, not as a filter.
    EXPECT_EQ(cell(0, CategoriesScreen::TypeColumn), QStringLiteral("Adds"));
    EXPECT_EQ(cell(1, CategoriesScreen::TypeColumn), QStringLiteral("Services"));
    EXPECT_EQ(cell(rowOf(QStringLiteral("ملابس")), CategoriesScreen::TypeColumn), QStringLiteral("Only purchase"));
    // An English name stored empty shows empty; one never given shows "-".
    EXPECT_EQ(cell(rowOf(QStringLiteral("خبز")), CategoriesScreen::EnglishNameColumn), QString());
    EXPECT_EQ(cell(rowOf(QStringLiteral("خصم 50%")), CategoriesScreen::EnglishNameColumn), QStringLiteral("-"));

    struct Case {
        const char* type;  // the chip's entry
        const char* search;
        QStringList names;
    };
    // "dr" finds both Drinks and Dresses whatever the case of the letters, and the type chip then
    // decides which of them remain. "Dri" under Only purchase finds nothing, because Drinks has
    // another type and Dresses does not contain it. Taken as a wildcard, "%" would bring back all
    // six rows instead of one. The cases share one screen, so each sets both the type and the
    // search.
    const std::vector<Case> cases{
        {"Only sell", "", {QStringLiteral("مشروبات")}},
        {"Only sell", "dr", {QStringLiteral("مشروبات")}},
        {"All Types", "dr", {QStringLiteral("ملابس"), QStringLiteral("مشروبات")}},
        {"Only purchase", "Dri", {}},
        // Typed characters match only themselves.
        {"All Types", "%", {QStringLiteral("خصم 50%")}},
        {"All Types", "_", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.search);
        ASSERT_TRUE(choose(screen->typeChip(), QString::fromUtf8(c.type)));
        // Waits until the chip shows the new choice, so the search is typed with the type already
        // changed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->typeChip()->shownLabel() == QString::fromUtf8(c.type); }, 1000));
        retype(screen->search()->input(), QString::fromUtf8(c.search));
        ASSERT_TRUE(settled(screen->list()));
        QStringList names;
        for (const Category& row : screen->rows()) names << row.name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(screen->list().total(), c.names.size());
        // A changed filter must start from the first page, or a short result could lie before the
        // page shown.
        EXPECT_EQ(screen->list().page(), 1);
        EXPECT_EQ(screen->table()->body(), c.names.isEmpty() ? ListTable::Body::Empty : ListTable::Body::Rows);
    }
    // Relies on the last case above having left the list empty.
    EXPECT_EQ(screen->emptyState()->title(), QStringLiteral("No Categories found"));
}

TEST_F(CategoriesScreenTest, FormTrimsNamesAndRefusesATakenNameWithoutWriting)
{
    addCategory(QStringLiteral("مشروبات"));
    ASSERT_TRUE(openScreen());
    struct Case {
        const char* name;
        const char* english;
        const char* nameError;  // empty: saved
        const char* storedName;
        std::optional<QString> storedEnglish;
    };
    // Names are trimmed before they are checked: "  فواكه  " is stored as "فواكه", and " مشروبات "
    // is refused because it trims to the name added above. A name of spaces alone counts as
    // missing. An English name of spaces alone is allowed and stored as no value at all, not as an
    // empty text.
    const std::vector<Case> cases{
        {"  فواكه  ", "  Fruit ", "", "فواكه", QStringLiteral("Fruit")},
        {"خضار", "   ", "", "خضار", std::nullopt},
        {"   ", "Blank", "Field is required", "", std::nullopt},
        {" مشروبات ", "Drinks", "Category name already exists", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = allCategories();
        auto* form = clickOpens<CategoryForm>(screen->addButton());
        ASSERT_NE(form, nullptr);
        // No type box is touched in this test, so this starting choice is also the type expected
        // in the saved record.
        EXPECT_EQ(form->selectedType(), QStringLiteral("sellAndPurchase"));
        retype(form->nameField(), QString::fromUtf8(c.name));
        retype(form->englishNameField(), QString::fromUtf8(c.english));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Refused cases are checked inside this branch and leave through its continue; the checks
        // after it are for saved cases only.
        if (*c.nameError) {
            EXPECT_EQ(form->nameError(), QString::fromUtf8(c.nameError));
            // The message has its own line: the card was sized when it opened, and nothing
            // in it now stands over anything else.
            QLabel* message = nullptr;
            // Found by its text and by being visible, so a hidden label does not count as the
            // message being shown.
            for (QLabel* l : form->findChildren<QLabel*>())
                if (l->isVisible() && l->text() == QString::fromUtf8(c.nameError)) message = l;
            ASSERT_NE(message, nullptr);
            const std::vector<QWidget*> parts{form->pictureTile(), form->nameField(), form->englishNameField(), message,
                                              form->typeTile(QStringLiteral("sellAndPurchase")), form->saveButton()};
            // The parts may sit in different parent widgets, so their rectangles are brought into
            // the form's coordinates before they are compared.
            const auto place = [form](const QWidget* w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(form->rect().contains(place(parts[i]))) << i;
                // Starting at i + 1 compares each pair once: six parts make 15 pairs.
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(place(parts[i]).intersects(place(parts[j]))) << i << " over " << j;
            }
            EXPECT_TRUE(formOpen());
            // The field keeps the text as typed, outer spaces included; trimming applies to what
            // is checked and stored.
            EXPECT_EQ(form->nameField()->text(), QString::fromUtf8(c.name));
            // Comparing the whole table catches a stray new row as well as a changed one.
            EXPECT_EQ(allCategories(), before);
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
        // Looked up by the trimmed name, so a name stored with its spaces would not be found.
        const auto saved = stored(QString::fromUtf8(c.storedName));
        ASSERT_TRUE(saved);
        // Both sides are optional, so the blank English name passes only when the record holds no
        // value.
        EXPECT_EQ(saved->nameEn, c.storedEnglish);
        EXPECT_EQ(saved->type, QStringLiteral("sellAndPurchase"));
        // Only asks that the message is among those shown, since one from an earlier saved case
        // may still be up.
        EXPECT_TRUE(floating(FloatingMessage::Kind::Success).contains(QStringLiteral("✓  Saved successfully")));
        ASSERT_TRUE(settled(screen->list()));
        EXPECT_EQ(screen->rows().front().name, saved->name);  // reloaded, newest first
    }
}

TEST_F(CategoriesScreenTest, AnEditChangesOnlyWhatTheFormShows)
{
    Category drinks = addCategory(QStringLiteral("مشروبات"));
    drinks.globalDiscountEnabled = true;
    drinks.reorderIndex = 3;
    drinks.image = QStringLiteral("drinks.png");
    // These fields are not on the form and addCategory does not take them, so they are written
    // straight to the database. They hold values that a form building a fresh record would lose.
    ASSERT_TRUE(reseedCategory(db(), drinks));
    addCategory(QStringLiteral("حلويات"));
    const Category services = *categories().ensureSpecialCategory(stocker, SpecialCategory::Services);
    ASSERT_TRUE(openScreen());

    // Renamed and retyped: the discount switch, order index and picture stay.
    CategoryForm* form = editFormOf(QStringLiteral("مشروبات"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->typeTile(QStringLiteral("sellAndPurchase"))->isChecked());
    retype(form->nameField(), QStringLiteral("عصائر"));
    QTest::mouseClick(form->typeTile(QStringLiteral("purchaseOnly")), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
    // Looked up by id because the name has just changed, which also shows that the edit kept the
    // same record.
    const Category renamed = *categories().findCategory(*drinks.id);
    EXPECT_EQ(renamed.name, QStringLiteral("عصائر"));
    EXPECT_EQ(renamed.type, QStringLiteral("purchaseOnly"));
    EXPECT_TRUE(renamed.globalDiscountEnabled);
    EXPECT_EQ(renamed.reorderIndex, 3);
    EXPECT_EQ(renamed.image, QStringLiteral("drinks.png"));

    // A reserved category opens with no type marked and keeps its type.
    form = editFormOf(services.name);
    ASSERT_NE(form, nullptr);
    for (const QString& type : CategoryForm::offeredTypes()) EXPECT_FALSE(form->typeTile(type)->isChecked()) << type.toStdString();
    retype(form->englishNameField(), QStringLiteral("Our services"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
    // With no box marked, a save must carry over the stored type; otherwise renaming the reserved
    // category would turn it into an ordinary one.
    EXPECT_EQ(categories().findCategory(*services.id)->type, QStringLiteral("services"));

    // A rename to another category's name is refused, in the language shown.
    for (const auto& [locale, message] : {std::pair{"en", "Category name already exists"}, std::pair{"ar", "اسم الفئة موجود مسبقاً"}}) {
        // The language is switched before the form opens, so the refusal is expected in that
        // language.
        app().setLocale(QString::fromLatin1(locale));
        form = editFormOf(QStringLiteral("عصائر"));
        ASSERT_NE(form, nullptr);
        const auto before = allCategories();
        // This name belongs to the second category added above, so the rename collides with
        // another record and not with the one being edited.
        retype(form->nameField(), QStringLiteral("حلويات"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(form->nameError(), QString::fromUtf8(message));
        EXPECT_TRUE(formOpen());
        EXPECT_EQ(allCategories(), before);
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
    }
    app().setLocale(QStringLiteral("en"));

    // Someone without the inventory role writes nothing, whoever opened the form.
    form = editFormOf(QStringLiteral("عصائر"));
    ASSERT_NE(form, nullptr);
    // The user changes while the form is already open, so the refusal has to come from a check
    // made at saving time.
    app().setUser(seller);
    const auto before = allCategories();
    retype(form->nameField(), QStringLiteral("مثلجات"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(formOpen());
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("You do not have the permission \"Inventory Management\".")));
    EXPECT_EQ(allCategories(), before);
}

TEST_F(CategoriesScreenTest, DeleteSaysWhyACategoryInUseStays)
{
    const Category used = addCategory(QStringLiteral("ألبان"));
    // One record of each kind uses the category, so the count of 3 in the message shows that
    // services and add-ons hold it back just as items do.
    for (const char* type : {"item", "service", "add"})
        addItem(QStringLiteral("حليب ") + QString::fromLatin1(type), QString::fromLatin1(type), used);
    addCategory(QStringLiteral("فارغة"));
    ASSERT_TRUE(openScreen());
    ASSERT_EQ(screen->list().total(), 2);

    // Clicks the row's delete and then confirms in the dialog. It returns null if another card is
    // on top, and the caller can follow the dialog's state only while it is still open.
    const auto deleteRow = [&](const QString& name) -> DeleteAlert* {
        EXPECT_TRUE(clickAction(screen->table(), rowOf(name), QStringLiteral("delete")));
        auto* alert = qobject_cast<DeleteAlert*>(window().context().modals.topCard());
        if (alert) QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
        return alert;
    };
    for (const auto& [locale, message] : {std::pair{"en", "Cannot delete: 3 items use this category"},
                                          std::pair{"ar", "لا يمكن الحذف: 3 أصناف تستخدم هذه الفئة"}}) {
        app().setLocale(QString::fromLatin1(locale));
        const auto before = allCategories();
        DeleteAlert* alert = deleteRow(QStringLiteral("ألبان"));
        ASSERT_NE(alert, nullptr);
        // The result arrives some time after the click, so the texts are read only once the dialog
        // reports failure. They must be read before it closes by itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() == DeleteAlert::State::Failed; }, 2000));
        EXPECT_EQ(alert->errorText(), QString::fromUtf8(message));
        // The whole dialog speaks the interface's language; trying again cannot help, so
        // it is not advised: the reason stands under the sentence.
        const bool arabic = qstrcmp(locale, "ar") == 0;
        EXPECT_EQ(alert->contentTitle(), arabic ? QStringLiteral("فشل الحذف") : QStringLiteral("Deletion Failed"));
        QString sentence = alert->contentText();
        // U+2068 and U+2069 are invisible Unicode isolate marks that keep a name's writing
        // direction apart from the sentence around it. They are removed so that only the visible
        // words are compared.
        for (const QChar mark : {QChar(0x2068), QChar(0x2069)}) sentence.remove(mark);
        EXPECT_EQ(sentence, arabic ? QStringLiteral("تعذّر حذف \"ألبان\".") : QStringLiteral("Unable to delete \"ألبان\"."));
        window().resize(kScreen);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("delete-refused"), QString::fromLatin1(locale)));
        EXPECT_EQ(allCategories(), before);
        // Nothing is clicked here: the dialog has to leave on its own once its error time is over,
        // and the next pass needs it gone to reach the list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, DeleteAlert::kErrorResultMs + 2000));
    }
    app().setLocale(QStringLiteral("en"));

    ASSERT_NE(deleteRow(QStringLiteral("فارغة")), nullptr);
    // The list must drop from 2 to 1 without being reloaded by the test, so the wait covers the
    // time the dialog shows its result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list().total() == 1; }, DeleteAlert::kResultMs + 2000));
    EXPECT_FALSE(stored(QStringLiteral("فارغة")));

    // Without the inventory role the row's delete does not answer.
    app().setUser(seller);
    // The rows are loaded again after the change of user, so the action is checked on rows read
    // for the seller.
    screen->list().load();
    ASSERT_TRUE(settled(screen->list()));
    EXPECT_FALSE(rowAction(screen->table(), 0, QStringLiteral("delete"))->enabled);
}

}  // namespace
}  // namespace korval::test
