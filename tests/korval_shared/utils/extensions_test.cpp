#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace korval;

TEST(BsonIdTest, ShapeAndTimePart)
{
    const QString id = BsonId::generate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(id).hasMatch()) << id.toStdString();
    const qint64 ms = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();
    const QString at = BsonId::generateAt(ms);
    EXPECT_EQ(at.left(11), QStringLiteral("19b76daa800"));
    EXPECT_EQ(at.size(), 24);
    // The time part of any id in the supported range has 11 digits.
    EXPECT_EQ(BsonId::generateAt(QDateTime::fromString(QStringLiteral("2004-11-03T19:53:47.776Z"), Qt::ISODateWithMs).toMSecsSinceEpoch()).size(), 24);
}

TEST(BsonIdTest, SameMillisecondDiffersLaterSortsAfter)
{
    const qint64 ms = 1767225600000;
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(BsonId::generateAt(ms));
    EXPECT_EQ(seen.size(), 2000);
    for (int i = 0; i < 50; ++i) EXPECT_LT(BsonId::generateAt(ms), BsonId::generateAt(ms + 1));
}

TEST(FormatCurrencyTest, Table)
{
    const struct { double v; const char* text; } cases[] = {
        {1234.5, "1,234.50"}, {0, "0.00"}, {-3, "-3.00"}, {1000000, "1,000,000.00"},
        {0.125, "0.13"}, {-0.125, "-0.13"}, {2.675, "2.67"}, {999.995, "1,000.00"},
        {12.345, "12.35"}, {1.005, "1.00"}, {-1234567.891, "-1,234,567.89"}, {100, "100.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleActions::formatCurrency(c.v).toStdString(), c.text) << c.v;
}

TEST(RoundMoneyTest, HalvesAwayFromZeroOnExactValue)
{
    const struct { double v; double rounded; const char* text; } cases[] = {
        {0.125, 0.13, "0.13"}, {-0.125, -0.13, "-0.13"}, {2.675, 2.67, "2.67"}, {0.5, 0.5, "0.50"},
        {1.115, 1.11, "1.11"}, {10.005, 10.01, "10.01"}, {-0.001, 0.0, "0.00"}, {3.14159, 3.14, "3.14"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundMoney(c.v), c.rounded) << c.v;
        EXPECT_EQ(fixedDecimals(c.v, 2).toStdString(), c.text) << c.v;
    }
}

TEST(StringActionsTest, UnFormatCurrency)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"1,234.50", "1234.50"}, {"-12", "12"}, {"Total: 12.5", "12.5"}, {"-1,234.50", "1234.50"}, {"", ""},
        {"١٢٣", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StringActions::unFormatCurrency(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(StringActionsTest, IsDouble)
{
    for (const char* yes : {"12.", ".5", "-0.5", "", "-", ".", "-.", "123"})
        EXPECT_TRUE(StringActions::isDouble(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"1e3", "+1", "1,000", " 1", "1.2.3", "1 ", "abc", "--1"})
        EXPECT_FALSE(StringActions::isDouble(QString::fromUtf8(no))) << no;
}

TEST(StringActionsTest, IsArabic)
{
    EXPECT_TRUE(StringActions::isArabic(QString::fromUtf8("محمد")));
    EXPECT_TRUE(StringActions::isArabic(QString::fromUtf8("Ali علي")));
    EXPECT_FALSE(StringActions::isArabic(QStringLiteral("Ali")));
    EXPECT_FALSE(StringActions::isArabic(QString()));
}

TEST(SublitingTest, ChunkArray)
{
    const struct { int length; std::vector<std::size_t> sizes; } cases[] = {
        {25, {12, 12, 1}}, {24, {12, 12, 0}}, {12, {12, 0}}, {0, {0}}, {5, {5}},
    };
    for (const auto& c : cases) {
        std::vector<int> list(static_cast<std::size_t>(c.length));
        for (int i = 0; i < c.length; ++i) list[static_cast<std::size_t>(i)] = i;
        const auto chunks = Subliting::chunkArray(list, 12);
        std::vector<std::size_t> sizes;
        std::vector<int> flat;
        for (const auto& chunk : chunks) {
            sizes.push_back(chunk.size());
            flat.insert(flat.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(sizes, c.sizes) << c.length;
        EXPECT_EQ(flat, list);
    }
    const QList<QString> names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const auto q = Subliting::chunkArray(names, qsizetype(2));
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[1], QList<QString>{QStringLiteral("c")});
}

TEST(SumTest, AddsInOrderFromZero)
{
    EXPECT_EQ(Sum::sum(std::vector<double>{}), 0.0);
    EXPECT_EQ(Sum::sum(std::vector<double>{0.1, 0.2, 0.3}), (0.0 + 0.1 + 0.2) + 0.3);
    EXPECT_EQ(Sum::sum(QList<double>{5, -2.5}), 2.5);
}
