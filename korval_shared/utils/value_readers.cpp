/*
 * Reads typed values out of JSON objects whose fields may be missing, null or of another type.
 * Every reader fetches its field through at, which answers null for an absent key, so missing and
 * null are treated alike. Strict readers throw ConversionError naming the field, while lenient
 * ones fall back to a default. Text is turned into numbers by parseReal and parseInteger, which
 * accept the whole text or nothing.
 */
#include "korval_shared/utils/value_readers.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace korval {

namespace {

[[noreturn]] void fail(const char* key, const char* what)
{
    throw ConversionError(std::string("field \"") + key + "\": " + what);
}

bool isInteger(const Json& v) { return v.is_number_integer(); }

bool fitsInt(long long v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

// Unsigned values above the long long maximum are held at that maximum instead of wrapping to a
// negative number; fitsInt then still refuses them.
long long integerValue(const Json& v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    return v.get<long long>();
}

}  // namespace

namespace Read {

const Json& at(const Json& map, const char* key)
{
    // Shared by all misses, so the returned reference stays valid. A reference to a found field
    // lives only as long as the map and its fields stay unchanged.
    static const Json null;
    if (!map.is_object()) return null;
    // A record reads its fields mostly in its row's column order, and an object finds a
    // key by looking at each before it: the place after the last field found is tried
    // first, which makes reading a whole row linear instead of quadratic. A hint that
    // misses (another object, another order) costs one comparison.
    thread_local std::size_t hint = 0;
    const auto& fields = map.get_ref<const Json::object_t&>();
    const auto first = fields.begin();
    const std::size_t size = fields.size();
    // The key is compared as well, so a hint left by another object cannot return a wrong field.
    // On a hit the hint moves on to the next field.
    if (hint < size && first[hint].first == key) return first[hint++].second;
    for (std::size_t i = 0; i < size; ++i)
        if (first[i].first == key) {
            // Sets the hint just past the find, so reading in column order hits from the next call
            // on.
            hint = i + 1;
            return first[i].second;
        }
    return null;
}

// Text comes back without quotes; numbers, arrays and objects come back as their JSON form.
QString textForm(const Json& v)
{
    if (v.is_string()) return qs(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.is_null()) return QStringLiteral("null");
    return qs(dumpJson(v));
}

std::optional<double> parseReal(const QString& text)
{
    // Takes "5.", ".5" and "-1e3", but not "", "nan", "inf" or "1,5".
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    std::string s = t.toStdString();
    // from_chars does not accept a leading plus sign, so "+5" would fail without this.
    if (s.front() == '+') s.erase(0, 1);
    double out = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // A number too large for a double, such as "1e999", matches the pattern but is refused here.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<long long> parseInteger(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    // The pattern sets no limit on digits, so a number beyond long long is caught here.
    if (!ok) return std::nullopt;
    return v;
}

std::optional<QString> optionalText(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_null()) return std::nullopt;
    // A number is not turned into text here, unlike in lenientText.
    if (!v.is_string()) fail(key, "expected text");
    return qs(v.get<std::string>());
}

QString requiredText(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    // Null and missing fail here too, but an empty string passes.
    if (!v.is_string()) fail(key, "required text");
    return qs(v.get<std::string>());
}

QString lenientText(const Json& map, const char* key, const QString& fallback)
{
    const Json& v = at(map, key);
    if (v.is_null()) return fallback;
    return textForm(v);
}

double lenientReal(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_null()) return 0;
    if (v.is_number()) return v.get<double>();
    // Text such as "12.5" is read as a number; text that does not parse and booleans give 0.
    return parseReal(textForm(v)).value_or(0.0);
}

double strictReal(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_null()) fail(key, "required number");
    if (v.is_number()) return v.get<double>();
    const auto parsed = parseReal(textForm(v));
    if (!parsed) fail(key, "not a number");
    return *parsed;
}

std::optional<double> optionalReal(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_number()) return v.get<double>();
    // Text that is not a number gives none instead of an error, just like null.
    return parseReal(textForm(v));
}

long long integer64(const Json& map, const char* key, long long fallback)
{
    const Json& v = at(map, key);
    if (v.is_null()) return fallback;
    // A float is refused even when it is whole, such as 3.0.
    if (!isInteger(v)) fail(key, "expected an integer");
    return integerValue(v);
}

int integer(const Json& map, const char* key, int fallback)
{
    // The fallback is an int and passes the range check, so only a stored value can fail it.
    const long long v = integer64(map, key, fallback);
    if (!fitsInt(v)) fail(key, "integer out of range");
    return static_cast<int>(v);
}

int lenientInteger(const Json& map, const char* key, int fallback)
{
    const Json& v = at(map, key);
    if (v.is_null()) return fallback;
    long long out = 0;
    if (isInteger(v)) {
        out = integerValue(v);
    } else if (v.is_number_float()) {
        // Cuts towards zero: 3.9 gives 3 and -3.9 gives -3. The text "3.9" is not cut but gives
        // the fallback, since parseInteger takes digits only.
        const double d = std::trunc(v.get<double>());
        // Must come before the cast, because converting a double that long long cannot hold is
        // undefined.
        if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) return fallback;
        out = static_cast<long long>(d);
    } else {
        const auto parsed = parseInteger(textForm(v));
        if (!parsed) return fallback;
        out = *parsed;
    }
    return fitsInt(out) ? static_cast<int>(out) : fallback;
}

bool strictFlag(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_null()) return false;
    if (!isInteger(v)) fail(key, "expected a 0/1 flag");
    // Only 1 is true; 2 or -1 reads as false without an error.
    return integerValue(v) == 1;
}

// The bits of accepts say which forms besides the integer 1 count as true. Text must match
// exactly, so "TRUE" is false, and so are floats and null.
bool lenientFlag(const Json& map, const char* key, unsigned accepts)
{
    const Json& v = at(map, key);
    if (isInteger(v)) return integerValue(v) == 1;
    if (v.is_boolean()) return (accepts & BoolTrue) && v.get<bool>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return ((accepts & TextOne) && s == "1") || ((accepts & TextTrue) && s == "true");
    }
    return false;
}

bool widestFlag(const Json& map, const char* key, bool fallback)
{
    const Json& v = at(map, key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        // Case is ignored here, so "True" counts; other text, like null, gives the fallback.
        const QString s = qs(v.get<std::string>()).toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
    }
    return fallback;
}

DateTime lenientDateTime(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_string()) {
        if (auto d = DateTime::parse(qs(v.get<std::string>()))) return *d;
    }
    // Missing, null and unreadable values all become the current time, so two calls on the same
    // field can differ.
    return DateTime::now();
}

DateTime strictDateTime(const Json& map, const char* key, bool nullGivesNow)
{
    const Json& v = at(map, key);
    if (v.is_null()) {
        if (nullGivesNow) return DateTime::now();
        fail(key, "required date-time");
    }
    // The type is checked as well as the parse, so a number whose digits happen to read as a date
    // is still refused.
    if (auto d = DateTime::parse(textForm(v)); d && v.is_string()) return *d;
    fail(key, "not an ISO-8601 date-time");
}

std::optional<DateTime> optionalDateTime(const Json& map, const char* key, bool strict)
{
    const Json& v = at(map, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) {
        if (auto d = DateTime::parse(qs(v.get<std::string>()))) return d;
    }
    // Null has already returned none, so strict concerns only values that are present but
    // unreadable.
    if (strict) fail(key, "not an ISO-8601 date-time");
    return std::nullopt;
}

bool nonZeroFlag(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (v.is_number()) return v.get<double>() != 0.0;
    // A missing field counts as set; a stored number must be zero to turn the flag off.
    return true;
}

}  // namespace Read

void boolToRowFlag(Json& document, const char* key)
{
    const Json& v = Read::at(document, key);
    // Adds the key as 0 when it is missing. Only a boolean true gives 1, so run it once per
    // document: a flag already turned into 1 would become 0.
    document[key] = (v.is_boolean() && v.get<bool>()) ? 1 : 0;
}

Json serverCopy(const Json& document)
{
    // Anything but an object starts from an empty one, so the result then holds just a null id and
    // the syncStatus.
    Json copy = document.is_object() ? document : Json::object();
    // Overwrites an id already there, with null when the document has no "_id"; "_id" itself stays
    // in the copy.
    copy["id"] = Read::at(document, "_id");
    copy["syncStatus"] = 1;
    return copy;
}

}  // namespace korval
