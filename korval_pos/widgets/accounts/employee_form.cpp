/*
 * Builds the entry form for one employee and turns what was typed into three accounts, which go to
 * the account store in a single call. The constructor makes the fields and, for an edit, fills
 * them from the employee it was given. save() runs validate(), checks the user and the role, then
 * has typedEmployee() assemble the accounts inside guardData(). Validation has to come first,
 * since typedEmployee() reads the fields without reporting faults. The saving state is entered
 * before the write and left before the result is judged.
 */
#include "korval_pos/widgets/accounts/employee_form.h"

#include "korval_pos/l10n/people_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// A labelled field with its error line under it.
QVBoxLayout* employeeFieldColumn(QLabel* label, QWidget* field, QLabel* error, QWidget* mark = nullptr)
{
    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    column->addWidget(label);
    if (mark) {
        auto* row = new QHBoxLayout();
        row->addWidget(field, 1);
        row->addWidget(mark);
        column->addLayout(row);
    } else {
        column->addWidget(field);
    }
    // Phone and address pass no error label, because validate() demands nothing of them.
    if (error) column->addWidget(error);
    return column;
}

// Blank input becomes none rather than an empty string: " 0599 " gives "0599", while "   " gives
// nullopt.
std::optional<QString> employeeTextOrNone(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// The parameter has been moved from by the time the body runs, so the code below must read
// m_employee and not employee.
EmployeeForm::EmployeeForm(AppProvider& app, AccountHelper& accounts, const Ledger& ledger,
                           std::optional<Employee> employee, QWidget* parent)
    : FormFrame(QStringLiteral("employeeForm"), {.icon = QStringLiteral("👪"), .scrolls = true}, parent),
      m_app(app), m_accounts(accounts), m_ledger(ledger), m_employee(std::move(employee))
{
    setMinimumWidth(760);
    setMaximumHeight(700);
    QWidget* body = contentWidget();
    const auto label = [body] { return new QLabel(body); };
    const auto line = [body](const char* name) {
        auto* field = new QLineEdit(body);
        field->setObjectName(QLatin1String(name));
        followTextDirection(field);
        return field;
    };

    m_nameLabel = label();
    m_name = line("employeeName");
    m_nameError = makeFieldError(body);
    m_idCardLabel = label();
    m_idCard = line("employeeIdCard");
    m_idCardError = makeFieldError(body);
    auto* first = new QHBoxLayout();
    first->setSpacing(12);
    first->addLayout(employeeFieldColumn(m_nameLabel, m_name, m_nameError), 2);
    first->addLayout(employeeFieldColumn(m_idCardLabel, m_idCard, m_idCardError), 1);
    content()->addLayout(first);

    m_phoneLabel = label();
    m_phone = line("employeePhone");
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_addressLabel = label();
    m_address = line("employeeAddress");
    auto* second = new QHBoxLayout();
    second->setSpacing(12);
    second->addLayout(employeeFieldColumn(m_phoneLabel, m_phone, nullptr), 1);
    second->addLayout(employeeFieldColumn(m_addressLabel, m_address, nullptr), 1);
    content()->addLayout(second);

    const auto amount = [body](const char* name) {
        auto* field = new NumberField(NumberRule::amount(), body);
        field->setObjectName(QLatin1String(name));
        // Starts at zero, so that an amount the user does not touch is not left blank, which
        // validate() would refuse.
        field->setText(QStringLiteral("0.00"));
        field->setPlaceholderText(QStringLiteral("0.00"));
        field->setReplacesZero(true);
        return field;
    };
    m_salaryLabel = label();
    m_salary = amount("employeeSalary");
    m_salaryError = makeFieldError(body);
    showNumberFaults(m_salary, m_salaryError);
    m_advanceLimitLabel = label();
    m_advanceLimit = amount("employeeAdvanceLimit");
    m_advanceLimitError = makeFieldError(body);
    showNumberFaults(m_advanceLimit, m_advanceLimitError);
    auto* third = new QHBoxLayout();
    third->setSpacing(12);
    third->addLayout(employeeFieldColumn(m_salaryLabel, m_salary, m_salaryError,
                                         new CurrencyText(std::nullopt, 14, QFont::Bold, body)),
                     1);
    third->addLayout(employeeFieldColumn(m_advanceLimitLabel, m_advanceLimit, m_advanceLimitError,
                                         new CurrencyText(std::nullopt, 14, QFont::Bold, body)),
                     1);
    content()->addLayout(third);
    content()->addStretch(1);

    saveButton()->setObjectName(QStringLiteral("employeeSave"));
    // The ID card number is kept in the account's taxNo and the salary in its creditLimit; the
    // advance limit is the creditLimit of the advance account. typedEmployee() writes to the same
    // places, so the two mappings must change together. Without an advance account the limit stays
    // at 0.00.
    if (m_employee) {
        const Account& own = m_employee->account;
        m_name->setText(own.name);
        m_idCard->setText(own.taxNo.value_or(QString()));
        m_phone->setText(own.phone.value_or(QString()));
        m_address->setText(own.address.value_or(QString()));
        m_salary->setValue(own.creditLimit);
        if (m_employee->advanceAccount) m_advanceLimit->setValue(m_employee->advanceAccount->creditLimit);
    }
    // Comes last because it writes into the labels and fields made above. Called from a
    // constructor, it runs this class's version even if a subclass overrides it.
    retranslate();
}

QString EmployeeForm::nameError() const { return fieldErrorText(m_nameError); }
QString EmployeeForm::idCardError() const { return fieldErrorText(m_idCardError); }
QString EmployeeForm::salaryError() const { return fieldErrorText(m_salaryError); }
QString EmployeeForm::advanceLimitError() const { return fieldErrorText(m_advanceLimitError); }

void EmployeeForm::retranslate()
{
    const PeopleTexts& s = PeopleTexts::of();
    const QString title = m_employee ? s.updateEmployee() : s.addEmployee();
    setFrameTexts(title, title);
    m_nameLabel->setText(s.nameLabel());
    m_name->setPlaceholderText(s.employeeNameHint());
    m_idCardLabel->setText(s.idCardNumber());
    m_idCard->setPlaceholderText(s.idCardNumber());
    m_phoneLabel->setText(s.phone());
    m_phone->setPlaceholderText(s.employeePhoneHint());
    m_addressLabel->setText(s.address());
    m_address->setPlaceholderText(s.address());
    m_salaryLabel->setText(s.salary());
    m_advanceLimitLabel->setText(s.advanceLimit());
}

// Refreshes all four error labels instead of stopping at the first fault, so the user sees the
// faults together. The verdict is then read from the labels, which relies on showFieldError()
// hiding a label that is given an empty text.
bool EmployeeForm::validate()
{
    const PeopleTexts& s = PeopleTexts::of();
    showFieldError(m_nameError, m_name->text().trimmed().isEmpty() ? s.fieldRequired() : QString());
    showFieldError(m_idCardError, m_idCard->text().trimmed().isEmpty() ? s.fieldRequired() : QString());
    for (auto [field, error] : {std::pair{m_salary, m_salaryError}, std::pair{m_advanceLimit, m_advanceLimitError}}) {
        const NumberFault fault = field->reading().fault;
        showFieldError(error, fault == NumberFault::Blank ? s.fieldRequired()
                              : fault != NumberFault::None ? s.enterValidAmount()
                                                           : QString());
    }
    // isHidden() asks whether the label itself was hidden. isVisible() is also false while the
    // dialog is not on screen, so testing that would let errors pass there.
    return m_nameError->isHidden() && m_idCardError->isHidden() && m_salaryError->isHidden() &&
           m_advanceLimitError->isHidden();
}

// Expects input that validate() has accepted. Each account takes its type and sub-type from its
// parent, so all three parents must be found, even for an edit; if one is missing, save() writes
// nothing.
std::optional<Employee> EmployeeForm::typedEmployee() const
{
    const std::optional<Account> ownParent = m_ledger.accountByNo(QString::fromLatin1(FixedAccountNo::employees));
    const std::optional<Account> advanceParent = m_ledger.accountByNo(QString::fromLatin1(FixedAccountNo::advances));
    const std::optional<Account> pettyParent = m_ledger.accountByNo(QString::fromLatin1(FixedAccountNo::pettyExpenses));
    if (!ownParent || !advanceParent || !pettyParent) return std::nullopt;

    const QString name = m_name->text().trimmed();
    // Each account as stored, when it is: postings made meanwhile and the fields this
    // form does not show stay; a new one is numbered by the store.
    const auto account = [&](const std::optional<Account>& given, const Account& parent, const QString& accountName,
                             double creditLimit) {
        // Looked up again by id, since the employee given to the dialog may be older than the
        // store. Without an id, or when the account is no longer found, a blank account is placed
        // under the parent; this is how a missing related account comes to be created.
        std::optional<Account> stored = given && given->id ? m_accounts.findAccount(*given->id) : std::nullopt;
        Account a = stored.value_or(Account{});
        if (!stored) {
            a.parentNo = parent.accountNo;
            a.isGeneral = false;
            a.isPrimary = false;
        }
        // From here on stored accounts are overwritten as well, all three with the same ID card
        // number, phone and address. A field cleared in the form is therefore cleared in each of
        // them.
        a.type = parent.type;
        a.subType = parent.subType;
        a.name = accountName;
        a.taxNo = employeeTextOrNone(m_idCard);
        a.phone = employeeTextOrNone(m_phone);
        a.address = employeeTextOrNone(m_address);
        a.creditLimit = creditLimit;
        return a;
    };
    const std::optional<Employee>& was = m_employee;
    Employee employee;
    // The accounts differ in parent, name prefix and credit limit: a salary of 3000 and an advance
    // limit of 500 give limits of 3000, 500 and 0.
    employee.account = account(was ? std::optional(was->account) : std::nullopt, *ownParent, name,
                               m_salary->value().value_or(0));
    employee.advanceAccount = account(was ? was->advanceAccount : std::nullopt, *advanceParent,
                                      QString::fromUtf8(kAdvancePrefix) + name, m_advanceLimit->value().value_or(0));
    employee.pettyExpenseAccount = account(was ? was->pettyExpenseAccount : std::nullopt, *pettyParent,
                                           QString::fromUtf8(kPettyPrefix) + name, 0);
    return employee;
}

void EmployeeForm::save()
{
    // A second press during a write is turned away here; it could otherwise store a new employee
    // twice.
    if (isSaving() || !validate()) return;
    const std::optional<User> actor = m_app.user();
    if (!actor) {
        showSaveFailed(ShellTexts::of().signInFirst());
        return;
    }
    // The right is asked at the action; the store asks again.
    if (!actor->roles.contains(QStringLiteral("bonds"))) {
        showSaveFailed(RefusalTexts::of().actionNotPermitted());
        return;
    }
    beginSaving();
    std::optional<Employee> stored;
    std::optional<Refusal> refused;
    bool parentsKnown = true;
    // The lambda reports through the captured variables, which keeps the failures apart:
    // parentsKnown turns false when the chart lacks a parent account, and refused holds the
    // store's reason.
    const bool written = guardData([&] {
        const std::optional<Employee> employee = typedEmployee();
        if (!employee) {
            parentsKnown = false;
            return;
        }
        const Outcome<Employee> saved = m_accounts.saveEmployee(*actor, *employee);
        if (saved) stored = *saved;
        else refused = saved.refusal();
    });
    // Ends the saving state before the exits below; if it stayed on after a failure, the check at
    // the top of save() would block another try.
    endSaving();
    if (isClosing()) return;
    if (!written || !parentsKnown || refused || !stored) {
        // Only a refusal has words of its own, a missing role being worded like the check above. A
        // failed write or a missing parent passes an empty text.
        const QString missing = refused && refused->code == RefusalCode::MissingRole
                                    ? RefusalTexts::of().actionNotPermitted()
                                    : refused ? refusalText(*refused) : QString();
        showSaveFailed(missing);
        return;
    }
    // Set before closing, so that stored() is already filled for code that reacts to the close.
    m_stored = stored;
    closeSaved(QVariant::fromValue(stored->account.id.value_or(QString())));
}

}  // namespace korval
