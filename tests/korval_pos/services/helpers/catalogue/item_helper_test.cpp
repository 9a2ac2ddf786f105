// Items and their sale units over a real database: the name and barcode checks, the
// lookups by id, barcode, PLU code, name and category, the stock kept out of item
// saves, and the stock and scale announcements of the unit writes.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_shared/utils/log.h"

#include <functional>
#include <stdexcept>

namespace korval {

// The raw writes the item form's save is built on, reached as the writer reaches them.
struct ItemRawWrites {
    // Borrowed, not owned: the wrapper is made anew for each call and must not outlive the helper.
    ItemHelper& items;
    // These four writes take no user, unlike the deletes, which are told who is asking.
    std::optional<Item> createItem(const Item& item) { return items.createItem(item); }
    std::optional<Item> updateItem(const Item& item) { return items.updateItem(item); }
    std::optional<ItemUnit> createItemUnit(const ItemUnit& unit) { return items.createItemUnit(unit); }
    std::optional<ItemUnit> updateItemUnit(const ItemUnit& unit) { return items.updateItemUnit(unit); }
};

}  // namespace korval

namespace korval::test {
namespace {

// One announced change of an item's stock. The sign gives the direction: positive when a unit is
// added or its factor grows, negative when it shrinks or the unit is deleted.
struct StockChange {
    QString itemId;
    double change;
    friend bool operator==(const StockChange&, const StockChange&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StockChange. Without it a failed comparison would print raw bytes.
void PrintTo(const StockChange& c, std::ostream* os) { *os << "{" << ss(c.itemId) << ", " << c.change << "}"; }

// Listens to the announcements from before a test's first write, so a test's own preparation is
// recorded too. Tests that count changes therefore clear the lists once their items are in place.
class ItemHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // The listener hooked up below belongs to the service, so the base set-up has to run
        // first.
        ServiceFixture::SetUp();
        DatabaseListener& l = *service().databaseListener;
        // Record the announcements and keep what the service wired behind them.
        l.onStockChanged = [this, wired = l.onStockChanged](const Item& item, double change) {
            // Recorded before the wired handler runs, so the change is on the list even if that
            // handler throws.
            stockChanges.push_back({idText(item.id), change});
            // Stock changes and item deletions share this one list, which is what lets a test
            // compare their order.
            events.append(QStringLiteral("stock ") + idText(item.id));
            if (wired) wired(item, change);
        };
        l.onRecordChanged.subscribe([this](const RecordChange& c) {
            if (c.table == QLatin1String("items") && c.operation == RecordOp::Delete)
                events.append(QStringLiteral("deleted ") + c.id);
        });
        // This handler replaces whatever was set before, unlike the stock handler above, which
        // passes the call on.
        l.onScalePriceChanged = [this](const ItemUnit& unit) { scaleChanges.append(idText(unit.id)); };
    }

    ItemHelper& items() { return *service().itemHelper; }
    ItemRawWrites raw() { return ItemRawWrites{items()}; }

    // Builds an unsaved item without an id or units; the id appears only in what createItem
    // returns.
    Item item(const QString& name, const std::optional<QString>& nameEn = std::nullopt,
              const std::optional<QString>& category = std::nullopt)
    {
        return Item{.name = name, .nameEn = nameEn, .taxPerc = 15, .price = 0, .category = category};
    }
    // The factor goes into qty, the number of pieces in the unit. All units made here share a
    // unitId and a name, so tests tell them apart by barcode and factor.
    ItemUnit unit(const QString& itemId, const QString& serialNo, double factor, double price = 10)
    {
        return ItemUnit{.item = itemId,
                        .unitId = QStringLiteral("u-piece"),
                        .name = QStringLiteral("حبة"),
                        .serialNo = serialNo,
                        .qty = factor,
                        .price = price,
                        .minSellPrice = price,
                        .purchasePrice = price / 2};
    }
    // An item stored with units of the given barcodes and factors.
    Item stored(const QString& name, const std::vector<std::pair<QString, double>>& units,
                const std::optional<QString>& category = std::nullopt)
    {
        // Created through the raw writes, so each unit listed announces a stock change by its
        // factor.
        auto created = raw().createItem(item(name, std::nullopt, category));
        EXPECT_TRUE(created);
        for (const auto& [serial, factor] : units) EXPECT_TRUE(raw().createItemUnit(unit(*created->id, serial, factor)));
        // Reads the item back because the one createItem returned has no units. The result holds
        // them with their ids in the order given, and the tests index into that order.
        return *items().findItemById(*created->id);
    }
    // Sorted, so comparisons ignore the order in which items were found. A test that cares about
    // order looks at the list itself.
    QStringList names(const std::vector<Item>& list)
    {
        QStringList out;
        for (const Item& i : list) out.append(i.name);
        out.sort();
        return out;
    }
    // The table name is pasted into the SQL text, so pass only literals. The table needs an id
    // column.
    long long rows(const char* table) { return db().query(QStringLiteral("SELECT id FROM ") + QString::fromLatin1(table)).size(); }

    std::vector<StockChange> stockChanges;
    QStringList events;
    QStringList scaleChanges;
};

TEST_F(ItemHelperTest, CreatesAnItemWithItsUnitsAndReadsThemBack)
{
    const Item draft = item(QStringLiteral("حليب"), QStringLiteral("Milk"));
    const auto created = raw().createItem(draft);
    ASSERT_TRUE(created);
    // The draft stays as it was; the new id is found only in the returned copy.
    EXPECT_FALSE(draft.id.has_value());
    ASSERT_TRUE(created->id);
    const QString id = *created->id;
    EXPECT_EQ(created->syncStatus, 0);
    EXPECT_TRUE(created->units.empty());

    const auto piece = raw().createItemUnit(unit(id, QStringLiteral("111"), 1));
    const auto box = raw().createItemUnit(unit(id, QStringLiteral("112"), 12, 100));
    // Both units must exist before their ids and barcodes are compared with the item read back
    // below.
    ASSERT_TRUE(piece && box);
    // Each new unit is a stock change of the item by its factor.
    EXPECT_EQ(stockChanges, (std::vector<StockChange>{{id, 1}, {id, 12}}));

    const auto found = items().findItemById(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("حليب"));
    ASSERT_EQ(found->units.size(), 2u);
    EXPECT_EQ(found->units[0].id, piece->id);
    EXPECT_EQ(found->units[1].serialNo, QStringLiteral("112"));
    EXPECT_EQ(found->units[1].qty, 12);
    EXPECT_FALSE(items().findItemById(QStringLiteral("missing")));

    // Created, then changed through its units before the upload: queued once, as created.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", id, "CREATE"}}));
}

TEST_F(ItemHelperTest, RefusesADuplicateNameOrBarcodeWithoutWritingAnything)
{
    // The second unit has no barcode, so the accepted case without one further down adds another
    // such unit to the same item.
    const Item first = stored(QStringLiteral("سكر"), {{QStringLiteral("500"), 1}, {QString(), 1}});
    const QString firstId = *first.id;
    // Subscribed after the first item is stored, so the count covers only the attempts below: two
    // refused, one accepted.
    int created = 0;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("items") && c.operation == RecordOp::Create) ++created;
    });
    // Forgets the changes announced for the two units stored above, leaving only those of the unit
    // cases.
    stockChanges.clear();

    // A name is refused just the same when the item brings its own id; the id shows only in the
    // log line, in place of [new].
    Item sameNameWithId = item(QStringLiteral("سكر"), QStringLiteral("Other"));
    sameNameWithId.id = QStringLiteral("given-id");
    struct ItemCase {
        Item item;
        QString line;  // empty: accepted
    };
    const std::vector<ItemCase> itemCases = {
        {item(QStringLiteral("سكر"), QStringLiteral("Sugar")), "Validation Error - items[new]: Item name already exists"},
        {sameNameWithId, "Validation Error - items[given-id]: Item name already exists"},
        // Case and the English name do not count.
        {item(QStringLiteral("سكر ناعم"), QStringLiteral("Sugar")), {}},
    };
    for (const ItemCase& c : itemCases) {
        SCOPED_TRACE(ss(c.item.name));
        LogCapture log;
        // Read in each round, because an accepted case raises the count for the next one.
        const long long before = rows("items");
        const auto result = raw().createItem(c.item);
        if (c.line.isEmpty()) {
            EXPECT_TRUE(result);
            EXPECT_EQ(rows("items"), before + 1);
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(log.lines(), QStringList{c.line});
            EXPECT_EQ(rows("items"), before);
        }
    }
    EXPECT_EQ(created, 1);

    ItemUnit withId = unit(firstId, QStringLiteral("500"), 1);
    withId.id = QStringLiteral("unit-9");
    struct UnitCase {
        ItemUnit unit;
        QString line;
    };
    // The first case names a different item: a barcode is unique among all units, not just within
    // one item.
    const std::vector<UnitCase> unitCases = {
        {unit(QStringLiteral("another-item"), QStringLiteral("500"), 6), "Validation Error - item_units[new]: Serial number already exists"},
        {withId, "Validation Error - item_units[unit-9]: Serial number already exists"},
        // No barcode is no barcode: any number of units may have none.
        {unit(firstId, QString(), 24), {}},
        {unit(firstId, QStringLiteral("501"), 6), {}},
    };
    for (const UnitCase& c : unitCases) {
        SCOPED_TRACE(ss(c.unit.serialNo));
        LogCapture log;
        const long long before = rows("item_units");
        const auto result = raw().createItemUnit(c.unit);
        if (c.line.isEmpty()) {
            EXPECT_TRUE(result);
            EXPECT_EQ(rows("item_units"), before + 1);
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(log.lines(), QStringList{c.line});
            EXPECT_EQ(rows("item_units"), before);
        }
    }
    // Only the accepted units announced a stock change.
    EXPECT_EQ(stockChanges, (std::vector<StockChange>{{firstId, 24}, {firstId, 6}}));
}

TEST_F(ItemHelperTest, FindsByBarcodeAndPluCodeCarryingOnlyTheMatchedUnit)
{
    // Three units, so a lookup that returned the whole item would be noticed: only the scanned one
    // may come back.
    const Item cheese = stored(QStringLiteral("جبن"), {{QStringLiteral("700"), 1}, {QStringLiteral("701"), 10}, {QString(), 5}});
    stored(QStringLiteral("زيت"), {{QString(), 1}});
    // A copy of the first unit. Only this one gets a PLU code; the other units stay without, and
    // an empty code must not find them.
    ItemUnit scale = cheese.units[0];
    scale.isScaleItem = true;
    scale.pluCode = QStringLiteral("00042");
    ASSERT_TRUE(raw().updateItemUnit(scale));
    // A unit whose item has gone finds nothing.
    db().insert(QStringLiteral("item_units"), unit(QStringLiteral("gone"), QStringLiteral("900"), 1).toMap());

    // Both lookups are reached through member pointers and held to the same expectations, so a
    // change to one that is not made to the other shows up here.
    for (const auto& find : {&ItemHelper::findItemBySerial, &ItemHelper::findItem}) {
        const auto found = (items().*find)(QStringLiteral("701"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, cheese.id);
        ASSERT_EQ(found->units.size(), 1u);
        // Barcode 701 is the second unit stored, so units[0] of the result is units[1] of the
        // whole item.
        EXPECT_EQ(found->units[0].id, cheese.units[1].id);
        EXPECT_FALSE((items().*find)(QStringLiteral("70")));  // the whole barcode only
        EXPECT_FALSE((items().*find)(QStringLiteral("900")));
        // Units without a barcode are never a match for an empty scan.
        EXPECT_FALSE((items().*find)(QString()));
    }

    const auto byPlu = items().findItemByPluCode(QStringLiteral("00042"));
    ASSERT_TRUE(byPlu);
    EXPECT_EQ(byPlu->item.id, cheese.id);
    // The matched unit comes back beside the item and again as the only entry in the item's units.
    EXPECT_EQ(byPlu->unit.id, scale.id);
    ASSERT_EQ(byPlu->item.units.size(), 1u);
    EXPECT_EQ(byPlu->item.units[0].id, scale.id);
    // PLU codes are compared as text, so the leading zeros count and 42 is not 00042.
    EXPECT_FALSE(items().findItemByPluCode(QStringLiteral("42")));
    EXPECT_FALSE(items().findItemByPluCode(QString()));
}

TEST_F(ItemHelperTest, SearchesNamesWithTypedWildcardsTakenLiterally)
{
    // The five items are stored in a fixed order, which the limited searches at the end depend on.
    // This one has two units to show that units do not use up the limit.
    const Item shampoo = stored(QStringLiteral("شامبو"), {{QStringLiteral("1"), 1}, {QStringLiteral("2"), 6}});
    raw().createItem(item(QStringLiteral("خصم 50% عرض"), QStringLiteral("Offer 50% off")));
    raw().createItem(item(QStringLiteral("عصير_برتقال"), QStringLiteral("Orange JUICE")));
    raw().createItem(item(QStringLiteral("عصير تفاح"), QStringLiteral("Apple juice")));
    // This local hides the fixture's service() for the rest of the test, so reach the helper
    // through items().
    Item service = item(QStringLiteral("توصيل"), QStringLiteral("Delivery 500"));
    service.type = QStringLiteral("service");
    raw().createItem(service);

    struct Case {
        QString typed;
        QStringList found;
    };
    // With % left as an SQL wildcard, the typed 50% would also find the item whose English name is
    // Delivery 500, and a single % or _ would find all five.
    const std::vector<Case> cases = {
        {QStringLiteral("juice"), {"عصير تفاح", "عصير_برتقال"}},  // ASCII letters ignore case
        {QStringLiteral("عصير"), {"عصير تفاح", "عصير_برتقال"}},
        {QStringLiteral("50%"), {"خصم 50% عرض"}},
        {QStringLiteral("%"), {"خصم 50% عرض"}},  // not "everything"
        {QStringLiteral("_"), {"عصير_برتقال"}},   // not "any one letter"
        {QStringLiteral("500"), {"توصيل"}},        // services too, by the English name
        {QStringLiteral("xyz"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.typed));
        QStringList expected = c.found;
        // names() sorts its result, so the expected list has to be sorted the same way.
        expected.sort();
        EXPECT_EQ(names(items().searchItems(c.typed, 20)), expected);
    }
    // An empty text matches every item, the service included.
    EXPECT_EQ(items().searchItems(QString(), 20).size(), 5u);
    const auto hit = items().searchItems(QStringLiteral("شامبو"), 20);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].units.size(), shampoo.units.size());

    // A broad text gives the first matches in stored order, each with all its units.
    const auto firstTwo = items().searchItems(QString(), 2);
    // The limit counts items and not units: the first item has two units and still takes only one
    // of the two places.
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[0].name, QStringLiteral("شامبو"));
    EXPECT_EQ(firstTwo[0].units.size(), 2u);
    EXPECT_EQ(firstTwo[1].name, QStringLiteral("خصم 50% عرض"));
    // Two items match; the limit keeps the one stored first, which is not the first by name.
    EXPECT_EQ(names(items().searchItems(QStringLiteral("juice"), 1)), QStringList{"عصير_برتقال"});
    // A limit of 0 means no results here, not an unlimited search.
    EXPECT_TRUE(items().searchItems(QStringLiteral("juice"), 0).empty());
}

TEST_F(ItemHelperTest, ListsCountsAndPagesByFilterAndCategory)
{
    stored(QStringLiteral("أ"), {{QStringLiteral("a1"), 1}}, QStringLiteral("cat-1"));
    stored(QStringLiteral("ب"), {{QStringLiteral("b1"), 1}, {QStringLiteral("b2"), 2}}, QStringLiteral("cat-1"));
    // An item without units must still be counted and listed; a join that needs a unit would lose
    // it.
    stored(QStringLiteral("ج"), {}, QStringLiteral("cat-2"));

    const auto inFirst = items().getItemsByCategory(QStringLiteral("cat-1"));
    EXPECT_EQ(names(inFirst), (QStringList{"أ", "ب"}));
    // Each item carries its own units: two for the second, one for the first.
    for (const Item& i : inFirst) EXPECT_EQ(i.units.size(), i.name == QStringLiteral("ب") ? 2u : 1u);
    EXPECT_TRUE(items().getItemsByCategory(QStringLiteral("none")).empty());

    const Filter filter{"category = ?", {"cat-1"}};
    EXPECT_EQ(items().countItems(filter), 2);
    EXPECT_EQ(items().countItems(Filter::all()), 3);
    // By name descending the order is ج, ب, أ. The offset skips the first and the limit takes the
    // other two.
    const auto page = items().findItems(Filter::all(), Page{.limit = 2, .offset = 1, .orderBy = SqlText("name DESC")});
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].name, QStringLiteral("ب"));
    EXPECT_EQ(page[0].units.size(), 2u);
    EXPECT_EQ(page[1].name, QStringLiteral("أ"));

    // page[0] is the item with two units, and they come back in the order they were stored.
    const auto units = items().findItemUnits(Filter{"item = ?", {jText(*page[0].id)}});
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].serialNo, QStringLiteral("b1"));
    EXPECT_EQ(items().findItemUnit(*units[1].id)->serialNo, QStringLiteral("b2"));
}

TEST_F(ItemHelperTest, SavingAnItemKeepsTheStockSoldMeanwhile)
{
    const Item read = stored(QStringLiteral("أرز"), {{QStringLiteral("800"), 1}});
    const QString id = *read.id;
    // Set directly in the table, so neither this nor the sale below announces a stock change; the
    // list checked later holds only the unit's creation.
    db().execute(QStringLiteral("UPDATE items SET qty = 40 WHERE id = ?"), {jText(id)});
    const Item form = *items().findItemById(id);  // the form opens with stock 40
    db().execute(QStringLiteral("UPDATE items SET qty = qty - 3 WHERE id = ?"), {jText(id)});  // a sale meanwhile

    // This copy still says 40 after the sale. Writing its qty back would return the three sold
    // pieces to the shelf.
    Item edited = form;
    edited.name = QStringLiteral("أرز بسمتي");
    edited.lowStockThreshold = 5;
    std::vector<QString> updated;
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("items") && c.operation == RecordOp::Update) updated.push_back(c.id);
    });
    const auto saved = raw().updateItem(edited);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("أرز بسمتي"));
    EXPECT_EQ(saved->lowStockThreshold, 5);
    // The row's own stock, 40 - 3 = 37, although the saved copy said 40: the update leaves the
    // quantity alone and returns what is stored.
    EXPECT_EQ(saved->qty, 37);
    EXPECT_EQ(updated, std::vector<QString>{id});
    EXPECT_EQ(stockChanges.size(), 1u);  // only its unit's creation

    // No name check on update; a missing row gives nothing and announces nothing.
    const Item other = *raw().createItem(item(QStringLiteral("عدس")));
    Item renamed = other;
    renamed.name = QStringLiteral("أرز بسمتي");
    // Accepted although the edited item above already has this name.
    EXPECT_TRUE(raw().updateItem(renamed));
    Item ghost = item(QStringLiteral("شبح"));
    ghost.id = QStringLiteral("ghost");
    EXPECT_FALSE(raw().updateItem(ghost));
    // The edit and the rename made one announcement each; the missing row made none.
    EXPECT_EQ(updated.size(), 2u);
}

TEST_F(ItemHelperTest, UnitUpdatesAnnounceFactorAndScaleChanges)
{
    const Item box = stored(QStringLiteral("ماء"), {{QStringLiteral("1000"), 1}});
    const QString id = *box.id;
    stockChanges.clear();
    ItemUnit u = box.units[0];

    // Steps build on each other: the same unit is carried from one to the next, so their order
    // matters.
    struct Step {
        const char* what;
        std::function<void(ItemUnit&)> change;
        std::vector<StockChange> stock;
        int scale;  // announcements of a scale change so far
    };
    // A stock change is the new factor minus the old: 12 - 1 = 11, later 10 - 12 = -2. Scale
    // changes are announced from the step that makes it a scale unit onwards, for whatever is
    // updated; the two updates before it announce none.
    const std::vector<Step> steps = {
        {"price only", [](ItemUnit& x) { x.price = 11; }, {}, 0},
        {"factor 1 to 12", [](ItemUnit& x) { x.qty = 12; }, {{id, 11}}, 0},
        {"becomes a scale unit", [](ItemUnit& x) { x.isScaleItem = true; x.pluCode = QStringLiteral("77"); }, {}, 1},
        {"scale unit price", [](ItemUnit& x) { x.price = 12; }, {}, 2},
        {"scale unit factor", [](ItemUnit& x) { x.qty = 10; }, {{id, -2}}, 3},
        // A barcode another unit has is accepted on update.
        {"barcode", [](ItemUnit& x) { x.serialNo = QStringLiteral("1000"); }, {}, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Stock changes are compared step by step, while the scale list keeps growing, which is
        // why the expected scale figures are running totals.
        stockChanges.clear();
        s.change(u);
        const auto saved = raw().updateItemUnit(u);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->qty, u.qty);
        EXPECT_EQ(stockChanges, s.stock);
        EXPECT_EQ(scaleChanges.size(), s.scale);
    }

    stockChanges.clear();
    ItemUnit ghost = u;
    ghost.id = QStringLiteral("ghost");
    // A factor that differs from the stored one, so an update that announced without finding a row
    // would be noticed.
    ghost.qty = 99;
    EXPECT_FALSE(raw().updateItemUnit(ghost));
    EXPECT_TRUE(stockChanges.empty());
    EXPECT_EQ(scaleChanges.size(), 4);
    // A missing row gives an empty result, but a unit without an id cannot be looked up at all and
    // throws.
    ghost.id.reset();
    EXPECT_THROW(raw().updateItemUnit(ghost), std::invalid_argument);
}

TEST_F(ItemHelperTest, OnlyAUserWhoManagesTheInventoryDeletesFromTheCatalogue)
{
    const Item pack = stored(QStringLiteral("بيض"), {{QStringLiteral("e1"), 1}, {QStringLiteral("e30"), 30}});
    const Item tray = stored(QStringLiteral("صينية"), {{QStringLiteral("t1"), 1}});
    const Category spare = *service().categoryHelper->saveCategoryDetails(stocker, Category{.name = QStringLiteral("فارغة")});
    // One entry for each way to delete. They run in this order on shared data: the pack loses its
    // second unit first and is deleted as a whole later, while it still has the other.
    const struct {
        const char* name;
        std::function<Outcome<int>(const User&)> remove;
    } deletes[] = {
        {"unit", [&](const User& u) { return items().deleteItemUnit(u, *pack.units[1].id); }},
        {"units of an item", [&](const User& u) { return items().deleteItemUnitsByItem(u, *tray.id); }},
        {"item", [&](const User& u) { return items().deleteItem(u, pack); }},
        {"category", [&](const User& u) { return service().categoryHelper->deleteCategory(u, spare); }},
    };
    // One user without roles and one with several others, to show that no other role stands in for
    // inventoryManage.
    const User others[] = {User{}, User{.roles = {QStringLiteral("sell"), QStringLiteral("buy"), QStringLiteral("settingsManage")}}};
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.name);
        const auto counts = [&] {
            // The upload queue is counted as well, so a refused delete that still queued something
            // would be noticed.
            return std::vector<long long>{rows("items"), rows("item_units"), rows("categories"), rows("sync_queue")};
        };
        const std::vector<long long> before = counts();
        for (const User& other : others)
            EXPECT_EQ(d.remove(other).refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}}));
        EXPECT_EQ(counts(), before);
        // The same delete then works for the stocker, which shows that the target existed and the
        // refusals were about the user alone.
        const Outcome<int> removed = d.remove(stocker);
        ASSERT_TRUE(removed);
        // At least one and not an exact figure, because the same check serves deletes of a unit,
        // an item and a category.
        EXPECT_GE(*removed, 1);
    }
    EXPECT_FALSE(items().findItemById(*pack.id));
    EXPECT_FALSE(service().categoryHelper->findCategory(*spare.id));
}

TEST_F(ItemHelperTest, DeletesAnnounceTheStockTheUnitsHeld)
{
    const Item pack = stored(QStringLiteral("بيض"), {{QStringLiteral("e1"), 1}, {QStringLiteral("e30"), 30}, {QStringLiteral("e0"), 0}});
    const QString id = *pack.id;
    stockChanges.clear();

    // One unit: minus its factor, a factor of 0 included.
    EXPECT_EQ(*items().deleteItemUnit(stocker, *pack.units[2].id), 1);
    // The second attempt finds no row, so it returns 0 and announces nothing; the list below still
    // holds a single entry.
    EXPECT_EQ(*items().deleteItemUnit(stocker, *pack.units[2].id), 0);
    EXPECT_EQ(stockChanges, (std::vector<StockChange>{{id, 0}}));

    // The item: one change for all its units, announced before its deletion.
    stockChanges.clear();
    events.clear();
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    EXPECT_EQ(*items().deleteItem(stocker, pack), 1);
    // The two units left held 1 + 30, so the item's deletion announces -31 once and not a change
    // for each unit.
    EXPECT_EQ(stockChanges, (std::vector<StockChange>{{id, -31}}));
    EXPECT_EQ(events, (QStringList{"stock " + id, "deleted " + id}));
    EXPECT_FALSE(items().findItemById(id));
    // The units go with the item, although only the item's deletion is queued for the upload.
    EXPECT_EQ(rows("item_units"), 0);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", id, "DELETE"}}));

    // An item without units: no stock change.
    stockChanges.clear();
    const Item bare = *raw().createItem(item(QStringLiteral("خدمة")));
    EXPECT_EQ(*items().deleteItem(stocker, bare), 1);
    EXPECT_TRUE(stockChanges.empty());
    EXPECT_THROW(items().deleteItem(stocker, item(QStringLiteral("بلا معرف"))), std::invalid_argument);
}

TEST_F(ItemHelperTest, AWriteAndItsAnnouncementsStandOrFallTogether)
{
    const Item tea = stored(QStringLiteral("شاي"), {{QStringLiteral("t1"), 1}, {QStringLiteral("t2"), 20}});
    const QString id = *tea.id;
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // Replaces the whole handler, the recorder included, and only after the units are stored,
    // since storing them would already throw.
    service().databaseListener->onStockChanged = [](const Item&, double) { throw std::runtime_error("alert check failed"); };

    // The handler's exception comes through to the caller, and the unit written before the
    // announcement must go back with it.
    EXPECT_THROW(raw().createItemUnit(unit(id, QStringLiteral("t3"), 5)), std::runtime_error);
    ItemUnit bigger = tea.units[0];
    bigger.qty = 2;
    EXPECT_THROW(raw().updateItemUnit(bigger), std::runtime_error);
    EXPECT_THROW(items().deleteItemUnit(stocker, *tea.units[1].id), std::runtime_error);
    // The item's deletion announces its stock first, so it too has to be undone after its units
    // were already affected.
    EXPECT_THROW(items().deleteItem(stocker, tea), std::runtime_error);

    const auto after = items().findItemById(id);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->units.size(), 2u);
    // The old factor, not the 2 that the failed update tried to store.
    EXPECT_EQ(after->units[0].qty, 1);
    EXPECT_EQ(after->units[1].qty, 20);
    EXPECT_FALSE(items().serialNoExists(QStringLiteral("t3")));
    // The queue rows are part of the same write: had they stayed, the upload would report changes
    // that never took effect.
    EXPECT_TRUE(queuedRows(db()).empty());

    // A caller's transaction holds the item form's whole save: a refused unit lets the
    // caller drop the item too.
    {
        // Never committed, so leaving this block rolls back everything written inside it.
        SqliteDatabase::Transaction tx(db());
        ASSERT_TRUE(raw().createItem(item(QStringLiteral("قهوة"))));
        // The barcode t1 belongs to the tea, so the unit is refused with an empty result. The
        // throwing handler is still set, and its silence shows that the refusal comes before any
        // announcement.
        EXPECT_FALSE(raw().createItemUnit(unit(QStringLiteral("x"), QStringLiteral("t1"), 1)));
    }
    // Checked after the block, once the transaction has ended; inside it the item would still be
    // visible.
    EXPECT_FALSE(items().itemExists(QStringLiteral("قهوة")));
}

}  // namespace
}  // namespace korval::test
