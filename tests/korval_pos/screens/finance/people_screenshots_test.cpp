// Pictures at 1366 × 768 in both languages: the customers list with balances on both
// sides, a customer being edited, the employees page and the employee form.
#include "people_fixture.h"
#include "../screenshot_support.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/finance/customers_screen.h"
#include "korval_pos/screens/finance/employees_page.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/accounts/employee_form.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_shared/l10n/active_language.h"

#include <memory>

namespace korval::test {
namespace {

// Stores five customers and three employees once, then pictures the lists and forms in each
// language over the same data and the same main window. The customers list is reached by its
// route, while the employees page is made as a widget of its own and the form for its last row
// opens as a card over the main window. Cards are closed with done() before the next step needs
// the window.
class PeopleScreenshotsTest : public PeopleFixture {
protected:
    void stock()
    {
        const char* const names[][2] = {{"هدى سالم", "0501234567"}, {"Omar Ali", "0912000111"},
                                        {"شركة النيل للتجارة", ""},  {"Sara Adam", "0123456789"},
                                        {"محمد عثمان", "0999888777"}};
        const double balances[] = {1250.5, -340, 0, 89.75, 15000};
        // Makes accounts 12501 to 12505 under 125, pairing names and balances by index. An empty
        // phone is passed as unset, and the third customer alone, the company, gets a tax number.
        for (int i = 0; i < 5; ++i) {
            const Account a = addChild("125", QStringLiteral("1250%1").arg(i + 1), QString::fromUtf8(names[i][0]),
                                       *names[i][1] ? std::optional(QString::fromLatin1(names[i][1])) : std::nullopt,
                                       i == 2 ? std::optional(QStringLiteral("300012345600003")) : std::nullopt);
            setBalance(a, balances[i]);
        }
        const auto employee = [&](const char* name, const char* idCard, double salary, double limit) {
            // Type and subtype are copied from the parent, so the parent number must be in the
            // chart.
            const auto account = [&](const char* parentNo, const QString& accountName, double creditLimit) {
                const Account parent = *ledger().accountByNo(QLatin1String(parentNo));
                return Account{.name = accountName, .type = parent.type, .subType = parent.subType,
                               .creditLimit = creditLimit, .taxNo = QString::fromLatin1(idCard), .parentNo = parent.accountNo};
            };
            const QString n = QString::fromUtf8(name);
            // The salary is carried as the credit limit of the 511 account and the advance limit
            // as that of the 12801 account; petty expenses get 0.
            return *accounts().saveEmployee(bookkeeper,
                                            Employee{.account = account("511", n, salary),
                                                     .advanceAccount = account("12801", QStringLiteral("مسحوبات ") + n, limit),
                                                     .pettyExpenseAccount = account("518", QStringLiteral("نثريات ") + n, 0)});
        };
        employee("أحمد يوسف", "1198-2231", 3500, 1000);
        const Employee sami = employee("Sami Noor", "2207-1180", 2800, 500);
        // Works on the saved employee because setBalance finds the row by the account's id. The
        // -450 stays within the limit of 500.
        setBalance(*sami.advanceAccount, -450);
        employee("فاطمة حسن", "3341-0092", 4200, 1500);
    }
};

TEST_F(PeopleScreenshotsTest, CustomersEmployeesAndTheirFormsInBothLanguages)
{
    stock();
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        // Changes the language of the running application, so one window serves both passes.
        app().setLocale(code16);
        window().resize(kScreen);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        auto* customers = open<CustomersScreen>(QStringLiteral("/customers"));
        ASSERT_TRUE(customers);
        // Waits out the fade and a little more, so that the picture is not taken half transparent.
        QTest::qWait(ListPageShell::kFadeMs + 200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("customers"), code16));
        ASSERT_TRUE(clickAction(customers->table(), 0, QStringLiteral("edit")));
        QTest::qWait(AccountForm::kFadeMs + 200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("customer-edit"), code16));
        window().context().modals.topCard()->done();
        navigator().pop();

        EmployeesPage page(window().context(), accounts(), ledger());
        page.resize(kScreen);
        page.show();
        ASSERT_TRUE(settled(page.list()));
        QTest::qWait(ListPageShell::kFadeMs + 200);
        EXPECT_TRUE(saveScreenshot(page, QStringLiteral("employees"), code16));
        page.hide();

        auto* form = new EmployeeForm(app(), accounts(), ledger(), page.rows().back());
        window().context().modals.open(form);
        QTest::qWait(EmployeeForm::kFadeMs + 200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("employee-form"), code16));
        form->done();
        // Lets the closing card finish before the page declared in this pass is destroyed.
        QTest::qWait(100);
    }
    // The last pass leaves the application in Arabic.
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test
