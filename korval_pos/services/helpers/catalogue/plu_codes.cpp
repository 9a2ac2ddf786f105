/*
 * Converts PLU codes between typed text, number and stored form, and judges how the codes of a
 * catalogue stand. typed() readies keyboard input for number(), which accepts ASCII digits only. A
 * Census is filled once by its constructor; nextFree() can work from its set of taken numbers,
 * while its counts reveal duplicates.
 */
#include "korval_pos/services/helpers/catalogue/plu_codes.h"

#include "korval_shared/utils/scale_export.h"

#include <algorithm>

namespace korval {

std::optional<int> PluCodes::number(const QString& code)
{
    if (code.isEmpty()) return std::nullopt;
    int value = 0;
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > kHighest) return std::nullopt;  // stops before a long text overflows
    }
    if (value < kLowest) return std::nullopt;
    return value;
}

QString PluCodes::text(int number) { return ScaleExport::pluCodeText(number); }

QString PluCodes::typed(const QString& text)
{
    QString out = text.trimmed();
    for (QChar& c : out) {
        if (c.isDigit()) c = QChar(u'0' + c.digitValue());
    }
    return out;
}

std::optional<int> PluCodes::nextFree(const QSet<int>& taken)
{
    // Starting from 0 makes an empty set give 1. {3, 7} gives 8 and leaves the gap at 1 alone;
    // gaps are searched only once the top number is taken, so {1, 2, 9999} gives 3.
    int highest = 0;
    for (const int n : taken) highest = std::max(highest, n);
    if (highest < kHighest) return highest + 1;
    for (int n = kLowest; n <= kHighest; ++n) {
        if (!taken.contains(n)) return n;
    }
    return std::nullopt;
}

PluCodes::Census::Census(const std::vector<Item>& items)
{
    for (const Item& item : items) {
        for (const ItemUnit& unit : item.units) {
            if (!unit.pluCode) continue;
            // A stored code stands as the scale files and the till read it, so a unit the
            // files leave out ("0042") is never shown as fine.
            if (const std::optional<int> n = ScaleExport::pluNumber(*unit.pluCode)) {
                ++m_holders[*n];
                m_taken.insert(*n);
            }
        }
    }
}

PluCodes::Census::Census(const QStringList& codes)
{
    for (const QString& code : codes) {
        if (const std::optional<int> n = ScaleExport::pluNumber(code)) {
            ++m_holders[*n];
            m_taken.insert(*n);
        }
    }
}

PluCodes::Standing PluCodes::Census::of(const ItemUnit& unit) const
{
    if (!unit.pluCode || unit.pluCode->isEmpty()) return Standing::NoCode;
    const std::optional<int> n = ScaleExport::pluNumber(*unit.pluCode);
    if (!n) return Standing::Invalid;
    // The unit's own entry is part of the count, hence more than 1: two units stored as "00042"
    // both read as duplicates.
    return m_holders.value(*n) > 1 ? Standing::Duplicate : Standing::Valid;
}

}  // namespace korval
