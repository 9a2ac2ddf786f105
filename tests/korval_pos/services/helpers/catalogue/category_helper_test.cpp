// Categories over a real database: the name check, the delete refused while items use
// the category, and the services and add-ons categories made on first use.
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_shared/utils/log.h"

#include <stdexcept>

namespace korval::test {
namespace {

// Drives the category helper against the fixture's real database and checks each call twice: by
// what it returns, and by what it leaves behind in the log, the row count, the upload queue and
// the announcements. Categories are built unsaved, stored through the helper, and read back by id,
// name or type. The delete and special-category tests empty sync_queue once their own rows are in
// place, so the queue checks that follow see only the calls under test.
class CategoryHelperTest : public ServiceFixture {
protected:
    CategoryHelper& categories() { return *service().categoryHelper; }
    Category make(const QString& name, const std::optional<QString>& nameEn = std::nullopt)
    {
        return Category{.name = name, .nameEn = nameEn};
    }
    // The item is stored straight away and the returned copy carries its id, which lets the delete
    // test move it to another category later.
    Item itemIn(const QString& name, const QString& categoryId)
    {
        return seedItem(db(), Item{.name = name, .category = categoryId});
    }
    long long count() { return categories().countCategories(Filter::all()); }
};

TEST_F(CategoryHelperTest, SaveRefusesATakenArabicNameOnly)
{
    const auto drinks = categories().saveCategoryDetails(stocker, make(QStringLiteral("مشروبات"), QStringLiteral("Drinks")));
    ASSERT_TRUE(drinks && drinks->id);
    EXPECT_EQ(drinks->type, QStringLiteral("sellAndPurchase"));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"categories", *drinks->id, "CREATE"}}));

    // The id c9 belongs to no stored row. Bringing an id does not get a taken name past the check;
    // it only changes the log line from [new] to [c9].
    Category withId = make(QStringLiteral("مشروبات"));
    withId.id = QStringLiteral("c9");
    struct Case {
        Category category;
        QString line;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {make(QStringLiteral("مشروبات"), QStringLiteral("Beverages")), "Validation Error - categories[new]: Category name already exists"},
        {withId, "Validation Error - categories[c9]: Category name already exists"},
        {make(QStringLiteral("مشروبات باردة"), QStringLiteral("Drinks")), {}},  // the English name is not compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.category.name));
        LogCapture log;
        // Read again in each round, because an accepted case adds a row and raises the starting
        // count for whatever follows it.
        const long long before = count();
        EXPECT_EQ(categories().saveCategoryDetails(stocker, c.category).has_value(), c.line.isEmpty());
        EXPECT_EQ(log.lines(), c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        EXPECT_EQ(count(), before + (c.line.isEmpty() ? 1 : 0));
    }

    // A rename is free of its own name; a missing row gives nothing.
    Category renamed = *categories().findCategory(*drinks->id);
    renamed.name = QStringLiteral("مشروبات ساخنة");
    const auto saved = categories().saveCategoryDetails(stocker, renamed);
    ASSERT_TRUE(saved);
    // The name check goes by the names now stored: the rename takes the new name and frees the old
    // one.
    EXPECT_TRUE(categories().categoryExists(QStringLiteral("مشروبات ساخنة")));
    EXPECT_FALSE(categories().categoryExists(QStringLiteral("مشروبات")));
    withId.id = QStringLiteral("ghost");
    // A name nobody has, so the name check cannot be what stops this save; only the missing row
    // can.
    withId.name = QStringLiteral("شاي");
    EXPECT_FALSE(categories().saveCategoryDetails(stocker, withId));
}

TEST_F(CategoryHelperTest, DeleteIsRefusedWhileItemsUseTheCategory)
{
    const Category used = *categories().saveCategoryDetails(stocker, make(QStringLiteral("ألبان")));
    const Category other = *categories().saveCategoryDetails(stocker, make(QStringLiteral("مخبوزات")));
    const QString id = *used.id;
    std::vector<Item> inIt;
    for (const char* name : {"حليب", "لبن", "جبن"}) inIt.push_back(itemIn(QString::fromUtf8(name), id));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    LogCapture log;
    // A category in use gives an outcome holding 0 deleted rows, not a refusal, so it can be
    // dereferenced. The reason appears only in the log, with the number of items that block it.
    EXPECT_EQ(*categories().deleteCategory(stocker, used), 0);
    EXPECT_EQ(log.lines(), QStringList{"Validation Error - categories[" + id + "]: Cannot delete category: it is being used by 3 items"});
    EXPECT_TRUE(categories().findCategory(id));
    EXPECT_TRUE(queuedRows(db()).empty());

    for (Item& item : inIt) {
        // Moving all three items leaves the first category empty, which is the only thing that
        // changes between the delete that gave 0 and the one that gives 1.
        item.category = *other.id;
        ASSERT_TRUE(reseedItem(db(), item));
    }
    // Drops whatever storing the items again has queued, so that the check below sees the delete
    // alone.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    EXPECT_EQ(*categories().deleteCategory(stocker, used), 1);
    EXPECT_FALSE(categories().findCategory(id));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"categories", id, "DELETE"}}));
    // The row is already gone, so the same call now counts 0. A category without an id is a
    // different matter and throws below.
    EXPECT_EQ(*categories().deleteCategory(stocker, used), 0);

    EXPECT_THROW(categories().deleteCategory(stocker, make(QStringLiteral("بلا معرف"))), std::invalid_argument);
}

TEST_F(CategoryHelperTest, SpecialCategoriesAreMadeOnFirstUseAndFoundByType)
{
    // A user category with the same name is not the special one.
    const Category lookalike = *categories().saveCategoryDetails(stocker, make(QStringLiteral("الخدمات")));
    std::vector<Category> announced;
    // The subscriber reads the category back by its id and dereferences the result, so the row
    // must already be readable when its creation is announced.
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("categories") && c.operation == RecordOp::Create)
            announced.push_back(*categories().findCategory(c.id));
    });
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    struct Special {
        SpecialCategory kind;
        QString type, name, nameEn;
        // The stored name's bytes: other devices and the cloud read them.
        QByteArray utf8;
    };
    const std::vector<Special> specials = {
        {SpecialCategory::Services, "services", "الخدمات", "Services", "\xd8\xa7\xd9\x84\xd8\xae\xd8\xaf\xd9\x85\xd8\xa7\xd8\xaa"},
        {SpecialCategory::Adds, "adds", "الإضافات", "Adds", "\xd8\xa7\xd9\x84\xd8\xa5\xd8\xb6\xd8\xa7\xd9\x81\xd8\xa7\xd8\xaa"},
    };
    const User cashier{.id = QStringLiteral("u-c"), .roles = {QStringLiteral("sell")}};
    // Each kind goes through the same order: not there, refused for the cashier and still not
    // there, made for the stocker, then found again without a second row.
    for (const Special& s : specials) {
        SCOPED_TRACE(ss(s.type));
        announced.clear();
        EXPECT_FALSE(categories().findSpecialCategory(s.kind));
        EXPECT_EQ(categories().ensureSpecialCategory(cashier, s.kind).refusals(),
                  (Refusals{{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}}));
        EXPECT_FALSE(categories().findSpecialCategory(s.kind));
        const Category first = *categories().ensureSpecialCategory(stocker, s.kind);
        ASSERT_TRUE(first.id);
        // The look-alike has the services category's exact name but the default type, so a lookup
        // by name would return it here.
        EXPECT_NE(first.id, lookalike.id);
        EXPECT_EQ(first.type, s.type);
        EXPECT_EQ(first.name, s.name);
        EXPECT_EQ(first.nameEn, s.nameEn);
        EXPECT_EQ(first.reorderIndex, 9999);
        EXPECT_FALSE(first.globalDiscountEnabled);
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].id, first.id);

        // Reads the column past the helper and compares bytes. The expected bytes are written as
        // escapes, so they do not depend on how this source text is encoded.
        const auto stored = db().queryOne(QStringLiteral("SELECT name FROM categories WHERE id = ?"), {jText(*first.id)});
        EXPECT_EQ(QByteArray::fromStdString((*stored)["name"].get<std::string>()), s.utf8);

        const Category again = *categories().ensureSpecialCategory(stocker, s.kind);
        EXPECT_EQ(again.id, first.id);
        EXPECT_EQ(categories().findSpecialCategory(s.kind)->id, first.id);
        EXPECT_EQ(announced.size(), 1u);
        EXPECT_EQ(categories().countCategories(Filter{"type = ?", {jText(s.type)}}), 1);
    }
    const auto queued = queuedRows(db());
    // One row for each special category: neither the cashier's refused attempts nor the repeated
    // calls queued anything.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].operation, QStringLiteral("CREATE"));

    // Deleted while unused: the next use makes a new one.
    const Category services = *categories().ensureSpecialCategory(stocker, SpecialCategory::Services);
    // Being special does not protect a category from deletion; only items that use it would.
    EXPECT_EQ(*categories().deleteCategory(stocker, services), 1);
    const Category remade = *categories().ensureSpecialCategory(stocker, SpecialCategory::Services);
    EXPECT_NE(remade.id, services.id);
    EXPECT_EQ(remade.name, QStringLiteral("الخدمات"));
}

}  // namespace
}  // namespace korval::test
