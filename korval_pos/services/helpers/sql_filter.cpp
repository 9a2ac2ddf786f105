#include "korval_pos/services/helpers/sql_filter.h"

#include <algorithm>
#include <stdexcept>

namespace korval {

SqlText SqlText::placeholders(int n)
{
    if (n < 1) throw std::invalid_argument("an IN list needs at least one value");
    QString text = QStringLiteral("?");
    for (int i = 1; i < n; ++i) text += QStringLiteral(", ?");
    return SqlText(text);
}

SqlText SqlText::join(const std::vector<SqlText>& parts, const SqlText& separator)
{
    QString text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator.m_text;
        text += parts[i].m_text;
    }
    return SqlText(text);
}

SqlText SqlText::operator&&(const SqlText& other) const
{
    return SqlText(QStringLiteral("(") + m_text + QStringLiteral(") AND (") + other.m_text + QStringLiteral(")"));
}

SqlText SqlText::operator||(const SqlText& other) const
{
    return SqlText(QStringLiteral("(") + m_text + QStringLiteral(") OR (") + other.m_text + QStringLiteral(")"));
}

QString likeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Json likeContains(const QString& text) { return jText(QStringLiteral("%") + likeEscaped(text) + QStringLiteral("%")); }
Json likePrefix(const QString& text) { return jText(likeEscaped(text) + QStringLiteral("%")); }
Json likeExact(const QString& text) { return jText(likeEscaped(text)); }

QString searchText(const QString& typed)
{
    const auto control = [](QChar c) { return c.category() == QChar::Other_Control; };
    // A scanner's or a pasted line's end, and whatever else stands around the text.
    qsizetype from = 0, to = typed.size();
    while (from < to && control(typed.at(from))) ++from;
    while (to > from && control(typed.at(to - 1))) --to;
    QString out;
    out.reserve(std::min<qsizetype>(to - from, 2 * kSearchTextMaxChars));
    int characters = 0;
    for (qsizetype i = from; i < to && characters < kSearchTextMaxChars; ++i) {
        const QChar c = typed.at(i);
        // A character beyond the first plane is two units, kept or cut together.
        if (c.isHighSurrogate() && i + 1 < to && typed.at(i + 1).isLowSurrogate()) {
            out += c;
            out += typed.at(++i);
            ++characters;
            continue;
        }
        // A unit of such a pair standing alone is no character: no stored text holds
        // one, so the text matches nothing.
        if (c.isSurrogate()) return {};
        // Inside SQLite a NUL ends a pattern early; every other character, a tab among
        // them, is searched as typed.
        if (c == QChar(u'\0')) continue;
        out += c;
        ++characters;
    }
    return out;
}

SqlText noRow() { return SqlText("0"); }

std::optional<Json> trigramPhrase(const QString& text)
{
    // Trigrams need three characters (not UTF-16 units) of the text.
    if (text.toUcs4().size() < 3) return std::nullopt;
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return jText(QLatin1Char('"') + phrase + QLatin1Char('"'));
}

}  // namespace korval
