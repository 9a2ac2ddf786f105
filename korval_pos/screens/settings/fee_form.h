#pragma once
// The dialog in which a fee definition is added or edited: names, calculation mode with
// its percent or fixed amount, the ledger account and five switches. Save checks the
// form first and names the field it refuses: the name and the account are required, a
// percent is a number from 0 to 100, an amount a number of 0 or more. It then stores the
// definition and closes with its id; a failed write says "Error saving data" and keeps
// the form as typed.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/user.h"

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace korval {

class FeeDefinitionHelper;
class SettingsSwitch;

class FeeForm : public FormFrame {
    Q_OBJECT
public:
    enum Switch { Taxable, Refundable, ActsAsDiscount, AutoApply, Active, SwitchCount };

    // Saves as `actor`, whose right the store checks.
    FeeForm(FeeDefinitionHelper& fees, User actor, std::optional<FeeDefinition> fee, std::vector<Account> accounts,
            QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    // The refusal of the value fields, naming the field; empty when both read as
    // numbers in range.
    QString valueProblem() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* englishNameField() const { return m_englishName; }
    QComboBox* modeBox() const { return m_mode; }
    // The percent field in a percent mode, the amount field otherwise.
    NumberField* valueField() const;
    QComboBox* accountBox() const { return m_account; }
    SettingsSwitch* toggle(Switch which) const { return m_switches[which]; }
    QString nameError() const;
    QString valueError() const;
    QString accountError() const;

private:
    bool isPercent() const;
    void showMode();
    FeeDefinition build() const;

    FeeDefinitionHelper& m_fees;
    User m_actor;
    std::optional<FeeDefinition> m_fee;
    std::vector<Account> m_accounts;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_englishLabel;
    QLineEdit* m_englishName;
    QLabel* m_modeLabel;
    QComboBox* m_mode;
    QLabel* m_valueLabel;
    NumberField* m_percent;
    NumberField* m_amount;
    QLabel* m_valueError;
    QLabel* m_accountLabel;
    QComboBox* m_account;
    QLabel* m_accountError;
    SettingsSwitch* m_switches[SwitchCount];
    QLabel* m_switchLabels[SwitchCount];
};

}  // namespace korval
