/*
 * Reads the selling options from a JSON object and writes them back. fromMap passes each key
 * through a helper that checks its kind, and toMap must produce the same kinds, because some flags
 * are JSON booleans and others are integers. The two lists travel as joined text.
 */
#include "korval_shared/models/invoice_options_details.h"

#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Never returns, which lets the readers below fetch the value right after their check.
[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw ConversionError(std::string("field \"") + key + "\": expected " + expected);
}

// Only null gives the fallback; a 1 or the text "true" throws.
bool boolOrNull(const Json& m, const char* key, bool fallback)
{
    const Json& v = Read::at(m, key);
    if (v.is_null()) return fallback;
    if (!v.is_boolean()) wrongKind(key, "a boolean");
    return v.get<bool>();
}

// The flags stored as 1 or 0.
bool integerFlag(const Json& m, const char* key, bool fallback)
{
    return Read::integer(m, key, fallback ? 1 : 0) == 1;
}

double numberOrNull(const Json& m, const char* key)
{
    const Json& v = Read::at(m, key);
    if (v.is_null()) return 0;
    if (!v.is_number()) wrongKind(key, "a number");
    return v.get<double>();
}

QString textOrNull(const Json& m, const char* key)
{
    const Json& v = Read::at(m, key);
    if (v.is_null()) return {};
    if (!v.is_string()) wrongKind(key, "text");
    return qs(v.get<std::string>());
}

// Drops blank pieces but keeps the others untrimmed: "a, ,b" gives "a" and "b", while "a, b" keeps
// the space before b.
QStringList nonBlankPieces(const QString& joined)
{
    QStringList out;
    for (const QString& piece : joined.split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty()) out.append(piece);
    return out;
}

}  // namespace

InvoiceOptionsDetails InvoiceOptionsDetails::fromMap(const Json& map)
{
    if (!map.is_object()) throw ConversionError("invoice options: expected a JSON object");
    InvoiceOptionsDetails o;
    o.addService = boolOrNull(map, "addService", false);
    o.orderNoCounter = Read::integer(map, "orderNoCounter", 1);
    o.orderNoEnabled = boolOrNull(map, "orderNoEnabled", false);
    o.fastSellMode = boolOrNull(map, "fastSellMode", false);
    for (const QString& piece : nonBlankPieces(textOrNull(map, "quickPresets"))) {
        // Unparsable text counts as 0 and is dropped with zero and negative amounts, so
        // "5,abc,-2,10" gives 5 and 10.
        const double amount = Read::parseReal(piece).value_or(0.0);
        if (amount > 0) o.quickPresets.append(amount);
    }
    // Only 1 means true; a stored 2 reads as false.
    o.categorizedLayout = integerFlag(map, "categorizedLayout", true);
    o.globalDiscountEnabled = integerFlag(map, "globalDiscountEnabled", false);
    o.globalDiscountPercent = numberOrNull(map, "globalDiscountPercent");
    o.globalDiscountCategoryIds = nonBlankPieces(textOrNull(map, "globalDiscountCategoryIds"));
    o.kitchenPrintEnabled = integerFlag(map, "kitchenPrintEnabled", true);
    return o;
}

Json InvoiceOptionsDetails::toMap() const
{
    QStringList presets;
    for (const double amount : quickPresets) presets.append(qs(numberText(Json(amount))));

    Json m = Json::object();
    // Must stay a boolean: fromMap would throw on a number here.
    m["addService"] = addService;
    m["orderNoCounter"] = orderNoCounter;
    m["orderNoEnabled"] = orderNoEnabled;
    m["fastSellMode"] = fastSellMode;
    m["quickPresets"] = jJoined(presets);
    m["categorizedLayout"] = jRowFlag(categorizedLayout);
    m["globalDiscountEnabled"] = jRowFlag(globalDiscountEnabled);
    m["globalDiscountPercent"] = globalDiscountPercent;
    // Ids must not contain a comma, since fromMap splits the text there.
    m["globalDiscountCategoryIds"] = jJoined(globalDiscountCategoryIds);
    m["kitchenPrintEnabled"] = jRowFlag(kitchenPrintEnabled);
    return m;
}

QString InvoiceOptionsDetails::toString() const { return dumpJsonQ(toMap()); }

}  // namespace korval
