/*
 * Serialises JSON values to text with a fixed byte layout, then hashes that text or compares it
 * with an expected one. text, digestOf, textIs and document all go through one recursive writer,
 * so they agree on each byte. Without a flush callback the text collects whole in the caller's
 * string; with one it is handed on in pieces, which digestOf feeds to SHA-256 and textIs compares.
 * Both flush once more after the writer returns, for what is left below a chunk.
 */
#include "korval_pos/services/catalogue_file_writer.h"

#include <sodium.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace korval {

namespace {

void catalogueWriterAppendString(std::string& out, std::string_view s)
{
    static const char* const hex = "0123456789abcdef";
    out.push_back('"');
    // Runs that need no escape are copied whole: nearly every text is one such run.
    const char* const end = s.data() + s.size();
    const char* run = s.data();
    for (const char* p = run; p != end; ++p) {
        // Unsigned, so that UTF-8 bytes from 0x80 up stay in the run; a signed char would make
        // them negative and send them to the escapes.
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\') continue;
        out.append(run, p);
        run = p + 1;
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0xf]);
        }
    }
    out.append(run, end);
    out.push_back('"');
}

// The real's text straight onto `out`: an export or a checksum writes some hundred
// thousand of them.
void catalogueWriterAppendReal(std::string& out, double value)
{
    if (!std::isfinite(value)) throw std::invalid_argument("a number that is not finite");
    // -0.0 equals 0 but is not below it, so the sign test further down would lose its minus.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    char sci[64];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    // d[.ddd]e±xx, the shortest digits that read back
    char digits[32];
    // Counts the digits once the point is dropped: 12.5 arrives as 1.25e+01 and leaves 125, k = 3.
    int k = 0;
    const char* p = sci;
    for (; p != res.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[k++] = *p;
    int exponent10 = 0;
    // from_chars takes a minus but no plus, so a plus is stepped over. For 1.25e+01 the exponent
    // is 1 and n is 2.
    std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exponent10);
    const int n = exponent10 + 1;  // value = 0.digits × 10^n

    if (value < 0) out.push_back('-');
    if (k <= n && n <= 21) {
        // Whole numbers are filled with zeros up to the point: 1e16 has k = 1 and n = 17, giving
        // 1, sixteen zeros and .0.
        out.append(digits, std::size_t(k));
        out.append(std::size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 125 with n = 2 becomes 12.5.
        out.append(digits, std::size_t(n));
        out.push_back('.');
        out.append(digits + n, std::size_t(k - n));
    } else if (-6 < n && n <= 0) {
        // 0.05 has the digit 5 and n = -1, so one zero follows the point.
        out += "0.";
        out.append(std::size_t(-n), '0');
        out.append(digits, std::size_t(k));
    } else {
        // 1.5e21 has n = 22 and becomes 1.5e+21; 1e-7 has n = -6 and stays 1e-7, its exponent not
        // padded to two digits as in sci.
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits + 1, std::size_t(k - 1));
        }
        const int exponent = n - 1;
        out += exponent >= 0 ? "e+" : "e-";
        char buf[8];
        const auto e = std::to_chars(buf, buf + sizeof buf, std::abs(exponent));
        out.append(buf, e.ptr);
    }
}

std::string catalogueWriterHex(const unsigned char (&sum)[crypto_hash_sha256_BYTES])
{
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * sizeof sum);
    for (const unsigned char byte : sum) {
        out.push_back(hex[byte >> 4]);
        out.push_back(hex[byte & 0xf]);
    }
    return out;
}

template <typename Integer>
void catalogueWriterAppendInteger(std::string& out, Integer value)
{
    // The longest 64-bit value, signed or unsigned, takes 20 characters, so to_chars has room
    // enough.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

constexpr std::size_t kCatalogueWriterChunk = 1 << 20;

// `flush`, when given, takes what was written so far once a row of an array ends past a
// chunk's length.
void catalogueWriterAppend(std::string& out, const Json& value, const std::function<void(std::string&)>* flush)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            catalogueWriterAppendString(out, key);
            out.push_back(':');
            catalogueWriterAppend(out, member, flush);
        }
        out.push_back('}');
        break;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json& element : value) {
            if (!first) out.push_back(',');
            first = false;
            catalogueWriterAppend(out, element, flush);
            // A flush may empty the string here, so the commas depend on the local flag and not on
            // what the string holds; the next piece may start with a comma. Objects make no such
            // test themselves: one without arrays is gathered whole.
            if (flush && out.size() >= kCatalogueWriterChunk) (*flush)(out);
        }
        out.push_back(']');
        break;
    }
    case Json::value_t::string: catalogueWriterAppendString(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::number_integer: catalogueWriterAppendInteger(out, value.get<std::int64_t>()); break;
    // Kept apart from the signed case, since values above 9223372036854775807 do not fit
    // std::int64_t.
    case Json::value_t::number_unsigned: catalogueWriterAppendInteger(out, value.get<std::uint64_t>()); break;
    case Json::value_t::number_float: catalogueWriterAppendReal(out, value.get<double>()); break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; break;
    case Json::value_t::binary: throw std::invalid_argument("binary data in a catalogue file");
    }
}

}  // namespace

std::string CatalogueFileWriter::real(double value)
{
    std::string out;
    catalogueWriterAppendReal(out, value);
    return out;
}

void CatalogueFileWriter::appendText(std::string& out, std::string_view text) { catalogueWriterAppendString(out, text); }

void CatalogueFileWriter::appendReal(std::string& out, double value) { catalogueWriterAppendReal(out, value); }

void CatalogueFileWriter::append(std::string& out, const Json& value) { catalogueWriterAppend(out, value, nullptr); }

std::string CatalogueFileWriter::text(const Json& value)
{
    std::string out;
    append(out, value);
    return out;
}

std::string CatalogueFileWriter::digest(std::string_view head, std::string_view tail)
{
    // libsodium's SHA-256 takes about half the time of Qt's on a catalogue of megabytes.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // Two updates give the same sum as one over the joined text, so nobody has to join it.
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(head.data()), head.size());
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(tail.data()), tail.size());
    unsigned char sum[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, sum);
    return catalogueWriterHex(sum);
}

bool CatalogueFileWriter::textIs(const Json& value, std::string_view head, std::string_view tail)
{
    std::size_t at = 0;  // of the text written so far
    bool same = true;
    // Used once a piece reaches past head: with a head of 10 bytes, a piece of 4 at offset 8 is
    // held against head[8], head[9], tail[0] and tail[1].
    const auto expectedAt = [&](std::size_t offset, std::size_t length) {
        std::string out;
        for (std::size_t i = offset; i < offset + length; ++i)
            out.push_back(i < head.size() ? head[i] : tail[i - head.size()]);
        return out;
    };
    const std::function<void(std::string&)> flush = [&](std::string& written) {
        if (same) {
            // The length comes first: expectedAt indexes tail without a check of its own.
            if (at + written.size() > head.size() + tail.size()) same = false;
            else if (at + written.size() <= head.size()) same = head.substr(at, written.size()) == written;
            else same = expectedAt(at, written.size()) == written;
        }
        // Done after a mismatch too, because the writer keeps appending to this same string.
        at += written.size();
        written.clear();
    };
    std::string out;
    out.reserve(kCatalogueWriterChunk + 4096);
    catalogueWriterAppend(out, value, &flush);
    flush(out);
    // The length test catches a value whose text is only the beginning of the expected one.
    return same && at == head.size() + tail.size();
}

std::string CatalogueFileWriter::digestOf(const Json& value)
{
    // sodium_init returns 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    const std::function<void(std::string&)> flush = [&state](std::string& written) {
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(written.data()), written.size());
        written.clear();
    };
    std::string out;
    out.reserve(kCatalogueWriterChunk + 4096);
    catalogueWriterAppend(out, value, &flush);
    flush(out);
    unsigned char sum[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, sum);
    return catalogueWriterHex(sum);
}

std::string CatalogueFileWriter::document(const Json& body)
{
    std::string out = text(body);
    // Taken over the body with its closing brace, before the checksum joins it: digest of what
    // precedes the added comma, with } as tail, gives the same sum. The body must be an object
    // with at least one member, or the comma would follow the opening brace.
    const std::string sum = digest(out);
    out.pop_back();  // the body's closing brace
    out += ",\"checksum\":\"" + sum + "\"}";
    return out;
}

}  // namespace korval
