/*
 * Checks Unit and Category as stored rows and as cloud documents, each form having its own reader.
 * Rows go through toMap and fromMap, documents through toServerUpdate and fromServer, and the
 * results are compared as JSON. The two types differ in strictness: a Unit needs a name and a
 * readable time, while a Category fills gaps with defaults. The last test changes the active
 * language, which is shared by the whole process, and puts it back.
 */
#include "record_test_support.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {
namespace {

using test::keysOf;

TEST(UnitRecord, RowAndCloudRoundTripsKeepEveryValueInKeyOrder)
{
    // The second unit has an empty name and no English one. The empty name must be written as
    // text, because a null name is refused on reading.
    const std::vector<Unit> cases{
        Unit{.id = QStringLiteral("m1"), .name = QStringLiteral("كيلوجرام"), .nameEn = QStringLiteral("Kilogram"),
             .syncStatus = 1, .lastModified = test::localStamp()},
        Unit{.id = QStringLiteral("m2"), .name = QString(), .lastModified = test::utcStamp()},
    };
    for (const Unit& unit : cases) {
        SCOPED_TRACE(unit.id->toStdString());
        const Json row = unit.toMap();
        EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "name", "nameEn", "syncStatus", "lastModified"}));
        EXPECT_SAME_JSON(Unit::fromMap(row).toMap(), row);

        const Json doc = unit.toServerUpdate();
        EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"_id", "name", "nameEn", "lastModified"}));
        const Unit back = Unit::fromServer(doc);
        // The document does not carry syncStatus, so fromServer itself has to set it to 1,
        // whatever the unit had before: the second case starts from the default.
        EXPECT_EQ(back.syncStatus, 1);
        EXPECT_SAME_JSON(back.toServerUpdate(), doc);
    }
    EXPECT_TRUE(Unit{.name = QStringLiteral("x")}.toServerUpdate()["_id"].is_null());
}

// A missing or null time becomes the current time, but a time that is present and unreadable
// throws. Thus "CURRENT_TIMESTAMP" fails for a Unit although a Category accepts it.
TEST(UnitRecord, NameIsRequiredAndTimeStrictButMayBeMissing)
{
    struct Case {
        const char* name;
        Json row;
        // When false, the row must read without an exception and give the defaults checked in the
        // loop.
        bool fails;
    };
    const std::vector<Case> cases{
        {"name only", Json{{"name", "x"}}, false},
        {"time null", Json{{"name", "x"}, {"lastModified", nullptr}}, false},
        {"no name", Json{{"nameEn", "x"}}, true},
        {"name null", Json{{"name", nullptr}}, true},
        {"name a number", Json{{"name", 5}}, true},
        {"schema default time", Json{{"name", "x"}, {"lastModified", "CURRENT_TIMESTAMP"}}, true},
        {"time a number", Json{{"name", "x"}, {"lastModified", 5}}, true},
        {"English name a number", Json{{"name", "x"}, {"nameEn", 5}}, true},
        {"syncStatus as text", Json{{"name", "x"}, {"syncStatus", "0"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            EXPECT_THROW(Unit::fromMap(c.row), ConversionError);
        } else {
            const Unit u = Unit::fromMap(c.row);
            EXPECT_TRUE(test::isNearNow(u.lastModified));
            EXPECT_EQ(u.syncStatus, 0);
        }
    }
}

TEST(CategoryRecord, RowAndCloudRoundTripsKeepEveryValueInKeyOrder)
{
    // The first category sets every field and the second leaves out the optional ones, so the flag
    // is seen both on and off.
    const std::vector<Category> cases{
        Category{.id = QStringLiteral("c1"), .name = QStringLiteral("مشروبات"), .nameEn = QStringLiteral("Drinks"),
                 .type = QStringLiteral("sellOnly"), .image = QStringLiteral("img/c1.png"),
                 .globalDiscountEnabled = true, .reorderIndex = 2, .syncStatus = 1,
                 .lastModified = test::localStamp()},
        Category{.id = QStringLiteral("c2"), .name = QStringLiteral("خدمات"), .type = QStringLiteral("services"),
                 .lastModified = test::utcStamp()},
    };
    for (const Category& cat : cases) {
        SCOPED_TRACE(cat.id->toStdString());
        const Json row = cat.toMap();
        EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "name", "nameEn", "type", "image", "globalDiscountEnabled",
                                                         "reorderIndex", "syncStatus", "lastModified"}));
        // The row stores the flag as 1 or 0 and the document as a boolean, and each reader expects
        // its own form.
        EXPECT_EQ(row["globalDiscountEnabled"], cat.globalDiscountEnabled ? 1 : 0);
        EXPECT_SAME_JSON(Category::fromMap(row).toMap(), row);

        const Json doc = cat.toServerUpdate();
        EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"_id", "name", "nameEn", "type", "image",
                                                         "globalDiscountEnabled", "reorderIndex", "lastModified"}));
        EXPECT_TRUE(doc["globalDiscountEnabled"].is_boolean());
        const Category back = Category::fromServer(doc);
        EXPECT_EQ(back.syncStatus, 1);
        EXPECT_SAME_JSON(back.toServerUpdate(), doc);
    }
}

TEST(CategoryRecord, ReadersAcceptLenientValuesAndRefuseWrongKinds)
{
    // Even a category without a name can be read. The default index 9999 is also what an
    // unreadable index falls back to, as with "x" below.
    const Category empty = Category::fromMap(Json::object());
    EXPECT_EQ(empty.type, "sellAndPurchase");
    EXPECT_EQ(empty.reorderIndex, 9999);
    EXPECT_FALSE(empty.globalDiscountEnabled);
    EXPECT_TRUE(test::isNearNow(empty.lastModified));

    EXPECT_EQ(Category::fromMap(Json{{"reorderIndex", "3"}}).reorderIndex, 3);
    EXPECT_EQ(Category::fromMap(Json{{"reorderIndex", "x"}}).reorderIndex, 9999);
    // A number becomes text for the name here, though a Unit refuses it.
    EXPECT_EQ(Category::fromMap(Json{{"name", 12}}).name, "12");
    EXPECT_TRUE(test::isNearNow(Category::fromMap(Json{{"lastModified", "CURRENT_TIMESTAMP"}}).lastModified));

    // The row flag takes neither the text "1" nor a boolean, so a cloud document holding a boolean
    // flag cannot be passed to fromMap as it is.
    for (const Json& bad : {Json{{"globalDiscountEnabled", "1"}}, Json{{"globalDiscountEnabled", true}},
                            Json{{"image", 1}}, Json{{"id", 7}}, Json{{"syncStatus", 0.5}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(Category::fromMap(bad), ConversionError);
    }

    // The cloud reader turns the flag on for a boolean true. The number 1 gives false without an
    // exception, so a row passed to this reader would silently lose its flag.
    EXPECT_TRUE(Category::fromServer(Json{{"_id", "c"}, {"globalDiscountEnabled", true}}).globalDiscountEnabled);
    EXPECT_FALSE(Category::fromServer(Json{{"_id", "c"}, {"globalDiscountEnabled", 1}}).globalDiscountEnabled);
}

TEST(CategoryRecord, DisplayNameFollowsTheLanguage)
{
    const Category c{.name = QStringLiteral("مشروبات"), .nameEn = QStringLiteral("Drinks")};
    // The language is saved because other tests in the same process share it. The checks use
    // EXPECT, which carries on after a failure; an ASSERT would return early and skip the restore
    // at the end.
    const UiLanguage before = ActiveLanguage::current();
    // NoView selects the main name, just as Arabic does; of these three languages only English
    // selects nameEn.
    ActiveLanguage::set(UiLanguage::NoView);
    EXPECT_EQ(c.displayName(), "مشروبات");
    ActiveLanguage::set(UiLanguage::English);
    EXPECT_EQ(c.displayName(), "Drinks");
    ActiveLanguage::set(UiLanguage::Arabic);
    EXPECT_EQ(c.displayName(), "مشروبات");
    ActiveLanguage::set(before);
}

}  // namespace
}  // namespace korval
