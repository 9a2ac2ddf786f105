// Stock movements: the checks that refuse one, the stored and queued movement, the
// newest-first pages of 25, and the stock ledger's change in primary units that goes
// with a movement in one transaction.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_shared/models/item.h"
#include "korval_shared/utils/log.h"
#include "test_fixtures/shop_owner.h"

#include <limits>

namespace korval {

// The recording step under the documents' and the stock ledger's writes, reached as
// those reach it.
struct StockMovementRawWrites {
    // Only a reference, so the wrapper must not outlive the service that owns the helper. raw()
    // builds a new one for each use.
    StockMovementHelper& movements;
    // Returns the stored movement with its id, or no value when the movement is refused.
    std::optional<StockMovement> createStockMovement(const StockMovement& m) { return movements.createStockMovement(m); }
};

}  // namespace korval

namespace korval::test {
namespace {

// Three ways in are compared here: helper() reads and validates, raw() records a movement without
// touching stock, and stock() records it and changes the item's stock together. Tea starts at 100
// pieces, with a box of twelve.
class StockMovementHelperTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        db().executeScript(
            QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
                           "  VALUES ('tea', 'شاي', 'tea-piece', 100, 0, 0);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
    }

    StockMovementHelper& helper() { return *service().stockMovementHelper; }
    StockMovementRawWrites raw() { return StockMovementRawWrites{helper()}; }
    StockLedger& stock() { return service().stockLedger(); }

    // A movement that passes the checks, from which each test spoils or varies its own copy. It
    // has no id, which is why refusals are logged under stock_movements[new].
    static StockMovement valid()
    {
        return StockMovement{.itemUnit = QStringLiteral("tea"),
                             .type = QStringLiteral("OUT"),
                             .quantity = 2,
                             .priceAtTransaction = 5.5,
                             .reference = QStringLiteral("Sale 000000001"),
                             .user = QStringLiteral("u1"),
                             .createdAt = *DateTime::local(2025, 3, 1, 10, 0, 0)};
    }

    // The row and its number are read unchecked, so the item must exist and its qty must not be
    // NULL at the time of the call.
    double stockOf(const char* itemId)
    {
        return (*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {itemId}))["qty"].get<double>();
    }
    long long movementCount() { return helper().countStockMovements(Filter::all()); }
};

// Problems are gathered, not cut off at the first one, and reported in a fixed order: item given,
// quantity, type, user, then whether the item exists.
TEST_F(StockMovementHelperTest, ARefusedMovementIsReportedWithEveryProblemInOrderAndNothingIsWritten)
{
    struct Case {
        const char* name;
        StockMovement movement;
        QString expectedLine;
    };
    StockMovement allWrong = valid();
    // An empty itemUnit counts twice, as missing and as not found, which is how four spoiled
    // fields give five problems.
    allWrong.itemUnit.clear();
    allWrong.quantity = 0;
    allWrong.type = QStringLiteral("in");  // case-sensitive
    allWrong.user.clear();
    StockMovement unitId = valid();
    unitId.itemUnit = QStringLiteral("tea-box");  // an item_units id is not an item
    StockMovement negative = valid();
    negative.quantity = -1;
    // With an id set, the log line names the movement as stock_movements[mv1] instead of [new].
    negative.id = QStringLiteral("mv1");
    StockMovement noUser = valid();
    noUser.user.clear();
    noUser.type = QStringLiteral("MOVE");

    const std::vector<Case> cases = {
        {"all five", allWrong,
         "Validation Error - stock_movements[new]: Item unit is required, Quantity must be greater than zero, "
         "Movement type must be IN or OUT, User is required, Item unit not found"},
        {"unit id", unitId, "Validation Error - stock_movements[new]: Item unit not found"},
        {"negative, with id", negative, "Validation Error - stock_movements[mv1]: Quantity must be greater than zero"},
        {"no user, bad type", noUser,
         "Validation Error - stock_movements[new]: Movement type must be IN or OUT, User is required"},
    };
    int queued = 0;
    // Counts change announcements for this table, so a refused movement that still told its
    // listeners would be caught even if no row was left behind.
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("stock_movements")) ++queued;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(raw().createStockMovement(c.movement));
        // Checked before moveStock runs, because the comparison covers all captured lines and the
        // second refusal could add its own.
        EXPECT_EQ(log.lines(), QStringList{c.expectedLine});
        // The stock change that goes with a movement is refused with it.
        EXPECT_FALSE(stock().moveStock(shopOwner(), c.movement, 12));
    }
    EXPECT_EQ(movementCount(), 0);
    EXPECT_EQ(stockOf("tea"), 100);
    EXPECT_EQ(queued, 0);
    EXPECT_TRUE(queuedRows(db()).empty());
}

// A unit's id gets a refusal code of its own, so a caller's mix-up can be told from an item that
// does not exist.
TEST_F(StockMovementHelperTest, StockMovesByItemAndAUnitsIdInItsPlaceIsRefusedAsSuch)
{
    struct Case {
        const char* name;
        const char* itemUnit;
        double quantity;
        Refusal refusal;
        const char* logged;
    };
    // The special code applies when the unit's id is the sole problem. With a quantity of 0 as
    // well, the result is the general StockMovementInvalid with both messages, and the id is
    // reported as not found.
    const Case cases[] = {
        {"a unit's id", "tea-box", 2, {RefusalCode::ItemUnitGivenForItem, {QStringLiteral("tea-box")}},
         "Item unit given where an item is expected"},
        {"no such item", "coffee", 2, {RefusalCode::StockMovementInvalid, {QStringLiteral("Item unit not found")}},
         "Item unit not found"},
        {"a unit's id and no quantity", "tea-box", 0,
         {RefusalCode::StockMovementInvalid,
          {QStringLiteral("Quantity must be greater than zero"), QStringLiteral("Item unit not found")}},
         "Quantity must be greater than zero, Item unit not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockMovement movement = valid();
        movement.itemUnit = QString::fromLatin1(c.itemUnit);
        movement.quantity = c.quantity;
        LogCapture log;
        const Outcome<StockMovement> moved = stock().moveStock(shopOwner(), movement, 12);
        ASSERT_FALSE(moved);
        // The refusal carries a code and its arguments, while the log carries a sentence. For the
        // unit's id the two differ: the refusal holds "tea-box" and the logged text does not name
        // it.
        EXPECT_EQ(moved.refusals(), Refusals{c.refusal});
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Validation Error - stock_movements[new]: ") + QString::fromUtf8(c.logged)});
    }
    EXPECT_EQ(movementCount(), 0);
    EXPECT_EQ(stockOf("tea"), 100);
    // item_units has a qty column too, holding the factor. A stock change applied to the id there
    // would turn 12 into something else without touching the item.
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT qty FROM item_units WHERE id = 'tea-box'")))["qty"].get<double>(), 12);
    EXPECT_TRUE(queuedRows(db()).empty());
}

// Ordered comparisons with NaN are false, so a test for "zero or less" does not catch it. A
// separate range rule has to stop it before the write.
TEST_F(StockMovementHelperTest, AQuantityThatIsNotANumberPassesTheFieldChecksButIsRefusedBeforeAnyWrite)
{
    StockMovement movement = valid();
    movement.quantity = std::numeric_limits<double>::quiet_NaN();
    // Shows that an empty problem list is not enough to make a movement storable.
    EXPECT_TRUE(helper().validateStockMovement(movement).isEmpty());
    // The value rules refuse it: no stock of NaN, and no database error either.
    const Outcome<StockMovement> moved = stock().moveStock(shopOwner(), movement);
    // The refusal names the field and the value as text, and it comes back as an outcome, not as
    // an exception.
    EXPECT_EQ(moved.refusals(),
              (Refusals{{RefusalCode::QuantityOutOfRange, {QStringLiteral("quantity"), QStringLiteral("nan")}}}));
    // The recording step refuses it on its own as well, so the rule does not depend on going
    // through moveStock.
    EXPECT_FALSE(raw().createStockMovement(movement));
    EXPECT_EQ(movementCount(), 0);
    EXPECT_EQ(stockOf("tea"), 100);
}

// Recording and changing stock are separate steps. A document that has already changed the stock
// records its movement this way, so a stock change here would count the goods twice.
TEST_F(StockMovementHelperTest, AValidMovementIsStoredUnderANewIdQueuedAndLeavesTheStockAlone)
{
    const StockMovement movement = valid();
    const auto stored = raw().createStockMovement(movement);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->id);
    // The new id is on the returned copy, and callers must take it from there because the movement
    // passed in stays as it was.
    EXPECT_FALSE(movement.id);
    EXPECT_EQ(stored->quantity, 2);
    EXPECT_EQ(stored->priceAtTransaction, 5.5);
    EXPECT_EQ(stored->createdAt, movement.createdAt);
    EXPECT_EQ(stored->syncStatus, 0);
    const auto found = helper().findStockMovement(*stored->id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reference, QStringLiteral("Sale 000000001"));
    EXPECT_FALSE(helper().findStockMovement(QStringLiteral("nope")));
    // Exactly one queue entry, under the new id: a second entry or one for the item would fail the
    // comparison.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"stock_movements", *stored->id, "CREATE"}}));
    // Recording is all it does: the document changed the stock itself.
    EXPECT_EQ(stockOf("tea"), 100);
}

// 26 movements are one more than a page holds, which is the smallest set that shows both a full
// page and the remainder.
TEST_F(StockMovementHelperTest, PagesHold25MovementsNewestFirstAndCountWithTheSameFilter)
{
    for (int i = 0; i < 26; ++i) {
        StockMovement m = valid();
        m.type = i % 2 ? QStringLiteral("IN") : QStringLiteral("OUT");
        m.reference = QStringLiteral("Sale %1").arg(i);
        m.notes = i == 7 ? std::optional(QStringLiteral("50%_off")) : std::nullopt;
        // Written out of time order, so that the order comes from createdAt.
        const int minute = (i * 7) % 26;
        // Since 7 and 26 share no factor, the 26 values of i give each minute from 0 to 25 once:
        // 0, 7, 14, 21, 2 and so on. No two times are equal, which the strict comparison below
        // relies on.
        m.createdAt = *DateTime::local(2025, 3, 1, 10, minute, 0);
        ASSERT_TRUE(raw().createStockMovement(m));
    }
    // The second argument is the number of rows to skip, not a page number, so the next page is
    // asked for with 25.
    const auto first = helper().findStockMovements(Filter::all(), 0);
    ASSERT_EQ(first.size(), 25u);
    EXPECT_EQ(first.front().createdAt, *DateTime::local(2025, 3, 1, 10, 25, 0));
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_LT(first[i].createdAt, first[i - 1].createdAt);
    const auto second = helper().findStockMovements(Filter::all(), 25);
    ASSERT_EQ(second.size(), 1u);
    // The one row left over is the oldest, from minute 0, so the pages neither overlap nor leave a
    // gap.
    EXPECT_EQ(second.front().createdAt, *DateTime::local(2025, 3, 1, 10, 0, 0));
    EXPECT_EQ(helper().countStockMovements(Filter::all()), 26);

    // The list screen's filter: search, direction and time range joined with AND.
    const Filter search("(reference LIKE ? OR notes LIKE ?) AND type = ? AND createdAt >= ? AND createdAt <= ?",
                        {"%Sale 1%", "%Sale 1%", "IN", ss(DateTime::local(2025, 3, 1, 10, 0, 0)->toIso()),
                         ss(DateTime::local(2025, 3, 1, 11, 0, 0)->toIso())});
    // "Sale 1", "Sale 11" ... "Sale 19" with odd numbers are IN.
    EXPECT_EQ(helper().countStockMovements(search), 6);
    EXPECT_EQ(helper().findStockMovements(search, 0).size(), 6u);
    // likeContains goes with the ESCAPE clause: the percent sign and underscore of the search text
    // must be matched as characters in the note "50%_off" of movement 7.
    EXPECT_EQ(helper().countStockMovements(Filter("notes LIKE ? ESCAPE '\\'", {likeContains("50%_")})), 1);
}

// The last argument of moveStock is the number of primary units in one unit of the movement.
// Quantity times factor is what is stored, announced and applied to the stock.
TEST_F(StockMovementHelperTest, MovingStockChangesItInPrimaryUnitsWithItsMovement)
{
    std::vector<std::pair<QString, double>> announced;
    // The callback runs inside moveStock and reads the stock back from the database, so it would
    // fail if the announcement came before the update.
    service().databaseListener->onStockChanged = [&](const Item& item, double change) {
        announced.emplace_back(item.id.value_or(QString()), change);
        EXPECT_EQ(item.qty, stockOf("tea"));  // the item as it stands after the change
    };

    // Two boxes of twelve leave the shelf: 24 pieces.
    auto out = valid();
    const auto sold = stock().moveStock(shopOwner(), out, 12);
    ASSERT_TRUE(sold);
    // The returned movement holds 24 pieces, not the 2 boxes passed in, because the factor is not
    // kept with it and later sums must work without it.
    EXPECT_EQ(sold->quantity, 24);
    EXPECT_EQ(stockOf("tea"), 76);

    auto in = valid();
    in.type = QStringLiteral("IN");
    in.quantity = 3.5;
    // With no factor given the quantity is taken as primary units already, so 76 + 3.5 = 79.5.
    const auto bought = stock().moveStock(shopOwner(), in);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->quantity, 3.5);
    EXPECT_EQ(stockOf("tea"), 79.5);

    // The announced change is signed by direction, although the quantity of a movement itself is
    // positive for OUT too.
    EXPECT_EQ(announced, (std::vector<std::pair<QString, double>>{{"tea", -24}, {"tea", 3.5}}));
    EXPECT_EQ(movementCount(), 2);
    // The item (stock changed) and both movements are queued.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"stock_movements", *sold->id, "CREATE"},
                                                        {"items", "tea", "UPDATE"},
                                                        {"stock_movements", *bought->id, "CREATE"}}));

    // A stock never counted starts from zero.
    db().execute(QStringLiteral("UPDATE items SET qty = NULL WHERE id = 'tea'"));
    // The earlier 3.5 with a factor of 2 adds 7, and NULL counts as 0, so the stock becomes 7 and
    // does not stay NULL as plain SQL addition would leave it.
    ASSERT_TRUE(stock().moveStock(shopOwner(), in, 2));
    EXPECT_EQ(stockOf("tea"), 7);
}

// The movement and the stock change must stand or fall together, both when the update itself fails
// and when an enclosing transaction is given up.
TEST_F(StockMovementHelperTest, AStockChangeThatFailsTakesItsMovementWithIt)
{
    // RAISE(ABORT) undoes the failing statement but leaves the transaction open. A movement
    // inserted earlier in it would survive unless the whole transaction is rolled back.
    db().execute(QStringLiteral(
        "CREATE TRIGGER frozen BEFORE UPDATE OF qty ON items BEGIN SELECT RAISE(ABORT, 'stock is frozen'); END"));
    // A database failure surfaces as an exception, unlike a refused movement, which comes back as
    // an outcome.
    EXPECT_THROW(stock().moveStock(shopOwner(), valid(), 12), SqliteError);
    EXPECT_EQ(movementCount(), 0);
    EXPECT_TRUE(queuedRows(db()).empty());
    // Must go before the next part, where the stock update has to succeed.
    db().execute(QStringLiteral("DROP TRIGGER frozen"));

    // Inside a document's transaction that rolls back, neither stays either.
    {
        // Never committed, so leaving the block rolls it back. moveStock must join this
        // transaction and not commit on its own, or its changes would outlast the block.
        SqliteDatabase::Transaction tx(db());
        ASSERT_TRUE(stock().moveStock(shopOwner(), valid(), 12));
        // Inside the transaction the change is visible, 100 - 24 = 76, which proves that there was
        // something to roll back.
        EXPECT_EQ(stockOf("tea"), 76);
    }
    EXPECT_EQ(stockOf("tea"), 100);
    EXPECT_EQ(movementCount(), 0);
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
