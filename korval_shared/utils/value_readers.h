#pragma once
// The fourteen ways a record field is read back from its row or cloud document.
// Strict readers throw ConversionError; lenient readers never fail.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace korval {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Read {

// The value under key, or null when the map lacks it (or is not an object).
const Json& at(const Json& map, const char* key);

// The value's text form: texts as they are, numbers in decimal (whole reals keep
// ".0"), flags as "true"/"false", other values as their JSON text.
QString textForm(const Json& value);

// Parses a decimal real ("12.5", "-3", ".5", "1e3"); nullopt for anything else.
std::optional<double> parseReal(const QString& text);
// Parses a decimal integer ("12", "-3", "+4"); nullopt for anything else.
std::optional<long long> parseInteger(const QString& text);

std::optional<QString> optionalText(const Json& map, const char* key);                  // 1
QString requiredText(const Json& map, const char* key);                                 // 2
QString lenientText(const Json& map, const char* key, const QString& fallback = {});    // 3
double lenientReal(const Json& map, const char* key);                                   // 4
double strictReal(const Json& map, const char* key);                                    // 5
std::optional<double> optionalReal(const Json& map, const char* key);                   // 6
int integer(const Json& map, const char* key, int fallback = 0);                        // 7
long long integer64(const Json& map, const char* key, long long fallback = 0);          // 7, wide
int lenientInteger(const Json& map, const char* key, int fallback = 0);                 // 8
bool strictFlag(const Json& map, const char* key);                                      // 9

// 10: true for the integer 1 and, as allowed, the text "1", the boolean true or the
// text "true"; false for anything else.
enum FlagAccepts : unsigned { IntegerOne = 0, TextOne = 1, BoolTrue = 2, TextTrue = 4 };
bool lenientFlag(const Json& map, const char* key, unsigned accepts = IntegerOne);
// 10, widest form: a boolean as it is; a number true unless 0; "true"/"1" and
// "false"/"0" in any case; anything else gives the fallback.
bool widestFlag(const Json& map, const char* key, bool fallback);

DateTime lenientDateTime(const Json& map, const char* key);                             // 11
DateTime strictDateTime(const Json& map, const char* key, bool nullGivesNow = false);   // 12
std::optional<DateTime> optionalDateTime(const Json& map, const char* key, bool strict = false);  // 13
bool nonZeroFlag(const Json& map, const char* key);                                     // 14

}  // namespace Read

// Cloud flag to row flag: the boolean true gives 1, any other value 0.
void boolToRowFlag(Json& document, const char* key);
// The common cloud-reader preparation: a copy with "id" from "_id" and syncStatus 1.
Json serverCopy(const Json& document);

}  // namespace korval
