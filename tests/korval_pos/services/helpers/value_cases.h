#pragma once
// The values no write may store, and the check that a refused write left every table as
// it was (row counts and a digest of the rows).
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/service_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace korval::test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value rule's refusal: the field's key, the value as the refusal shows it and, for a
// document line, the line's name.
inline Refusal ruleRefusal(RefusalCode code, const char* field, const QString& value, const QString& line = {})
{
    QStringList args{QString::fromLatin1(field), value};
    if (!line.isEmpty()) args.append(line);
    return Refusal{code, args};
}
inline Refusal ruleRefusal(RefusalCode code, const char* field, const char* value, const QString& line = {})
{
    return ruleRefusal(code, field, QString::fromLatin1(value), line);
}
inline Refusal amountRefusal(const char* field, const char* value, const QString& line = {})
{
    return ruleRefusal(RefusalCode::AmountOutOfRange, field, value, line);
}

// The write gives exactly `want` and every table stays as it was.
template <class T>
void expectRefused(SqliteDatabase& db, const std::function<Outcome<T>()>& write, const Refusals& want)
{
    const auto before = digestTables(db);
    const Outcome<T> outcome = write();
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.refusals(), want);
    EXPECT_EQ(digestTables(db), before);
}

}  // namespace korval::test
