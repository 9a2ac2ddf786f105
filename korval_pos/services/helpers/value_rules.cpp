/*
 * Checks numbers and names against fixed limits and collects a refusal for each value that breaks
 * its rule. Each check returns the object itself, so a caller chains checks over a record and
 * reads passed() or problems() at the end; a failed check does not stop the later ones. The checks
 * only report: they neither throw nor change a value. Failures go through refuse(), which writes
 * the user's refusal and the log line together.
 */
#include "korval_pos/services/helpers/value_rules.h"

#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <QLocale>

#include <cmath>

namespace korval {

namespace {

// Both ends are included. NaN and the infinities fail whatever the limits.
bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

QString ValueRules::valueText(double value)
{
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Plain digits for anything a till could meet; a power of ten beyond.
    if (std::abs(value) >= 1e21) return QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest text that reads back as the same double: 0.1 gives "0.1", not a long tail of
    // digits.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// The rule text completes the phrase "is not". Field "price", line "Milk" and value -5 under the
// amount rule log "price of Milk is not an amount from 0 to 999,999,999.99: -5", with the
// arguments price, -5, Milk.
void ValueRules::refuse(RefusalCode code, const char* field, const QString& value, const QString& line,
                        const QString& rule)
{
    QStringList args{QString::fromLatin1(field), value};
    // The third argument exists only for a document line, so a reader of the arguments must check
    // their count.
    if (!line.isEmpty()) args.append(line);
    const QString where = line.isEmpty() ? QString::fromLatin1(field)
                                         : QString::fromLatin1(field) + QStringLiteral(" of ") + line;
    m_problems.add({code, args}, where + QStringLiteral(" is not ") + rule);
}

ValueRules& ValueRules::amount(const char* field, double value, const QString& line)
{
    if (!within(value, 0, kMaxAmount))
        refuse(RefusalCode::AmountOutOfRange, field, valueText(value), line,
               QStringLiteral("an amount from 0 to 999,999,999.99: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::amount(const char* field, const std::optional<double>& value, const QString& line)
{
    return value ? amount(field, *value, line) : *this;
}

ValueRules& ValueRules::cents(const char* field, double value)
{
    // An out-of-range value gets the amount rule's refusal alone, not a second one about cents.
    if (!within(value, 0, kMaxAmount)) return amount(field, value);
    // A value typed with at most two decimals reads back as itself once rounded to cents.
    if (value < 0.01 || roundMoney(value) != value)
        refuse(RefusalCode::AmountNotWholeCents, field, valueText(value), {},
               QStringLiteral("at least 0.01 in whole cents: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::balance(const char* field, double value)
{
    if (!within(value, -kMaxAmount, kMaxAmount))
        refuse(RefusalCode::BalanceOutOfRange, field, valueText(value), {},
               QStringLiteral("an amount of at most 999,999,999.99 either way: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::quantity(const char* field, double value, const QString& line)
{
    // The range includes 0, so zero is excluded separately; a tiny positive quantity such as
    // 0.0001 passes.
    if (!within(value, 0, kMaxQuantity) || value == 0)
        refuse(RefusalCode::QuantityOutOfRange, field, valueText(value), line,
               QStringLiteral("above 0 and at most 1,000,000: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::factor(const char* field, double value, const QString& line)
{
    if (!within(value, kMinFactor, kMaxQuantity))
        refuse(RefusalCode::FactorOutOfRange, field, valueText(value), line,
               QStringLiteral("from 0.001 to 1,000,000: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::stock(const char* field, double value)
{
    if (!within(value, -kMaxQuantity, kMaxQuantity))
        refuse(RefusalCode::StockOutOfRange, field, valueText(value), {},
               QStringLiteral("a stock of at most 1,000,000 either way: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::percent(const char* field, double value, const QString& line)
{
    if (!within(value, 0, kMaxPercent))
        refuse(RefusalCode::PercentOutOfRange, field, valueText(value), line,
               QStringLiteral("a percentage from 0 to 100: ") + valueText(value));
    return *this;
}

ValueRules& ValueRules::percent(const char* field, const std::optional<double>& value, const QString& line)
{
    return value ? percent(field, *value, line) : *this;
}

ValueRules& ValueRules::counter(const char* field, long long value)
{
    // An integer needs no check for NaN or infinity, unlike the other numbers.
    if (value < 0 || value > kMaxCounter)
        refuse(RefusalCode::CounterOutOfRange, field, QString::number(value), {},
               QStringLiteral("a whole number from 0 to 999,999,999: ") + QString::number(value));
    return *this;
}

ValueRules& ValueRules::name(const char* field, const QString& value)
{
    // Emptiness and length are judged on the trimmed text, but the caller's value stays untrimmed.
    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        refuse(RefusalCode::NameMissing, field, value, {}, QStringLiteral("given"));
    } else if (trimmed.size() > kMaxNameLength) {
        // The log keeps its length, not the text.
        refuse(RefusalCode::NameTooLong, field, value, {},
               QStringLiteral("at most 200 characters long: %1 characters").arg(trimmed.size()));
    }
    return *this;
}

ValueRules& ValueRules::optionalName(const char* field, const std::optional<QString>& value)
{
    // Blank text is dropped before name() would refuse it as missing, so only the length can fail
    // here.
    if (value && !value->trimmed().isEmpty()) name(field, *value);
    return *this;
}

ValueRules& ValueRules::amountText(const char* field, const QString& value)
{
    if (const std::optional<double> number = Read::parseReal(value)) return amount(field, *number);
    // The refusal carries the whole text; the log line keeps its first 40 characters.
    refuse(RefusalCode::AmountOutOfRange, field, value, {},
           QStringLiteral("an amount from 0 to 999,999,999.99: ") + value.left(40));
    return *this;
}

}  // namespace korval
