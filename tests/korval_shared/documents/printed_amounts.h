#pragma once
// Reading the amounts of a printed document back from its PDF, as a person reads them:
// the item rows, the totals block and the amount beside a label.
#include "pdf_probe.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace korval::test::printed {

inline const QString kAmountPattern = QStringLiteral("-?\\d[\\d,]*\\.\\d\\d");
// A unit price in an item row: an amount, or a price stored with more decimals.
inline const QString kPricePattern = QStringLiteral("-?\\d[\\d,]*\\.\\d\\d\\d{0,4}");

inline double amountOf(QString text) { return text.remove(QLatin1Char(',')).toDouble(); }
inline long long cents(double amount) { return std::llround(amount * 100); }
// The cents a person gets multiplying a printed price (up to 6 decimals) by a printed
// quantity (up to 4): the exact decimal product, half a cent up (away from zero).
inline long long workedOut(double price, double qty)
{
    const long long product = std::llround(price * 1e6) * std::llround(qty * 1e4);  // in 1e-10
    constexpr long long kCent = 100'000'000;
    return (product + (product < 0 ? -kCent / 2 : kCent / 2)) / kCent;
}

// The printed lines of every page, in order.
inline std::vector<QString> visualLines(const PdfProbe& probe)
{
    std::vector<QString> out;
    for (int p = 0; p < probe.pages(); ++p)
        for (const QString& line : probe.lines(p)) out.push_back(line);
    return out;
}

inline std::vector<double> amountsIn(const QString& line)
{
    static const QRegularExpression amount(QStringLiteral("(?<![\\d.,])") + kAmountPattern + QStringLiteral("(?!\\d)"));
    std::vector<double> out;
    for (auto it = amount.globalMatch(line); it.hasNext();) out.push_back(amountOf(it.next().captured()));
    return out;
}

// The one amount on the line that holds `label` as words of its own; none when no line
// with that label holds exactly one amount.
inline std::optional<double> amountBeside(const std::vector<QString>& lines, const QString& label)
{
    const QRegularExpression words(QStringLiteral("(^|\\s)") + QRegularExpression::escape(label) + QStringLiteral("(\\s|$)"));
    for (const QString& line : lines) {
        if (!words.match(line).hasMatch()) continue;
        const std::vector<double> found = amountsIn(line);
        if (found.size() == 1) return found.front();
    }
    return std::nullopt;
}

// The rows of an item table: lines that start with `amounts` amounts and a quantity.
struct ItemRow {
    std::vector<double> amounts;
    double qty = 0;
};
inline QRegularExpression itemRowPattern(int amounts)
{
    QString pattern = QStringLiteral("^");
    for (int i = 0; i < amounts; ++i) pattern += QStringLiteral("(") + (i + 1 == amounts ? kPricePattern : kAmountPattern) + QStringLiteral(")\\s+");
    pattern += QStringLiteral("(-?\\d+(?:\\.\\d+)?)(\\s|$)");
    return QRegularExpression(pattern);
}

inline std::vector<ItemRow> itemRows(const std::vector<QString>& lines, int amounts)
{
    const QRegularExpression row = itemRowPattern(amounts);
    std::vector<ItemRow> rows;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch()) continue;
        ItemRow r;
        for (int i = 1; i <= amounts; ++i) r.amounts.push_back(amountOf(m.captured(i)));
        r.qty = m.captured(amounts + 1).toDouble();
        rows.push_back(r);
    }
    return rows;
}

// The amounts of a totals block, in their order: the lines after the item rows (of
// `rowAmounts` amounts) that hold one amount (a label too long for its side wraps round
// its amount).
inline std::vector<double> totalsAfter(const std::vector<QString>& lines, int rowAmounts)
{
    const QRegularExpression row = itemRowPattern(rowAmounts);
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (row.match(lines[i]).hasMatch()) first = i + 1;
    std::vector<double> out;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::vector<double> found = amountsIn(lines[i]);
        if (found.size() == 1) out.push_back(found.front());
    }
    return out;
}
// The value of `tag` in a tax QR code's TLV bytes (the total is tag 4, the VAT tag 5).
inline QString tlvValue(const QByteArray& tlv, int tag)
{
    for (qsizetype i = 0; i + 1 < tlv.size(); i += 2 + static_cast<unsigned char>(tlv[i + 1]))
        if (tlv[i] == tag) return QString::fromUtf8(tlv.mid(i + 2, static_cast<unsigned char>(tlv[i + 1])));
    return {};
}

inline std::vector<double> rollTotals(const std::vector<QString>& lines) { return totalsAfter(lines, 2); }

// The lines without their Arabic words (and currency marks): the figures of an A4 row
// stand side by side.
// Words of the page drawn over one another, each pair once: a text cut at its cell's
// edge that still lies in the file under the next cell. Only words with a Latin letter
// or a digit count (the document font's Arabic reads back as noise).
inline std::vector<std::pair<QString, QString>> overlappingWords(const PdfProbe& probe, int page)
{
    static const QRegularExpression readable(QStringLiteral("[A-Za-z0-9]"));
    std::vector<PdfProbe::Word> words;
    for (const PdfProbe::Word& w : probe.words(page))
        if (w.text.contains(readable)) words.push_back(w);
    std::vector<std::pair<QString, QString>> out;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            // On the same line (the font's boxes are taller than its line spacing, so
            // the lines of a wrapped text touch) and across one another.
            const QRectF& a = words[i].box;
            const QRectF& b = words[j].box;
            const bool sameLine = std::abs(a.center().y() - b.center().y()) < 0.3 * std::min(a.height(), b.height());
            if (sameLine && a.intersected(b).width() > 1) out.push_back({words[i].text, words[j].text});
        }
    return out;
}

// Every page's "n / m", as a footer prints it.
inline bool holdsPageOf(const std::vector<QString>& lines, int page, int count)
{
    const QRegularExpression mark(QStringLiteral("(^|\\D)%1\\s*/\\s*%2(\\D|$)").arg(page).arg(count));
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return mark.match(l).hasMatch(); });
}

inline std::vector<QString> withoutArabic(std::vector<QString> lines)
{
    static const QRegularExpression arabic(QStringLiteral("[\\p{Arabic}]+"));
    for (QString& line : lines) line = line.remove(arabic).simplified();
    return lines;
}

}  // namespace korval::test::printed
