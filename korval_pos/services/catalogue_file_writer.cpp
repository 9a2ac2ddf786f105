#include "korval_pos/services/catalogue_file_writer.h"

#include <QCryptographicHash>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace korval {

namespace {

void catalogueWriterAppendString(std::string& out, const std::string& s)
{
    static const char* const hex = "0123456789abcdef";
    out.push_back('"');
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 0xf]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

}  // namespace

std::string CatalogueFileWriter::real(double value)
{
    if (!std::isfinite(value)) throw std::invalid_argument("a number that is not finite");
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);  // d[.ddd]e±xx, the shortest digits that read back
    const auto e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    const int k = int(digits.size());
    const int n = std::atoi(sci.c_str() + e + 1) + 1;  // value = 0.digits × 10^n

    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        const int exponent = n - 1;
        out += exponent >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    }
    return out;
}

void CatalogueFileWriter::append(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out.push_back(',');
            first = false;
            catalogueWriterAppendString(out, key);
            out.push_back(':');
            append(out, member);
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
            append(out, element);
        }
        out.push_back(']');
        break;
    }
    case Json::value_t::string: catalogueWriterAppendString(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case Json::value_t::number_float: out += real(value.get<double>()); break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; break;
    case Json::value_t::binary: throw std::invalid_argument("binary data in a catalogue file");
    }
}

std::string CatalogueFileWriter::text(const Json& value)
{
    std::string out;
    append(out, value);
    return out;
}

std::string CatalogueFileWriter::digest(const std::string& text)
{
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string CatalogueFileWriter::document(const Json& body)
{
    std::string out = text(body);
    const std::string sum = digest(out);
    out.pop_back();  // the body's closing brace
    out += ",\"checksum\":\"" + sum + "\"}";
    return out;
}

}  // namespace korval
