#pragma once
// The PLU codes of scale units. A code is a whole number from 1 to 9999 stored as five
// digits ("42" is stored "00042"): the scale label's five-digit field then carries the
// PLU, or the item code (PLU + 10000), whole and without ambiguity. One unit holds a
// number at a time. Codes stored before these rules, or sent by the cloud, are kept as
// they are; they are only flagged, and left out of what goes to the scales.
#include "korval_shared/models/item.h"
#include "korval_shared/utils/scale_export.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

class PluCodes {
public:
    static constexpr int kLowest = ScaleExport::kMinPluNumber;
    static constexpr int kHighest = ScaleExport::kMaxPluNumber;
    static constexpr int kDigits = ScaleExport::kPluDigits;

    // The number a code stands for when it keeps the rules: ASCII digits only (leading
    // zeros allowed), from 1 to 9999. None for anything else.
    static std::optional<int> number(const QString& code);
    // The stored form of a number: five digits.
    static QString text(int number);
    // A code as the user typed it: trimmed, with any script's decimal digits (Arabic-Indic
    // ones from an Arabic keyboard) read as ASCII digits.
    static QString typed(const QString& text);
    // The highest taken number plus one, else the lowest free one; none when every
    // number is taken.
    static std::optional<int> nextFree(const QSet<int>& taken);

    // How a unit's stored code stands among the units of a catalogue.
    enum class Standing { NoCode, Valid, Invalid, Duplicate };

    // The numbers held by the units of the given items, counted once per unit.
    class Census {
    public:
        explicit Census(const std::vector<Item>& items);
        // The stored codes of every unit, whichever item holds them.
        explicit Census(const QStringList& codes);
        Standing of(const ItemUnit& unit) const;
        const QSet<int>& taken() const { return m_taken; }

    private:
        QHash<int, int> m_holders;
        QSet<int> m_taken;
    };
};

}  // namespace korval
