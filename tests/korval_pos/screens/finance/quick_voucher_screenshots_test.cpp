// Pictures of the quick voucher screen at 1366 × 768 in both interface languages (the
// screen itself is Arabic in both): a transfer ready to save, and a compound entry.
#include "../screenshot_support.h"
#include "quick_voucher_shop.h"

#include <QPlainTextEdit>
#include <QTest>

namespace korval::test {
namespace {

class QuickVoucherScreenshotsTest : public QuickVoucherShop {};

// One database and one user serve both passes, and only the locale and the window change. Each
// pass takes the transfer first and then turns the same screen into a compound entry, so four
// pictures come out in all.
TEST_F(QuickVoucherScreenshotsTest, SimpleAndCompoundInBothLanguages)
{
    const User keeper = addUser(QStringLiteral("سلمى"), QStringLiteral("salma"), QStringLiteral("pw12"), {QStringLiteral("bonds")});
    for (const char* code : {"en", "ar"}) {
        // Stored before the window is opened, so each pass builds its window under the language
        // its pictures are named after.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(keeper);
        ASSERT_TRUE(navigator().push(QStringLiteral("/bond")));
        // openAs is not used because it adds the user itself and would do so again on the second
        // pass. m_screen has to be set here before the first screen() call, which dereferences it.
        m_screen = topAs<BondScreen>();
        ASSERT_NE(m_screen, nullptr);
        pick(screen().fromPicker(), QStringLiteral("1211"));
        pick(screen().toPicker(), QStringLiteral("1221"));
        typeAmount(screen().amountField(), QStringLiteral("250"));
        screen().noteField()->insertPlainText(QStringLiteral("تحويل إلى البنك"));
        QTest::qWait(600);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("quick-voucher"), QString::fromLatin1(code)));

        screen().selectKind(VoucherKind::Compound);
        pick(screen().linePicker(0), QStringLiteral("51801"));
        typeAmount(screen().lineDebit(0), QStringLiteral("100"));
        pick(screen().linePicker(1), QStringLiteral("1211"));
        typeAmount(screen().lineCredit(1), QStringLiteral("100"));
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("quick-voucher-compound"), QString::fromLatin1(code)));
        // m_screen is not cleared with the window, so it must not be used again until the next
        // pass assigns it.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
