#pragma once
// The dialog in which an employee is added or edited. An employee is three accounts:
// the own (salary) account under "511", "مسحوبات <name>" under "12801" holding the
// advance limit, and "نثريات <name>" under "518"; the last two point at the first
// through relatedTo. All three are written in one transaction, or none is. An edit
// changes only what the form shows and keeps each account's number, balance and the
// rest as stored; a missing related account is created. Closes with the own account's
// id; without a result on Cancel or the close button.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/employee.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace korval {

class AccountHelper;
class AppProvider;
class Ledger;
class NumberField;

class EmployeeForm : public FormFrame {
    Q_OBJECT
public:
    static constexpr char kAdvancePrefix[] = "مسحوبات ";
    static constexpr char kPettyPrefix[] = "نثريات ";

    EmployeeForm(AppProvider& app, AccountHelper& accounts, const Ledger& ledger, std::optional<Employee> employee,
                 QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    bool isEditing() const { return m_employee.has_value(); }
    const std::optional<Employee>& stored() const { return m_stored; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* idCardField() const { return m_idCard; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* addressField() const { return m_address; }
    NumberField* salaryField() const { return m_salary; }
    NumberField* advanceLimitField() const { return m_advanceLimit; }
    QString nameError() const;
    QString idCardError() const;
    QString salaryError() const;
    QString advanceLimitError() const;

private:
    bool validate();
    // The employee to write, or none when a parent account is missing from the chart.
    std::optional<Employee> typedEmployee() const;

    AppProvider& m_app;
    AccountHelper& m_accounts;
    const Ledger& m_ledger;
    std::optional<Employee> m_employee;
    std::optional<Employee> m_stored;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_idCardLabel;
    QLineEdit* m_idCard;
    QLabel* m_idCardError;
    QLabel* m_phoneLabel;
    QLineEdit* m_phone;
    QLabel* m_addressLabel;
    QLineEdit* m_address;
    QLabel* m_salaryLabel;
    NumberField* m_salary;
    QLabel* m_salaryError;
    QLabel* m_advanceLimitLabel;
    NumberField* m_advanceLimit;
    QLabel* m_advanceLimitError;
};

}  // namespace korval
