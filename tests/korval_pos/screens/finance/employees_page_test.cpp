// The employees page over a real database and chart: pages, search and sorts with each
// employee's advances account, and the right it needs to show or write anything.
#include "people_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/finance/employees_page.h"
#include "korval_pos/widgets/accounts/employee_form.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_shared/l10n/active_language.h"

#include <memory>

namespace korval::test {
namespace {

// The page is built directly on the window's context, not opened through a route, and kept in
// m_page, which the cell helpers read. Tests therefore add their employees first, call showPage,
// and only then look at cells. Employees are written through the store with the bookkeeper as the
// acting user, whoever is signed in to the app. An employee is three accounts under different
// parents, and the page shows figures from two of them in one row.
class EmployeesPageTest : public PeopleFixture {
protected:
    // Builds a new page, replacing an earlier one, and returns once its first load has settled.
    // The pointer stays owned by the fixture.
    EmployeesPage* showPage()
    {
        m_page = std::make_unique<EmployeesPage>(window().context(), accounts(), ledger());
        m_page->resize(1366, 700);
        m_page->show();
        EXPECT_TRUE(settled(m_page->list()));
        return m_page.get();
    }
    // One employee as the form writes it: its three accounts, numbered by the store.
    Employee addEmployee(const QString& name, const QString& idCard, double salary, double advanceLimit)
    {
        // Type and subtype are copied from the parent, so each account fits the branch it is filed
        // under. No account number is set here.
        const auto account = [&](const char* parentNo, const QString& accountName, double limit) {
            const Account parent = *ledger().accountByNo(QLatin1String(parentNo));
            return Account{.name = accountName, .type = parent.type, .subType = parent.subType, .creditLimit = limit,
                           .taxNo = idCard, .parentNo = parent.accountNo};
        };
        // The salary is stored as the credit limit of the "511" account and the advance limit as
        // that of the "12801" account. The ID card number goes into the tax number of all three.
        return *accounts().saveEmployee(
            bookkeeper, Employee{.account = account("511", name, salary),
                                 .advanceAccount = account("12801", QStringLiteral("مسحوبات ") + name, advanceLimit),
                                 .pettyExpenseAccount = account("518", QStringLiteral("نثريات ") + name, 0)});
    }
    // Needs a page made by showPage, as m_page is null until then. The row counts within the
    // loaded page, not the whole list.
    QString cell(int row, EmployeesPage::Column column) const { return cellText(m_page->table(), row, column); }
    QColor colour(int row, EmployeesPage::Column column) const
    {
        return m_page->table()->model()->cell(row, column).color;
    }

    std::unique_ptr<EmployeesPage> m_page;
};

TEST_F(EmployeesPageTest, EmployeesComeTwelveAPageWithTheirAdvances)
{
    // Employee 01 gets ID-101 and a salary of 1,010, and so on up to Employee 24 with ID-124 and
    // 1,240, so name, card and salary all rise in the order of creation.
    for (int n = 1; n <= 24; ++n)
        addEmployee(QStringLiteral("Employee %1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("ID-%1").arg(100 + n),
                    1000 + 10 * n, 50);
    // Filed under "511" from the chart: an employee without related accounts.
    const Account bare = addChild("511", QStringLiteral("511900"), QStringLiteral("Bare"));
    // Created last, so it leads the newest-first list, and with a negative balance, so the first
    // row shows the red colour as well.
    setBalance(bare, -75);
    EmployeesPage* page = showPage();

    EXPECT_EQ(page->list().total(), 25);
    EXPECT_EQ(page->list().totalBox()->text(), QStringLiteral("Total: 25"));
    EXPECT_EQ(page->list().sortChip()->shownLabel(), QStringLiteral("Newest First"));
    ASSERT_EQ(page->rows().size(), 12u);
    EXPECT_EQ(cell(0, EmployeesPage::NameColumn), QStringLiteral("Bare"));
    // An employee added from the chart has no ID card and no advances account, and the page writes
    // N/A in those cells instead of a blank or a zero.
    EXPECT_EQ(cell(0, EmployeesPage::IdCardColumn), QStringLiteral("N/A"));
    EXPECT_EQ(cell(0, EmployeesPage::BalanceColumn), QStringLiteral("-75.00"));
    EXPECT_EQ(colour(0, EmployeesPage::BalanceColumn), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(cell(0, EmployeesPage::AdvanceColumn), QStringLiteral("N/A"));
    EXPECT_EQ(cell(0, EmployeesPage::AdvanceBalanceColumn), QStringLiteral("N/A"));
    EXPECT_EQ(cell(1, EmployeesPage::NameColumn), QStringLiteral("Employee 24"));
    EXPECT_EQ(cell(1, EmployeesPage::IdCardColumn), QStringLiteral("ID-124"));
    EXPECT_EQ(cell(1, EmployeesPage::SalaryColumn), QStringLiteral("1,240.00"));
    EXPECT_EQ(cell(1, EmployeesPage::AdvanceColumn), QStringLiteral("50.00"));
    // Nothing has been posted to Employee 24, so this is the colour of a balance that is not
    // negative, against the red of the row above.
    EXPECT_EQ(colour(1, EmployeesPage::BalanceColumn), QColor(0x15, 0x65, 0xC0));
    QTest::mouseClick(page->shell()->paginator()->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list().page() == 3 && settled(page->list()); }, 1000));
    ASSERT_EQ(page->rows().size(), 1u);
    // 24 employees and Bare make 25, so pages of 12, 12 and 1, and the one created first ends up
    // alone on page 3.
    EXPECT_EQ(page->rows().front().account.name, QStringLiteral("Employee 01"));

    // The name or the ID card number, inside; a leading blank stays in the pattern.
    struct Case {
        const char* search;
        long long total;
    };
    // "12" finds Employee 12, whose card ID-112 matches too, and the cards ID-120 to ID-124: 6 in
    // all. "ID-11" finds ID-110 to ID-119, which is 10. With its leading blank " 12" fits only the
    // name "Employee 12", since no card holds a blank. "%" is taken as a plain character and finds
    // nothing.
    for (const Case& c : {Case{"12", 6}, Case{"ID-11", 10}, Case{" 12", 1}, Case{"%", 0}}) {
        SCOPED_TRACE(c.search);
        retype(page->search()->input(), QString::fromUtf8(c.search));
        ASSERT_TRUE(settled(page->list()));
        EXPECT_EQ(page->list().total(), c.total);
        EXPECT_EQ(page->list().page(), 1);
    }
    retype(page->search()->input(), QString());
    ASSERT_TRUE(choose(page->list().sortChip(), QStringLiteral("Salary (High to Low)")));
    // The salary is read from the account's credit limit: 1000 + 10 × 24 = 1240 for Employee 24.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(page->list()) && page->rows().front().account.creditLimit == 1240; },
                                1000));
    ASSERT_TRUE(choose(page->list().sortChip(), QStringLiteral("Salary (Low to High)")));
    // Bare was given no salary, so it comes before the 1,010 of Employee 01.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(page->list()) && page->rows().front().account.id == bare.id; }, 1000));

    // The row's edit opens the form on that employee; saving reloads the page.
    retype(page->search()->input(), QStringLiteral("Employee 24"));
    // The search leaves a single match, so row 0 is Employee 24 whatever sort is still chosen.
    ASSERT_TRUE(settled(page->list()));
    ASSERT_TRUE(clickAction(page->table(), 0, QStringLiteral("edit")));
    auto* form = qobject_cast<EmployeeForm*>(window().context().modals.topCard());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Employee 24"));
    retype(form->salaryField(), QStringLiteral("1300"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // All three conditions are needed: the form may close before the page has loaded again, and a
    // settled list may still be the one from before the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen() && settled(page->list()) &&
                                             cell(0, EmployeesPage::SalaryColumn) == QStringLiteral("1,300.00"); },
                                3000));
}

// Seeing the employees and writing them needs "bonds": a user of the finance centre
// without it is told so and nothing is listed or written.
TEST_F(EmployeesPageTest, WithoutBondsNothingIsListedOrWritten)
{
    // Written before the user changes, so there is an employee the page could show and the empty
    // list below is due to the missing right.
    addEmployee(QStringLiteral("Sami"), QStringLiteral("ID-1"), 1000, 0);
    app().setUser(addUser(QStringLiteral("Buyer"), QStringLiteral("buyer"), QStringLiteral("1234"), {QStringLiteral("suppliers")}));
    EmployeesPage* page = showPage();
    // Taken after the new user has been stored and the page opened, so a difference later could
    // only come from what is tried in the loop.
    const auto before = digestTables(db());
    for (const auto& [language, text] : {std::pair{UiLanguage::English, "You do not have permission for this action"},
                                         std::pair{UiLanguage::Arabic, "ليس لديك صلاحية لهذا الإجراء"}}) {
        SCOPED_TRACE(text);
        ActiveLanguage::set(language);
        // The page is not a screen of the navigator here, so it is told directly to take up the
        // new language.
        page->retranslate();
        EXPECT_TRUE(page->rows().empty());
        EXPECT_EQ(page->table()->body(), ListTable::Body::Empty);
        // The empty state gives the refusal as its title, so the user does not read the blank list
        // as a shop without employees.
        EXPECT_EQ(page->emptyState()->title(), QString::fromUtf8(text));
        EXPECT_FALSE(page->addButton()->isEnabled());
        EXPECT_EQ(page->addButton()->toolTip(), QString::fromUtf8(text));
        // Clears the previous language's message, so that exactly one is found below.
        qDeleteAll(page->findChildren<FloatingMessage*>());
        // The add button is disabled, so the form is asked for directly. No employee is passed,
        // which is the case of adding a new one.
        page->openForm(std::nullopt);
        EXPECT_FALSE(formOpen());
        QStringList shown;
        for (auto* m : page->findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Error) shown << m->text();
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(text)});
    }
    // The titles checked at the end are English, and the language set in the loop would otherwise
    // still be Arabic.
    ActiveLanguage::set(UiLanguage::English);
    EXPECT_EQ(digestTables(db()), before);

    app().setUser(bookkeeper);
    // The same page is used again: with the right back, a load is enough to list the employee and
    // enable the button.
    page->list().load();
    ASSERT_TRUE(settled(page->list()));
    EXPECT_EQ(page->rows().size(), 1u);
    EXPECT_TRUE(page->addButton()->isEnabled());
    // There is a row now, but the title is still checked, to see that the refusal has given way to
    // the ordinary text.
    EXPECT_EQ(page->emptyState()->title(), QStringLiteral("No Employees found"));
}

}  // namespace
}  // namespace korval::test
