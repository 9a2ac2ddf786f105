/*
 * Lets the user enter or edit one fee definition and stores it through FeeDefinitionHelper. The
 * constructor builds the fields, fills them from the given fee or from defaults, and leaves the
 * texts to retranslate(). Percent and amount are two separate fields in one grid cell, and
 * showMode() decides which is visible. save() checks the form through valueProblem() and its own
 * rules, turns it into a FeeDefinition with build(), and closes with the stored id or stays open
 * with a message.
 */
#include "korval_pos/screens/settings/fee_form.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace korval {

namespace {

// These strings are the item data of the mode box and become calcMode when saved. Their order is
// the order of the box, and the texts in retranslate() are matched to it by index, so both lists
// must change together.
const QString kFixed = QStringLiteral("fixed");
const QStringList kModes{kFixed, QStringLiteral("percentOfNet"), QStringLiteral("percentOfGross")};

QLabel* fieldLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    return label;
}

QLineEdit* lineField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setMinimumHeight(40);
    followTextDirection(field);
    return field;
}

}  // namespace

// Checks both number fields, including the one the mode hides, because build() stores both values.
// When both are refused, the percent's message is the one returned.
QString FeeForm::valueProblem() const
{
    const SettingsTexts& s = SettingsTexts::of();
    // Each field's own rule, said with the field's name: a text it cannot read, a value
    // out of its range; any other refusal in the field's word.
    const auto problem = [&](const NumberField* field, const QString& label, bool percent) -> QString {
        // For the percent, a negative and a too large number share one message that gives the
        // range. For the amount, a negative number has its own message and a too large one uses
        // the field's text.
        const NumberReading typed = field->reading();
        switch (typed.fault) {
        case NumberFault::None:
            return {};
        case NumberFault::NegativeRefused:
            return percent ? s.feePercentRangeFormat().arg(label) : s.feeAmountNegativeFormat().arg(label);
        case NumberFault::TooLarge:
            return percent ? s.feePercentRangeFormat().arg(label) : field->faultText();
        case NumberFault::TooManyDecimals:
            return field->faultText();
        default:
            return s.feeNotANumberFormat().arg(label);
        }
    };
    const QString percent = problem(m_percent, s.feePercentLabel(), true);
    return percent.isEmpty() ? problem(m_amount, s.feeAmountLabel(), false) : percent;
}

// The icon tells an edit from a new fee. It can still read the fee parameter because the base
// class is initialised before the parameter is moved into m_fee.
FeeForm::FeeForm(FeeDefinitionHelper& fees, User actor, std::optional<FeeDefinition> fee, std::vector<Account> accounts,
                 QWidget* parent)
    : FormFrame(QStringLiteral("feeForm"), {.icon = fee ? QStringLiteral("✎") : QStringLiteral("%")}, parent),
      m_fees(fees), m_actor(std::move(actor)), m_fee(std::move(fee)), m_accounts(std::move(accounts))
{
    setMinimumWidth(560);
    setMaximumWidth(640);
    QWidget* box = contentWidget();
    content()->setContentsMargins(20, 16, 20, 8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    m_nameLabel = fieldLabel(box);
    m_name = lineField(box);
    m_name->setObjectName(QStringLiteral("feeName"));
    m_nameError = makeFieldError(box);
    m_englishLabel = fieldLabel(box);
    m_englishName = lineField(box);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_englishLabel, 0, 1);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_englishName, 1, 1);
    grid->addWidget(m_nameError, 2, 0);
    m_modeLabel = fieldLabel(box);
    m_mode = new QComboBox(box);
    m_mode->setMinimumHeight(40);
    m_valueLabel = fieldLabel(box);
    m_percent = new NumberField(NumberRule::percent(), box);
    m_percent->setObjectName(QStringLiteral("feePercent"));
    m_amount = new NumberField(NumberRule::amount(), box);
    m_amount->setObjectName(QStringLiteral("feeAmount"));
    m_valueError = makeFieldError(box);
    m_valueError->setWordWrap(true);
    // Both fields report to the same error label, which sits under the cell they share.
    for (NumberField* field : {m_percent, m_amount}) {
        field->setMinimumHeight(40);
        showNumberFaults(field, m_valueError);
    }
    auto* value = new QVBoxLayout;
    value->setSpacing(0);
    value->addWidget(m_percent);
    value->addWidget(m_amount);
    grid->addWidget(m_modeLabel, 3, 0);
    grid->addWidget(m_valueLabel, 3, 1);
    grid->addWidget(m_mode, 4, 0);
    grid->addLayout(value, 4, 1);
    grid->addWidget(m_valueError, 5, 1);
    m_accountLabel = fieldLabel(box);
    m_account = new QComboBox(box);
    m_account->setMinimumHeight(40);
    m_accountError = makeFieldError(box);
    grid->addWidget(m_accountLabel, 6, 0, 1, 2);
    grid->addWidget(m_account, 7, 0, 1, 2);
    grid->addWidget(m_accountError, 8, 0, 1, 2);
    content()->addLayout(grid);
    auto* switches = new QGridLayout;
    switches->setHorizontalSpacing(16);
    // Lays the switches out two to a line, each followed by its label: index 3 lands in row 1,
    // columns 2 and 3. The label columns take the spare width.
    for (int i = 0; i < SwitchCount; ++i) {
        m_switches[i] = new SettingsSwitch(box);
        m_switchLabels[i] = new QLabel(box);
        switches->addWidget(m_switches[i], i / 2, (i % 2) * 2);
        switches->addWidget(m_switchLabels[i], i / 2, (i % 2) * 2 + 1);
    }
    switches->setColumnStretch(1, 1);
    switches->setColumnStretch(3, 1);
    content()->addSpacing(8);
    content()->addLayout(switches);

    // A new fee starts from the defaults of FeeDefinition, so one path fills the form in both
    // cases. Only the name and the account look at m_fee itself, to begin unset.
    const FeeDefinition start = m_fee.value_or(FeeDefinition{});
    m_name->setText(m_fee ? start.name : QString());
    m_englishName->setText(start.nameEn.value_or(QString()));
    m_percent->setText(fixedDecimals(start.percent, 2));
    m_amount->setText(fixedDecimals(start.fixedAmount, 2));
    // Items are added with no text, just the mode as data; retranslate() writes the texts, so a
    // change of language leaves the data and the choice alone.
    for (const QString& mode : kModes) m_mode->addItem(QString(), mode);
    // An unknown stored mode gives index -1, which max() raises to 0, so the form falls back to
    // the fixed amount.
    m_mode->setCurrentIndex(std::max<int>(0, kModes.indexOf(start.calcMode)));
    for (const Account& account : m_accounts)
        if (account.id) m_account->addItem(account.accountNo + QLatin1Char(' ') + account.name, *account.id);
    // A stored account the list no longer has stays chosen, shown by its id.
    if (m_fee && !start.accountId.isEmpty() && m_account->findData(start.accountId) < 0)
        m_account->addItem(start.accountId, start.accountId);
    // A new fee starts with no account chosen, so that save() makes the user pick one instead of
    // taking the first in the list.
    m_account->setCurrentIndex(m_fee ? m_account->findData(start.accountId) : -1);
    // The flags are listed in the order of the Switch enum, which also orders the labels in
    // retranslate(); build() then reads the switches by enum name. A new switch has to be added in
    // each of these places.
    const bool flags[SwitchCount] = {start.taxable, start.refundable, start.isDiscount, start.autoApply, start.isActive};
    for (int i = 0; i < SwitchCount; ++i) m_switches[i]->setChecked(flags[i]);

    // Connected after the starting mode is set, so showMode() is not run by the setup;
    // retranslate() below makes that first call.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { showMode(); });
    // Return in a text field saves just as the button does. The list type is spelled out because
    // the entries mix QLineEdit and NumberField pointers.
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{m_name, m_englishName, m_percent, m_amount})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    setFocusProxy(m_name);
    retranslate();
}

bool FeeForm::isPercent() const { return m_mode->currentData().toString() != kFixed; }
NumberField* FeeForm::valueField() const { return isPercent() ? m_percent : m_amount; }
QString FeeForm::nameError() const { return fieldErrorText(m_nameError); }
QString FeeForm::valueError() const { return fieldErrorText(m_valueError); }
QString FeeForm::accountError() const { return fieldErrorText(m_accountError); }

// Only visibility changes here. What was typed in the hidden field stays, so switching the mode
// back and forth loses nothing.
void FeeForm::showMode()
{
    const SettingsTexts& s = SettingsTexts::of();
    m_percent->setVisible(isPercent());
    m_amount->setVisible(!isPercent());
    m_valueLabel->setText(isPercent() ? s.feePercentLabel() : s.feeAmountLabel());
}

// Sets texts and leaves the input as it is, so it can run while the dialog is open. It ends with
// showMode() because the caption of the value field depends on the mode as well as on the
// language.
void FeeForm::retranslate()
{
    const SettingsTexts& s = SettingsTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    setFrameTexts(m_fee ? s.editFee() : s.addFee(), isSaving() ? s.saving() : s.save());
    m_nameLabel->setText(s.nameLabel() + QStringLiteral(" *"));
    m_englishLabel->setText(catalogue.englishNameLabel());
    m_modeLabel->setText(s.feeCalculation());
    const QString modeTexts[3] = {s.feeFixedAmount(), s.feePercentOfNet(), s.feePercentOfGross()};
    for (int i = 0; i < 3; ++i) m_mode->setItemText(i, modeTexts[i]);
    m_accountLabel->setText(s.feeAccount() + QStringLiteral(" *"));
    const QString switchTexts[SwitchCount] = {s.feeTaxable(), s.feeRefundable(), s.feeActsAsDiscount(), s.feeAutoApply(),
                                              s.feeActive()};
    for (int i = 0; i < SwitchCount; ++i) m_switchLabels[i]->setText(switchTexts[i]);
    showMode();
}

// Turns the fields into a definition without checking them; save() calls it after its checks have
// passed. An English name of blanks is stored as absent, not as an empty text.
FeeDefinition FeeForm::build() const
{
    const QString english = m_englishName->text().trimmed();
    const QString accountId = m_account->currentData().toString();
    // An edited fee keeps its id and sort order, while a new one has no id and takes 9999.
    // Designated initialisers must stay in the order in which the struct declares its members.
    FeeDefinition fee{.id = m_fee ? m_fee->id : std::nullopt,
                      .name = m_name->text().trimmed(),
                      .nameEn = english.isEmpty() ? std::nullopt : std::optional<QString>(english),
                      .calcMode = m_mode->currentData().toString(),
                      .percent = m_percent->value().value_or(0),
                      .fixedAmount = m_amount->value().value_or(0),
                      .taxable = m_switches[Taxable]->isChecked(),
                      .refundable = m_switches[Refundable]->isChecked(),
                      .isDiscount = m_switches[ActsAsDiscount]->isChecked(),
                      .autoApply = m_switches[AutoApply]->isChecked(),
                      .accountId = accountId,
                      .sortOrder = m_fee ? m_fee->sortOrder : 9999,
                      .isActive = m_switches[Active]->isChecked()};
    // The box holds just the account's id, so number and name are looked up in the list the form
    // was opened with.
    for (const Account& account : m_accounts)
        if (account.id == accountId) {
            fee.accountNo = account.accountNo;
            fee.accountName = account.name;
        }
    return fee;
}

void FeeForm::save()
{
    // The button and the Return key both lead here, so a second call during a running save is
    // ignored.
    if (isSaving()) return;
    const SettingsTexts& s = SettingsTexts::of();
    const QString nameProblem = m_name->text().trimmed().isEmpty() ? s.fieldRequired() : QString();
    const QString valueRefusal = valueProblem();
    const QString accountProblem = m_account->currentData().toString().isEmpty() ? s.feeAccountRequired() : QString();
    // The three results are shown together before returning, so the user sees all the refusals at
    // once, and a field that now passes gets an empty text in place of its earlier message.
    showFieldError(m_nameError, nameProblem);
    showFieldError(m_valueError, valueRefusal);
    showFieldError(m_accountError, accountProblem);
    if (!nameProblem.isEmpty() || !valueRefusal.isEmpty() || !accountProblem.isEmpty()) return;

    beginSaving();
    // Two optionals separate three endings: stored is set on success, refused when the helper
    // declined with a reason, and neither when an exception was thrown and logged.
    std::optional<FeeDefinition> stored;
    std::optional<Refusal> refused;
    try {
        const FeeDefinition fee = build();
        const Outcome<FeeDefinition> saved =
            m_fees.saveFee(m_actor, fee);
        if (saved) stored = *saved;
        else refused = saved.refusal();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error saving data: ") + QString::fromUtf8(e.what()));
    }
    // Reached on success, refusal and a caught exception alike, so the form leaves its saving
    // state before it shows a failure or closes.
    endSaving();
    if (!stored) {
        showSaveFailed(refused ? refusalText(*refused) : QString());
        return;
    }
    closeSaved(idText(stored->id));
}

}  // namespace korval
