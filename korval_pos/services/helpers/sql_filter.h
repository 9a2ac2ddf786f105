#pragma once
// The filter, paging and LIKE pieces shared by every data-access class.
//
// SQL text (WHERE conditions, ORDER BY clauses) is SqlText, which can only be made from
// string literals in the code and combined from other SqlText: text that comes from
// input cannot become SQL. Every outside value travels as a bound "?" argument.
#include "korval_shared/utils/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

class SqlText {
public:
    // Only character arrays (string literals) convert; a QString or std::string does not.
    template <std::size_t N>
    SqlText(const char (&literal)[N]) : m_text(QString::fromUtf8(literal))  // NOLINT(google-explicit-constructor)
    {
    }

    // "?, ?, ?" for n values (an IN list); n must be at least 1.
    static SqlText placeholders(int n);
    // The parts joined by the separator, in order.
    static SqlText join(const std::vector<SqlText>& parts, const SqlText& separator);

    SqlText operator+(const SqlText& other) const { return SqlText(m_text + other.m_text); }
    SqlText& operator+=(const SqlText& other)
    {
        m_text += other.m_text;
        return *this;
    }
    // "(a) AND (b)".
    SqlText operator&&(const SqlText& other) const;
    // "(a) OR (b)".
    SqlText operator||(const SqlText& other) const;

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

private:
    explicit SqlText(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

// A condition with its bound values. No condition selects every row. The text is the
// part after WHERE, with one "?" per value, in order.
struct Filter {
    std::optional<SqlText> where;
    std::vector<Json> args;

    Filter() = default;
    Filter(SqlText condition, std::vector<Json> values = {}) : where(std::move(condition)), args(std::move(values)) {}

    static Filter all() { return {}; }
};

// Paging of a list read. An offset without a limit skips rows and reads the rest.
struct Page {
    std::optional<int> limit = std::nullopt;
    std::optional<int> offset = std::nullopt;
    std::optional<SqlText> orderBy = std::nullopt;  // the text after ORDER BY, from the class's fixed choices
};

// LIKE patterns. Use them with the clause " ESCAPE '\'" (kLikeEscape) after the "?",
// for example Filter{"name LIKE ? ESCAPE '\\'", {likeContains(text)}}, so that "%", "_"
// and "\" typed by the user match themselves.
inline constexpr const char kLikeEscape[] = " ESCAPE '\\'";
QString likeEscaped(const QString& text);
Json likeContains(const QString& text);  // "%text%"
Json likePrefix(const QString& text);    // "text%"
Json likeExact(const QString& text);     // "text", case-insensitive for ASCII like LIKE itself

// Search boxes. A typed text is searched literally, as a scan of the rows would find
// it: control characters are dropped only around it (a scanner's or a pasted line's
// end) and a NUL anywhere (inside SQLite it ends a LIKE pattern or a full-text query
// early, so the search would match more than was typed, or fail); a tab inside stays.
// Half of a surrogate pair is no character, so a text holding one matches nothing. The
// text is cut to kSearchTextMaxChars characters, more than any name, number or barcode
// holds (a pattern far longer makes LIKE fail). Every search entry point takes its text
// through searchText; a typed text that leaves nothing searches for nothing, and so
// matches no row (noRow).
inline constexpr int kSearchTextMaxChars = 200;
QString searchText(const QString& typed);
SqlText noRow();

// The text as one phrase of a trigram full-text query (every character inside it
// literal, a quote written twice): it finds the rows holding the text anywhere, in any
// letter case. None for a text under three characters, which trigrams cannot find.
std::optional<Json> trigramPhrase(const QString& text);

}  // namespace korval
