#pragma once
// How a typed number is read, the same for every number field of the application:
// digits (Latin or Arabic-Indic), at most one decimal separator ("." or "٫"), a leading
// "-" only where the field takes negatives, no more decimals and no larger magnitude
// than its kind allows. A text that breaks a rule is refused with the rule it breaks;
// it is never read as some other number ("1,5" is not 15, "-2" is not 2).
#include <QString>

#include <optional>

namespace korval {

struct NumberRule {
    enum class Kind { Quantity, Amount, Percent, Count };

    Kind kind = Kind::Amount;
    int decimals = 2;
    double maximum = 999'999'999.99;  // the largest magnitude taken, itself included
    bool negatives = false;

    static constexpr double kMaxQuantity = 1'000'000;
    static constexpr double kMaxAmount = 999'999'999.99;
    static constexpr double kMaxPercent = 100;

    // Stock and sale quantities, conversion factors: up to 1,000,000; 2 decimals
    // (3 for weighed units and factors).
    static NumberRule quantity(int decimals = 2);
    // Money: up to 999,999,999.99 with 2 decimals.
    static NumberRule amount();
    // A unit price as a line editor takes it: money up to the same maximum, with up to 9
    // decimals (a price worked back from a total keeps its digits; totals are rounded).
    static NumberRule price();
    // 0 to 100 with 2 decimals.
    static NumberRule percent();
    // Whole numbers (thresholds, counters) up to the given maximum.
    static NumberRule count(double maximum = kMaxQuantity);
    // The same rule taking a leading "-" as well.
    NumberRule withNegatives() const;
};

enum class NumberFault {
    None,
    Blank,            // nothing but blanks
    Incomplete,       // a start of a number without a digit: "-", ".", "-."
    NotANumber,       // letters, exponents, "inf", "nan", other marks, a misplaced "-"
    GroupingMark,     // "," "،" or "٬": not a decimal separator here
    TwoSeparators,    // a second decimal separator
    NegativeRefused,  // a "-" where the field takes no negatives
    TooManyDecimals,  // more decimals than the kind takes (trailing zeros aside)
    TooLarge,         // beyond the kind's maximum
};

struct NumberReading {
    std::optional<double> value;  // set exactly when fault is None
    NumberFault fault = NumberFault::None;
    bool ok() const { return fault == NumberFault::None; }
};

// Reads the text (blanks around it and direction marks ignored) under the rule.
NumberReading readNumber(const QString& text, const NumberRule& rule);

// The text a field shows for a value: an amount with exactly its two decimals
// ("1234.50"; a price with more only where it has them, "69.577"), any other kind in
// its shortest form within its decimals ("2.5", "12"); Latin digits, no grouping, so
// that it reads back under the same rule.
QString numberText(double value, const NumberRule& rule);

// Decimals written after the text's decimal separator ("." or "٫"), trailing zeros
// included; 0 without a separator.
int decimalsWritten(const QString& text);

// A plain decimal text (digits of either script, at most one separator) written with
// exactly `decimals` decimals, rounded half up on its own digits, not on a double's:
// "1.255" to 2 gives "1.26", "9.999" gives "10.00". Latin digits; anything else in the
// text is left out.
QString roundedDecimalText(const QString& text, int decimals);

// The longest leading part of the text that keeps at most `decimals` digits after its
// separator: "1.257" to 2 gives "1.25". A text within them is returned as it is.
QString cutDecimals(const QString& text, int decimals);

}  // namespace korval
