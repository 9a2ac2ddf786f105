/*
 * Fixes how FinancialPeriod is stored in a row and in a cloud document, and how
 * FinancialPeriodDatabase names, dates and creates periods. Two samples, a closed year and an open
 * month, are compared with literal JSON in both directions, and further tests swap single keys in
 * that JSON. The row reader is strict where the cloud reader mostly falls back to defaults, so
 * similar inputs have different expected results in the two groups. The open month is itself built
 * by createPeriod, so a fault there also shows in the record tests.
 */
#include "korval_shared/models/financial_period.h"
#include "korval_shared/utils/value_readers.h"

#include "record_test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using namespace test;

// The column order of a row. The cloud test derives its own key list from this one, so a new
// column has to be added here at its place.
const std::vector<std::string> kRowKeys = {
    "id",           "periodName",       "startDate",   "endDate",    "status",
    "openingBalances", "closingBalances", "totalRevenue", "totalExpenses", "netIncome",
    "totalAssets",  "totalLiabilities", "totalEquity", "closedBy",   "closedAt",
    "notes",        "beginningInventoryValue", "endingInventoryValue", "endingInventoryNote",
    "adjustmentEntries", "isYearEnd",   "createdAt",   "syncStatus", "lastModified"};

// The result is dereferenced without a check, so the date must exist in the calendar.
DateTime day(int y, int m, int d) { return *DateTime::local(y, m, d); }

// Fills every field so that nothing can hide behind a default. It mixes UTC and local times to
// show that each keeps its form, and lastModified is one millisecond after closedAt, so a swap of
// the two would be seen.
FinancialPeriod closedYear()
{
    return FinancialPeriod{.id = QStringLiteral("fp1"),
                           .periodName = QStringLiteral("السنة المالية 2025"),
                           .startDate = day(2025, 1, 1),
                           .endDate = day(2025, 12, 31),
                           .status = QStringLiteral("closed"),
                           .openingBalances = {{QStringLiteral("12101"), 150.5}, {QStringLiteral("125"), 20}},
                           .closingBalances = {{QStringLiteral("421"), -3000.25}},
                           .totalRevenue = 5000.5,
                           .totalExpenses = 1200.25,
                           .netIncome = 3800.25,
                           .totalAssets = 9000,
                           .totalLiabilities = 2000,
                           .totalEquity = 7000,
                           .closedBy = QStringLiteral("u1"),
                           .closedAt = utcStamp(),
                           .notes = QStringLiteral("إقفال"),
                           .beginningInventoryValue = 400.5,
                           .endingInventoryValue = 380,
                           .endingInventoryNote = QStringLiteral("جرد"),
                           .adjustmentEntries = {QStringLiteral("je1"), QStringLiteral("je2")},
                           .isYearEnd = true,
                           .createdAt = localStamp(),
                           .syncStatus = 0,
                           .lastModified = utcStamp().addMs(1)};
}

// In a row the balances are JSON text inside a JSON string, hence the escaped quotes. Account
// "12101" comes before "125" because the keys sort as text, where the third characters 1 and 5
// decide. Whole amounts are written as reals, so 20 becomes 20.0, and a UTC time ends in Z while a
// local one has no suffix.
const char* kClosedRow = R"({"id":"fp1","periodName":"السنة المالية 2025","startDate":"2025-01-01T00:00:00.000",
  "endDate":"2025-12-31T00:00:00.000","status":"closed","openingBalances":"{\"12101\":150.5,\"125\":20.0}",
  "closingBalances":"{\"421\":-3000.25}","totalRevenue":5000.5,"totalExpenses":1200.25,"netIncome":3800.25,
  "totalAssets":9000.0,"totalLiabilities":2000.0,"totalEquity":7000.0,"closedBy":"u1",
  "closedAt":"2024-03-06T10:00:00.000Z","notes":"إقفال","beginningInventoryValue":400.5,
  "endingInventoryValue":380.0,"endingInventoryNote":"جرد","adjustmentEntries":"je1,je2","isYearEnd":1,
  "createdAt":"2024-03-05T09:07:03.120456","syncStatus":0,"lastModified":"2024-03-06T10:00:00.001Z"})";

// Uses the factory and then overwrites the id and both stamps with fixed values, because a new
// period has no id and takes its creation time from the clock. Without this the row could not be
// compared with a literal.
FinancialPeriod openMonth()
{
    FinancialPeriod p = FinancialPeriodDatabase::createPeriod(day(2025, 3, 1), day(2025, 3, 31), {}, false);
    p.id = QStringLiteral("fp2");
    p.createdAt = localStamp();
    p.lastModified = localStamp();
    return p;
}

// Empty balance maps and an empty entry list are stored as null, not as "{}" or "". The beginning
// inventory value is 0.0 while the ending value is null, since only the latter is optional.
const char* kOpenRow = R"({"id":"fp2","periodName":"مارس 2025","startDate":"2025-03-01T00:00:00.000",
  "endDate":"2025-03-31T00:00:00.000","status":"open","openingBalances":null,"closingBalances":null,
  "totalRevenue":0.0,"totalExpenses":0.0,"netIncome":0.0,"totalAssets":0.0,"totalLiabilities":0.0,
  "totalEquity":0.0,"closedBy":null,"closedAt":null,"notes":null,"beginningInventoryValue":0.0,
  "endingInventoryValue":null,"endingInventoryNote":null,"adjustmentEntries":null,"isYearEnd":0,
  "createdAt":"2024-03-05T09:07:03.120456","syncStatus":0,"lastModified":"2024-03-05T09:07:03.120456"})";

TEST(FinancialPeriodRecord, RowRoundTripKeepsEveryValueInColumnOrder)
{
    const struct {
        const char* name;
        FinancialPeriod period;
        const char* row;
    } cases[] = {{"closed year", closedYear(), kClosedRow}, {"open month", openMonth(), kOpenRow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json expected = json(c.row);
        const Json row = c.period.toMap();
        EXPECT_EQ(keysOf(row), kRowKeys);
        EXPECT_EQ(row, expected);
        // JSON equality treats 9000 and 9000.0 as the same, so the kind of number needs its own
        // check.
        EXPECT_TRUE(row["totalAssets"].is_number_float());
        const FinancialPeriod read = FinancialPeriod::fromMap(expected);
        EXPECT_EQ(read.toMap(), expected);
        EXPECT_EQ(read.openingBalances, c.period.openingBalances);
        EXPECT_EQ(read.adjustmentEntries, c.period.adjustmentEntries);
    }
}

// The balance text is accepted as a whole or not at all. One member that is not a number or
// numeric text empties the map: {"12101":150.5,"125":"x"} gives no balances, not just the first.
// Broken JSON, an array, null or a plain number also gives an empty map, and none of them throws.
TEST(FinancialPeriodRecord, RowBalanceMapsReadAllOrNothing)
{
    const Json row = json(kOpenRow);
    const struct {
        const char* name;
        Json value;
        BalanceMap expected;
    } cases[] = {
        {"numbers and numeric text", R"({"12101":150.5,"125":"20"})",
         {{QStringLiteral("12101"), 150.5}, {QStringLiteral("125"), 20}}},
        {"one unreadable member", R"({"12101":150.5,"125":"x"})", {}},
        {"null member", R"({"12101":null})", {}},
        {"nested object", R"({"12101":{"a":1}})", {}},
        {"not JSON", "{12101:", {}},
        {"JSON array", "[1,2]", {}},
        {"empty text", "", {}},
        {"NULL", nullptr, {}},
        {"not text", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both columns get the same value, because they have to follow the same rule.
        const FinancialPeriod p = FinancialPeriod::fromMap(with(with(row, "openingBalances", c.value), "closingBalances", c.value));
        EXPECT_EQ(p.openingBalances, c.expected);
        EXPECT_EQ(p.closingBalances, c.expected);
    }
}

// The text is split at commas and blank pieces are dropped. "a, ,b," splits into "a", " ", "b" and
// "", of which "a" and "b" remain. The pieces that stay are not trimmed, so " a " keeps its
// blanks.
TEST(FinancialPeriodRecord, RowAdjustmentEntriesDropBlankPieces)
{
    const Json row = json(kOpenRow);
    const struct {
        Json value;
        QStringList expected;
    } cases[] = {
        {"a, ,b,", {"a", "b"}},
        {" a ,b", {" a ", "b"}},
        {"je1", {"je1"}},
        {",,", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dumpJson(c.value));
        EXPECT_EQ(FinancialPeriod::fromMap(with(row, "adjustmentEntries", c.value)).adjustmentEntries, c.expected);
    }
}

TEST(FinancialPeriodRecord, StrictRowReadersRefuseWrongValues)
{
    const Json row = json(kClosedRow);
    // In a row the flag has to be a number or null. Only 1 means true, and 2 reads as false
    // without an error, but the text "1" and the boolean true throw. The yearEnd value is not
    // looked at where fails is set.
    const struct {
        const char* key;
        Json value;
        bool fails;
        bool yearEnd;
    } flags[] = {
        {"isYearEnd", 1, false, true},    {"isYearEnd", 0, false, false}, {"isYearEnd", 2, false, false},
        {"isYearEnd", nullptr, false, false}, {"isYearEnd", "1", true, false}, {"isYearEnd", true, true, false},
    };
    for (const auto& c : flags) {
        SCOPED_TRACE(dumpJson(c.value));
        if (c.fails) {
            EXPECT_THROW(FinancialPeriod::fromMap(with(row, c.key, c.value)), ConversionError);
        } else {
            EXPECT_EQ(FinancialPeriod::fromMap(with(row, c.key, c.value)).isYearEnd, c.yearEnd);
        }
    }

    // Each value breaks one column of a valid row. Amounts must be JSON numbers, so even "5" is
    // refused. Optional columns such as closedAt or notes may be null, but a present value of the
    // wrong kind throws and is not treated as absent.
    const struct {
        const char* key;
        Json value;
    } refusals[] = {
        {"periodName", nullptr},     {"status", 5},                    {"startDate", "x"},
        {"endDate", nullptr},        {"createdAt", "CURRENT_TIMESTAMP"}, {"closedAt", "xyz"},
        {"closedAt", 5},             {"totalRevenue", nullptr},        {"totalEquity", "abc"},
        {"netIncome", true},         {"beginningInventoryValue", "5"}, {"endingInventoryValue", "x"},
        {"endingInventoryNote", 3},  {"closedBy", 1},                  {"notes", false},
        {"id", 1},                   {"syncStatus", "1"},              {"lastModified", 5},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(FinancialPeriod::fromMap(with(row, c.key, c.value)), ConversionError);
    }
    // A missing start date fails too, since there is no default for it.
    EXPECT_THROW(FinancialPeriod::fromMap(without(row, "startDate")), ConversionError);

    // Shows the gaps a row may have. A missing syncStatus gives 0, a missing lastModified gives
    // the current time, and a null beginning inventory value gives 0.
    const FinancialPeriod defaults = FinancialPeriod::fromMap(
        with(with(without(without(row, "syncStatus"), "lastModified"), "beginningInventoryValue", nullptr),
             "closedAt", nullptr));
    EXPECT_EQ(defaults.beginningInventoryValue, 0);
    EXPECT_FALSE(defaults.closedAt.has_value());
    EXPECT_EQ(defaults.syncStatus, 0);
    EXPECT_TRUE(isNearNow(defaults.lastModified));
}

// Writes the closed year and the open month as cloud documents and reads them back. The balances
// are real JSON objects there and the entries a real array, not text as in a row.
TEST(FinancialPeriodRecord, CloudDocumentRoundTripsBackToTheRecord)
{
    const Json document = closedYear().toServerCreate();
    std::vector<std::string> cloudKeys = {"_id"};
    // The cloud keys follow the row order, with "_id" in place of "id" and without syncStatus,
    // which is not sent.
    for (const auto& key : kRowKeys) {
        if (key != "id" && key != "syncStatus") cloudKeys.push_back(key);
    }
    EXPECT_EQ(keysOf(document), cloudKeys);
    EXPECT_EQ(document, json(R"({"_id":"fp1","periodName":"السنة المالية 2025","startDate":"2025-01-01T00:00:00.000",
      "endDate":"2025-12-31T00:00:00.000","status":"closed","openingBalances":{"12101":150.5,"125":20.0},
      "closingBalances":{"421":-3000.25},"totalRevenue":5000.5,"totalExpenses":1200.25,"netIncome":3800.25,
      "totalAssets":9000.0,"totalLiabilities":2000.0,"totalEquity":7000.0,"closedBy":"u1",
      "closedAt":"2024-03-06T10:00:00.000Z","notes":"إقفال","beginningInventoryValue":400.5,
      "endingInventoryValue":380.0,"endingInventoryNote":"جرد","adjustmentEntries":["je1","je2"],"isYearEnd":1,
      "createdAt":"2024-03-05T09:07:03.120456","lastModified":"2024-03-06T10:00:00.001Z"})"));
    // An equality check would also accept 1.0, so the integer kind is tested separately.
    EXPECT_TRUE(document["isYearEnd"].is_number_integer());

    // The cloud reader leaves the inventory values at their defaults; everything else comes back.
    Json expected = json(kClosedRow);
    expected["beginningInventoryValue"] = 0.0;
    expected["endingInventoryValue"] = nullptr;
    expected["endingInventoryNote"] = nullptr;
    // The document carries no syncStatus; the cloud reader itself sets 1.
    expected["syncStatus"] = 1;
    EXPECT_EQ(FinancialPeriod::fromServer(document).toMap(), expected);

    const Json openDocument = openMonth().toServerCreate();
    // Empty collections are sent as {} and [], whereas a row has null for them. Reading the
    // document and writing a row turns them back into null, which the comparison with kOpenRow
    // confirms.
    EXPECT_EQ(openDocument["openingBalances"], Json::object());
    EXPECT_EQ(openDocument["adjustmentEntries"], Json::array());
    EXPECT_EQ(openDocument["isYearEnd"], 0);
    EXPECT_EQ(FinancialPeriod::fromServer(openDocument).toMap(), with(json(kOpenRow), "syncStatus", 1));

    FinancialPeriod unsaved = openMonth();
    // A period without an id is sent with a null "_id"; toServerCreate does not make one up.
    unsaved.id.reset();
    EXPECT_TRUE(unsaved.toServerCreate()["_id"].is_null());
}

// The cloud flag takes true, false, 1, 0 and null. Other numbers and any text in the table throw,
// so 2 fails here although a row reads it as false, and true passes here although a row refuses
// it.
TEST(FinancialPeriodRecord, CloudYearEndFlagTakesBooleansAndOneOrZero)
{
    const Json base = closedYear().toServerCreate();
    const struct {
        Json value;
        bool fails;
        bool yearEnd;
    } cases[] = {
        {true, false, true}, {false, false, false}, {1, false, true},  {0, false, false},
        {nullptr, false, false}, {2, true, false},  {"1", true, false}, {"true", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dumpJson(c.value));
        if (c.fails) {
            EXPECT_THROW(FinancialPeriod::fromServer(with(base, "isYearEnd", c.value)), ConversionError);
        } else {
            EXPECT_EQ(FinancialPeriod::fromServer(with(base, "isYearEnd", c.value)).isYearEnd, c.yearEnd);
        }
    }
    // A missing flag counts as false, just like null.
    EXPECT_FALSE(FinancialPeriod::fromServer(without(base, "isYearEnd")).isYearEnd);
}

// Goes through the fallbacks of the cloud reader. An unreadable or missing amount becomes 0 and
// numeric text is parsed, so "12.5" gives 12.5. A bad closedAt is treated as absent, where the row
// reader would throw.
TEST(FinancialPeriodRecord, CloudReaderIsLenientElsewhere)
{
    const Json base = closedYear().toServerCreate();
    EXPECT_EQ(FinancialPeriod::fromServer(with(base, "totalRevenue", "abc")).totalRevenue, 0);
    EXPECT_EQ(FinancialPeriod::fromServer(without(base, "totalRevenue")).totalRevenue, 0);
    EXPECT_EQ(FinancialPeriod::fromServer(with(base, "totalRevenue", "12.5")).totalRevenue, 12.5);
    EXPECT_FALSE(FinancialPeriod::fromServer(with(base, "closedAt", "xyz")).closedAt.has_value());
    EXPECT_FALSE(FinancialPeriod::fromServer(without(base, "closedAt")).closedAt.has_value());
    // The inventory value is not taken from the document at all, so even a valid 99 leaves it at
    // 0.
    EXPECT_EQ(FinancialPeriod::fromServer(with(base, "beginningInventoryValue", 99)).beginningInventoryValue, 0);
    EXPECT_EQ(FinancialPeriod::fromServer(without(base, "periodName")).periodName, QString());
    // Required texts are converted rather than refused: the number 7 becomes "7", and a missing
    // name becomes empty text.
    EXPECT_EQ(FinancialPeriod::fromServer(with(base, "status", 7)).status, QStringLiteral("7"));
    // An unreadable start date becomes the current time, so a wrong date in a document raises no
    // error.
    EXPECT_TRUE(isNearNow(FinancialPeriod::fromServer(with(base, "startDate", "soon")).startDate));

    // Unlike a row, a document loses just the bad members. Of the five, "a" gives 1 and "d" gives
    // 2.5 from its text, while the word, the null and the array are dropped.
    const BalanceMap partial = FinancialPeriod::fromServer(
        with(base, "openingBalances", json(R"({"a":1,"b":"x","c":null,"d":"2.5","e":[1]})"))).openingBalances;
    EXPECT_EQ(partial, (BalanceMap{{QStringLiteral("a"), 1}, {QStringLiteral("d"), 2.5}}));
    // The JSON text that a row uses is not unpacked here; anything but an object gives no
    // balances.
    EXPECT_TRUE(FinancialPeriod::fromServer(with(base, "openingBalances", "{\"a\":1}")).openingBalances.isEmpty());
    EXPECT_EQ(FinancialPeriod::fromServer(with(base, "adjustmentEntries", json(R"(["a",5])"))).adjustmentEntries,
              (QStringList{"a", "5"}));
    // Comma-joined text belongs to the row form and gives no entries from a document.
    EXPECT_TRUE(FinancialPeriod::fromServer(with(base, "adjustmentEntries", "a,b")).adjustmentEntries.isEmpty());

    // The lenient rules stop at the optional texts. A number or boolean in these keys throws and
    // is not converted, although status accepts a number.
    const struct {
        const char* key;
        Json value;
    } refusals[] = {{"_id", 5}, {"closedBy", 5}, {"notes", false}};
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.key);
        EXPECT_THROW(FinancialPeriod::fromServer(with(base, c.key, c.value)), ConversionError);
    }
}

// The comparison is exact and case-sensitive, so "Open" and empty text match none of the three
// states. Callers cannot infer closed from not open.
TEST(FinancialPeriodRecord, StatusGetters)
{
    const struct {
        const char* status;
        bool open, closed, locked;
    } cases[] = {{"open", true, false, false},   {"closed", false, true, false}, {"locked", false, false, true},
                 {"Open", false, false, false},  {"", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FinancialPeriod p;
        p.status = QString::fromUtf8(c.status);
        EXPECT_EQ(p.isOpen(), c.open);
        EXPECT_EQ(p.isClosed(), c.closed);
        EXPECT_EQ(p.isLocked(), c.locked);
    }
}

// A year-end period is named after the year it starts in, whatever its length, so October 2025 to
// September 2026 is still 2025. Other periods name a single month, two months with one shared
// year, or two months with a year each when the range crosses into a new year.
TEST(FinancialPeriodDatabaseTest, PeriodNamesAreArabic)
{
    const struct {
        DateTime start, end;
        bool yearEnd;
        const char* name;
    } cases[] = {
        {day(2025, 3, 1), day(2025, 3, 31), false, "مارس 2025"},
        {day(2025, 3, 1), day(2025, 3, 31), true, "السنة المالية 2025"},
        {day(2025, 1, 1), day(2025, 3, 31), false, "يناير - مارس 2025"},
        {day(2025, 11, 1), day(2026, 1, 31), false, "نوفمبر 2025 - يناير 2026"},
        {day(2025, 10, 1), day(2026, 9, 30), true, "السنة المالية 2025"},
        {day(2025, 10, 1), day(2025, 12, 31), true, "السنة المالية 2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FinancialPeriodDatabase::generatePeriodName(c.start, c.end, c.yearEnd), QString::fromUtf8(c.name));
    }

    const char* months[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                            "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    // Day 28 exists in all twelve months, so every end date is valid. The month number starts at 1
    // and the array index at 0.
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(FinancialPeriodDatabase::generatePeriodName(day(2024, m, 1), day(2024, m, 28), false),
                  QString::fromUtf8(months[m - 1]) + QStringLiteral(" 2024"));
    }
}

// A period starts on the first of the month after the last closing, and neither the day nor the
// time of that closing matters: 15 March gives 1 April. It ends on the day before the first of the
// month that lies the given number of months later. From 30 November 2025 with 3 months, the start
// is 1 December, the month three later is March 2026, and the end is 28 February 2026. With 0
// months the end falls one day before the start.
TEST(FinancialPeriodDatabaseTest, NextPeriodStartsTheMonthAfterTheLastClosing)
{
    const struct {
        DateTime lastClosing;
        int months;
        const char* start;
        const char* end;
    } cases[] = {
        {day(2025, 3, 31), 1, "2025-04-01", "2025-04-30"},
        {day(2025, 3, 31), 3, "2025-04-01", "2025-06-30"},
        {day(2025, 3, 15), 1, "2025-04-01", "2025-04-30"},
        {*DateTime::local(2025, 3, 31, 23, 59, 59, 999), 1, "2025-04-01", "2025-04-30"},
        {day(2025, 11, 30), 1, "2025-12-01", "2025-12-31"},
        {day(2025, 12, 31), 1, "2026-01-01", "2026-01-31"},
        {day(2025, 11, 30), 3, "2025-12-01", "2026-02-28"},
        {day(2025, 10, 31), 3, "2025-11-01", "2026-01-31"},
        {day(2025, 9, 30), 6, "2025-10-01", "2026-03-31"},
        {day(2023, 8, 31), 6, "2023-09-01", "2024-02-29"},
        {day(2025, 12, 31), 12, "2026-01-01", "2026-12-31"},
        {day(2025, 6, 30), 12, "2025-07-01", "2026-06-30"},
        {day(2025, 12, 31), 0, "2026-01-01", "2025-12-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastClosing.toIso().toStdString() + " + " + std::to_string(c.months));
        const PeriodDates next = FinancialPeriodDatabase::calculateNextPeriod(c.lastClosing, c.months);
        EXPECT_EQ(next.startDate.toIso(), QString::fromLatin1(c.start) + QStringLiteral("T00:00:00.000"));
        // The end is midnight at the beginning of the last day, not its final moment. Code that
        // compares a time of day with it has to take this into account.
        EXPECT_EQ(next.endDate.toIso(), QString::fromLatin1(c.end) + QStringLiteral("T00:00:00.000"));
    }
}

// A new period is open, has no id and takes its name from generatePeriodName's year-end rule. It
// keeps the opening balances it was given, and its closing balances, entries and totals are empty
// or zero.
TEST(FinancialPeriodDatabaseTest, CreatePeriodOpensAnEmptyPeriod)
{
    const BalanceMap opening = {{QStringLiteral("12101"), 500}};
    const FinancialPeriod p = FinancialPeriodDatabase::createPeriod(day(2025, 10, 1), day(2025, 12, 31), opening, true);
    EXPECT_FALSE(p.id.has_value());
    EXPECT_EQ(p.periodName, QStringLiteral("السنة المالية 2025"));
    EXPECT_EQ(p.startDate, day(2025, 10, 1));
    EXPECT_EQ(p.endDate, day(2025, 12, 31));
    EXPECT_TRUE(p.isOpen());
    EXPECT_EQ(p.openingBalances, opening);
    EXPECT_TRUE(p.closingBalances.isEmpty());
    EXPECT_TRUE(p.adjustmentEntries.isEmpty());
    EXPECT_TRUE(p.isYearEnd);
    // Each operand tests for presence, not for value, so an ending inventory value of 0 would also
    // fail this check.
    EXPECT_FALSE(p.notes || p.closedBy || p.closedAt || p.endingInventoryValue || p.endingInventoryNote);
    for (double total : {p.totalRevenue, p.totalExpenses, p.netIncome, p.totalAssets, p.totalLiabilities,
                         p.totalEquity, p.beginningInventoryValue}) {
        EXPECT_EQ(total, 0);
    }
    EXPECT_EQ(p.syncStatus, 0);
    // The creation time comes from the clock, so just its closeness to now can be tested.
    EXPECT_TRUE(isNearNow(p.createdAt));
}

}  // namespace
}  // namespace korval
