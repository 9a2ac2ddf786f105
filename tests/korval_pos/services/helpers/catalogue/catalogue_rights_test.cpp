// Every write of the catalogue, by users who do not manage the inventory: each is
// refused for the missing right and leaves every table, the upload queue included, as
// it was. The same writes by the stock keeper go through, so the refusal is the right's.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/stores.h"

#include <functional>

namespace korval::test {
namespace {

// Runs a table of catalogue writes, first as users without the inventory right and then as the
// stock keeper. The records the writes need are saved up front, because edits and deletions use
// the ids those saves return. Within the table, each write is tried by the outsiders with a digest
// of the tables taken around it, then carried out by the stock keeper. The rows therefore build on
// one another, and their order matters.
class CatalogueRightsTest : public PostingFixture {
protected:
    // The price follows the factor, so the piece costs 10 and the box of 12 costs 120.
    static ItemUnit card(const QString& id, const QString& serial, double factor)
    {
        return ItemUnit{.id = id, .name = QStringLiteral("حبة"), .serialNo = serial, .qty = factor, .price = 10 * factor};
    }
};

TEST_F(CatalogueRightsTest, OnlyTheInventoryManagerWritesTheCatalogue)
{
    // Written through the same stores the screens are handed.
    const Stores stores = storesOf(service());
    const Unit kilo = *stores.units.saveUnit(stocker, Unit{.name = QStringLiteral("كيلو")});
    const Category drinks = *stores.categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("مشروبات")});
    // No item is put in this category, so its deletion has nothing standing in its way but the
    // right.
    const Category spare = *stores.categories.saveCategoryDetails(stocker, Category{.name = QStringLiteral("فارغة")});
    ItemSave teaSave{.item = Item{.name = QStringLiteral("شاي"), .category = drinks.id},
                     .units = {card(QStringLiteral("tea-piece"), QStringLiteral("111"), 1),
                               card(QStringLiteral("tea-box"), QStringLiteral("112"), 12)},
                     .primaryUnitId = QStringLiteral("tea-piece"),
                     .stock = 4};
    const Item tea = *stores.itemWriter.save(stocker, teaSave);
    // The copy keeps tea's category and stock of 4, but takes its own unit id and serial so that
    // the two items do not share a unit.
    ItemSave coffeeSave = teaSave;
    coffeeSave.item.name = QStringLiteral("قهوة");
    coffeeSave.units = {card(QStringLiteral("coffee-cup"), QStringLiteral("211"), 1)};
    coffeeSave.primaryUnitId = QStringLiteral("coffee-cup");
    const Item coffee = *stores.itemWriter.save(stocker, coffeeSave);
    // Saved before the table runs because the delivery service below needs this category's id.
    const Category services = *stores.categories.ensureSpecialCategory(stocker, SpecialCategory::Services);

    ItemSave teaEdit = teaSave;
    teaEdit.item.id = tea.id;
    // Matches the 4 that tea was saved with; the new stock of 9 makes this edit a count as well as
    // a change of the item.
    teaEdit.openedStock = 4;
    teaEdit.stock = 9;
    ItemSave milkSave = teaSave;
    milkSave.item.name = QStringLiteral("حليب");
    milkSave.units = {card(QStringLiteral("milk-bottle"), QStringLiteral("311"), 1)};
    milkSave.primaryUnitId = QStringLiteral("milk-bottle");
    Unit kiloRenamed = kilo;
    kiloRenamed.name = QStringLiteral("كغ");
    Category drinksRenamed = drinks;
    drinksRenamed.name = QStringLiteral("عصائر");
    const Item delivery{.name = QStringLiteral("توصيل"), .type = QStringLiteral("service"), .category = services.id};

    // The stores return outcomes of different types; reducing them to their refusals lets one
    // table hold all the writes.
    const auto refusalsOf = [](const auto& outcome) { return outcome.refusals(); };
    const struct {
        const char* what;
        std::function<Refusals(const User&)> write;
    } writes[] = {
        {"unit added", [&](const User& u) { return refusalsOf(stores.units.saveUnit(u, Unit{.name = QStringLiteral("لتر")})); }},
        {"unit renamed", [&](const User& u) { return refusalsOf(stores.units.saveUnit(u, kiloRenamed)); }},
        {"category added",
         [&](const User& u) {
             return refusalsOf(stores.categories.saveCategoryDetails(u, Category{.name = QStringLiteral("حلويات")}));
         }},
        {"category renamed", [&](const User& u) { return refusalsOf(stores.categories.saveCategoryDetails(u, drinksRenamed)); }},
        {"category deleted", [&](const User& u) { return refusalsOf(stores.categories.deleteCategory(u, spare)); }},
        {"add-ons category made",
         [&](const User& u) { return refusalsOf(stores.categories.ensureSpecialCategory(u, SpecialCategory::Adds)); }},
        {"item added with its stock", [&](const User& u) { return refusalsOf(stores.itemWriter.save(u, milkSave)); }},
        {"item edited with a count", [&](const User& u) { return refusalsOf(stores.itemWriter.save(u, teaEdit)); }},
        {"service added", [&](const User& u) { return refusalsOf(stores.items.saveServiceOrAddOn(u, delivery)); }},
        {"unit of an item deleted",
         [&](const User& u) { return refusalsOf(stores.items.deleteItemUnit(u, QStringLiteral("tea-box"))); }},
        {"units of an item deleted", [&](const User& u) { return refusalsOf(stores.items.deleteItemUnitsByItem(u, *coffee.id)); }},
        {"item deleted", [&](const User& u) { return refusalsOf(stores.items.deleteItem(u, tea)); }},
    };
    // From no id and no roles, through a single role, to a user with seven other roles: none of
    // these may stand in for inventoryManage.
    const User outsiders[] = {
        User{},
        User{.id = QStringLiteral("u-cash"), .roles = {QStringLiteral("sell")}},
        User{.id = QStringLiteral("u-all-but"),
             .roles = {QStringLiteral("sell"), QStringLiteral("buy"), QStringLiteral("sales"), QStringLiteral("purchases"),
                       QStringLiteral("bonds"), QStringLiteral("settingsManage"), QStringLiteral("posManage")}},
    };
    // Compared as a whole list, so a further refusal beside the missing right would fail the test
    // too.
    const Refusals missingRight{{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        for (const User& outsider : outsiders) {
            SCOPED_TRACE(ss(outsider.id.value_or(QStringLiteral("nobody"))));
            // Taken afresh for each attempt, since the stock keeper's write in the previous row
            // has changed the tables.
            const auto before = digestTables(db());
            EXPECT_EQ(w.write(outsider), missingRight);
            EXPECT_EQ(digestTables(db()), before);
        }
        // Runs after the outsiders, while the data is still as they found it; done earlier, a
        // deletion would leave them nothing to be refused over.
        EXPECT_EQ(w.write(stocker), Refusals{});
    }
    // An empty refusal list alone would not prove a write took place, so one deletion and one
    // renaming are read back.
    EXPECT_FALSE(stores.items.findItemById(*tea.id));
    EXPECT_EQ(stores.units.findUnit(*kilo.id)->name, QStringLiteral("كغ"));
}

}  // namespace
}  // namespace korval::test
