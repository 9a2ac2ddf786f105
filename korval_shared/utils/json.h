#pragma once
// One JSON type for every ordered form the system keeps: rows, cloud documents,
// settings values and the catalogue file. Integers and reals stay apart.
#include "korval_shared/utils/json_fwd.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// Compiled once in json.cpp: every file uses the same JSON type, and instantiating
// it in each of them dominated build time.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace korval {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ss(const QString& s) { return s.toStdString(); }

// Compact JSON text; invalid UTF-8 is replaced rather than thrown on.
std::string dumpJson(const Json& j);
inline QString dumpJsonQ(const Json& j) { return qs(dumpJson(j)); }

// Limits on every JSON text the application reads: deeper nesting or a longer text
// is refused as malformed, so a hostile or damaged input can neither exhaust the
// stack nor hold the UI thread.
inline constexpr int kJsonMaxDepth = 64;
inline constexpr std::size_t kJsonMaxBytes = 16u * 1024u * 1024u;

// Parses JSON text; nullopt when it is not valid JSON, nests deeper than
// kJsonMaxDepth or is longer than maxBytes.
std::optional<Json> parseJson(const std::string& text, std::size_t maxBytes = kJsonMaxBytes);
inline std::optional<Json> parseJson(const QString& text, std::size_t maxBytes = kJsonMaxBytes)
{
    return parseJson(ss(text), maxBytes);
}

// Text of a number the way the system writes it: whole reals keep ".0".
std::string numberText(const Json& number);

// Writers for the row and document forms.
inline Json jText(const QString& s) { return Json(ss(s)); }
inline Json jText(const std::optional<QString>& s) { return s ? Json(ss(*s)) : Json(nullptr); }
inline Json jReal(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
inline Json jRowFlag(bool b) { return Json(b ? 1 : 0); }
inline Json jJoined(const QStringList& list) { return Json(ss(list.join(QLatin1Char(',')))); }
// Splits a comma-joined list; the empty text gives an empty list.
QStringList splitJoined(const QString& text);

}  // namespace korval
