// Stock quantities as the ledger and the audit write them: not money.
#include "korval_pos/widgets/catalogue/stock_movements_figures.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

TEST(StockQuantityText, UpToThreeDecimalsGroupedWithoutCurrency)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},           {24, "24"},          {2.5, "2.5"},       {0.125, "0.125"},
        {0.0625, "0.063"},  {1.0004, "1"},       {999.9996, "1,000"}, {1234567.5, "1,234,567.5"},
        {-1234.5, "-1,234.5"}, {-0.0001, "0"},   {100, "100"},       {123456, "123,456"},
    };
    for (const auto& c : cases) EXPECT_EQ(quantityText(c.value), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace
}  // namespace korval::test
