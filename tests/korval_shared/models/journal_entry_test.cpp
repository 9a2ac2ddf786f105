/*
 * Checks how journal entries and their debit and credit lines are written to rows, read from rows
 * and read from cloud documents, and how an entry's totals and balance are worked out. An entry's
 * row never holds its lines: the caller hands them to fromMap separately, while fromServer takes
 * them from the document's nested array. Most tests start from one good row or document and change
 * a single key, so a failure points at that key. Bad values either fall back to a default or raise
 * ConversionError, depending on the field.
 */
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/utils/value_readers.h"

#include "record_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korval {
namespace {

using namespace test;

const std::vector<std::string> kLineKeys = {"id",     "journalEntryId", "accountId",  "accountNo", "accountName",
                                            "debit",  "credit",         "costCenter", "note"};
// There is no "lines" key here; the row test relies on that to show that lines stay out of the
// entry's row.
const std::vector<std::string> kEntryKeys = {"id",       "serialNo", "date", "type",      "sourceType",  "sourceId",
                                             "user",     "userName", "note", "createdAt", "syncStatus", "lastModified"};

JournalEntryLine fullLine()
{
    return JournalEntryLine{.id = QStringLiteral("l1"),
                            .journalEntryId = QStringLiteral("je1"),
                            .accountId = QStringLiteral("acc-cash"),
                            .accountNo = QStringLiteral("12101"),
                            .accountName = QStringLiteral("الصندوق"),
                            .debit = 115,
                            .credit = 0,
                            .costCenter = QStringLiteral("cc-1"),
                            .note = QStringLiteral("نقدي")};
}

// Must agree field by field with kEntryRow, which is its expected row. The 5 ms added to
// lastModified gives 10:00:00.005Z against 10:00:00.000Z for date, so mixing up the two times
// would be noticed.
JournalEntry saleEntry()
{
    return JournalEntry{.id = QStringLiteral("je1"),
                        .serialNo = QStringLiteral("000000031"),
                        .createdAt = localStamp(),
                        .date = utcStamp(),
                        .type = QStringLiteral("sale"),
                        .sourceType = QStringLiteral("Sell"),
                        .sourceId = QStringLiteral("s9"),
                        .user = QStringLiteral("u1"),
                        .userName = QStringLiteral("Sara"),
                        .note = QStringLiteral("فاتورة مبيعات"),
                        .lines = {fullLine()},
                        .syncStatus = 0,
                        .lastModified = utcStamp().addMs(5)};
}

// Serves both as the expected output for saleEntry and as the good row that the date and refusal
// tests alter, so an edit here affects them all.
const char* kEntryRow = R"({"id":"je1","serialNo":"000000031","date":"2024-03-06T10:00:00.000Z","type":"sale",
  "sourceType":"Sell","sourceId":"s9","user":"u1","userName":"Sara","note":"فاتورة مبيعات",
  "createdAt":"2024-03-05T09:07:03.120456","syncStatus":0,"lastModified":"2024-03-06T10:00:00.005Z"})";

TEST(JournalEntryLineRecord, RowRoundTripKeepsEveryValueInColumnOrder)
{
    // Separates empty text from absent text: journalEntryId, accountNo and accountName are empty
    // and are written as "", while the unset costCenter and note are written as null.
    const JournalEntryLine bare{.id = QStringLiteral("l2"),
                                .journalEntryId = QString(),
                                .accountId = QStringLiteral("acc-sales"),
                                .accountNo = QString(),
                                .accountName = QString(),
                                .debit = 0,
                                .credit = 99.99};
    const struct {
        const char* name;
        JournalEntryLine line;
        const char* row;
    } cases[] = {
        {"full", fullLine(),
         R"({"id":"l1","journalEntryId":"je1","accountId":"acc-cash","accountNo":"12101","accountName":"الصندوق",
             "debit":115.0,"credit":0.0,"costCenter":"cc-1","note":"نقدي"})"},
        {"bare", bare,
         R"({"id":"l2","journalEntryId":"","accountId":"acc-sales","accountNo":"","accountName":"",
             "debit":0.0,"credit":99.99,"costCenter":null,"note":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json expected = json(c.row);
        const Json row = c.line.toMap();
        EXPECT_EQ(keysOf(row), kLineKeys);
        EXPECT_EQ(row, expected);
        // JSON equality treats 115 and 115.0 as the same number, so the comparison above would let
        // an integer through. This check makes sure the amount is stored as a real.
        EXPECT_TRUE(row["debit"].is_number_float());
        EXPECT_EQ(JournalEntryLine::fromMap(expected).toMap(), expected);
    }
}

TEST(JournalEntryLineRecord, RowReaderIsLenientExceptForItsIds)
{
    const Json row = fullLine().toMap();
    // Each case replaces one key of a good line and states both results, so the untouched field is
    // checked too. For example, accountNo 125 becomes the text "125" while debit stays at 115.
    const struct {
        const char* key;
        Json value;
        double debit;
        QString accountNo;
    } lenient[] = {
        {"debit", nullptr, 0, "12101"},  {"debit", "abc", 0, "12101"},     {"debit", "12.5", 12.5, "12101"},
        {"accountNo", 125, 115, "125"},  {"accountNo", nullptr, 115, ""},
    };
    for (const auto& c : lenient) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        const JournalEntryLine line = JournalEntryLine::fromMap(with(row, c.key, c.value));
        EXPECT_DOUBLE_EQ(line.debit, c.debit);
        EXPECT_EQ(line.accountNo, c.accountNo);
    }
    EXPECT_DOUBLE_EQ(JournalEntryLine::fromMap(without(row, "credit")).credit, 0);

    // The ids are strict where accountNo is not: the number 12101 is refused as an accountId but
    // converted as an accountNo. A null journalEntryId is refused as well, although the empty text
    // in the bare line above is accepted.
    const struct {
        const char* key;
        Json value;
    } refusals[] = {{"journalEntryId", nullptr}, {"accountId", nullptr}, {"accountId", 12101},
                    {"costCenter", 5},           {"note", false},        {"id", 3}};
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(JournalEntryLine::fromMap(with(row, c.key, c.value)), ConversionError);
    }
}

TEST(JournalEntryLineRecord, DebitAndCreditLinesAwaitTheirEntry)
{
    const JournalEntryLine debit =
        JournalEntryLine::debitLine(QStringLiteral("acc1"), QStringLiteral("الصندوق"), QStringLiteral("12101"), 250);
    const JournalEntryLine credit =
        JournalEntryLine::creditLine(QStringLiteral("acc2"), QStringLiteral("المبيعات"), QStringLiteral("421"), 250);
    const struct {
        // A reference to one of the two locals above, which must therefore outlive the cases
        // array.
        const JournalEntryLine& line;
        const char* accountId;
        const char* accountName;
        const char* accountNo;
        double debit;
        double credit;
    } cases[] = {{debit, "acc1", "الصندوق", "12101", 250, 0}, {credit, "acc2", "المبيعات", "421", 0, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accountId);
        EXPECT_EQ(c.line.accountId, QString::fromUtf8(c.accountId));
        EXPECT_EQ(c.line.accountName, QString::fromUtf8(c.accountName));
        EXPECT_EQ(c.line.accountNo, QString::fromUtf8(c.accountNo));
        EXPECT_EQ(c.line.debit, c.debit);
        EXPECT_EQ(c.line.credit, c.credit);
        EXPECT_TRUE(c.line.journalEntryId.isEmpty());
        // An optional counts as true when it holds a value, even empty text, so this passes only
        // if all three are unset.
        EXPECT_FALSE(c.line.id || c.line.costCenter || c.line.note);
    }
}

TEST(JournalEntryRecord, RowRoundTripKeepsEveryValueAndLeavesLinesOut)
{
    // No date is given, yet the expected row shows the createdAt time under "date". An entry
    // without its own date is dated by its creation.
    JournalEntry bare{.serialNo = QStringLiteral("000000032"),
                      .createdAt = localStamp(),
                      .type = QStringLiteral("manual"),
                      .user = QStringLiteral("u1"),
                      .userName = QStringLiteral("Sara"),
                      .lastModified = localStamp()};
    bare.id = QStringLiteral("je2");
    const struct {
        const char* name;
        JournalEntry entry;
        Json row;
    } cases[] = {
        {"sale", saleEntry(), json(kEntryRow)},
        {"bare", bare,
         json(R"({"id":"je2","serialNo":"000000032","date":"2024-03-05T09:07:03.120456","type":"manual",
                  "sourceType":null,"sourceId":null,"user":"u1","userName":"Sara","note":null,
                  "createdAt":"2024-03-05T09:07:03.120456","syncStatus":0,
                  "lastModified":"2024-03-05T09:07:03.120456"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json row = c.entry.toMap();
        EXPECT_EQ(keysOf(row), kEntryKeys);
        EXPECT_EQ(row, c.row);
        const JournalEntry read = JournalEntry::fromMap(c.row);
        EXPECT_EQ(read.toMap(), c.row);
        // Reading a row alone leaves the lines empty. The call after the loop passes them as a
        // second argument, and both are kept although they share the id "l1".
        EXPECT_TRUE(read.lines.empty());
    }

    const std::vector<JournalEntryLine> lines = {fullLine(), fullLine()};
    EXPECT_EQ(JournalEntry::fromMap(json(kEntryRow), lines).lines.size(), 2u);
}

// Separates an absent date from a bad one. A missing or null date takes createdAt, but text that
// cannot be parsed gives the current time, even though createdAt is there and readable.
TEST(JournalEntryRecord, DateFallsBackToCreatedAtOnlyWhenAbsent)
{
    const Json row = json(kEntryRow);
    const struct {
        const char* name;
        Json row;
        std::optional<QString> expectedDate;  // none: the current time
    } cases[] = {
        {"own date", row, QStringLiteral("2024-03-06T10:00:00.000Z")},
        {"no date", without(row, "date"), QStringLiteral("2024-03-05T09:07:03.120456")},
        {"null date", with(row, "date", nullptr), QStringLiteral("2024-03-05T09:07:03.120456")},
        {"unreadable date", with(row, "date", "not a date"), std::nullopt},
        {"neither", without(without(row, "date"), "createdAt"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving id to _id turns the row into a cloud document, so the same cases hold both
        // readers to one date rule.
        Json document = without(c.row, "id");
        document["_id"] = "je1";
        for (const JournalEntry& entry : {JournalEntry::fromMap(c.row), JournalEntry::fromServer(document)}) {
            if (c.expectedDate) {
                EXPECT_EQ(entry.date.toIso(), *c.expectedDate);
            } else {
                EXPECT_TRUE(isNearNow(entry.date));
            }
        }
    }
    const JournalEntry neither = JournalEntry::fromMap(without(without(row, "date"), "createdAt"));
    // Being near the current time is not enough here. Exact equality is needed because two
    // separate clock readings could differ by microseconds.
    EXPECT_EQ(neither.date, neither.createdAt);
}

TEST(JournalEntryRecord, RowDefaultsAndRefusals)
{
    const Json row = json(kEntryRow);
    // With just an id present, the other fields fall back: type to "manual", texts to empty,
    // syncStatus to 0, both times to now, and the optional fields stay unset.
    const JournalEntry sparse = JournalEntry::fromMap(json(R"({"id":"je3"})"));
    EXPECT_EQ(sparse.type, QStringLiteral("manual"));
    EXPECT_EQ(sparse.serialNo, QString());
    EXPECT_EQ(sparse.user, QString());
    EXPECT_EQ(sparse.syncStatus, 0);
    EXPECT_TRUE(isNearNow(sparse.createdAt));
    EXPECT_TRUE(isNearNow(sparse.lastModified));
    EXPECT_FALSE(sparse.sourceType || sparse.sourceId || sparse.note);
    // A numeric serial becomes plain text with no zero padding, so 31 gives "31" and not
    // "000000031".
    EXPECT_EQ(JournalEntry::fromMap(with(row, "serialNo", 31)).serialNo, QStringLiteral("31"));
    EXPECT_TRUE(isNearNow(JournalEntry::fromMap(with(row, "createdAt", "CURRENT_TIMESTAMP")).createdAt));

    const struct {
        const char* key;
        Json value;
    } refusals[] = {{"sourceType", 5}, {"sourceId", true}, {"note", 1.5}, {"id", 9}, {"syncStatus", "0"}};
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(JournalEntry::fromMap(with(row, c.key, c.value)), ConversionError);
    }
}

TEST(JournalEntryRecord, CloudEntryReadsItsNestedLines)
{
    // The first nested line carries an id and a journalEntryId that disagree with its parent, to
    // show that neither survives. The second leaves fields out and mixes types, such as a numeric
    // accountNo and amounts held as text. The document's syncStatus 0 must come back as 1.
    const Json document = json(R"({"_id":"je9","serialNo":"000000040","date":"2024-03-06T10:00:00.000Z",
      "type":"sale_return","sourceType":"SellReturn","sourceId":"s10","user":"u2","userName":"Omar",
      "note":null,"createdAt":"2024-03-05T09:07:03.120456","lastModified":"2024-03-06T10:00:00.005Z",
      "syncStatus":0,
      "lines":[{"_id":"cloud-l1","id":"cloud-l1","journalEntryId":"other","accountId":"acc-ret",
                "accountNo":"422","accountName":"مردودات","debit":50,"credit":null,"costCenter":"cc-2","note":"x"},
               {"accountId":"acc-cash","accountNo":12101,"debit":"0","credit":"50"}]})");
    const JournalEntry entry = JournalEntry::fromServer(document);
    EXPECT_EQ(entry.toMap(), json(R"({"id":"je9","serialNo":"000000040","date":"2024-03-06T10:00:00.000Z",
      "type":"sale_return","sourceType":"SellReturn","sourceId":"s10","user":"u2","userName":"Omar","note":null,
      "createdAt":"2024-03-05T09:07:03.120456","syncStatus":1,"lastModified":"2024-03-06T10:00:00.005Z"})"));

    // ASSERT is used because the code below indexes both lines; going on with fewer would read out
    // of range.
    ASSERT_EQ(entry.lines.size(), 2u);
    const JournalEntryLine& first = entry.lines[0];
    EXPECT_FALSE(first.id.has_value());
    // fromServer dropped the line's cloud id, so toMap makes a new one. Its value cannot be
    // predicted, so it is left out of the comparison and only checked to differ from "cloud-l1".
    const Json firstRow = first.toMap();
    EXPECT_EQ(without(firstRow, "id"),
              json(R"({"journalEntryId":"je9","accountId":"acc-ret","accountNo":"422","accountName":"مردودات",
                       "debit":50.0,"credit":0.0,"costCenter":"cc-2","note":"x"})"));
    EXPECT_NE(firstRow["id"], "cloud-l1");
    const JournalEntryLine& second = entry.lines[1];
    EXPECT_EQ(second.journalEntryId, QStringLiteral("je9"));
    EXPECT_EQ(second.accountNo, QStringLiteral("12101"));
    EXPECT_EQ(second.accountName, QString());
    EXPECT_DOUBLE_EQ(second.credit, 50);
    EXPECT_FALSE(second.costCenter || second.note);
}

TEST(JournalEntryRecord, CloudReaderEdges)
{
    const Json base = json(R"({"_id":"je9","type":"sale","lines":[{"accountId":"a","debit":1}]})");

    // Lines take their journalEntryId from the entry's _id: with none they get empty text, and a
    // numeric 42 reaches both the entry and its line as "42". The row reader, by contrast, refuses
    // a numeric id.
    const JournalEntry noId = JournalEntry::fromServer(without(base, "_id"));
    EXPECT_FALSE(noId.id.has_value());
    EXPECT_EQ(noId.lines.at(0).journalEntryId, QString());
    const JournalEntry numericId = JournalEntry::fromServer(with(base, "_id", 42));
    EXPECT_EQ(numericId.id, QStringLiteral("42"));
    EXPECT_EQ(numericId.lines.at(0).journalEntryId, QStringLiteral("42"));
    EXPECT_TRUE(JournalEntry::fromServer(without(base, "lines")).lines.empty());
    EXPECT_TRUE(JournalEntry::fromServer(with(base, "lines", nullptr)).lines.empty());
    EXPECT_EQ(JournalEntry::fromServer(without(base, "type")).type, QStringLiteral("manual"));

    // Absent or null lines mean an empty list, but any other non-array is refused. One bad element
    // is enough to reject the whole entry, as with the 5 that follows a good line.
    const struct {
        const char* key;
        Json value;
    } refusals[] = {
        {"lines", "x"},           {"lines", json(R"({"accountId":"a"})")}, {"lines", json(R"([{"accountId":"a"}, 5])")},
        {"lines", json("[null]")}, {"lines", json(R"([{"note":5}])")},     {"sourceType", 5},
        {"note", false},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.key) + " = " + dumpJson(c.value));
        EXPECT_THROW(JournalEntry::fromServer(with(base, c.key, c.value)), ConversionError);
    }
}

TEST(JournalEntryRecord, BalancedMeansLessThanOneCentApart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A plain difference below 0.01 would not satisfy this table. In binary, 100000.01 - 100000 is
    // about 0.009999999995 and must count as unbalanced, while 10.0099 against 10 must still pass.
    // The cut-off therefore has to lie between those two differences, with room for rounding in
    // the sums.
    const struct {
        const char* name;
        std::vector<double> debits;
        std::vector<double> credits;
        bool balanced;
    } cases[] = {
        {"no lines", {}, {}, true},
        {"equal", {115}, {100, 15}, true},
        {"sums in order", {3.3, 3.3, 3.4}, {10}, true},
        {"half a cent over", {10.005}, {10}, true},
        {"just under a cent", {10.0099}, {10}, true},
        {"one cent over", {10.01}, {10}, false},  // binary 10.01 - 10 falls just below 0.01
        {"one cent under", {10}, {10.01}, false},
        {"one cent alone", {0.01}, {}, false},
        {"one cent on a large total", {100000.01}, {100000}, false},
        {"one cent on a sum of lines", {0.1, 0.2, 9.71}, {10}, false},
        {"two cents", {10.02}, {10}, false},
        {"not a number", {nan}, {nan}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalEntry entry;
        double debitSum = 0;
        double creditSum = 0;
        // The expected sums are built in line order, starting from zero. EXPECT_EQ on doubles is
        // exact and floating-point addition depends on order, so the totals have to add the lines
        // in the same order.
        for (double d : c.debits) {
            entry.lines.push_back(JournalEntryLine::debitLine("a", "a", "1", d));
            debitSum += d;
        }
        for (double cr : c.credits) {
            entry.lines.push_back(JournalEntryLine::creditLine("b", "b", "2", cr));
            creditSum += cr;
        }
        EXPECT_EQ(entry.isBalanced(), c.balanced);
        // NaN is not equal to itself, so the exact comparisons would fail even with correct
        // totals. That case checks just that the entry is unbalanced.
        if (!std::isnan(debitSum)) {
            EXPECT_EQ(entry.totalDebit(), debitSum);
            EXPECT_EQ(entry.totalCredit(), creditSum);
        }
    }
    EXPECT_EQ(JournalEntry{}.totalDebit(), 0.0);
    EXPECT_EQ(JournalEntry{}.totalCredit(), 0.0);
}

}  // namespace
}  // namespace korval
