#include "korval_shared/l10n/bidi_isolate.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {
// "⁦…⁩" (LRI … PDI) written visibly.
QString marked(QString text)
{
    return text.replace(QChar(0x2066), QLatin1Char('[')).replace(QChar(0x2069), QLatin1Char(']'));
}
}  // namespace

TEST(BidiIsolateTest, NumbersInArabicTextKeepTheirOrder)
{
    const struct {
        const char* text;
        const char* expected;  // isolates shown as [ ]
    } cases[] = {
        {"سداد الفاتورة 000000042 بتاريخ 2025-03-01", "سداد الفاتورة [000000042] بتاريخ [2025-03-01]"},
        {"الرصيد -74.57 والخصم 1,234.50", "الرصيد [-74.57] والخصم [1,234.50]"},
        {"الهاتف +966 11 000 0000، الساعة 10:30", "الهاتف [+966 11 000 0000]، الساعة [10:30]"},
        {"الفاتورة الأصلية: #000000321", "الفاتورة الأصلية: [#000000321]"},
        {"غرفة12 ب-5", "غرفة[12] ب-[5]"},  // a sign after a letter is the word's, not the number's
        // A Latin code keeps its letters beside its digits: "INV-7", not "7-INV".
        {"دفعة INV-7 رقم 12", "دفعة [INV-7] رقم [12]"},
        {"Bank-3 الأهلي و A4", "[Bank-3] الأهلي و [A4]"},
        {"نقدية Cash +2", "نقدية Cash [+2]"},
        {"صالح لمدة ٣٠ يوماً", "صالح لمدة ٣٠ يوماً"},  // Arabic digits read right to left already
        {"Paid on 2025-03-01", "Paid on 2025-03-01"},    // no right-to-left letters: as it is
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marked(numbersIsolated(QString::fromUtf8(c.text))), QString::fromUtf8(c.expected)) << c.text;

    EXPECT_EQ(isolated(QStringLiteral("+966"), false), QStringLiteral("+966"));
    EXPECT_EQ(isolated(QStringLiteral("+966"), true), QChar(0x2068) + QStringLiteral("+966") + QChar(0x2069));
}
