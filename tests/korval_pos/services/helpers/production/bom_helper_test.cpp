// Bills of materials and work orders on a real file: which bill is current, the one
// active bill per item, rewrites that keep nothing stale, and rows whose dates hold the
// schema's quoted default.
#include "production_fixture.h"

#include "korval_pos/services/helpers/production/work_order_helper.h"

namespace korval::test {
namespace {

// Checks how bills of materials and work orders are stored and read, through the real helpers on
// the shop that ProductionFixture sets up, where P already has one active bill of A and B. Tests
// that need rows the helpers would refuse, such as two active bills for one item, write them with
// SQL and then read through boms(). Refusal tests take a digest of the tables, make the call and
// compare digests, so a refusal that wrote something fails even when its code is right. The first
// digest must follow any direct SQL, or the test's own rows would count as changes.
class BomHelperTest : public ProductionFixture {
protected:
    // Writes the rows directly because createBom refuses a second active bill for an item, and the
    // ranking cases need two. Each bill gets a single line of item A, so a reader that mixes up
    // bills shows as a wrong line count or a wrong bomId.
    void insertBill(const char* id, const char* item, int revision, int active, const char* lastModified)
    {
        db().execute(QStringLiteral("INSERT INTO boms (id, itemId, revision, isActive, lastModified) VALUES (?, ?, ?, ?, ?)"),
                     {id, item, revision, active, lastModified});
        // The line id is built from the bill id, so b1 gives line-b1 and two bills in one case do
        // not share a line id.
        db().execute(QStringLiteral("INSERT INTO bom_items (id, bomId, itemId, qty) VALUES (?, ?, 'A', 1)"),
                     {QStringLiteral("line-%1").arg(QLatin1String(id)).toStdString(), id});
    }
};

TEST_F(BomHelperTest, TheCurrentBillIsTheActiveOneOfTheHighestRevisionThenTheNewestThenTheLargerId)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, int, int, const char*>> bills;  // id, revision, active, lastModified
        const char* current;                                                 // "" for none
    };
    // Each case lets one rule decide. Revision outranks date: b2 of 2025 beats b1 of 2026 because
    // 2 is above 1. At equal revisions the later lastModified wins, even against a larger id, as
    // b1 of March does over b9 of January. The id settles only a full tie. The text
    // CURRENT_TIMESTAMP is no date, so it ranks below 2020 but does not hide a bill that stands
    // alone.
    const std::vector<Case> cases{
        {"higher revision", {{"b1", 1, 1, "2026-01-01T10:00:00"}, {"b2", 2, 1, "2025-01-01T10:00:00"}}, "b2"},
        {"higher revision inactive", {{"b1", 1, 1, "2026-01-01T10:00:00"}, {"b2", 2, 0, "2026-02-01T10:00:00"}}, "b1"},
        {"only inactive", {{"b1", 1, 0, "2026-01-01T10:00:00"}}, ""},
        {"tie to newest", {{"b9", 3, 1, "2026-01-01T10:00:00"}, {"b1", 3, 1, "2026-03-01T10:00:00"}}, "b1"},
        {"tie to larger id", {{"b1", 3, 1, "2026-01-01T10:00:00"}, {"b2", 3, 1, "2026-01-01T10:00:00"}}, "b2"},
        {"unparsable date is oldest", {{"b2", 1, 1, "CURRENT_TIMESTAMP"}, {"b1", 1, 1, "2020-01-01T00:00:00"}}, "b1"},
        {"unparsable date still reads", {{"b1", 1, 1, "CURRENT_TIMESTAMP"}}, "b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines go first, since the subquery finds them through the bills that the next statement
        // deletes.
        db().execute(QStringLiteral("DELETE FROM bom_items WHERE bomId IN (SELECT id FROM boms WHERE itemId = 'Q')"));
        db().execute(QStringLiteral("DELETE FROM boms WHERE itemId = 'Q'"));
        for (const auto& [id, revision, active, changed] : c.bills) insertBill(id, "Q", revision, active, changed);
        // In the first case Q has no row in items yet, so the lookup must find the bill without
        // one.
        const std::optional<BOM> current = boms().findCurrentBomForItem(QStringLiteral("Q"));
        if (QLatin1String(c.current).isEmpty()) {
            EXPECT_FALSE(current);
            continue;
        }
        ASSERT_TRUE(current);
        EXPECT_EQ(current->id, QString::fromLatin1(c.current));
        ASSERT_EQ(current->items.size(), 1u);
        EXPECT_EQ(current->items[0].bomId, QString::fromLatin1(c.current));
        // The same choice in the lines list.
        db().execute(QStringLiteral("INSERT OR IGNORE INTO items (id, name, unit, qty, isProductionItem) "
                                    "VALUES ('Q', 'Q', '', 0, 1)"));
        for (const ProductionLine& line : boms().findProductionLines())
            if (line.item.id == QStringLiteral("Q")) {
                EXPECT_EQ(line.bom->id, QString::fromLatin1(c.current));
            }
    }
}

TEST_F(BomHelperTest, ASecondBillAnUnknownUpdateAndAMissingRoleAreRefusedWritingNothing)
{
    // Lines left under an id no bill has: a refused update must not touch them.
    db().execute(QStringLiteral("INSERT INTO bom_items (id, bomId, itemId, qty) VALUES ('orphan', 'ghost', 'A', 1)"));
    // Taken after the orphan line is in, so a refused update that cleared lines by bomId would
    // change the digest.
    const auto before = digestTables(db());
    BOM second{.itemId = QStringLiteral("P"), .productionMode = QStringLiteral("manual")};
    BOM ghost = second;
    ghost.id = QStringLiteral("ghost");
    const User clerk{.id = QStringLiteral("u-x"), .roles = {QStringLiteral("sell")}};

    expectRefusals(boms().createBom(producer, second).refusals(),
                   {{{RefusalCode::BomAlreadyExists}, "This item already has a production line", "لهذا الصنف خط إنتاج بالفعل"}});
    expectRefusals(boms().updateBom(producer, ghost).refusals(),
                   {{{RefusalCode::RecordMissing}, "The record no longer exists", "السجل لم يعد موجودًا"}});
    // A has no bill, so the one-bill rule cannot be what refuses this call; what the clerk lacks
    // is the role.
    EXPECT_EQ(boms().createBom(clerk, BOM{.itemId = QStringLiteral("A")}).refusal(),
              (Refusal{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}));
    // NaN compares false with every bound, so a check written as qty < 0 would let it through. It
    // has to be refused as out of range.
    BOM bad{.itemId = QStringLiteral("A"), .items = {BOMItem{.itemId = QStringLiteral("B"), .qty = std::nan("")}}};
    EXPECT_EQ(boms().createBom(producer, bad).refusal().code, RefusalCode::QuantityOutOfRange);
    EXPECT_EQ(digestTables(db()), before);
}

// A bill names only what can be: a revision from 1, materials that are stored items
// other than the product, each in a unit of its own. While an active bill names an item
// (its product or a material) or a unit, neither can be deleted: a run would otherwise
// post the product with no material taken out. Each refusal leaves every table as it was.
TEST_F(BomHelperTest, ABillNamesOnlyWhatCanBeAndKeepsWhatItNames)
{
    const BOM current = *boms().findCurrentBomForItem(QStringLiteral("P"));
    struct Case {
        const char* name;
        std::function<void(BOM&)> change;
        Refusal refusal;
    };
    const Case cases[] = {
        {"revision -5", [](BOM& b) { b.revision = -5; }, {RefusalCode::BomRevisionInvalid, {QStringLiteral("-5")}}},
        {"revision 0", [](BOM& b) { b.revision = 0; }, {RefusalCode::BomRevisionInvalid, {QStringLiteral("0")}}},
        {"the product as its own material",
         [](BOM& b) { b.items.push_back(BOMItem{.itemId = QStringLiteral("P"), .qty = 1}); },
         {RefusalCode::BomMaterialIsProduct}},
        {"a material not stored", [](BOM& b) { b.items.push_back(BOMItem{.itemId = QStringLiteral("ghost"), .qty = 1}); },
         {RefusalCode::BomMaterialMissing, {QStringLiteral("ghost")}}},
        {"a unit of another item", [](BOM& b) { b.items[1].unitId = QStringLiteral("a-unit"); },
         {RefusalCode::BomUnitNotOfMaterial, {QStringLiteral("a-unit"), QStringLiteral("B")}}},
        {"a unit not stored", [](BOM& b) { b.items[0].unitId = QStringLiteral("nowhere"); },
         {RefusalCode::BomUnitNotOfMaterial, {QStringLiteral("nowhere"), QStringLiteral("A")}}},
    };
    for (const Case& c : cases) {
        // Both ways of writing must apply the same rules. In the new-bill pass P still has its
        // active bill, yet only the case's own refusal is expected, so faults in the contents are
        // reported instead of the one-bill rule.
        for (const bool update : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (update ? " (update)" : " (new bill)"));
            BOM bill = current;
            if (!update) bill.id.reset();
            c.change(bill);
            const auto before = digestTables(db());
            const Outcome<BOM> written = update ? boms().updateBom(producer, bill) : boms().createBom(producer, bill);
            // Compares the whole list, so an extra refusal beside the expected one fails too.
            EXPECT_EQ(written.refusals(), Refusals{c.refusal});
            EXPECT_EQ(digestTables(db()), before);
        }
    }
    // The loop above compares codes and arguments; this repeats one case to fix its wording in
    // both languages.
    expectRefusals(boms().updateBom(producer, [&] {
                       BOM b = current;
                       b.revision = -5;
                       return b;
                   }()).refusals(),
                   {{{RefusalCode::BomRevisionInvalid, {QStringLiteral("-5")}},
                     "The revision must be a whole number from 1, not -5.",
                     // A signed number isolated left to right: its minus stays before its digits.
                     "يجب أن يكون رقم المراجعة عددًا صحيحًا من 1 فما فوق، لا " + (QChar(0x2066) + (QChar(0x200E) + QStringLiteral("-5")) + QChar(0x2069)) + "."}});

    ItemHelper& items = *service().itemHelper;
    // P is held as the product of the active bill, A and B as its materials.
    for (const char* id : {"P", "A", "B"}) {
        SCOPED_TRACE(id);
        const auto before = digestTables(db());
        EXPECT_EQ(items.deleteItem(producer, item(id)).refusals(),
                  (Refusals{{RefusalCode::ItemInBillOfMaterials, {item(id).displayName()}}}));
        EXPECT_EQ(digestTables(db()), before);
    }
    const auto before = digestTables(db());
    // The bill's B line is in b-box. The other unit, b-piece, is B's main unit, but no bill names
    // it.
    const ItemUnit box = *items.findItemUnit(QStringLiteral("b-box"));
    EXPECT_EQ(items.deleteItemUnit(producer, QStringLiteral("b-box")).refusals(),
              (Refusals{{RefusalCode::ItemInBillOfMaterials, {box.displayName()}}}));
    // Deleting all units of B is refused as a whole: b-piece could go on its own, but the digest
    // below shows that it stays when b-box is held.
    EXPECT_EQ(items.deleteItemUnitsByItem(producer, QStringLiteral("B")).refusals(),
              (Refusals{{RefusalCode::ItemInBillOfMaterials, {box.displayName()}}}));
    EXPECT_EQ(digestTables(db()), before);
    // A unit no bill names goes; once no active bill names it, a material goes too.
    EXPECT_EQ(*items.deleteItemUnit(producer, QStringLiteral("b-piece")), 1);
    // The bill and its lines stay stored and still name A; switching the bill off is what releases
    // the item.
    db().execute(QStringLiteral("UPDATE boms SET isActive = 0"));
    EXPECT_EQ(*items.deleteItem(producer, item("A")), 1);
}

TEST_F(BomHelperTest, AnUpdateReplacesEveryLineAndKeepsAbsentValuesAbsent)
{
    BOM bill = *boms().findCurrentBomForItem(QStringLiteral("P"));
    const QString keptId = *bill.items[0].id;
    bill.items.erase(bill.items.begin() + 1);
    bill.items.push_back(BOMItem{.itemId = QStringLiteral("B"), .qty = 3});  // new, no unit, no scrap
    bill.notes = QStringLiteral("second");
    const Outcome<BOM> stored = boms().updateBom(producer, bill);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->items.size(), 2u);
    EXPECT_EQ(stored->items[0].id, keptId);
    EXPECT_TRUE(stored->items[1].id && !stored->items[1].id->isEmpty());
    // A value that was not given must read back as absent; a 0 or an empty text here would turn
    // "not set" into a setting.
    EXPECT_FALSE(stored->items[1].scrapPerc);
    EXPECT_FALSE(stored->items[1].unitId);
    EXPECT_EQ(stored->notes, QStringLiteral("second"));
    // Two lines are in the bill, so a count of 3 would mean that the dropped B line was left
    // behind.
    EXPECT_EQ(rowCount("bom_items"), 2);
    EXPECT_EQ(rowCount("boms"), 1);

    // An empty bill is kept, and reads back empty.
    bill = *stored;
    bill.items.clear();
    ASSERT_TRUE(boms().updateBom(producer, bill));
    // The result is dereferenced, so the bill must still be found as current when it has no lines.
    EXPECT_TRUE(boms().findCurrentBomForItem(QStringLiteral("P"))->items.empty());
    EXPECT_EQ(rowCount("bom_items"), 0);
    // Bills are never queued.
    EXPECT_TRUE(queuedRows(db()).empty());
}

// Counts the SELECT statements for a list of 4 lines and again for one of 44. Equal counts show
// that no query is made per item, bill or material.
TEST_F(BomHelperTest, TheLinesListReadsInAFixedNumberOfQueries)
{
    auto queriesFor = [&](int items) {
        for (int i = 0; i < items; ++i) {
            // The batch size is part of the id, so M3-0 and M40-0 do not collide in the one shop
            // both batches share.
            const QString id = QStringLiteral("M%1-%2").arg(items).arg(i);
            db().execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES (?, ?, ?, 0, 1)"),
                         {jText(id), jText(id), jText(id + QStringLiteral("-u"))});
            db().execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES (?, ?, 'u', 1)"),
                         {jText(id + QStringLiteral("-u")), jText(id)});
            BOM bill{.itemId = id, .items = {BOMItem{.itemId = QStringLiteral("A"), .qty = 1},
                                             BOMItem{.itemId = QStringLiteral("B"), .qty = 2}}};
            EXPECT_TRUE(boms().createBom(producer, bill));
        }
        // Starts after the inserts, so statements run while creating the bills are not counted.
        // The cost calculation falls inside the count, because a query per line could hide there
        // as well.
        StatementCounter counter(db());
        const std::vector<ProductionLine> lines = boms().findProductionLines();
        (void)production().unitCosts(lines);
        return counter.count(QStringLiteral("SELECT"));
    };
    const int few = queriesFor(3);
    const int many = queriesFor(40);
    EXPECT_EQ(few, many);
    const std::vector<ProductionLine> lines = boms().findProductionLines();
    // P from the fixture plus 3 and 40 new items make 44, each with a bill of two lines, A and B.
    EXPECT_EQ(lines.size(), 44u);
    for (const ProductionLine& line : lines) EXPECT_TRUE(line.bom && line.bom->items.size() == 2) << line.item.name.toStdString();
}

TEST_F(BomHelperTest, WorkOrdersAreListedByStatusLatestStartFirstAndQuotedDefaultsRead)
{
    WorkOrderHelper& orders = *service().workOrderHelper;
    EXPECT_TRUE(orders.findWorkOrders(QStringLiteral("open")).empty());
    db().executeScript(QStringLiteral(
        "INSERT INTO work_orders (id, itemId, status, startDate, lastModified) VALUES"
        "  ('w1', 'P', 'open', '2026-01-01T08:00:00', '2026-01-01T08:00:00'),"
        "  ('w2', 'P', 'completed', '2026-02-01T08:00:00', '2026-02-01T08:00:00'),"
        "  ('w3', 'P', 'open', '2026-03-01T08:00:00', 'CURRENT_TIMESTAMP');"
        "INSERT INTO work_orders (id, itemId) VALUES ('w4', 'P');"));
    std::vector<QString> open;
    for (const WorkOrder& w : orders.findWorkOrders(QStringLiteral("open"))) open.push_back(*w.id);
    // w3 starts in March and so comes before w1 of January, although its lastModified is no date.
    // w4 was stored with an id and an item only: the column defaults make it open, and it ranks
    // after the orders with a real start date.
    EXPECT_EQ(open, (std::vector<QString>{"w3", "w1", "w4"}));
    // Without a status the completed w2 is listed too.
    EXPECT_EQ(orders.findWorkOrders().size(), 4u);
}

}  // namespace
}  // namespace korval::test
