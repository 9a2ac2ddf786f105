// A refusal's values are filled into its sentence once: a name that holds a marker of its
// own ("%2", "%1") is shown as typed and takes nothing from the values after it.
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/strings.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

QString isolated(const char* value) { return QChar(0x2068) + QString::fromUtf8(value) + QChar(0x2069); }

TEST(RefusalTextTest, ValuesHoldingMarkersAreShownAsTyped)
{
    struct Case {
        Refusal refusal;
        bool english;
        QString expected;
    };
    const Refusal stock{RefusalCode::InsufficientStock, {"Tea %2", "3.00", "5.00", "Box %1"}};
    const Case cases[] = {
        {stock, true, QStringLiteral("Insufficient stock for Tea %2.\nAvailable: 3.00 Box %1\nRequired: 5.00 Box %1")},
        {stock, false,
         QStringLiteral("المخزون غير كافٍ لـ ") + isolated("Tea %2") + QStringLiteral(".\nالمتوفر: ") + isolated("3.00") +
             QLatin1Char(' ') + isolated("Box %1") + QStringLiteral("\nالمطلوب: ") + isolated("5.00") + QLatin1Char(' ') +
             isolated("Box %1")},
        // A percent sign that is no marker.
        {Refusal{RefusalCode::LineQuantityNotPositive, {"50%"}}, true,
         QStringLiteral("50% quantity must be greater than zero")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(refusalText(c.refusal, c.english ? S::english() : S::arabic()), c.expected);
    }
}

}  // namespace
}  // namespace korval::test
