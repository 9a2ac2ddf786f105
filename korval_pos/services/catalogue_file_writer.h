#pragma once
// The catalogue file's own JSON text. The checksum is taken over a serialisation that
// reader and writer must reproduce byte for byte, so neither uses the JSON library's
// dump: it writes 1e-07 where the file holds 1e-7, and 1e+16 where it holds
// 10000000000000000.0.
//   compact; members in their stored order; strings escape only '"', '\' and the
//   characters below U+0020 (\b \t \n \f \r, else \u00xx); integers in plain decimal;
//   reals in the shortest form that reads back the same, always with a fraction (5.0),
//   in exponent form from 1e+21 up and below 1e-6 (1e-7).
#include "korval_shared/utils/json.h"

#include <QString>

#include <string>
#include <string_view>

namespace korval {

class CatalogueFileWriter {
public:
    // Throws std::invalid_argument for a real that is not finite.
    static void append(std::string& out, const Json& value);
    static std::string text(const Json& value);
    static std::string real(double value);
    // One text or real onto `out`, as append writes it inside a value (for a writer that
    // goes straight from rows).
    static void appendText(std::string& out, std::string_view text);
    static void appendReal(std::string& out, double value);
    // SHA-256 of the text (of head and tail one after the other), 64 lower-case
    // hexadecimal digits.
    static std::string digest(std::string_view head, std::string_view tail = {});
    // digest(text(value)), without holding the whole text.
    static std::string digestOf(const Json& value);
    // text(value) is head followed by tail, found without holding the whole text.
    static bool textIs(const Json& value, std::string_view head, std::string_view tail);
    // The whole file for a body of "metadata" and "tables": the body's members followed
    // by "checksum" with the body's digest.
    static std::string document(const Json& body);
};

}  // namespace korval
