// The item form's save over a real database: the rows it stores, the stock brought to
// the typed figure by movements only (sales made meanwhile stay counted), and refusals
// and failures that leave every table and the upload queue as they were. Also the
// barcodes it draws.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_barcode.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include <QRandomGenerator>

namespace korval::test {
namespace {

// Saves items through the writer as the form would, then reads the item rows, units, stock
// movements and upload queue back to see what was stored. A test starts from tea(), a complete
// form for a new item, and changes the part it is about; setting the item's id turns the save into
// an edit. Stock depends on three figures: the quantity when the form opened, the figure typed,
// and what was sold in between. For refusals and failures a snapshot of the database is compared
// before and after. The barcode tests at the end use no database.
class ItemCatalogueWriterTest : public PostingFixture {
protected:
    ItemCatalogueWriter& writer() { return itemWriter(); }

    // The factor goes into the unit's qty, so a box of twelve pieces is a card with 12. All cards
    // share one unitId and name; they differ by id, barcode, factor and prices.
    static ItemUnit card(const QString& id, const QString& serial, double factor, double price, double purchase)
    {
        return ItemUnit{.id = id, .unitId = QStringLiteral("unit-piece"), .name = QStringLiteral("حبة"),
                        .nameEn = QStringLiteral("Piece"), .serialNo = serial, .qty = factor, .price = price,
                        .minSellPrice = 0, .purchasePrice = purchase};
    }
    // The spaces around both names are there to be trimmed. The item's own price stays 0 because
    // the prices sit on the unit card, and the card's purchase price of 115 includes the 15 % tax.
    static ItemSave tea(double stock = 0)
    {
        ItemSave save;
        save.item = Item{.name = QStringLiteral(" شاي "), .nameEn = QStringLiteral(" Tea "), .taxPerc = 15,
                         .price = 0, .category = QStringLiteral("cat-drinks"), .categoryName = QStringLiteral("مشروبات"),
                         .lowStockThreshold = 10, .reorderIndex = 9999};
        save.units = {card(QStringLiteral("tea-piece"), QStringLiteral("6281000000019"), 1, 11.5, 115)};
        save.primaryUnitId = QStringLiteral("tea-piece");
        save.stock = stock;
        return save;
    }
    // Reads the column itself and dereferences the row unchecked, so the item must exist.
    double stockOf(const QString& id)
    {
        return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {jText(id)}))["qty"].get<double>();
    }
    // Movements are matched by the item's id even though the column is called itemUnit; a unit's
    // id would not find the ones checked here.
    std::vector<StockMovement> movementsOf(const QString& id)
    {
        return service().stockMovementHelper->findStockMovements(Filter{"itemUnit = ?", {jText(id)}}, 0);
    }
    // One piece sold for cash.
    void sellOne(const QString& itemId)
    {
        SellItem line{.item = itemId, .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                      .unitName = QStringLiteral("Piece"), .qty = 1, .price = 10, .tax = 1.5};
        // The cash covers the line exactly: price 10 plus tax 1.5 is 11.5, the tea card's price
        // with 15 % tax.
        Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                  .cash = 11.5, .total = 11.5, .items = {line}};
        // An assertion in a helper leaves only the helper: a failed sale marks the test as failed,
        // but the calling test runs on.
        ASSERT_TRUE(service().salesHelper->createSale(seller, sale));
    }
};

TEST_F(ItemCatalogueWriterTest, StoresTheItemTrimmedWithItsUnitAndNoStockWithoutAFigure)
{
    const Outcome<Item> saved = writer().save(stocker, tea());
    ASSERT_TRUE(saved);
    const QString id = *saved->id;
    const Json row = *db().queryOne(QStringLiteral("SELECT * FROM items WHERE id = ?"), {jText(id)});
    EXPECT_EQ(row["name"], "شاي");
    EXPECT_EQ(row["nameEn"], "Tea");
    EXPECT_EQ(row["type"], "item");
    EXPECT_EQ(row["unit"], "tea-piece");
    EXPECT_EQ(row["category"], "cat-drinks");
    EXPECT_EQ(row["categoryName"], "مشروبات");
    EXPECT_EQ(row["taxPerc"].get<double>(), 15);
    EXPECT_EQ(row["qty"].get<double>(), 0);
    EXPECT_EQ(row["lowStockThreshold"].get<long long>(), 10);
    EXPECT_EQ(row["reorderIndex"].get<long long>(), 9999);
    ASSERT_EQ(saved->units.size(), 1u);
    const ItemUnit& unit = saved->units.front();
    EXPECT_EQ(unit.id, QStringLiteral("tea-piece"));
    EXPECT_EQ(unit.item, id);
    EXPECT_EQ(unit.serialNo, QStringLiteral("6281000000019"));
    EXPECT_EQ(unit.qty, 1);
    EXPECT_EQ(unit.price, 11.5);
    // A stock figure of 0 differs by nothing from a new item's stock, so no movement is written.
    EXPECT_TRUE(movementsOf(id).empty());
    // The unit is written in the same save but gets no queue row of its own; it travels under its
    // item.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", id, "CREATE"}}));
}

// What the form opens with comes from the stored rows: the shop's tax as the device
// record holds it, the sell categories without the system's two, and the edited item.
TEST_F(ItemCatalogueWriterTest, TheFormOpensWithTheStoredShopTaxCategoriesAndItem)
{
    db().execute(QStringLiteral("UPDATE device SET taxPerc = 15"));
    // Makes one of the system's categories exist, so that there is something the form data has to
    // leave out.
    ASSERT_TRUE(service().categoryHelper->ensureSpecialCategory(stocker, SpecialCategory::Services));
    const Item saved = *writer().save(stocker, tea());
    const ItemFormData data = writer().formData(saved.id);
    EXPECT_DOUBLE_EQ(data.shopTaxPerc, 15);
    ASSERT_TRUE(data.item);
    EXPECT_EQ(data.item->units.size(), 1u);
    for (const Category& c : data.categories) EXPECT_NE(c.type, QStringLiteral("services"));
    // An unknown id still opens the form, only without an item.
    EXPECT_FALSE(writer().formData(QStringLiteral("gone")).item);
}

TEST_F(ItemCatalogueWriterTest, StockMovesOnlyByOneMovementOfTheTypedFigureMinusTheOpenedOne)
{
    const Outcome<Item> created = writer().save(stocker, tea(5));
    ASSERT_TRUE(created);
    const QString id = *created->id;
    EXPECT_EQ(stockOf(id), 5);
    auto moves = movementsOf(id);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].type, QStringLiteral("IN"));
    EXPECT_EQ(moves[0].quantity, 5);
    EXPECT_EQ(moves[0].reference, QStringLiteral("Opening stock"));
    EXPECT_EQ(moves[0].user, QStringLiteral("u-stock"));
    EXPECT_DOUBLE_EQ(*moves[0].priceAtTransaction, 100);  // 115 with 15 % tax

    // The form opened at 5; a sale of one is made meanwhile; the typed figure decides
    // how much moves, the sale stays counted.
    struct Case {
        double typed;
        const char* type;
        double quantity;
        double stockAfter;
    };
    // Every case opens at 5 and has 4 on hand after the sale. Typing 8 gives 8 - 5 = 3 in, so 4 +
    // 3 = 7. Typing 2 gives 2 - 5 = -3, so 3 out and 1 left. Typing 5 moves nothing and leaves 4.
    const Case cases[] = {{8, "IN", 3, 7}, {2, "OUT", 3, 1}, {5, nullptr, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Must be read before the sale, as an open form would hold it. Read afterwards it would be
        // 4, and typing 8 would move 4 instead of 3.
        const double opened = stockOf(id);
        sellOne(id);
        // Counted after the sale, so that movements written by the sale are not taken for the
        // edit's.
        const std::size_t before = movementsOf(id).size();
        ItemSave edit = tea();
        edit.item.id = id;
        edit.openedStock = opened;
        edit.stock = c.typed;
        if (c.type) {
            ASSERT_TRUE(writer().save(stocker, edit));
            moves = movementsOf(id);
            ASSERT_EQ(moves.size(), before + 1);
            // The newest movement comes first in the list, so front() is the one this save has
            // just written.
            EXPECT_EQ(moves.front().type, QString::fromLatin1(c.type));
            EXPECT_EQ(moves.front().quantity, c.quantity);
            EXPECT_EQ(moves.front().reference, QStringLiteral("Stock adjustment"));
        } else {
            ASSERT_TRUE(writer().save(stocker, edit));
            EXPECT_EQ(movementsOf(id).size(), before);
        }
        EXPECT_EQ(stockOf(id), c.stockAfter);
        // Back to the starting point of the next case: 5 on hand.
        db().execute(QStringLiteral("UPDATE items SET qty = 5 WHERE id = ?"), {jText(id)});
    }
}

TEST_F(ItemCatalogueWriterTest, EditRemovesUnitsUpdatesKeptOnesAndFreesARemovedBarcode)
{
    ItemSave save = tea();
    save.units.push_back(card(QStringLiteral("tea-box"), QStringLiteral("6281000000026"), 12, 120, 1000));
    const Outcome<Item> created = writer().save(stocker, save);
    ASSERT_TRUE(created);
    // Written past the writer, because card() leaves scaleUnit unset. The edit below therefore
    // sends it empty, and the stored value has to survive that.
    db().execute(QStringLiteral("UPDATE item_units SET scaleUnit = 'kg' WHERE id = 'tea-piece'"));

    // The box goes; a carton takes over its barcode; the piece gets a new price.
    ItemSave edit = tea();
    edit.item.id = created->id;
    edit.units[0].price = 12.25;
    // The carton can have this barcode only because the box gives it up in the same save; checked
    // against the rows as they stood before, it would be refused as taken.
    edit.units.push_back(card(QStringLiteral("tea-carton"), QStringLiteral("6281000000026"), 24, 230, 2000));
    // An id that is not one of this item's units is passed over and does not make the save fail.
    edit.removedUnitIds = {QStringLiteral("tea-box"), QStringLiteral("not-this-items-unit")};
    const Outcome<Item> edited = writer().save(stocker, edit);
    // The streamed part is evaluated only when the assertion fails, so refusal() is not asked of a
    // successful outcome.
    ASSERT_TRUE(edited) << static_cast<int>(edited.refusal().code);
    ASSERT_EQ(edited->units.size(), 2u);
    EXPECT_EQ(edited->units[0].price, 12.25);
    EXPECT_EQ(edited->units[0].scaleUnit, QStringLiteral("kg"));  // kept: the form has no control for it
    EXPECT_EQ(edited->units[1].id, QStringLiteral("tea-carton"));
    EXPECT_FALSE(service().itemHelper->findItemUnit(QStringLiteral("tea-box")));
}

TEST_F(ItemCatalogueWriterTest, RefusalsAndFailuresWriteNothing)
{
    // This item owns the name, the barcode and the unit id that the cases below collide with.
    ItemSave other = tea(3);
    other.item.name = QStringLiteral("قهوة");
    other.units = {card(QStringLiteral("coffee-piece"), QStringLiteral("6281000000033"), 1, 20, 10)};
    other.primaryUnitId = QStringLiteral("coffee-piece");
    ASSERT_TRUE(writer().save(stocker, other));
    const Outcome<Item> teaStored = writer().save(stocker, tea(2));
    ASSERT_TRUE(teaStored);

    const User cashier{.id = QStringLiteral("u-cash"), .roles = {QStringLiteral("sales")}};
    struct Case {
        const char* what;
        std::function<void(ItemSave&)> change;
        User actor;
        std::optional<Refusal> refusal;  // none: a failure on the way
    };
    // Each change spoils an otherwise acceptable form. The repeated barcode has a leading space
    // and is still caught, and the refusal names it trimmed. In the edit round it meets the form's
    // own first card, in the add round the unit of the stored tea.
    const std::vector<Case> cases = {
        {"name of another item", [](ItemSave& s) { s.item.name = QStringLiteral("قهوة"); }, stocker,
         Refusal{RefusalCode::ItemNameTaken, {QStringLiteral("قهوة")}}},
        {"barcode of another item's unit", [](ItemSave& s) { s.units[0].serialNo = QStringLiteral("6281000000033"); },
         stocker, Refusal{RefusalCode::SerialNumberTaken, {QStringLiteral("6281000000033")}}},
        {"one barcode on two cards",
         [](ItemSave& s) { s.units.push_back(card(QStringLiteral("tea-box"), QStringLiteral(" 6281000000019"), 12, 1, 1)); },
         stocker, Refusal{RefusalCode::SerialNumberTaken, {QStringLiteral("6281000000019")}}},
        {"no inventory right", [](ItemSave&) {}, cashier, Refusal{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}},
        {"the edited item is gone", [](ItemSave& s) { s.item.id = QStringLiteral("gone"); }, stocker,
         Refusal{RefusalCode::RecordMissing}},
        // Refused, not thrown: the item written before it goes back with the rest.
        {"a card of another item's unit",
         [](ItemSave& s) { s.units.push_back(card(QStringLiteral("coffee-piece"), QString(), 1, 20, 10)); }, stocker,
         Refusal{RefusalCode::DocumentNotPosted, {QStringLiteral("a unit id of another item")}}},
        {"the movement fails", [](ItemSave&) {}, stocker, std::nullopt},
    };
    for (const bool editing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (editing ? " (edit)" : " (add)"));
            // The figure 9 makes sure there is stock to move in both rounds: 9 for a new item, 9 -
            // 2 = 7 for the edit. Without a movement the trigger below would have nothing to stop.
            ItemSave save = tea(9);
            if (editing) {
                save.item.id = teaStored->id;
                save.openedStock = 2;
                // Gives the edit a new unit to insert as well, so there is more than the item row
                // to take back.
                save.units.push_back(card(QStringLiteral("tea-new"), QString(), 6, 60, 50));
            } else {
                // The tea is already stored, so the added item needs its own name, unit id and
                // barcode; otherwise each add case would be refused for those and not for its own
                // change.
                save.item.name = QStringLiteral("ماء");
                save.units[0].id = QStringLiteral("water-piece");
                save.units[0].serialNo = QStringLiteral("6281000000040");
                save.primaryUnitId = QStringLiteral("water-piece");
            }
            // Applied last, so that it overrides what the round has set: an id of a missing item
            // turns even the add round into an edit.
            c.change(save);
            // SQLite's ABORT undoes only the failing insert and leaves an open transaction
            // standing. Rows written earlier in the save disappear only if the writer rolls them
            // back.
            if (!c.refusal)
                db().executeScript(QStringLiteral("CREATE TRIGGER fail_moves BEFORE INSERT ON stock_movements "
                                                  "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END;"));
            // Taken after the trigger is created, so the trigger itself cannot show up as a
            // difference.
            const QString before = snapshot();
            if (c.refusal) {
                const Outcome<Item> refused = writer().save(c.actor, save);
                ASSERT_FALSE(refused);
                EXPECT_EQ(refused.refusal(), *c.refusal);
            } else {
                // A database failure reaches the caller as an exception, whereas the refusals
                // above come back as values.
                EXPECT_ANY_THROW(writer().save(c.actor, save));
            }
            EXPECT_EQ(snapshot(), before);
            // Without this the next round's inserts would fail too, and creating the trigger a
            // second time would be an error.
            if (!c.refusal) db().executeScript(QStringLiteral("DROP TRIGGER fail_moves;"));
        }
    }
}

TEST(ItemBarcode, CheckDigitsFollowTheEan13Rule)
{
    // Digits in odd places count once, those in even places three times, and the check digit fills
    // the sum up to a multiple of ten. For 123456789012 that is 26 + 3 * 22 = 92, so 8. A sum
    // already at a multiple of ten gives 0, not 10, as the zeros show.
    const std::pair<const char*, int> cases[] = {
        {"123456789012", 8}, {"000000000000", 0}, {"628100000001", 4}, {"400638133393", 1}};
    for (const auto& [digits, check] : cases) EXPECT_EQ(ean13CheckDigit(QString::fromLatin1(digits)), check) << digits;
}

TEST(ItemBarcode, DrawsValidCodesThatNeverStartWithTwoAndRedrawsUsedOnes)
{
    // A fixed seed draws the same codes on each run, so a failure can be repeated.
    QRandomGenerator random(27);
    QSet<QChar> firsts;
    for (int i = 0; i < 10000; ++i) {
        const QString code = drawBarcode(&random);
        ASSERT_EQ(code.size(), 13);
        for (const QChar c : code) ASSERT_TRUE(c.isDigit()) << ss(code);
        ASSERT_NE(code.front(), QLatin1Char('2')) << ss(code);
        ASSERT_EQ(code.back().digitValue(), ean13CheckDigit(code.left(12))) << ss(code);
        firsts.insert(code.front());
    }
    EXPECT_EQ(firsts.size(), 9);  // every other first digit occurs

    QStringList offered;
    // The callback answers whether a code is already used. It says yes to the first three and no
    // to the fourth, so exactly four are offered and the last is returned.
    const QString code = generateBarcode([&offered](const QString& c) {
        offered.append(c);
        return offered.size() < 4;
    });
    ASSERT_EQ(offered.size(), 4);
    EXPECT_EQ(code, offered.last());
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), 4);
}

}  // namespace
}  // namespace korval::test
