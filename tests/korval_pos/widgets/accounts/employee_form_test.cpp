// The employee form over a real database and chart: three accounts numbered, related
// and written in one transaction, edits that keep what postings made, and refusals.
#include "../../providers/sell_shop_fixture.h"

#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/accounts/employee_form.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/active_language.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Drives the employee form through the main window's modal host and checks what it leaves in the
// database and in the ledger's memory. One save writes three accounts: the employee's own under
// 511, one for advances under 12801 and one for petty cash under 518. The last two point to the
// first, whose id is the form's result. Opening a form resets the shared flag and result that its
// close callback fills. Tests of refusals compare digests of the tables taken before and after.
class EmployeeFormTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startWindow();
        app().setUser(addUser(QStringLiteral("Keeper"), QStringLiteral("keeper"), QStringLiteral("pw"), {QStringLiteral("bonds")}));
    }
    AccountHelper& accounts() { return *service().accountHelper; }
    // Without an employee the form adds one; with one it edits that employee.
    EmployeeForm* open(std::optional<Employee> employee = std::nullopt)
    {
        m_result = QVariant();
        m_closed = false;
        auto* form = new EmployeeForm(app(), accounts(), service().ledger(), std::move(employee));
        window().modals().open(form, [this](const QVariant& result) {
            m_closed = true;
            m_result = result;
        });
        return form;
    }
    // The Backspace matters when the new text is empty: no keys would be sent, and the old value
    // would stay in the field.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void fill(EmployeeForm* form, const QString& name, const QString& idCard, const QString& salary, const QString& advance)
    {
        retype(form->nameField(), name);
        retype(form->idCardField(), idCard);
        retype(form->salaryField(), salary);
        retype(form->advanceLimitField(), advance);
    }
    // Finds direct children only, since the parent number must match exactly.
    std::vector<Account> under(const char* parentNo)
    {
        return accounts().findAccounts(Filter{"parentNo = ?", {jText(QString::fromLatin1(parentNo))}});
    }
    // Keeps to messages of the error kind, so that others shown by the window do not disturb a
    // comparison.
    QStringList errorsShown()
    {
        QStringList shown;
        for (auto* message : window().findChildren<FloatingMessage*>())
            if (message->kind() == FloatingMessage::Kind::Error) shown << message->text();
        return shown;
    }

    QVariant m_result;
    bool m_closed = false;
};

TEST_F(EmployeeFormTest, TheFirstEmployeeGetsThreeRelatedAccountsAndAnEditKeepsTheirBalances)
{
    EmployeeForm* form = open();
    EXPECT_EQ(form->title(), QStringLiteral("Add Employee"));
    fill(form, QStringLiteral("  Sami Noor "), QStringLiteral("ID-77"), QStringLiteral("2500"), QStringLiteral("400"));
    QTest::keyClicks(form->phoneField(), QStringLiteral("0912"));
    QTest::keyClicks(form->addressField(), QStringLiteral("   "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(m_closed);

    const Account own = *accounts().findAccount(m_result.toString());
    const std::vector<Account> advances = under("12801"), petty = under("518");
    ASSERT_EQ(advances.size(), 1u);
    ASSERT_EQ(petty.size(), 1u);
    struct Expected {
        // A reference and not a copy, because the loop below recognises the employee's own account
        // by its address.
        const Account& account;
        const char* accountNo;
        const char* name;
        double creditLimit;
        const char* parentNo;
    };
    // The credit limit has a different source in each account: the salary of 2500 in the
    // employee's own, the advance limit of 400 in the one for advances, and 0 for petty cash. Each
    // number is the parent's followed by three digits, so 12801 gives 12801001.
    for (const Expected& e : {Expected{own, "511001", "Sami Noor", 2500, "511"},
                              Expected{advances[0], "12801001", "مسحوبات Sami Noor", 400, "12801"},
                              Expected{petty[0], "518001", "نثريات Sami Noor", 0, "518"}}) {
        SCOPED_TRACE(e.accountNo);
        EXPECT_EQ(e.account.accountNo, QLatin1String(e.accountNo));
        EXPECT_EQ(e.account.name, QString::fromUtf8(e.name));
        EXPECT_DOUBLE_EQ(e.account.creditLimit, e.creditLimit);
        EXPECT_EQ(e.account.parentNo, QLatin1String(e.parentNo));
        // Each account takes the type of its own parent, not that of the employee's first account.
        EXPECT_EQ(e.account.type, service().ledger().accountByNo(QLatin1String(e.parentNo))->type);
        EXPECT_EQ(e.account.taxNo, QStringLiteral("ID-77"));
        EXPECT_EQ(e.account.phone, QStringLiteral("0912"));
        EXPECT_FALSE(e.account.address);
        EXPECT_DOUBLE_EQ(e.account.balance, 0);
        // The employee's own account relates to nothing, while the other two must carry its id.
        EXPECT_EQ(e.account.relatedTo, &e.account == &own ? std::nullopt : own.id);
    }

    // Postings since: an advance paid out (negative as the chart shows it) and petty cash.
    db().execute(QStringLiteral("UPDATE accounts SET balance = -120 WHERE id = ?"), {jText(*advances[0].id)});
    db().execute(QStringLiteral("UPDATE accounts SET balance = 35.5 WHERE id = ?"), {jText(*petty[0].id)});
    // The balances were written straight into the table, past the ledger, so its accounts are
    // loaded again before the edit.
    service().ledger().reloadAccounts();
    // The filter names only 511, the parent of the employee's own account, so the three accounts
    // come back as one employee.
    const std::vector<Employee> listed =
        accounts().findEmployees(Filter{"parentNo = ?", {jText(QStringLiteral("511"))}}, 0);
    ASSERT_EQ(listed.size(), 1u);
    form = open(listed[0]);
    EXPECT_EQ(form->title(), QStringLiteral("Update Employee"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Sami Noor"));
    EXPECT_EQ(form->salaryField()->text(), QStringLiteral("2500.00"));
    // This amount is stored in the account under 12801, so the listed employee must have brought
    // it along from there.
    EXPECT_EQ(form->advanceLimitField()->text(), QStringLiteral("400.00"));
    retype(form->nameField(), QStringLiteral("Sami Adam"));
    retype(form->advanceLimitField(), QStringLiteral("600"));
    form->phoneField()->clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(m_closed);
    // One change of name reaches the related accounts too, each with its Arabic prefix before the
    // new name. The balances of -120 and 35.5 must survive, so the edit may not write the accounts
    // back with a fresh 0.
    EXPECT_EQ(accounts().findAccount(*advances[0].id)->name, QStringLiteral("مسحوبات Sami Adam"));
    EXPECT_EQ(accounts().findAccount(*petty[0].id)->name, QStringLiteral("نثريات Sami Adam"));
    EXPECT_DOUBLE_EQ(accounts().findAccount(*advances[0].id)->balance, -120);
    EXPECT_DOUBLE_EQ(accounts().findAccount(*advances[0].id)->creditLimit, 600);
    EXPECT_DOUBLE_EQ(accounts().findAccount(*petty[0].id)->balance, 35.5);
    EXPECT_EQ(accounts().findAccount(*own.id)->accountNo, QStringLiteral("511001"));
    // A cleared phone is stored here as no value, where the account form stores an empty text.
    EXPECT_FALSE(accounts().findAccount(*own.id)->phone);
    EXPECT_EQ(under("511").size(), 1u);

    // The second employee takes the next free suffix under each parent.
    form = open();
    // Zero is accepted for both amounts; a blank salary, letters and negative numbers are what the
    // form refuses.
    fill(form, QStringLiteral("Rana"), QStringLiteral("ID-78"), QStringLiteral("0"), QStringLiteral("0"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(m_closed);
    EXPECT_EQ(accounts().findAccount(m_result.toString())->accountNo, QStringLiteral("511002"));
}

// The third account cannot be written: the first two are not kept either, the form
// stays open with what was typed and says so.
TEST_F(EmployeeFormTest, TheThirdAccountFailingLeavesNone)
{
    // The trigger fails only the insert under 518. In SQLite, ABORT undoes just the failing
    // statement, so the two inserts before it would remain unless the whole transaction is rolled
    // back.
    db().execute(QStringLiteral("CREATE TRIGGER petty_refused BEFORE INSERT ON accounts WHEN NEW.parentNo = '518'"
                                " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    const auto before = digestTables(db());
    // The ledger keeps accounts in memory, which a database rollback does not touch, so its size
    // is checked separately.
    const std::size_t cached = service().ledger().accounts().size();
    EmployeeForm* form = open();
    fill(form, QStringLiteral("Sami"), QStringLiteral("ID-77"), QStringLiteral("2500"), QStringLiteral("400"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(m_closed);
    // The form stays open for another try, so it must have left its saving state after the
    // failure.
    EXPECT_FALSE(form->isSaving());
    EXPECT_TRUE(errorsShown().contains(QStringLiteral("Error saving data")));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Sami"));
    EXPECT_EQ(digestTables(db()), before);
    EXPECT_EQ(service().ledger().accounts().size(), cached);
}

TEST_F(EmployeeFormTest, RefusedInputAndRightsWriteNothing)
{
    // Holds two other rights but not bonds, which the keeper in SetUp has. The input cases below
    // also run as this user, so field messages appear even when the right is missing.
    const User buyer = addUser(QStringLiteral("Buyer"), QStringLiteral("buyer"), QStringLiteral("pw"),
                               {QStringLiteral("suppliers"), QStringLiteral("customers")});
    // Signing in may open a shift: before the tables are read.
    app().setUser(buyer);
    const auto before = digestTables(db());
    struct Case {
        const char* name;
        const char* typedName;
        const char* idCard;
        const char* salary;
        const char* nameError;
        const char* idCardError;
        const char* salaryError;
    };
    // The first case has two faults, and both messages must show after one save. The advance limit
    // is a valid 0 throughout, so it never causes the refusal.
    const Case cases[] = {
        {"blank name and ID", "   ", "", "10", "Field is required", "Field is required", ""},
        {"blank salary", "Sami", "1", "", "", "", "Field is required"},
        {"letters for salary", "Sami", "1", "abc", "", "", "Enter valid amount"},
        {"a negative salary", "Sami", "1", "-5", "", "", "Enter valid amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeForm* form = open();
        fill(form, QString::fromUtf8(c.typedName), QString::fromUtf8(c.idCard), QString::fromUtf8(c.salary),
             QStringLiteral("0"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_FALSE(m_closed);
        EXPECT_EQ(form->nameError(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(form->idCardError(), QString::fromUtf8(c.idCardError));
        EXPECT_EQ(form->salaryError(), QString::fromUtf8(c.salaryError));
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    }

    for (const auto& [language, text] : {std::pair{UiLanguage::English, "You do not have permission for this action"},
                                         std::pair{UiLanguage::Arabic, "ليس لديك صلاحية لهذا الإجراء"}}) {
        SCOPED_TRACE(text);
        ActiveLanguage::set(language);
        // Errors from earlier passes would otherwise be counted in the exact comparison below.
        qDeleteAll(window().findChildren<FloatingMessage*>());
        EmployeeForm* form = open();
        // All fields are valid here, which leaves the missing right as the only reason to refuse.
        fill(form, QStringLiteral("Sami"), QStringLiteral("ID-77"), QStringLiteral("10"), QStringLiteral("0"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_FALSE(m_closed);
        EXPECT_EQ(errorsShown(), QStringList{QString::fromUtf8(text)});
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    }
    ActiveLanguage::set(UiLanguage::English);
    // One comparison at the end covers both loops: neither bad input nor the missing right may
    // have written a row.
    EXPECT_EQ(digestTables(db()), before);
}

}  // namespace
}  // namespace korval::test
