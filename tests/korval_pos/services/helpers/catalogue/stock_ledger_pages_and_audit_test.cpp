// The stock ledger's pages (direction, whole days, literal search, newest first), the
// names it shows for its itemUnit values, and the audit of stored stock against the sum
// of the movements, over a real database file.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_shared/models/stock_movement.h"

#include <QDate>

#include <map>
#include <tuple>

namespace korval::test {
namespace {

using Direction = StockLedgerQuery::Direction;

// Rows are written straight into the tables and then read back through the movement helper's
// ledger, label and audit calls. The seeded item and its box of twelve are there for each test, so
// a test that lists items, such as the audit, has to count tea among its results.
class StockLedgerPagesTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The item's stored stock starts at 0, which the audit test later compares with movements
        // that add up to 21. The Arabic and English names differ, so a label taken from the wrong
        // column shows up.
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, nameEn, unit, qty) VALUES ('tea', 'شاي', 'Tea', 'tea-piece', 0);"
            "INSERT INTO item_units (id, item, name, nameEn, qty) VALUES ('tea-box', 'tea', 'علبة', 'Box', 12);"));
    }

    // Dereferenced on each call, so it may be used once the base SetUp has built the service.
    StockMovementHelper& helper() { return *service().stockMovementHelper; }

    // Stored as production and the documents write them, past the checks of a new movement.
    void addMovement(const QString& itemUnit, const QString& type, double quantity, const DateTime& at,
                     const QString& reference = QString(), const std::optional<QString>& notes = std::nullopt)
    {
        // An empty reference is turned into no value instead of an empty string, so references()
        // shows such a row as "-".
        StockMovement m{.itemUnit = itemUnit,
                        .type = type,
                        .quantity = quantity,
                        .reference = reference.isEmpty() ? std::nullopt : std::optional(reference),
                        .notes = notes,
                        .user = QStringLiteral("u1"),
                        .createdAt = at};
        // The direct insert is what lets the audit test store a unit's id, the type MOVE and an
        // item that does not exist. A movement recorded through the helper would be refused for
        // each of these.
        db().insert(QStringLiteral("stock_movements"), m.toMap());
    }

    // Times are local because the ledger's day ranges are calendar dates. The result is
    // dereferenced unchecked, so day and hour must name a moment that exists in March 2025.
    static DateTime at(int day, int hour, int minute = 0) { return *DateTime::local(2025, 3, day, hour, minute, 0); }

    // Reduces a page to its references in row order, so one list comparison checks both which rows
    // came back and how they were sorted.
    static QStringList references(const std::vector<StockMovement>& rows)
    {
        QStringList out;
        for (const auto& m : rows) out << m.reference.value_or(QStringLiteral("-"));
        return out;
    }
};

// The data gives 29 movements. IN has the 13 odd days and Midnight, which makes 14; OUT has the 13
// even days and the pair, which makes 15. Changing any insert below shifts the totals in the case
// table.
TEST_F(StockLedgerPagesTest, PagesFilterByDirectionWholeDaysAndLiteralText)
{
    // 26 movements, one a day from 1 March at 10:00; odd days IN, even days OUT.
    for (int day = 1; day <= 26; ++day)
        addMovement(QStringLiteral("tea"), day % 2 ? QStringLiteral("IN") : QStringLiteral("OUT"), day, at(day, 10),
                    QStringLiteral("Sale %1").arg(day, 3, 10, QLatin1Char('0')),
                    day == 7 ? std::optional(QStringLiteral("50% off")) : std::nullopt);
    // Midnight is the first instant of the 27th, so it tests both edges of a day: it must fall
    // outside a range ending on the 26th and inside a range that is just the 27th.
    addMovement(QStringLiteral("tea"), QStringLiteral("IN"), 1, at(27, 0), QStringLiteral("Midnight"));
    // Two of one document share their time: the later written comes first.
    addMovement(QStringLiteral("tea"), QStringLiteral("OUT"), 1, at(28, 9), QStringLiteral("Pair A"));
    // Pair A and Pair B have equal createdAt, so sorting by time alone would leave their order
    // open. The page needs a second sort key that follows the order of writing.
    addMovement(QStringLiteral("tea"), QStringLiteral("OUT"), 1, at(28, 9), QStringLiteral("Pair B"));

    struct Case {
        const char* name;
        Direction direction;
        QString text;
        // No value means no limit on days, which is what the empty braces in the table stand for.
        std::optional<DateRange> days;
        int page;
        // Counts the matches over all pages, not the rows of the page asked for.
        long long total;
        QStringList shown;  // the page's references, or its first ones when `prefix`
        bool prefix = false;
    };
    // Both ends are inclusive days of March 2025, so from and to may be equal to ask for a single
    // day.
    const auto range = [](int from, int to) { return DateRange{QDate(2025, 3, from), QDate(2025, 3, to)}; };
    // With 29 movements and pages of 25, page 2 holds the four oldest. "Sale 01" matches Sale 010
    // to Sale 019, hence 10, and with IN and days 1 to 15 just 011, 013 and 015 remain. As a
    // wildcard, the underscore in "Sale_0" would match all 26 numbered sales, and a lone percent
    // sign would match everything with a reference. The last case asks past the end: no rows, yet
    // the total stays 14.
    const std::vector<Case> cases = {
        {"newest first", Direction::All, {}, {}, 1, 29, {"Pair B", "Pair A", "Midnight", "Sale 026"}, true},
        {"second page holds the oldest", Direction::All, {}, {}, 2, 29, {"Sale 004", "Sale 003", "Sale 002", "Sale 001"}},
        {"in", Direction::In, {}, {}, 1, 14, {"Midnight", "Sale 025", "Sale 023"}, true},
        {"out", Direction::Out, {}, {}, 1, 15, {"Pair B", "Pair A", "Sale 026"}, true},
        // 10:00 on the last day is inside; midnight after it is not.
        {"last day whole", Direction::All, {}, range(25, 26), 1, 2, {"Sale 026", "Sale 025"}},
        {"one day", Direction::All, {}, range(26, 26), 1, 1, {"Sale 026"}},
        {"next midnight only", Direction::All, {}, range(27, 27), 1, 1, {"Midnight"}},
        {"direction within days", Direction::Out, {}, range(20, 26), 1, 4, {"Sale 026", "Sale 024", "Sale 022", "Sale 020"}},
        {"reference", Direction::All, QStringLiteral("Sale 01"), {}, 1, 10, {"Sale 019", "Sale 018"}, true},
        {"notes", Direction::All, QStringLiteral("% off"), {}, 1, 1, {"Sale 007"}},
        {"percent is literal", Direction::All, QStringLiteral("%"), {}, 1, 1, {"Sale 007"}},
        {"underscore is literal", Direction::All, QStringLiteral("Sale_0"), {}, 1, 0, {}},
        {"all three", Direction::In, QStringLiteral("Sale 01"), range(1, 15), 1, 3, {"Sale 015", "Sale 013", "Sale 011"}},
        {"nothing on a later page", Direction::In, {}, {}, 2, 14, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page size comes from the helper's own constant, while the checks below spell out 25,
        // so a change to the constant fails here instead of passing unnoticed.
        StockLedgerQuery query{.list = ListQuery{.text = c.text, .days = c.days, .page = c.page,
                                                 .pageSize = StockMovementHelper::kPageSize},
                               .direction = c.direction};
        const ListPage<StockMovement> page = helper().ledgerPage(query);
        EXPECT_EQ(page.total, c.total);
        const QStringList shown = references(page.rows);
        // If the page is shorter than the expected prefix, mid() returns what there is and the
        // comparison still fails.
        EXPECT_EQ(c.prefix ? shown.mid(0, static_cast<int>(c.shown.size())) : shown, c.shown);
        EXPECT_LE(page.rows.size(), 25u);
        // Prefix cases do not look at the page's length, so a short first page could slip through.
        // With these totals the condition holds for the "newest first" case, where 29 matches must
        // fill the page.
        if (c.page == 1 && c.total >= 25) {
            EXPECT_EQ(page.rows.size(), 25u);
        }
    }
}

// An itemUnit value may be the id of an item or of an item's unit, and one lookup has to resolve
// both kinds.
TEST_F(StockLedgerPagesTest, ItemLabelsNameItemsAndTheItemOfAUnit)
{
    // Five ids go in and two labels come out: the repeated tea collapses into one entry, and the
    // unknown and empty ids get none.
    const auto labels = helper().itemLabels(
        {QStringLiteral("tea"), QStringLiteral("tea-box"), QStringLiteral("gone"), QStringLiteral("tea"), QString()});
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.value(QStringLiteral("tea")).name, QStringLiteral("شاي"));
    EXPECT_EQ(labels.value(QStringLiteral("tea")).nameEn, QStringLiteral("Tea"));
    // An empty unitName is how a caller tells an item's own label from a unit's label.
    EXPECT_TRUE(labels.value(QStringLiteral("tea")).unitName.isEmpty());
    const auto box = labels.value(QStringLiteral("tea-box"));
    // For a unit, name and nameEn come from the item it belongs to, and the unit's own names go in
    // unitName and unitNameEn.
    EXPECT_EQ(box.nameEn, QStringLiteral("Tea"));
    EXPECT_EQ(box.unitName, QStringLiteral("علبة"));
    EXPECT_EQ(box.unitNameEn, QStringLiteral("Box"));
    // Asked with contains() because value() would return a default label for a missing key and
    // hide the difference.
    EXPECT_FALSE(labels.contains(QStringLiteral("gone")));
    EXPECT_TRUE(helper().itemLabels({}).isEmpty());
}

// Each row compares the item's stored stock with its movements added up: IN adds, other types
// subtract, and a movement given in a unit is first multiplied by that unit's factor.
TEST_F(StockLedgerPagesTest, TheAuditSumsEveryMovementPerItemInPrimaryUnits)
{
    // Together with tea from SetUp this makes eight items. The last two decimals probe the
    // tolerance: 1.004 against 1 must pass, and 10.01 against 10 must be reported.
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, unit, qty) VALUES"
        " ('a-still', 'A still', 'x', 10), ('b-even', 'B even', 'x', 4), ('c-moved', 'C moved', 'x', 7),"
        " ('d-short', 'D short', 'x', 2), ('e-hair', 'E hair', 'x', 1.004), ('f-edge', 'F edge', 'x', 10.01),"
        " ('g-service', 'G service', '', 0);"
        "UPDATE items SET type = 'service' WHERE id = 'g-service';"
        "INSERT INTO item_units (id, item, name, qty) VALUES ('c-zero', 'c-moved', 'Odd', 0);"));
    const DateTime when = at(1, 10);
    // The sums to expect are 5 - 2 + 1 = 4 for b-even, 2 x 12 - 3 = 21 for tea, and -1 + 9 - 1 = 7
    // for c-moved, whose last step comes through its unit c-zero.
    for (const auto& [item, type, quantity] :
         std::vector<std::tuple<const char*, const char*, double>>{{"b-even", "IN", 5},
                                                                    {"b-even", "OUT", 2},
                                                                    {"b-even", "IN", 1},
                                                                    // Production counts boxes of twelve.
                                                                    {"tea-box", "IN", 2},
                                                                    {"tea", "OUT", 3},
                                                                    // Any type other than IN takes stock off.
                                                                    {"c-moved", "MOVE", 1},
                                                                    {"c-moved", "IN", 9},
                                                                    // A unit without a usable factor counts 1.
                                                                    {"c-zero", "OUT", 1},
                                                                    {"d-short", "IN", 2.5},
                                                                    {"e-hair", "IN", 1},
                                                                    {"f-edge", "IN", 10},
                                                                    {"nobody", "IN", 99}})
        addMovement(QString::fromLatin1(item), QString::fromLatin1(type), quantity, when);

    struct Expected {
        // The stock stored on the item, which the audit treats as the expected side.
        double expected;
        double computed;
        bool drifts;
    };
    // Keyed by name, since that is what the rows are matched on, so the item names in this test
    // must stay distinct. A still has stock and no movements, so its computed side is 0 and it
    // drifts by the full 10.
    const std::map<QString, Expected> want = {
        {"A still", {10, 0, true}},       {"B even", {4, 4, false}},   {"C moved", {7, 7, false}},
        {"D short", {2, 2.5, true}},      {"E hair", {1.004, 1, false}}, {"F edge", {10.01, 10, true}},
        {"G service", {0, 0, false}},     {"شاي", {0, 21, true}},
    };
    const std::vector<StockAuditRow> rows = helper().auditStock();
    QStringList names;
    for (const StockAuditRow& row : rows) {
        names << row.name;
        SCOPED_TRACE(row.name.toStdString());
        // Stops the test at an unexpected row, because at() below would throw for a name that is
        // not in the map.
        ASSERT_TRUE(want.count(row.name));
        const Expected& e = want.at(row.name);
        EXPECT_DOUBLE_EQ(row.expected, e.expected);
        EXPECT_DOUBLE_EQ(row.computed, e.computed);
        // The sign is stored minus computed, so tea gives 0 - 21 = -21. Drift must therefore be
        // judged on the size of the difference, or surplus movements would go unreported.
        EXPECT_DOUBLE_EQ(row.difference(), e.expected - e.computed);
        // F edge is the delicate one: in doubles 10.01 - 10 comes out slightly below 0.01, so a
        // bare comparison with 0.01 would miss it.
        EXPECT_EQ(row.drifts(), e.drifts);
    }
    // By the stored (Arabic) name; the movement of no item belongs to no row.
    EXPECT_EQ(names, (QStringList{"A still", "B even", "C moved", "D short", "E hair", "F edge", "G service", "شاي"}));
}

}  // namespace
}  // namespace korval::test
