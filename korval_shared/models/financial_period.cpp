/*
 * Moves an accounting period between the struct, the local row and the cloud document, and works
 * out the name and dates of new periods. Balances and adjustment entries are text in a row but an
 * object and an array in the cloud, so each form has its own pair of readers. Rows are read
 * strictly for dates and totals, cloud documents mostly leniently. For a new period,
 * calculateNextPeriod supplies dates that createPeriod can take, and createPeriod returns an open
 * period without saving it.
 */
#include "korval_shared/models/financial_period.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

[[noreturn]] void fail(const char* key, const char* what)
{
    throw ConversionError(std::string("field \"") + key + "\": " + what);
}

// Takes numbers directly and tries other values through their text, so "12.5" counts as 12.5. Null
// gives nothing, and the two balance readers treat that differently.
std::optional<double> memberReal(const Json& value)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_null()) return std::nullopt;
    return Read::parseReal(Read::textForm(value));
}

// An empty map gives an empty object, not null. toMap tests for emptiness before calling this;
// toServerCreate sends the empty object.
Json balanceObject(const BalanceMap& map)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) object[ss(it.key())] = it.value();
    return object;
}

// Row form: all or nothing; anything unreadable gives an empty map.
BalanceMap balancesFromText(const Json& row, const char* key)
{
    const Json& v = Read::at(row, key);
    // The row holds the balances as JSON text, so null or a value of another type ends here with
    // an empty map.
    if (!v.is_string()) return {};
    const auto parsed = parseJson(v.get<std::string>());
    if (!parsed || !parsed->is_object()) return {};
    BalanceMap out;
    for (const auto& [name, value] : parsed->items()) {
        // One member without a number drops the whole map: {"a": 10, "b": null} gives nothing
        // here, while balancesFromObject keeps a = 10.
        const auto real = memberReal(value);
        if (!real) return {};
        out.insert(qs(name), *real);
    }
    return out;
}

// Cloud form: unreadable members are left out, the others kept.
BalanceMap balancesFromObject(const Json& doc, const char* key)
{
    const Json& v = Read::at(doc, key);
    if (!v.is_object()) return {};
    BalanceMap out;
    for (const auto& [name, value] : v.items()) {
        if (const auto real = memberReal(value)) out.insert(qs(name), *real);
    }
    return out;
}

QStringList entriesFromText(const Json& row, const char* key)
{
    const Json& v = Read::at(row, key);
    if (v.is_null()) return {};
    QStringList out;
    for (const QString& piece : Read::textForm(v).split(QLatin1Char(','))) {
        // Trimming serves the test only, and kept pieces are not trimmed: "a,, b" gives "a" and "
        // b".
        if (!piece.trimmed().isEmpty()) out << piece;
    }
    return out;
}

// Unlike the row reader, this keeps blank elements and does not split at commas. Anything but an
// array gives an empty list.
QStringList entriesFromArray(const Json& doc, const char* key)
{
    const Json& v = Read::at(doc, key);
    if (!v.is_array()) return {};
    QStringList out;
    for (const Json& element : v) out << Read::textForm(element);
    return out;
}

// Null counts as 0, but a number held as text is refused, unlike in the balance maps.
double rowNumber(const Json& row, const char* key)
{
    const Json& v = Read::at(row, key);
    if (v.is_null()) return 0;
    if (!v.is_number()) fail(key, "expected a number");
    return v.get<double>();
}

// Null stays empty here, so a period without an ending inventory value can be told from one whose
// value is 0.
std::optional<double> optionalRowNumber(const Json& row, const char* key)
{
    const Json& v = Read::at(row, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) fail(key, "expected a number");
    return v.get<double>();
}

// toServerCreate writes the flag as 1 or 0, so the reader takes that as well as a boolean.
bool cloudYearEnd(const Json& doc)
{
    const Json& v = Read::at(doc, "isYearEnd");
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) {
        const double n = v.get<double>();
        if (n == 1) return true;
        if (n == 0) return false;
    }
    // Reached by other numbers such as 2 and by any text, "1" included. fail does not return, so
    // the function needs no return after it.
    fail("isYearEnd", "expected true, false, 1 or 0");
}

Json isoOrNull(const std::optional<DateTime>& d) { return d ? Json(ss(d->toIso())) : Json(nullptr); }

// Arabic month names with January first; monthName relies on this order.
const QString kMonthNames[12] = {
    QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"),  QStringLiteral("أبريل"),
    QStringLiteral("مايو"),  QStringLiteral("يونيو"),  QStringLiteral("يوليو"), QStringLiteral("أغسطس"),
    QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر"),
};

// Needs a valid date: QDate gives month 0 for an invalid one, which lies outside the array.
QString monthName(const QDate& d) { return kMonthNames[d.month() - 1]; }

// The result of DateTime::local is dereferenced without a test, so the date passed in must be a
// real calendar day.
DateTime localMidnight(const QDate& d) { return *DateTime::local(d.year(), d.month(), d.day()); }

}  // namespace

// An unreadable balance text leaves its map empty and does not stop the row from loading, whereas
// dates and totals go through the strict readers.
FinancialPeriod FinancialPeriod::fromMap(const Json& row)
{
    return FinancialPeriod{
        .id = Read::optionalText(row, "id"),
        .periodName = Read::requiredText(row, "periodName"),
        .startDate = Read::strictDateTime(row, "startDate"),
        .endDate = Read::strictDateTime(row, "endDate"),
        .status = Read::requiredText(row, "status"),
        .openingBalances = balancesFromText(row, "openingBalances"),
        .closingBalances = balancesFromText(row, "closingBalances"),
        .totalRevenue = Read::strictReal(row, "totalRevenue"),
        .totalExpenses = Read::strictReal(row, "totalExpenses"),
        .netIncome = Read::strictReal(row, "netIncome"),
        .totalAssets = Read::strictReal(row, "totalAssets"),
        .totalLiabilities = Read::strictReal(row, "totalLiabilities"),
        .totalEquity = Read::strictReal(row, "totalEquity"),
        .closedBy = Read::optionalText(row, "closedBy"),
        .closedAt = Read::optionalDateTime(row, "closedAt", true),
        .notes = Read::optionalText(row, "notes"),
        .beginningInventoryValue = rowNumber(row, "beginningInventoryValue"),
        .endingInventoryValue = optionalRowNumber(row, "endingInventoryValue"),
        .endingInventoryNote = Read::optionalText(row, "endingInventoryNote"),
        .adjustmentEntries = entriesFromText(row, "adjustmentEntries"),
        .isYearEnd = Read::strictFlag(row, "isYearEnd"),
        .createdAt = Read::strictDateTime(row, "createdAt"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::strictDateTime(row, "lastModified", true),
    };
}

Json FinancialPeriod::toMap() const
{
    Json m = Json::object();
    // The generated id is put in the row and not in the period, which is const here.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["periodName"] = jText(periodName);
    m["startDate"] = ss(startDate.toIso());
    m["endDate"] = ss(endDate.toIso());
    m["status"] = jText(status);
    // The object is dumped to text because balancesFromText accepts only a string. An empty map is
    // stored as null, which reads back as an empty map.
    m["openingBalances"] = openingBalances.isEmpty() ? Json(nullptr) : Json(dumpJson(balanceObject(openingBalances)));
    m["closingBalances"] = closingBalances.isEmpty() ? Json(nullptr) : Json(dumpJson(balanceObject(closingBalances)));
    m["totalRevenue"] = totalRevenue;
    m["totalExpenses"] = totalExpenses;
    m["netIncome"] = netIncome;
    m["totalAssets"] = totalAssets;
    m["totalLiabilities"] = totalLiabilities;
    m["totalEquity"] = totalEquity;
    m["closedBy"] = jText(closedBy);
    m["closedAt"] = isoOrNull(closedAt);
    m["notes"] = jText(notes);
    m["beginningInventoryValue"] = beginningInventoryValue;
    m["endingInventoryValue"] = jReal(endingInventoryValue);
    m["endingInventoryNote"] = jText(endingInventoryNote);
    // Null reads back as an empty list. Filled lists are joined to one text, which entriesFromText
    // splits again at the commas.
    m["adjustmentEntries"] = adjustmentEntries.isEmpty() ? Json(nullptr) : jJoined(adjustmentEntries);
    m["isYearEnd"] = jRowFlag(isYearEnd);
    m["createdAt"] = ss(createdAt.toIso());
    m["syncStatus"] = syncStatus;
    m["lastModified"] = ss(lastModified.toIso());
    return m;
}

// The year-end flag is the exception among the lenient fields: a value that cloudYearEnd cannot
// read throws, and the whole document is refused.
FinancialPeriod FinancialPeriod::fromServer(const Json& doc)
{
    // The inventory values are not read from the cloud: they keep their defaults.
    return FinancialPeriod{
        .id = Read::optionalText(doc, "_id"),
        .periodName = Read::lenientText(doc, "periodName"),
        .startDate = Read::lenientDateTime(doc, "startDate"),
        .endDate = Read::lenientDateTime(doc, "endDate"),
        .status = Read::lenientText(doc, "status"),
        .openingBalances = balancesFromObject(doc, "openingBalances"),
        .closingBalances = balancesFromObject(doc, "closingBalances"),
        .totalRevenue = Read::lenientReal(doc, "totalRevenue"),
        .totalExpenses = Read::lenientReal(doc, "totalExpenses"),
        .netIncome = Read::lenientReal(doc, "netIncome"),
        .totalAssets = Read::lenientReal(doc, "totalAssets"),
        .totalLiabilities = Read::lenientReal(doc, "totalLiabilities"),
        .totalEquity = Read::lenientReal(doc, "totalEquity"),
        .closedBy = Read::optionalText(doc, "closedBy"),
        .closedAt = Read::optionalDateTime(doc, "closedAt"),
        .notes = Read::optionalText(doc, "notes"),
        .adjustmentEntries = entriesFromArray(doc, "adjustmentEntries"),
        .isYearEnd = cloudYearEnd(doc),
        .createdAt = Read::lenientDateTime(doc, "createdAt"),
        .syncStatus = 1,
        .lastModified = Read::lenientDateTime(doc, "lastModified"),
    };
}

Json FinancialPeriod::toServerCreate() const
{
    // Built as an array from the start, so a period without entries sends an empty array and not
    // null.
    Json entries = Json::array();
    for (const QString& entry : adjustmentEntries) entries.push_back(ss(entry));

    Json d = Json::object();
    // The id is passed on as it is; only toMap generates one.
    d["_id"] = jText(id);
    d["periodName"] = jText(periodName);
    d["startDate"] = ss(startDate.toIso());
    d["endDate"] = ss(endDate.toIso());
    d["status"] = jText(status);
    d["openingBalances"] = balanceObject(openingBalances);
    d["closingBalances"] = balanceObject(closingBalances);
    d["totalRevenue"] = totalRevenue;
    d["totalExpenses"] = totalExpenses;
    d["netIncome"] = netIncome;
    d["totalAssets"] = totalAssets;
    d["totalLiabilities"] = totalLiabilities;
    d["totalEquity"] = totalEquity;
    d["closedBy"] = jText(closedBy);
    d["closedAt"] = isoOrNull(closedAt);
    d["notes"] = jText(notes);
    d["beginningInventoryValue"] = beginningInventoryValue;
    d["endingInventoryValue"] = jReal(endingInventoryValue);
    d["endingInventoryNote"] = jText(endingInventoryNote);
    d["adjustmentEntries"] = std::move(entries);
    d["isYearEnd"] = isYearEnd ? 1 : 0;
    d["createdAt"] = ss(createdAt.toIso());
    d["lastModified"] = ss(lastModified.toIso());
    return d;
}

FinancialPeriod FinancialPeriodDatabase::createPeriod(const DateTime& startDate, const DateTime& endDate,
                                                      const BalanceMap& openingBalances, bool isYearEnd)
{
    // The members not listed keep their defaults, so the id is empty until toMap generates one for
    // the row. The order of the two dates is not checked.
    return FinancialPeriod{
        .periodName = generatePeriodName(startDate, endDate, isYearEnd),
        .startDate = startDate,
        .endDate = endDate,
        .status = QStringLiteral("open"),
        .openingBalances = openingBalances,
        .isYearEnd = isYearEnd,
        .createdAt = DateTime::now(),
    };
}

QString FinancialPeriodDatabase::generatePeriodName(const DateTime& startDate, const DateTime& endDate,
                                                    bool isYearEnd)
{
    const QDate start = startDate.date();
    const QDate end = endDate.date();
    const QString startYear = QString::number(start.year());
    const QString endYear = QString::number(end.year());
    // Comes before the month rules and uses the start year alone: a year-end period from July 2024
    // to June 2025 is named after 2024.
    if (isYearEnd) return QStringLiteral("السنة المالية ") + startYear;
    if (start.year() == end.year()) {
        // A period within one month needs one month name: 1 to 31 January 2025 becomes "يناير
        // 2025".
        if (start.month() == end.month()) return monthName(start) + QLatin1Char(' ') + startYear;
        // Within one year the year is written once, at the end: January to March 2025 becomes
        // "يناير - مارس 2025".
        return monthName(start) + QStringLiteral(" - ") + monthName(end) + QLatin1Char(' ') + startYear;
    }
    // Across a year boundary each month carries its own year: November 2024 to January 2025
    // becomes "نوفمبر 2024 - يناير 2025".
    return monthName(start) + QLatin1Char(' ') + startYear + QStringLiteral(" - ") + monthName(end) +
           QLatin1Char(' ') + endYear;
}

PeriodDates FinancialPeriodDatabase::calculateNextPeriod(const DateTime& lastClosingDate, int months)
{
    const QDate closing = lastClosingDate.date();
    // Goes to the first of the closing month before adding a month, so the start is the first of
    // the next month whatever the closing day: 15 and 31 January both give 1 February, and
    // December leads into January of the next year.
    const QDate start = QDate(closing.year(), closing.month(), 1).addMonths(1);
    // The last day is found by stepping back from the first day after the period, so month lengths
    // need no table: from 1 February 2025, three months lead to 1 May and then to 30 April. The
    // count must be at least 1, since 0 puts the end a day before the start.
    const QDate end = start.addMonths(months).addDays(-1);
    // The end is midnight at the beginning of the last day. A direct comparison with a later time
    // on that day would place it outside the period, so compare by date.
    return PeriodDates{.startDate = localMidnight(start), .endDate = localMidnight(end)};
}

}  // namespace korval
