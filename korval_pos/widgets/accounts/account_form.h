#pragma once
// The dialog in which a customer or a supplier is added under its parent account
// ("125" customers, "211" suppliers; any other parent works too), or edited. A new
// account is numbered under the parent and takes the parent's type and sub-type; an
// edit changes only what the form shows (name, phone, tax number, address, credit
// limit) and keeps the rest as stored, its balance above all. The dialog closes with
// the stored account's id, without a result on Cancel or the close button.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/models/account.h"

#include <QColor>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korval {

class AccountHelper;
class AppProvider;

class AccountForm : public FormFrame {
    Q_OBJECT
public:
    // Adds under `parent`; with `account`, edits that account.
    AccountForm(AppProvider& app, AccountHelper& accounts, Account parent, std::optional<Account> account = std::nullopt,
                QWidget* parent_ = nullptr);
    void retranslate() override;

    // Validates and writes; closes with the stored account's id on success.
    void save() override;
    // The stored account after a successful save.
    const std::optional<Account>& stored() const { return m_stored; }
    bool isEditing() const { return m_edited.has_value(); }

    // How the parent presents the account. A chart keeps "debtor"/"creditor" as the
    // type of its customers and suppliers accounts; they are known by their sub-type or
    // their fixed number as well as by the type "customers"/"suppliers".
    enum class Kind { Customer, Supplier, Other };
    static Kind kindOf(const Account& parent);
    static QString accountTypeText(const Account& parent);
    static QString accountTypeIcon(const Account& parent);
    static QColor primaryColor(const Account& parent);
    static QColor primaryColorDark(const Account& parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* taxNoField() const { return m_taxNo; }
    QPlainTextEdit* addressField() const { return m_address; }
    NumberField* creditLimitField() const { return m_creditLimit; }
    QString nameError() const;
    QString creditLimitError() const;

private:
    bool validate();
    // The record to write: the form's fields over the stored account when editing.
    Account typedDetails() const;

    AppProvider& m_app;
    AccountHelper& m_accounts;
    Account m_parent;
    std::optional<Account> m_edited;
    std::optional<Account> m_stored;
    QLabel* m_parentLabel;
    QLabel* m_parentName;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_phoneLabel;
    QLineEdit* m_phone;
    QLabel* m_taxNoLabel;
    QLineEdit* m_taxNo;
    QLabel* m_addressLabel;
    QPlainTextEdit* m_address;
    QLabel* m_creditLimitLabel;
    NumberField* m_creditLimit;
    QLabel* m_creditLimitError;
};

}  // namespace korval
