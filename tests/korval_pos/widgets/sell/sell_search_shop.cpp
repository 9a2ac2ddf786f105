/*
 * Builds a small stocked shop for tests and supplies two wrappers around an item lookup. SetUp
 * fills the database from the bottom up: chart, categories, items with their units, then a fee and
 * tables, keeping copies of the stored categories and items for the tests to read. An app state is
 * made only on request, over the same services and settings. The wrappers pass questions on to a
 * real lookup: one counts them, the other parks them until a test releases them by position.
 */
#include "sell_search_shop.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_shared/l10n/active_language.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QApplication>

namespace korval::test {

void SellSearchShop::SetUp()
{
    ShellFixture::SetUp();
    seedStandardChart(service());
    // The order matters: the ids below are taken by position, so Drinks must stay first and Bakery
    // second. Cleaning gets no items.
    for (const auto& [ar, en] : {std::pair{"مشروبات", "Drinks"}, {"مخبوزات", "Bakery"}, {"منظفات", "Cleaning"}}) {
        const auto stored = service().categoryHelper->saveCategoryDetails(
            stocker, Category{.name = QString::fromUtf8(ar), .nameEn = QString::fromLatin1(en)});
        // A failed save ends SetUp here, before the empty result is dereferenced.
        ASSERT_TRUE(stored);
        categories.push_back(*stored);
    }
    const QString drinks = *categories[0].id;
    const QString bakery = *categories[1].id;
    addItem(QStringLiteral("شاي أخضر"), QStringLiteral("Green Tea"), drinks,
            {{QStringLiteral("حبة"), QStringLiteral("6001"), 1, 2.5}, {QStringLiteral("كرتون"), QStringLiteral("6012"), 12, 27}});
    addItem(QStringLiteral("قهوة عربية"), QStringLiteral("Arabic Coffee"), drinks,
            {{QStringLiteral("كيس"), QStringLiteral("7001"), 1, 12}});
    addItem(QStringLiteral("خبز بر"), QStringLiteral("Brown Bread"), bakery,
            {{QStringLiteral("حبة"), QStringLiteral("8001"), 1, 1.5}, {QStringLiteral("كيس"), QStringLiteral("8012"), 12, 16}});
    // With no category given, addItem finds no match and leaves the category name unset too.
    addItem(QStringLiteral("توصيل"), QStringLiteral("Delivery"), std::nullopt, {{QStringLiteral("مرة"), QString(), 1, 10}},
            QStringLiteral("service"));
    addItem(QStringLiteral("جبن إضافي"), QStringLiteral("Extra Cheese"), std::nullopt,
            {{QStringLiteral("حبة"), QString(), 1, 3}}, QStringLiteral("add"));
    ASSERT_TRUE(service().feeDefinitionHelper->saveFee(shopOwner(), 
        FeeDefinition{.name = QStringLiteral("رسوم خدمة"), .nameEn = QStringLiteral("Service fee"), .calcMode = QStringLiteral("percentOfNet"), .percent = 10}));
    for (const char* name : {"T1", "T2"})
        ASSERT_TRUE(service().restaurantTableHelper->createRestaurantTable(shopOwner(), RestaurantTable{.name = QString::fromLatin1(name)}));
}

void SellSearchShop::TearDown()
{
    // The app state was initialised with the fixture's services and settings, so it goes before
    // the base class tears down.
    m_app.reset();
    ShellFixture::TearDown();
}

AppProvider& SellSearchShop::appWithRoles(const QStringList& roles)
{
    // A second call replaces the app state, so a reference returned by an earlier call no longer
    // holds.
    m_app = std::make_unique<AppProvider>();
    m_app->init(service(), settings());
    // Counts across the whole test process, so two calls within one test get different logins,
    // such as cashier1 and cashier2.
    static int users = 0;
    const QString login = QStringLiteral("cashier%1").arg(++users);
    m_app->setUser(addUser(QStringLiteral("Amal"), login, QStringLiteral("pw"), roles));
    return *m_app;
}

void SellSearchShop::useLanguage(const char* code)
{
    // Any code other than "ar" selects English, left to right.
    const bool arabic = qstrcmp(code, "ar") == 0;
    ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

// The first unit sets the item's own price, and each unit's purchase price is half its selling
// price. Green Tea is thus priced 2.5, with units bought at 1.25 and 13.5.
Item SellSearchShop::addItem(const QString& name, const QString& nameEn, const std::optional<QString>& categoryId,
                             const std::vector<UnitSpec>& units, const QString& type, const std::optional<QString>& image)
{
    std::optional<QString> categoryName;
    for (const Category& c : categories)
        if (c.id == categoryId) categoryName = c.name;
    const Item created = seedItem(db(), Item{.name = name,
                                             .nameEn = nameEn,
                                             .image = image,
                                             .type = type,
                                             .taxPerc = 15,
                                             .price = units.empty() ? 0 : units.front().price,
                                             .category = categoryId,
                                             .categoryName = categoryName});
    for (const UnitSpec& u : units)
        seedItemUnit(db(), ItemUnit{.item = *created.id,
                                    .name = u.name,
                                    .serialNo = u.barcode,
                                    .qty = u.factor,
                                    .price = u.price,
                                    .minSellPrice = u.price,
                                    .purchasePrice = u.price / 2});
    // Read back after the units are stored, so the kept copy is what the item helper returns
    // rather than the value built above.
    const Item stored = *service().itemHelper->findItemById(*created.id);
    items.push_back(stored);
    return stored;
}

// Returns the copy kept when the item was added; later changes in the database do not show in it.
// An unknown name fails the test but still returns a blank item, so the test runs on.
Item SellSearchShop::item(const QString& nameEn) const
{
    for (const Item& i : items)
        if (i.nameEn == nameEn) return i;
    ADD_FAILURE() << "no item " << ss(nameEn);
    return {};
}

ItemLookup CountingLookup::wrap(const ItemLookup& real)
{
    // The real lookup is captured by value, but the counters are reached through this object,
    // which must outlive the returned lookup.
    return ItemLookup{
        .bySerial =
            [this, real](const QString& code, ItemLookup::Found answer) {
                ++bySerial;
                real.bySerial(code, std::move(answer));
            },
        .byText =
            // Counted once answered: the shop's text lookup answers later, off the UI thread.
            [this, real](const QString& text, int limit, ItemLookup::Listed answer) {
                // Noted when asked, while byText rises only after the answer has been handled, so
                // limits can be ahead of the counts.
                limits.push_back(limit);
                real.byText(text, limit, [this, answer](std::vector<Item> items) {
                    answer(std::move(items));
                    ++byText;
                });
            },
        .byCategory =
            [this, real](const QString& id, int limit, ItemLookup::Listed answer) {
                ++byCategory;
                limits.push_back(limit);
                real.byCategory(id, limit, std::move(answer));
            },
    };
}

ItemLookup HeldLookup::wrap(const ItemLookup& real)
{
    return ItemLookup{
        .bySerial =
            [this, real](const QString& code, ItemLookup::Found answer) {
                asked << QStringLiteral("code:") + code;
                // Every question adds one entry to both asked and pending, and none is removed, so
                // an index means the same question in both.
                pending.push_back([this, real, code, answer] {
                    real.bySerial(code, [this, answer](std::optional<Item> item) {
                        answer(std::move(item));
                        // Raised after the receiver has run, so a wait on arrived ends with the
                        // answer already handled.
                        ++arrived;
                    });
                });
            },
        .byText =
            [this, real](const QString& text, int limit, ItemLookup::Listed answer) {
                asked << QStringLiteral("text:") + text;
                pending.push_back([this, real, text, limit, answer] {
                    real.byText(text, limit, [this, answer](std::vector<Item> items) {
                        answer(std::move(items));
                        ++arrived;
                    });
                });
            },
        .byCategory =
            [this, real](const QString& id, int limit, ItemLookup::Listed answer) {
                asked << QStringLiteral("category:") + id;
                pending.push_back([this, real, id, limit, answer] {
                    real.byCategory(id, limit, [this, answer](std::vector<Item> items) {
                        answer(std::move(items));
                        ++arrived;
                    });
                });
            },
    };
}

// Questions may be released in any order, but each only once: a second release runs an empty
// function, and the wait then fails after ten seconds.
void HeldLookup::answer(std::size_t i)
{
    ASSERT_LT(i, pending.size());
    // Moved out before it runs, because handling an answer may ask a new question, and growing the
    // vector would move the entry being executed.
    auto run = std::move(pending[i]);
    pending[i] = [] {};
    // Taken before the run, since a lookup that answers at once raises arrived inside it.
    const int before = arrived;
    run();
    // The shop's text lookup answers later, on the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived > before; }, 10000));
}

}  // namespace korval::test
