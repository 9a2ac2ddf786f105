#pragma once
// What a write may store as a number or a name: one rule per kind, checked before
// anything is written. A value outside its kind's rule is refused with the kind's code;
// the refusal names the field (a key the screens word), the value as given and, for a
// document line, the line's name.
//
//   amount    money: finite, from 0 to 999,999,999.99
//   cents     money moved by a voucher: an amount of at least 0.01 in whole cents
//   balance   a running balance: finite, at most 999,999,999.99 either way
//   quantity  a quantity: finite, above 0, at most 1,000,000
//   factor    a unit's factor as the item form takes it: from 0.001 (its smallest
//             step) to 1,000,000
//   stock     a stock figure: finite, at most 1,000,000 either way
//   percent   finite, from 0 to 100
//   counter   a whole number from 0 to 999,999,999 (nine digits, as documents number)
//   name      trimmed, not empty, at most 200 characters; an optional one may be blank
//
// Checks that a write made before these rules existed (a line quantity not above 0, a
// negative total) keep their own codes; these rules run after them.
#include "korval_pos/services/helpers/write_problems.h"

#include <QString>

#include <optional>

namespace korval {

class ValueRules {
public:
    static constexpr double kMaxAmount = 999'999'999.99;
    static constexpr double kMaxQuantity = 1'000'000;
    static constexpr double kMinFactor = 0.001;
    static constexpr double kMaxPercent = 100;
    static constexpr long long kMaxCounter = 999'999'999;
    static constexpr int kMaxNameLength = 200;

    // `line`: the name of the document line the field belongs to; empty for the
    // record's own fields. An absent optional value passes.
    ValueRules& amount(const char* field, double value, const QString& line = {});
    ValueRules& amount(const char* field, const std::optional<double>& value, const QString& line = {});
    ValueRules& cents(const char* field, double value);
    ValueRules& balance(const char* field, double value);
    ValueRules& quantity(const char* field, double value, const QString& line = {});
    ValueRules& factor(const char* field, double value, const QString& line = {});
    ValueRules& stock(const char* field, double value);
    ValueRules& percent(const char* field, double value, const QString& line = {});
    ValueRules& percent(const char* field, const std::optional<double>& value, const QString& line = {});
    ValueRules& counter(const char* field, long long value);
    ValueRules& name(const char* field, const QString& value);
    ValueRules& optionalName(const char* field, const std::optional<QString>& value);
    // A number typed as text (a quick amount): the amount rule on what it reads as; a
    // text that reads as no number is refused as it is.
    ValueRules& amountText(const char* field, const QString& value);

    bool passed() const { return m_problems.empty(); }
    const WriteProblems& problems() const { return m_problems; }

    // The value as a refusal shows it: "inf", "-inf", "nan", or its shortest decimal text.
    static QString valueText(double value);

private:
    void refuse(RefusalCode code, const char* field, const QString& value, const QString& line, const QString& rule);

    WriteProblems m_problems;
};

}  // namespace korval
