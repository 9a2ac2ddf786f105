// Pictures of the account form over a 1366 × 768 window, in both languages: adding a
// customer as it opens, and with both of its messages showing.
#include "../../providers/sell_shop_fixture.h"
#include "../../screens/screenshot_support.h"

#include "korval_pos/main_window.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Runs the account form in the real main window, once for each language, and saves two pictures in
// each pass: the form as it opens and the form after a refused save. The locale is set before the
// window starts, and the window is dropped at the end of the pass so that the next one starts
// afresh.
class AccountFormScreenshotTest : public SellShopFixture {};

TEST_F(AccountFormScreenshotTest, AddingACustomerInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        settings().setString(QStringLiteral("locale"), code16);
        startWindow();
        window().resize(kScreen);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        auto* form = new AccountForm(app(), *service().accountHelper, *app().customers());
        window().modals().open(form);
        // The extra 200 ms let the fade end, so that the picture does not catch a half-faded form.
        QTest::qWait(AccountForm::kFadeMs + 200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("account-form"), code16));

        // No name was typed, so emptying the limit too makes a single save raise both messages.
        form->creditLimitField()->clear();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_FALSE(form->nameError().isEmpty());
        EXPECT_FALSE(form->creditLimitError().isEmpty());
        QTest::qWait(100);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("account-form-errors"), code16));
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
