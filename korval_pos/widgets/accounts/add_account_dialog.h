#pragma once
// The chart tree's dialog in which a sub-account is added under a main account, or an
// account edited. A new account is numbered under its parent and takes the parent's
// type and sub-type; customers ("125"), suppliers ("211") and salaries ("511") show
// their contact fields, salaries an ID card number in place of the tax number and a
// salary in place of the credit limit. An opening balance other than 0 is posted
// against the balancing account the user chooses. Closes with the stored account's id.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/account.h"

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korval {

class AccountHelper;
class AppProvider;
class ChartWriter;
class DynamicSearchableDropdown;
class NumberField;

class AddAccountDialog : public FormFrame {
    Q_OBJECT
public:
    // `existing`: the accounts cache, for the number's uniqueness and the pickers.
    AddAccountDialog(AppProvider& app, AccountHelper& accounts, ChartWriter& writer, Account parent,
                     std::optional<Account> editing, std::vector<Account> existing, QWidget* parent_ = nullptr);
    void retranslate() override;
    void save() override;

    bool isShowingTaxNo() const;
    bool isShowingIdNo() const;
    bool isShowingContact() const { return isShowingTaxNo() || isShowingIdNo(); }
    const std::optional<Account>& stored() const { return m_stored; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* numberField() const { return m_number; }
    QCheckBox* primarySwitch() const { return m_primary; }
    NumberField* openingField() const { return m_opening; }
    NumberField* secondAmountField() const { return m_second; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* taxNoField() const { return m_taxNo; }
    QPlainTextEdit* addressField() const { return m_address; }
    DynamicSearchableDropdown* relatedPicker() const { return m_relatedPicker; }
    DynamicSearchableDropdown* balancingPicker() const { return m_balancingPicker; }
    QWidget* financialSection() const { return m_financial; }
    QWidget* additionalSection() const { return m_additional; }
    QWidget* balancingRow() const { return m_balancingRow; }
    QLabel* secondAmountLabel() const { return m_secondLabel; }
    QLabel* openingLabel() const { return m_openingLabel; }
    // The messages under the fields; empty when none is shown.
    QString nameError() const;
    QString numberError() const;
    QString openingError() const;
    QString secondAmountError() const;
    QString balancingError() const;
    // The accounts the pickers offer (non-main accounts, the edited one left out).
    const std::vector<int>& pickable() const { return m_pickable; }
    void chooseRelated(std::optional<QString> accountId);
    void chooseBalancing(std::optional<QString> accountId);

private:
    bool validate();
    QString amountError(NumberField* field, bool takesMinus) const;
    void refreshSections();
    // The picker shows the account when it offers it; the id kept, or none.
    std::optional<QString> showChosen(DynamicSearchableDropdown* picker, const std::optional<QString>& accountId);

    AppProvider& m_app;
    AccountHelper& m_accounts;
    ChartWriter& m_writer;
    Account m_parent;
    std::optional<Account> m_editing;
    std::vector<Account> m_existing;
    std::vector<int> m_pickable;  // in m_existing
    std::optional<QString> m_relatedId;
    std::optional<QString> m_balancingId;
    std::optional<Account> m_stored;

    QLabel* m_parentName;
    QLabel* m_basicTitle;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_numberLabel;
    QLineEdit* m_number;
    QLabel* m_numberError;
    QCheckBox* m_primary;
    QLabel* m_primaryHint;
    QWidget* m_financial;
    QLabel* m_financialTitle;
    QLabel* m_openingLabel;
    NumberField* m_opening;
    QLabel* m_openingError;
    QLabel* m_secondLabel;
    NumberField* m_second;
    QLabel* m_secondError;
    QWidget* m_balancingRow;
    QLabel* m_balancingLabel;
    DynamicSearchableDropdown* m_balancingPicker;
    QLabel* m_balancingError;
    QWidget* m_additional;
    QLabel* m_additionalTitle;
    QWidget* m_contactRow;
    QLabel* m_phoneLabel;
    QLineEdit* m_phone;
    QLabel* m_taxNoLabel;
    QLineEdit* m_taxNo;
    DynamicSearchableDropdown* m_relatedPicker;
    QLabel* m_addressLabel;
    QPlainTextEdit* m_address;
};

}  // namespace korval
