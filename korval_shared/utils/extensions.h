#pragma once
// Small value operations shared across the system.
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace korval {

// Money rounding: the value written with exactly two decimals (halves away from zero
// on the exact binary value) and read back.
double roundMoney(double value);
// The exact value of a double rounded to the given decimals, halves away from zero.
QString fixedDecimals(double value, int decimals);

struct DoubleActions {
    // "#,##0.00" under en_US: 1234.5 -> "1,234.50", -3 -> "-3.00".
    static QString formatCurrency(double value);
};

struct StringActions {
    static QString unFormatCurrency(const QString& text);  // keeps only [0-9.]
    static bool isArabic(const QString& text);             // any U+0600..U+06FF
    static bool isDouble(const QString& text);             // ^-?\d*\.?\d*$
};

struct Subliting {
    // Lists of `size` elements in order; the last holds the rest and may be empty.
    template <typename T>
    static std::vector<std::vector<T>> chunkArray(const std::vector<T>& list, std::size_t size)
    {
        const std::size_t n = list.size() / size;
        std::vector<std::vector<T>> out;
        out.reserve(n + 1);
        for (std::size_t i = 0; i <= n; ++i) {
            const std::size_t begin = i * size;
            const std::size_t end = begin + std::min(size, list.size() - begin);
            out.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(begin),
                             list.begin() + static_cast<std::ptrdiff_t>(end));
        }
        return out;
    }
    template <typename T>
    static QList<QList<T>> chunkArray(const QList<T>& list, qsizetype size)
    {
        const qsizetype n = list.size() / size;
        QList<QList<T>> out;
        for (qsizetype i = 0; i <= n; ++i) out.append(list.mid(i * size, std::min(size, list.size() - i * size)));
        return out;
    }
};

struct Sum {
    template <typename Range>
    static double sum(const Range& values)
    {
        double total = 0.0;
        for (const double v : values) total += v;
        return total;
    }
};

}  // namespace korval
