// Production runs on a real file: the worked example with cost accounting on and off,
// every refusal leaving every table as it was, the cent rounding that keeps the entry
// balanced, and generated shops whose runs either refuse or add up.
#include "production_fixture.h"

#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSet>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

namespace korval::test {
namespace {

// Runs production through postProduceN and checks the stored result from every side: stock, price,
// movements, journal entry, account balances, ledger cache, counter and sync queue. The small
// readers below turn rows into comparable values, with money in whole cents so that amounts
// compare exactly. Worked examples pin the figures, the refusal and killed-run tests compare table
// digests from before and after, and the generated shops check the sums that must hold for
// whatever run is posted. Where a test changes accounts with SQL, the ledger has to be reloaded
// before the run.
struct Line {
    std::string accountNo;
    long long debit, credit;
    friend bool operator==(const Line&, const Line&) = default;
};
// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints a line as "124
// 0/1800" instead of raw bytes.
void PrintTo(const Line& l, std::ostream* os) { *os << l.accountNo << " " << l.debit << "/" << l.credit; }

class ProductionRunTest : public ProductionFixture {
protected:
    // Keeps the order in which the lines are loaded, so the expected vectors fix the order of the
    // entry's lines as well as their amounts.
    std::vector<Line> entryLines(const QString& entryId)
    {
        std::vector<Line> out;
        for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(entryId))
            out.push_back({l.accountNo.toStdString(), centsOf(l.debit), centsOf(l.credit)});
        return out;
    }
    // Compared field by field with exact doubles. The item field is filled from the itemUnit
    // column, which for these movements holds an item id such as A, not a unit id.
    struct Movement {
        std::string item, type;
        double quantity, price;
        friend bool operator==(const Movement&, const Movement&) = default;
    };
    // Both productionRunId and reference must carry the run's id; a movement that lacks either
    // drops out and the comparison fails. Ordering by rowid gives the order of writing.
    std::vector<Movement> movementsOf(const QString& runId)
    {
        std::vector<Movement> out;
        for (const Json& row : db().query(QStringLiteral("SELECT * FROM stock_movements WHERE productionRunId = ? "
                                                          "AND reference = ? ORDER BY rowid"),
                                          {jText(runId), jText(runId)}))
            out.push_back({row["itemUnit"].get<std::string>(), row["type"].get<std::string>(),
                           row["quantity"].get<double>(), row["priceAtTransaction"].get<double>()});
        return out;
    }
    // Pairs "table operation" with the record id. Being a set, it folds repeated queue rows into
    // one, so it tells what was queued but not how often.
    std::set<std::pair<QString, QString>> queued()
    {
        std::set<std::pair<QString, QString>> out;
        for (const QueuedRow& r : queuedRows(db())) out.insert({r.tableName + QLatin1Char(' ') + r.operation, r.recordId});
        return out;
    }
};


TEST_F(ProductionRunTest, TheWorkedExamplePostsStockPriceMovementsAndOneEntryWithEitherSwitch)
{
    struct Case {
        const char* name;
        bool costAccounting;
        const char* type;
        std::vector<Line> lines;
        std::vector<std::pair<const char*, double>> balances;
    };
    // Three P cost 3 × 8.50 = 25.50: materials 18.00, labour 3 × 0.25 × 8 = 6.00 and overhead
    // 1.50. With the switch off, the whole amount goes in and out of 124. With it on, 1242 takes
    // 25.50 while 124 gives only 18.00; since 1242 sits under 124, both 124 and 12 rise by 7.50.
    // The credits on 547 and 548 lower those accounts, and 54 above them, by 7.50 together.
    const std::vector<Case> cases{
        {"cost accounting off", false, "production_reclass", {{"124", 2550, 0}, {"124", 0, 2550}}, {{"124", 0}, {"12", 0}}},
        {"cost accounting on", true, "wip_to_finished",
         {{"1242", 2550, 0}, {"124", 0, 1800}, {"547", 0, 600}, {"548", 0, 150}},
         {{"1242", 25.5}, {"124", 7.5}, {"12", 7.5}, {"547", -6}, {"548", -1.5}, {"54", -7.5}, {"1241", 0}}},
    };
    int stockSignals = 0;
    // Subscribed once, outside the loop, so a second case does not count each signal twice; the
    // counter is reset per case instead.
    service().databaseListener->onStockChanged.subscribe([&](const Item&, double) { ++stockSignals; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stockSignals = 0;
        // The first case left P at 7 pieces and a price of about 9.36, which would change the
        // average price expected below. The account balances are not put back, so the checks use
        // differences.
        if (c.costAccounting) {
            // Back to the example's stocks and price, then on.
            db().executeScript(QStringLiteral("UPDATE items SET qty = 4 WHERE id = 'P'; UPDATE items SET qty = 100 WHERE id IN ('A', 'B');"
                                              "UPDATE item_units SET purchasePrice = 10 WHERE id = 'p-unit'; DELETE FROM sync_queue;"));
            turnCostAccountingOn();
        }
        std::vector<std::pair<const char*, double>> balancesBefore;
        // Read after the switch is on, because 1242, 1241, 547 and 548 do not exist until seeding
        // has created them.
        for (const auto& [no, _] : c.balances) balancesBefore.push_back({no, balanceOf(no)});
        // Read before the run, which must use exactly this number.
        const QString expectedSerial = service().counters().getCurrentJournalEntryNo();

        const Outcome<ProductionRun> run = production().postProduceN(producer, item("P"), 3);
        ASSERT_TRUE(run) << ::testing::PrintToString(run.refusals());

        // Consumption is in base units: A gives 3 × 2 = 6, and B gives 3 × 0.5 boxes × 12 = 18.
        EXPECT_DOUBLE_EQ(stockOf("A"), 94);
        EXPECT_DOUBLE_EQ(stockOf("B"), 82);
        EXPECT_DOUBLE_EQ(stockOf("P"), 7);
        // The weighted average of old stock and new batch: (4 × 10 + 3 × 8.50) / 7 = 65.50 / 7.
        EXPECT_DOUBLE_EQ(item("P").units[0].purchasePrice, 9.357142857142858);
        EXPECT_DOUBLE_EQ(run->unitCost, 8.5);
        EXPECT_TRUE(run->runId.startsWith(QStringLiteral("PROD-P-")));
        // Materials leave in bill order and the product comes in last. B is priced per piece, 6.00
        // / 12 = 0.50, to match its quantity of 18 pieces.
        EXPECT_EQ(movementsOf(run->runId),
                  (std::vector<Movement>{{"A", "OUT", 6, 1.5}, {"B", "OUT", 18, 0.5}, {"P", "IN", 3, 8.5}}));
        const auto notes = db().query(QStringLiteral("SELECT notes FROM stock_movements WHERE productionRunId = ? ORDER BY rowid"),
                                      {jText(run->runId)});
        // Row 0 is the first material taken out and row 2 the product coming in. The quantity
        // keeps one decimal even when it is whole, and the cost has two.
        EXPECT_EQ(notes[0]["notes"], "Manual production — material consumed for 3.0 × P");
        EXPECT_EQ(notes[2]["notes"], "Manual production — 3.0 × P (unit cost 8.50)");

        const auto entry = service().journalEntryHelper->findJournalEntryWithLines(run->journalEntryId);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->type, QString::fromLatin1(c.type));
        EXPECT_EQ(entry->sourceType, QStringLiteral("ProductionRun"));
        EXPECT_EQ(entry->sourceId, QStringLiteral("P"));
        EXPECT_EQ(entry->note, QStringLiteral("Produce 3.0 × P (unit cost 8.50)"));
        EXPECT_EQ(entryLines(run->journalEntryId), c.lines);
        // One number, taken and advanced once.
        EXPECT_EQ(entry->serialNo, expectedSerial);
        EXPECT_EQ(storedCounter("currentJournalEntry"), expectedSerial);
        for (std::size_t i = 0; i < c.balances.size(); ++i) {
            const auto& [no, change] = c.balances[i];
            // Compares the change with a small tolerance, as both balances are sums of doubles.
            // The next check wants the ledger's cached balance to agree with the stored one, so a
            // run that updated only one of them fails.
            EXPECT_NEAR(balanceOf(no) - balancesBefore[i].second, change, 1e-9) << no;
            EXPECT_DOUBLE_EQ(cachedBalanceOf(no), balanceOf(no)) << no;
        }
        // The three movements and the product reach the cloud (an entry has no cloud
        // document: the cloud only sends entries).
        const auto rows = queued();
        EXPECT_FALSE(rows.count({QStringLiteral("journal_entries CREATE"), run->journalEntryId}));
        EXPECT_TRUE(rows.count({QStringLiteral("items UPDATE"), QStringLiteral("P")}));
        // The queue was emptied before the run, so the queued movement rows must match the stored
        // ones in number.
        EXPECT_EQ(db().query(QStringLiteral("SELECT id FROM stock_movements WHERE productionRunId = ?"), {jText(run->runId)}).size(),
                  std::size_t(std::count_if(rows.begin(), rows.end(), [](const auto& r) {
                      return r.first == QLatin1String("stock_movements CREATE");
                  })));
        // One signal each for A, B and P.
        EXPECT_EQ(stockSignals, 3);
    }
}

TEST_F(ProductionRunTest, EachRefusalIsWordedInBothLanguagesAndLeavesEveryTableAsItWas)
{
    struct Case {
        const char* name;
        QString setUp;  // SQL run before the run
        double qty;
        WordedRefusal want;
        bool costAccounting = false;
        // Left empty, it means the producer of the fixture; cases about rights name their own
        // user.
        User actor = {};
    };
    // Producing 3 needs 3 × 2 = 6 of A while the case leaves only 3 in stock.
    const QString ar2 = isolatedValue("3.00"), ar6 = isolatedValue("6.00");
    // Each setup breaks one thing, and the run must answer with that one refusal. Turning the
    // switch on by SQL without seeding leaves 1242 missing. The zero-cost refusal carries three
    // leading amounts and then four values per material: name, quantity, price and product. Its
    // quantities are those of the bill, so B shows 0.50 boxes and not 6 pieces. The closed period
    // runs from 2000 to 2999 so that it covers whatever day the test runs on.
    std::vector<Case> cases{
        {"quantity 0", {}, 0, {{RefusalCode::ProductionQtyInvalid},
          "Production quantity is invalid. Enter a value greater than zero.", "الكمية المُنتجة غير صالحة. أدخل قيمة أكبر من صفر."}},
        {"not flagged", "UPDATE items SET isProductionItem = 0 WHERE id = 'P'", 1, {{RefusalCode::ProductionItemNotFlagged},
          "This item is not a production item. Enable the production flag on it first.",
          "هذا الصنف ليس صنف إنتاج. فعّل علامة الإنتاج عليه أولاً."}},
        {"no active bill", "UPDATE boms SET isActive = 0", 1, {{RefusalCode::ProductionNoActiveBom},
          "No active bill of materials for this item. Create a BOM before running production.",
          "لا توجد قائمة مكونات نشطة لهذا الصنف. أنشئ قائمة مكونات قبل التشغيل."}},
        {"material gone", "DELETE FROM items WHERE id = 'A'", 1, {{RefusalCode::ProductionMaterialNotFound, {"A"}},
          "A material in the recipe was not found (id: A). Re-sync with the server or review the BOM.",
          "أحد المكونات في القائمة غير موجود (المعرّف: " + isolatedValue("A") + "). أعد المزامنة مع الخادم أو راجع قائمة المكونات."}},
        {"factor 0", "UPDATE item_units SET qty = 0 WHERE id = 'b-box'", 1, {{RefusalCode::ProductionUnitFactorCorrupted, {"Box", "0.0"}},
          "Conversion factor for unit \"Box\" is invalid (0.0). Fix the unit factor in the item settings.",
          "معامل التحويل للوحدة \"" + isolatedValue("Box") + "\" غير صالح (" + isolatedValue("0.0") + "). صحّح معامل الوحدة في إعدادات الصنف."}},
        {"short stock", "UPDATE items SET qty = 3 WHERE id = 'A'", 3, {{RefusalCode::ProductionInsufficientStock, {"A", "3.00", "6.00"}},
          "Not enough A to produce. Available: 3.00, required: 6.00.",
          "كمية " + isolatedValue("A") + " غير كافية للإنتاج. المتاح: " + ar2 + "، المطلوب: " + ar6 + "."}},
        {"product without units", "DELETE FROM item_units WHERE item = 'P'", 1, {{RefusalCode::ProductionItemHasNoUnits},
          "The produced item has no units defined. Add at least one unit.",
          "لا توجد وحدات قياس للصنف المُنتج. أضف وحدة واحدة على الأقل."}},
        // Without the stock check too: the product would come out of nothing.
        {"material gone, stock unchecked", "DELETE FROM items WHERE id = 'B'", 1, {{RefusalCode::ProductionMaterialNotFound, {"B"}},
          "A material in the recipe was not found (id: B). Re-sync with the server or review the BOM.",
          "أحد المكونات في القائمة غير موجود (المعرّف: " + isolatedValue("B") + "). أعد المزامنة مع الخادم أو راجع قائمة المكونات."},
         false, {.id = QStringLiteral("u-minus"), .roles = {QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")}}},
        {"cost zero", "UPDATE item_units SET purchasePrice = 0; UPDATE boms SET estimatedLaborHours = NULL, overheadPerUnit = NULL;", 1,
         {{RefusalCode::ProductionCostZero, {"0.00", "0.00", "0.00", "A", "2.00", "0.00", "0.00", "B", "0.50", "0.00", "0.00"}},
          "Production cost is zero — check the materials below for missing quantities or unit prices. Inventory was NOT changed.\n"
          "• A: qty 2.00 × price 0.00 = 0.00\n• B: qty 0.50 × price 0.00 = 0.00",
          "تكلفة الإنتاج صفر — راجع المواد التالية للتأكد من ضبط الكمية وسعر الشراء. لم يتم تعديل المخزون.\n• " +
              isolatedValue("A") + ": كمية " + isolatedValue("2.00") + " × سعر " + isolatedValue("0.00") + " = " + isolatedValue("0.00") +
              "\n• " + isolatedValue("B") + ": كمية " + isolatedValue("0.50") + " × سعر " + isolatedValue("0.00") + " = " +
              isolatedValue("0.00")},
         false, {.id = QStringLiteral("u-minus"), .roles = {QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")}}},
        {"no inventory account", "DELETE FROM accounts WHERE accountNo = '124'", 1, {{RefusalCode::ProductionAccountMissing124},
          "Inventory account (124) is missing from the chart of accounts. Create it before posting production.",
          "حساب المخزون (124) غير موجود في شجرة الحسابات. أنشئه قبل تشغيل الإنتاج."}},
        {"no finished goods account", "UPDATE device SET costAccountingEnabled = 1", 1, {{RefusalCode::ProductionAccountMissingFG},
          "Finished Goods account (1242) is missing. Run the manufacturing accounts seeder from Settings.",
          "حساب الإنتاج التام (1242) غير موجود. شغّل تهيئة حسابات التصنيع من الإعدادات."}},
        {"today in a closed period",
         "INSERT INTO financial_periods (id, periodName, startDate, endDate, status, createdAt) VALUES ('fp', 'Ages', "
         "'2000-01-01T00:00:00.000', '2999-12-31T00:00:00.000', 'closed', '2000-01-01T00:00:00.000')",
         1, {{RefusalCode::DateInClosedPeriod, {"Ages", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}},
          "The date " + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
              " falls in the closed financial period Ages: its figures can no longer change.",
          QStringLiteral("التاريخ ") + QChar(0x2068) + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QChar(0x2069) +
              " يقع في الفترة المالية المغلقة " + isolatedValue("Ages") + ": لا يمكن تغيير أرقامها."}},
        {"no right", {}, 1, {{RefusalCode::MissingRole, {"inventoryManage"}}, "You do not have the permission \"Inventory Management\".",
          "ليس لديك صلاحية \"" + QStringLiteral("إدارة المخزون") + "\"."},
         false, {.id = QStringLiteral("u-sell"), .roles = {QStringLiteral("sell")}}},
    };
    bool fresh = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The faults are not undone, and an earlier one, such as a missing bill, could answer in
        // place of the one under test. The first case uses the shop SetUp has just built.
        if (!fresh) freshShop();  // each case on a shop of its own
        fresh = false;
        if (!c.setUp.isEmpty()) db().executeScript(c.setUp);
        // The setup may have deleted an account by SQL, which the ledger's cache would still hold.
        service().ledger().reloadAccounts();
        // Taken after the setup, so only what the run itself writes can make a difference.
        const auto before = digestTables(db());
        const User actor = c.actor.roles.isEmpty() ? producer : c.actor;
        const Outcome<ProductionRun> run = production().postProduceN(actor, item("P"), c.qty);
        ASSERT_FALSE(run);
        expectRefusals(run.refusals(), {c.want});
        EXPECT_EQ(digestTables(db()), before);
    }
}

// Runs one after the other, many within one millisecond, each under an id of its own.
TEST_F(ProductionRunTest, EveryRunHasARunIdOfItsOwn)
{
    // Each run takes 2 of A and 6 of B. The fixture's 100 of B would last 16 runs, while 300 runs
    // need 1800.
    db().execute(QStringLiteral("UPDATE items SET qty = 100000 WHERE id IN ('A', 'B')"));
    QSet<QString> ids;
    const int runs = 300;
    for (int i = 0; i < runs; ++i) {
        const Outcome<ProductionRun> run = production().postProduceN(producer, item("P"), 1);
        ASSERT_TRUE(run) << ::testing::PrintToString(run.refusals());
        EXPECT_TRUE(run->runId.startsWith(QStringLiteral("PROD-P-")));
        ids.insert(run->runId);
    }
    // The set drops duplicates, so a single repeated id makes it smaller than the number of runs.
    EXPECT_EQ(ids.size(), runs);
    // Each run's product came in under its own id alone.
    const auto row = db().queryOne(QStringLiteral(
        "SELECT COUNT(DISTINCT productionRunId) AS n FROM stock_movements WHERE itemUnit = 'P' AND type = 'IN'"));
    // Asks the same of the stored rows: a movement written under another run's id would lower the
    // distinct count even if the returned ids differ.
    EXPECT_EQ((*row)["n"].get<long long>(), runs);
}

TEST_F(ProductionRunTest, CentsOfRoundedPartsLeaveTheRestOnInventorySoTheEntryBalances)
{
    turnCostAccountingOn();
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES ('R', 'R', 'r-unit', 0, 1), ('M', 'M', 'm-unit', 10, 0);"
        "INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES ('r-unit', 'R', 'Piece', 1, 0), ('m-unit', 'M', 'Piece', 1, 1);"
        "UPDATE device SET defaultLaborRate = 1;"));
    // The cost is 1 + 0.006 + 0.006 = 1.012, which rounds to 101 cents. Labour and overhead each
    // round up to 1 cent, and material alone would be 100, giving credits of 102. Account 124
    // therefore takes what is left, 101 - 1 - 1 = 99.
    ASSERT_TRUE(boms().createBom(producer, BOM{.itemId = QStringLiteral("R"), .estimatedLaborHours = 0.006, .overheadPerUnit = 0.006,
                                               .items = {BOMItem{.itemId = QStringLiteral("M"), .qty = 1}}}));
    const Outcome<ProductionRun> run = production().postProduceN(producer, item("R"), 1);
    ASSERT_TRUE(run) << ::testing::PrintToString(run.refusals());
    EXPECT_EQ(entryLines(run->journalEntryId),
              (std::vector<Line>{{"1242", 101, 0}, {"124", 0, 99}, {"547", 0, 1}, {"548", 0, 1}}));
    // Quantities and prices keep their precision.
    EXPECT_DOUBLE_EQ(item("R").units[0].purchasePrice, 1.012);
}

// A large batch is written as a plain number with its fraction, as a person reads it.
TEST_F(ProductionRunTest, ALargeQuantityIsWrittenPlainlyInTheNotes)
{
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES ('R', 'R', 'r-unit', 0, 1), ('M', 'M', 'm-unit', 1e7, 0);"
        "INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES ('r-unit', 'R', 'Piece', 1, 0), ('m-unit', 'M', 'Piece', 1, 0.5);"));
    ASSERT_TRUE(boms().createBom(producer, BOM{.itemId = QStringLiteral("R"), .items = {BOMItem{.itemId = QStringLiteral("M"), .qty = 1}}}));
    // 100000 is a value that shortest-form number formatting can turn into 1e+05. The material
    // stock of 1e7 is ample, so nothing else stands in the way of the run.
    const Outcome<ProductionRun> run = production().postProduceN(producer, item("R"), 100000);
    ASSERT_TRUE(run) << ::testing::PrintToString(run.refusals());
    const auto entry = service().journalEntryHelper->findJournalEntryWithLines(run->journalEntryId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->note, QStringLiteral("Produce 100000.0 × R (unit cost 0.50)"));
}

// What every account's balance must have moved by for an entry's lines: each line on its
// account and on every account above it, on that account's own side.
std::map<QString, double> expectedMoves(SqliteDatabase& db, const std::vector<JournalEntryLine>& lines)
{
    std::map<QString, std::pair<QString, QString>> chart;  // number -> (type, parent)
    for (const Json& row : db.query(QStringLiteral("SELECT accountNo, type, parentNo FROM accounts")))
        chart[qs(row["accountNo"].get<std::string>())] = {
            qs(row["type"].get<std::string>()), row["parentNo"].is_string() ? qs(row["parentNo"].get<std::string>()) : QString()};
    std::map<QString, double> out;
    for (const JournalEntryLine& line : lines) {
        QString no = line.accountNo;
        // Climbs from the line's account to the top. An empty parent is not in the chart and ends
        // the walk; the limit of ten steps ends it even if parents formed a loop.
        for (int guard = 0; guard < 10 && chart.count(no); ++guard) {
            // A debtor account grows with debits and any other type with credits, judged afresh at
            // each level. A credit of 6.00 on 547 counts as -6 there and again as -6 on 54.
            const double signedAmount = chart[no].first == QLatin1String("debtor") ? line.debit - line.credit : line.credit - line.debit;
            out[no] += signedAmount;
            no = chart[no].second;
        }
    }
    return out;
}

// Takes every account, archived ones included, so that a change on an account the entry does not
// touch is noticed.
std::map<QString, double> balancesByNo(SqliteDatabase& db)
{
    std::map<QString, double> out;
    for (const Json& row : db.query(QStringLiteral("SELECT accountNo, balance FROM accounts")))
        out[qs(row["accountNo"].get<std::string>())] = row["balance"].get<double>();
    return out;
}

std::map<QString, double> stocksByItem(SqliteDatabase& db)
{
    std::map<QString, double> out;
    // A quantity that is not a number, such as null, counts as 0, so the differences taken later
    // stay defined.
    for (const Json& row : db.query(QStringLiteral("SELECT id, qty FROM items")))
        out[qs(row["id"].get<std::string>())] = row["qty"].is_number() ? row["qty"].get<double>() : 0;
    return out;
}

// Builds 100 shops in one database and runs production once in each. A refused run must leave the
// digest unchanged. A posted run must balance in whole cents, move stock exactly as its movements
// say, and move the balances exactly as its entry lines say. The expected figures are derived from
// what the run stored, so the test needs no second copy of the cost formula.
TEST_F(ProductionRunTest, GeneratedShopsEitherRefuseWritingNothingOrPostABalancedRunThatAddsUp)
{
    // Seeds the accounts up front, so that a round with the switch on does not fail merely because
    // 1242 is missing.
    turnCostAccountingOn();
    // A fixed seed, so a failing round can be repeated. Each draw shifts the ones after it: adding
    // or moving one changes all later shops.
    QRandomGenerator random(20261216);
    // Values that appear several times in an array are drawn more often; 1 fills half of the
    // factors.
    auto pick = [&](const auto& values) { return values[random.bounded(int(std::size(values)))]; };
    // Mostly sound values, so that many runs post, with the faults among them.
    const double factors[] = {1, 12, 0.5, 1, 6, 1, 12, 1, 0, -1};
    const double prices[] = {1.5, 0.333, 6, 2.25, 0.01, 7.1, 3, 1.5, 0, 1e9};
    const double stocks[] = {500, 1000, 80, 5000, 250, 900, 10000, 0, 5, -3};
    const double lineQtys[] = {1, 2.5, 0.5, 3, 0.25, 1, 2, 0.001, 0, 1e7};
    // "abc", the empty text and "1.2.3" do not parse and become 0 below. Qt does read "nan" and
    // "inf" as numbers, so these reach the run as they are.
    const char* const texts[] = {"1", "2.5", "3", "7", "0.5", "1", "2", "4", "0", "-1", "1e15", "abc", "", "1.2.3", "nan", "inf"};
    const User minus{.id = QStringLiteral("u-minus"),
                     .name = QStringLiteral("Rami"),
                     .roles = {QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")}};
    int posted = 0, refused = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // Drawn anew for each round, so both kinds of entry occur among the posted runs.
        db().execute(QStringLiteral("UPDATE device SET costAccountingEnabled = ?"), {random.bounded(2)});
        // Rounds share one database, and the prefix keeps their ids apart: round 7 makes f7-prod,
        // f7-m0 and so on.
        const QString p = QStringLiteral("f%1-").arg(round);
        // Gives each item two units: a main one with factor 1 and a big one with the drawn factor
        // at ten times the price. A factor of 0 or -1 therefore matters only where the big unit is
        // used.
        auto addItem = [&](const QString& id, double factor, double price, double stock, bool production) {
            db().execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES (?, ?, ?, ?, ?)"),
                         {jText(id), jText(id), jText(id + QStringLiteral("-u")), stock, production ? 1 : 0});
            db().execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES (?, ?, 'u', 1, ?)"),
                         {jText(id + QStringLiteral("-u")), jText(id), price});
            db().execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES (?, ?, 'big', ?, ?)"),
                         {jText(id + QStringLiteral("-big")), jText(id), factor, price * 10});
        };
        addItem(p + QStringLiteral("prod"), pick(factors), pick(prices), pick(stocks), true);
        // One product in four, so that stock and price are also tested when the main unit's factor
        // is not 1.
        if (random.bounded(4) == 0)  // its main unit the big one
            db().execute(QStringLiteral("UPDATE items SET unit = ? WHERE id = ?"), {jText(p + QStringLiteral("prod-big")), jText(p + QStringLiteral("prod"))});
        BOM bill{.itemId = p + QStringLiteral("prod")};
        if (random.bounded(2)) bill.estimatedLaborHours = pick(lineQtys);
        if (random.bounded(2)) bill.overheadPerUnit = pick(prices);
        // One to five materials, as bounded(5) yields 0 to 4.
        const int materials = 1 + random.bounded(5);
        for (int m = 0; m < materials; ++m) {
            const QString id = p + QStringLiteral("m%1").arg(m);
            // Now and then a material that is gone: the run is refused, with the stock check or without.
            if (random.bounded(40) != 0) addItem(id, pick(factors), pick(prices), pick(stocks), false);
            bill.items.push_back(BOMItem{.itemId = id, .qty = pick(lineQtys),
                                         .unitId = random.bounded(2) ? std::optional(id + QStringLiteral("-big")) : std::nullopt});
        }
        // Stored as found, not as the editor would let it be saved: the run must cope.
        Json billRow = bill.toMap();
        // Inserted as raw rows, because createBom would refuse bills with missing materials or bad
        // quantities and the run would never meet them.
        db().insert(QStringLiteral("boms"), billRow);
        for (BOMItem line : bill.items) {
            // The id comes from the inserted row, since bill itself was never given one.
            line.bomId = qs(billRow["id"].get<std::string>());
            db().insert(QStringLiteral("bom_items"), line.toMap());
        }
        db().execute(QStringLiteral("DELETE FROM sync_queue"));

        // All three snapshots follow the last setup write, so the comparisons below measure the
        // run alone.
        const auto before = digestTables(db());
        const auto balances = balancesByNo(db());
        const auto stock = stocksByItem(db());
        bool ok = false;
        double qty = QString::fromLatin1(pick(texts)).toDouble(&ok);
        if (!ok) qty = 0;
        const Outcome<ProductionRun> run =
            production().postProduceN(random.bounded(2) ? producer : minus, item(qPrintable(p + QStringLiteral("prod"))), qty);
        // Refusal is a valid result here, whichever the reason; what counts is that it wrote
        // nothing.
        if (!run) {
            ++refused;
            EXPECT_EQ(digestTables(db()), before) << ::testing::PrintToString(run.refusals());
            continue;
        }
        ++posted;
        const auto entry = service().journalEntryHelper->findJournalEntryWithLines(run->journalEntryId);
        ASSERT_TRUE(entry);
        long long debit = 0, credit = 0;
        for (const JournalEntryLine& l : entry->lines) {
            debit += centsOf(l.debit);
            credit += centsOf(l.credit);
            // The amount must equal its own rounded cents exactly. Summing rounded cents alone
            // would hide an amount such as 0.333.
            EXPECT_EQ(centsOf(l.debit) / 100.0, l.debit);  // whole cents
            EXPECT_EQ(centsOf(l.credit) / 100.0, l.credit);
        }
        EXPECT_EQ(debit, credit);
        std::map<QString, double> moved;
        // Nets the movements per item, IN as plus and OUT as minus.
        for (const Json& row : db().query(QStringLiteral("SELECT itemUnit, type, quantity FROM stock_movements WHERE productionRunId = ?"),
                                          {jText(run->runId)}))
            moved[qs(row["itemUnit"].get<std::string>())] +=
                (row["type"] == "IN" ? 1 : -1) * row["quantity"].get<double>();
        const auto stockAfter = stocksByItem(db());
        // Goes through all items of all rounds: those without a movement must not have moved. The
        // tolerance grows with the quantity, because a double holds fewer decimals at large sizes.
        for (const auto& [id, qtyAfter] : stockAfter)
            EXPECT_NEAR(qtyAfter - stock.at(id), moved.count(id) ? moved[id] : 0, 1e-6 * (1 + std::abs(qtyAfter))) << id.toStdString();
        const auto expected = expectedMoves(db(), entry->lines);
        for (const auto& [no, balance] : balancesByNo(db())) {
            const double want = expected.count(no) ? expected.at(no) : 0;
            // Accounts outside the entry and its parents are expected to move by 0, so a stray
            // posting fails.
            EXPECT_NEAR(balance - balances.at(no), want, 1e-6) << no.toStdString();
            EXPECT_DOUBLE_EQ(cachedBalanceOf(qPrintable(no)), balance) << no.toStdString();
        }
    }
    // With only refusals or only postings, half of the checks above would never run. More than ten
    // of each keeps both branches exercised.
    EXPECT_GT(posted, 10);
    EXPECT_GT(refused, 10);
    RecordProperty("posted", posted);
    RecordProperty("refused", refused);
}

TEST_F(ProductionRunTest, ARunKilledInsideItsTransactionLeavesNothing)
{
    // An SQLite connection must not be carried across a fork, so the service is closed before the
    // child opens its own.
    m_service.reset();  // the child owns the file while it runs
    // The connection is a temporary that closes at the end of this statement, before the fork.
    const auto before = digestTables(*SqliteDatabase::open(dbPath()));
    const pid_t pid = fork();
    if (pid == 0) {
        auto child = DatabaseService::openAt(dbPath());
        // The entry is the last write before the commit: everything else is written by then.
        child->databaseListener->onRecordChanged.subscribe([](const RecordChange& change) {
            if (change.table == QLatin1String("journal_entries")) raise(SIGKILL);
        });
        const User actor{.id = QStringLiteral("u-prod"), .roles = {QStringLiteral("inventoryManage")}};
        (void)child->productionHelper->postProduceN(actor, *child->itemHelper->findItemById(QStringLiteral("P")), 3);
        // Reached only if the kill did not happen. _exit ends the child without running the
        // parent's test code or exit handlers, and the signal check below then fails.
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    // Proves that the child died by the kill; without this, a run that stopped early would also
    // leave the tables unchanged and pass.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before its entry";
    auto reopened = SqliteDatabase::open(dbPath());
    EXPECT_EQ((*reopened->queryOne(QStringLiteral("PRAGMA integrity_check")))["integrity_check"], "ok");
    // Opening the file again must discard the unfinished transaction, so stock, movements and
    // entry are all as before the run.
    EXPECT_EQ(digestTables(*reopened), before);
    // This connection is closed before the service that was reset at the start is opened again on
    // the same file.
    reopened.reset();
    openService();
}

}  // namespace
}  // namespace korval::test
