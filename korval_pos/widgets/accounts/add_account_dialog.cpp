/*
 * Builds a form for one account in the chart and writes it as a new child of the given parent or
 * as an edit. The primary switch and the opening amount drive refreshSections, which decides what
 * is shown; validate goes by the same state, asking for a balancing account just while its row is
 * visible. save runs validate, needs a signed-in user, builds the record, hands it to the chart
 * writer inside guardData and closes with the stored id. Both pickers work with positions in
 * m_pickable, which are positions in m_existing, so neither list may change once the constructor
 * has filled them.
 */
#include "korval_pos/widgets/accounts/add_account_dialog.h"

#include "korval_pos/l10n/chart_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/chart_writer.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

namespace {
// Made without a text; retranslate supplies it.
QLabel* chartSectionTitle(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: %1;").arg(theme::css(theme::kBrand)));
    return title;
}

// A field with its label over it and its message under it.
QVBoxLayout* chartLabelled(QLabel* label, QWidget* field, QLabel* error)
{
    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    column->addWidget(label);
    column->addWidget(field);
    // The phone and the tax number pass null here, as validate has no message for them.
    if (error) column->addWidget(error);
    return column;
}
}  // namespace

// Widgets are created and filled first, and signals are connected after that, so loading an
// account does not run refreshSections field by field. The calls at the end bring texts and
// sections up to date once.
AddAccountDialog::AddAccountDialog(AppProvider& app, AccountHelper& accounts, ChartWriter& writer, Account parent,
                                   std::optional<Account> editing, std::vector<Account> existing, QWidget* parent_)
    : FormFrame(QStringLiteral("addAccountDialog"), {.icon = QStringLiteral("⊕"), .scrolls = true}, parent_),
      m_app(app), m_accounts(accounts), m_writer(writer), m_parent(std::move(parent)), m_editing(std::move(editing)),
      m_existing(std::move(existing))
{
    setMinimumWidth(900);
    setMaximumHeight(600);
    // Collects the accounts the pickers may offer: no primary ones, and not the edited account,
    // which could otherwise be related to itself. With a primary account, 125, the edited 1251 and
    // 211 in m_existing, m_pickable becomes {1, 3}, and picker row 1 stands for m_existing[3],
    // account 211.
    for (int i = 0; i < static_cast<int>(m_existing.size()); ++i) {
        const Account& a = m_existing[static_cast<std::size_t>(i)];
        if (a.isPrimary) continue;
        if (m_editing && a.id == m_editing->id) continue;
        m_pickable.push_back(i);
    }
    QWidget* body = contentWidget();

    m_parentName = new QLabel(body);
    m_parentName->setObjectName(QStringLiteral("addAccountParent"));
    m_parentName->setStyleSheet(QStringLiteral("color: #616161; font-weight: 600;"));
    content()->addWidget(m_parentName);

    // Basic information.
    m_basicTitle = chartSectionTitle(body);
    content()->addWidget(m_basicTitle);
    auto* basic = new QHBoxLayout();
    basic->setSpacing(12);
    m_nameLabel = new QLabel(body);
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("addAccountName"));
    m_nameError = makeFieldError(body);
    m_numberLabel = new QLabel(body);
    m_number = new QLineEdit(body);
    m_number->setObjectName(QStringLiteral("addAccountNumber"));
    // The number is not typed: it is the stored one in an edit, or the next free child number
    // under the parent for a new account.
    m_number->setReadOnly(true);
    m_number->setLayoutDirection(Qt::LeftToRight);
    m_numberError = makeFieldError(body);
    basic->addLayout(chartLabelled(m_nameLabel, m_name, m_nameError), 2);
    basic->addLayout(chartLabelled(m_numberLabel, m_number, m_numberError), 1);
    content()->addLayout(basic);
    auto* switchTile = new QWidget(body);
    switchTile->setObjectName(QStringLiteral("addAccountSwitchTile"));
    switchTile->setAttribute(Qt::WA_StyledBackground);
    switchTile->setStyleSheet(QStringLiteral("#addAccountSwitchTile { background: #F5F5F5; border-radius: 8px; }"));
    auto* switchColumn = new QVBoxLayout(switchTile);
    m_primary = new QCheckBox(switchTile);
    m_primary->setObjectName(QStringLiteral("addAccountPrimary"));
    m_primaryHint = new QLabel(switchTile);
    m_primaryHint->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; background: transparent;"));
    switchColumn->addWidget(m_primary);
    switchColumn->addWidget(m_primaryHint);
    content()->addWidget(switchTile);

    // Financial information.
    m_financial = new QWidget(body);
    auto* financial = new QVBoxLayout(m_financial);
    financial->setContentsMargins(0, 0, 0, 0);
    m_financialTitle = chartSectionTitle(m_financial);
    financial->addWidget(m_financialTitle);
    auto* amounts = new QHBoxLayout();
    amounts->setSpacing(12);
    // Creates the field, stores it in the member passed by reference and returns a holder with the
    // currency beside it. The starting "0.00" makes an untouched amount read as zero; a blank one
    // would be refused by amountError.
    const auto amountField = [&](NumberField*& field, const NumberRule& rule, const char* name) {
        field = new NumberField(rule, m_financial);
        field->setObjectName(QString::fromLatin1(name));
        field->setText(QStringLiteral("0.00"));
        field->setReplacesZero(true);
        auto* row = new QHBoxLayout();
        row->addWidget(field, 1);
        row->addWidget(new CurrencyText(std::nullopt, 14, QFont::Bold, m_financial));
        auto* holder = new QWidget(m_financial);
        holder->setLayout(row);
        row->setContentsMargins(0, 0, 0, 0);
        return holder;
    };
    m_openingLabel = new QLabel(m_financial);
    m_openingError = makeFieldError(m_financial);
    // A leading "-" puts the opening balance on the other side.
    QWidget* opening = amountField(m_opening, NumberRule::amount().withNegatives(), "addAccountOpening");
    m_secondLabel = new QLabel(m_financial);
    m_secondError = makeFieldError(m_financial);
    // The rule lets a minus be entered here too; amountError then refuses it with the message
    // about the minus sign instead of the general one for a bad amount.
    QWidget* second = amountField(m_second, NumberRule::amount().withNegatives(), "addAccountSecondAmount");
    amounts->addLayout(chartLabelled(m_openingLabel, opening, m_openingError), 1);
    amounts->addLayout(chartLabelled(m_secondLabel, second, m_secondError), 1);
    financial->addLayout(amounts);
    // A widget of its own, so refreshSections can hide the label, picker and message together. Its
    // picker is added further down, once the functions that feed it exist.
    m_balancingRow = new QWidget(m_financial);
    auto* balancingColumn = new QVBoxLayout(m_balancingRow);
    balancingColumn->setContentsMargins(0, 0, 0, 0);
    m_balancingLabel = new QLabel(m_balancingRow);
    m_balancingError = makeFieldError(m_balancingRow);
    content()->addWidget(m_financial);

    // Additional information.
    m_additional = new QWidget(body);
    auto* additional = new QVBoxLayout(m_additional);
    additional->setContentsMargins(0, 0, 0, 0);
    m_additionalTitle = chartSectionTitle(m_additional);
    additional->addWidget(m_additionalTitle);
    // Phone and tax number share one widget, so they appear and disappear together.
    m_contactRow = new QWidget(m_additional);
    auto* contact = new QHBoxLayout(m_contactRow);
    contact->setContentsMargins(0, 0, 0, 0);
    contact->setSpacing(12);
    m_phoneLabel = new QLabel(m_contactRow);
    m_phone = new QLineEdit(m_contactRow);
    m_phone->setObjectName(QStringLiteral("addAccountPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_taxNoLabel = new QLabel(m_contactRow);
    m_taxNo = new QLineEdit(m_contactRow);
    m_taxNo->setObjectName(QStringLiteral("addAccountTaxNo"));
    contact->addLayout(chartLabelled(m_phoneLabel, m_phone, nullptr), 1);
    contact->addLayout(chartLabelled(m_taxNoLabel, m_taxNo, nullptr), 1);
    additional->addWidget(m_contactRow);

    const ChartTexts& s = ChartTexts::of();
    // Called once for each picker. The functions it sets capture the dialog and look the accounts
    // up when they run, so they depend on m_existing and m_pickable staying as they are.
    const auto pickerItems = [this] {
        DynamicSearchableDropdown::Items items;
        items.count = static_cast<int>(m_pickable.size());
        items.display = [this](int i) {
            const Account& a = m_existing[static_cast<std::size_t>(m_pickable[static_cast<std::size_t>(i)])];
            return a.accountNo + QStringLiteral("  ") + a.name;
        };
        // Literal matching of the number or the name.
        items.match = [this](const QString& query) {
            QList<int> out;
            const QString q = query.trimmed();
            for (int i = 0; i < static_cast<int>(m_pickable.size()); ++i) {
                const Account& a = m_existing[static_cast<std::size_t>(m_pickable[static_cast<std::size_t>(i)])];
                // The result holds picker rows, not positions in m_existing. The number matches
                // anywhere and not just at its start: "25" finds 125. A blank query returns the
                // whole list.
                if (q.isEmpty() || a.name.contains(q, Qt::CaseInsensitive) || a.accountNo.contains(q)) out.append(i);
            }
            return out;
        };
        return items;
    };
    // Turns a picker row into the account's id through both lists. The id is what gets kept, since
    // a row means something just inside this dialog.
    const auto pickedId = [this](int i) {
        return m_existing[static_cast<std::size_t>(m_pickable[static_cast<std::size_t>(i)])].id;
    };
    // Choosing stores the id and clearing resets it, so an empty m_balancingId is how validate
    // knows that no account is chosen.
    m_balancingPicker = new DynamicSearchableDropdown(
        pickerItems(), std::nullopt, [this, pickedId](int i) { m_balancingId = pickedId(i); },
        [this] { m_balancingId.reset(); }, s.searchHint(), QString(), QString(), m_balancingRow);
    m_balancingPicker->setObjectName(QStringLiteral("addAccountBalancing"));
    balancingColumn->addWidget(m_balancingLabel);
    balancingColumn->addWidget(m_balancingPicker);
    balancingColumn->addWidget(m_balancingError);
    financial->addWidget(m_balancingRow);

    m_relatedPicker = new DynamicSearchableDropdown(
        pickerItems(), std::nullopt, [this, pickedId](int i) { m_relatedId = pickedId(i); },
        [this] { m_relatedId.reset(); }, s.searchHint(), s.relatedAccounts(), QString(), m_additional);
    m_relatedPicker->setObjectName(QStringLiteral("addAccountRelated"));
    additional->addWidget(m_relatedPicker);
    m_addressLabel = new QLabel(m_additional);
    m_address = new QPlainTextEdit(m_additional);
    m_address->setObjectName(QStringLiteral("addAccountAddress"));
    followReadingSide(m_address);
    // Tab moves on to the next field, as in the single-line fields, instead of being typed into
    // the address.
    m_address->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels: a line spacing of 17 gives 50.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 2 + 16);
    additional->addWidget(m_addressLabel);
    additional->addWidget(m_address);
    content()->addWidget(m_additional);
    content()->addStretch(1);
    for (QLineEdit* field : {m_name, m_phone, m_taxNo}) followTextDirection(field);

    if (m_editing) {
        m_name->setText(m_editing->name);
        m_number->setText(m_editing->accountNo);
        m_phone->setText(m_editing->phone.value_or(QString()));
        m_taxNo->setText(m_editing->taxNo.value_or(QString()));
        m_address->setPlainText(m_editing->address.value_or(QString()));
        m_opening->setValue(m_editing->balance);
        // The balance of an existing account is for display here. save does not read this field in
        // an edit, so the stored balance goes back unchanged.
        m_opening->setReadOnly(true);
        m_opening->setStyleSheet(QStringLiteral("background: #EEEEEE; color: #757575;"));
        m_second->setValue(m_editing->creditLimit);
        m_primary->setChecked(m_editing->isPrimary);
        // Goes through chooseRelated so that the picker's selection and m_relatedId are set
        // together.
        if (m_editing->relatedTo) chooseRelated(m_editing->relatedTo);
    } else {
        m_number->setText(m_accounts.nextChildAccountNo(m_parent.accountNo));
    }
    connect(m_primary, &QCheckBox::toggled, this, [this] { refreshSections(); });
    // textChanged also reports text set by code, so the balancing row follows the amount however
    // it changes.
    connect(m_opening, &QLineEdit::textChanged, this, [this] { refreshSections(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });
    saveButton()->setObjectName(QStringLiteral("addAccountSave"));
    retranslate();
    refreshSections();
}

// Decided by the parent's fixed number, so it holds for accounts placed directly under customers
// or suppliers and not for those deeper down.
bool AddAccountDialog::isShowingTaxNo() const
{
    return m_parent.accountNo == QLatin1String(FixedAccountNo::customers) ||
           m_parent.accountNo == QLatin1String(FixedAccountNo::suppliers);
}

// Under the employees account the same two fields get other labels: the second amount is shown as
// a salary and the tax number as an identity card number. They are still saved to creditLimit and
// taxNo.
bool AddAccountDialog::isShowingIdNo() const { return m_parent.accountNo == QLatin1String(FixedAccountNo::employees); }

// Selects the row with this id and returns the id, or clears the picker and returns nothing when
// the id is missing or not on offer, as with a primary account. Callers store the result, so the
// kept id and the shown row agree.
std::optional<QString> AddAccountDialog::showChosen(DynamicSearchableDropdown* picker,
                                                    const std::optional<QString>& accountId)
{
    for (int i = 0; accountId && i < static_cast<int>(m_pickable.size()); ++i) {
        if (m_existing[static_cast<std::size_t>(m_pickable[static_cast<std::size_t>(i)])].id == accountId) {
            picker->setSelected(i);
            return accountId;
        }
    }
    picker->setSelected(std::nullopt);
    return std::nullopt;
}

void AddAccountDialog::chooseRelated(std::optional<QString> accountId)
{
    m_relatedId = showChosen(m_relatedPicker, accountId);
}

void AddAccountDialog::chooseBalancing(std::optional<QString> accountId)
{
    m_balancingId = showChosen(m_balancingPicker, accountId);
}

// A primary account carries no amounts or details, so both sections go. The balancing row is for a
// new account that opens with a balance: "0.00" hides it, "-50" shows it, and text that gives no
// number hides it too. A choice made before the row was hidden stays in m_balancingId; save
// decides whether it is used.
void AddAccountDialog::refreshSections()
{
    const bool primary = m_primary->isChecked();
    m_financial->setVisible(!primary);
    m_additional->setVisible(!primary);
    m_contactRow->setVisible(isShowingContact());
    m_addressLabel->setVisible(isShowingContact());
    m_address->setVisible(isShowingContact());
    const std::optional<double> opening = m_opening->value();
    m_balancingRow->setVisible(!m_editing && !primary && opening && *opening != 0);
}

// Sets the texts on widgets that already exist, so it can run again at a language change without
// touching what was typed.
void AddAccountDialog::retranslate()
{
    const ChartTexts& s = ChartTexts::of();
    setFrameTexts(s.addNewAccount(), m_editing ? s.update() : s.save());
    // Isolated so that the direction of the parent's name does not disturb the text around it.
    m_parentName->setText(isolated(m_parent.name));
    m_basicTitle->setText(s.basicInfo());
    m_nameLabel->setText(s.accountName());
    m_name->setPlaceholderText(s.accountNameHint());
    m_numberLabel->setText(s.accountNoLabel());
    m_number->setPlaceholderText(s.accountNoHint());
    m_primary->setText(s.primaryAccount());
    m_primaryHint->setText(s.primaryAccountHint());
    m_financialTitle->setText(s.financialInfo());
    // An edit shows the balance the postings give now, not the one it opened with.
    m_openingLabel->setText(m_editing ? s.currentBalance() : s.openingBalance());
    m_opening->setPlaceholderText(s.amountHint());
    m_secondLabel->setText(isShowingIdNo() ? s.salary() : s.creditLimit());
    m_second->setPlaceholderText(s.amountHint());
    m_balancingLabel->setText(s.balancingAccount());
    m_additionalTitle->setText(s.additionalInfo());
    m_phoneLabel->setText(s.phone());
    m_phone->setPlaceholderText(s.phoneHint());
    m_taxNoLabel->setText(isShowingIdNo() ? s.idCardNo() : s.taxNo());
    m_taxNo->setPlaceholderText(isShowingIdNo() ? s.idCardNoHint() : s.taxNoHint());
    m_addressLabel->setText(s.address());
    m_address->setPlaceholderText(s.address());
}

QString AddAccountDialog::nameError() const { return fieldErrorText(m_nameError); }
QString AddAccountDialog::numberError() const { return fieldErrorText(m_numberError); }
QString AddAccountDialog::openingError() const { return fieldErrorText(m_openingError); }
QString AddAccountDialog::secondAmountError() const { return fieldErrorText(m_secondError); }
QString AddAccountDialog::balancingError() const { return fieldErrorText(m_balancingError); }

// Blank is tested before the general failure so that it gets its own message, and the value is
// read after ok() has confirmed there is one. "-5" passes where a minus is taken and is refused
// otherwise.
QString AddAccountDialog::amountError(NumberField* field, bool takesMinus) const
{
    const ChartTexts& s = ChartTexts::of();
    const NumberReading reading = field->reading();
    if (reading.fault == NumberFault::Blank) return s.fieldRequired();
    if (!reading.ok()) return s.enterValidAmount();
    if (!takesMinus && *reading.value < 0) return s.noMinus();
    return {};
}

// Runs through the checks without stopping at the first failure, so the user sees the problems
// together. Each message is set anew, with an empty text when the field is in order, which also
// removes one left from an earlier try.
bool AddAccountDialog::validate()
{
    const ChartTexts& s = ChartTexts::of();
    showFieldError(m_nameError, m_name->text().trimmed().isEmpty() ? s.fieldRequired() : QString());
    const QString number = m_number->text().trimmed();
    QString numberProblem;
    if (number.isEmpty()) numberProblem = s.accountNoRequired();
    for (const Account& a : m_existing) {
        if (!numberProblem.isEmpty()) break;
        // The edited account is itself in the list, so its own number must not count as taken. A
        // missing number is reported ahead of a duplicate one.
        if (a.accountNo == number && !(m_editing && a.id == m_editing->id)) numberProblem = s.accountNoExists();
    }
    showFieldError(m_numberError, numberProblem);
    // Only the amounts shown are read; the opening balance of an edit is the postings'.
    const bool amountsShown = !m_primary->isChecked();
    showFieldError(m_openingError, amountsShown && !m_editing ? amountError(m_opening, true) : QString());
    showFieldError(m_secondError, amountsShown ? amountError(m_second, false) : QString());
    // isVisible also takes the enclosing section into account, so a primary account or a zero
    // opening balance asks for no balancing account.
    const bool needsBalancing = m_balancingRow->isVisible() && !m_balancingId;
    showFieldError(m_balancingError, needsBalancing ? s.chooseBalancingAccount() : QString());
    // The result is read back from the labels. isHidden tells a label's own state, whereas
    // isVisible would also turn false because an enclosing section is hidden.
    return m_nameError->isHidden() && m_numberError->isHidden() && m_openingError->isHidden() &&
           m_secondError->isHidden() && m_balancingError->isHidden();
}

void AddAccountDialog::save()
{
    // Enter in the name field and the save button both lead here; the first test stops a second
    // write while one is still running.
    if (isSaving() || !validate()) return;
    const std::optional<User> actor = m_app.user();
    if (!actor) {
        showSaveFailed(ShellTexts::of().signInFirst());
        return;
    }
    // Comes after the early returns above, since once it has run endSaving must follow on the way
    // out.
    beginSaving();
    const bool primary = m_primary->isChecked();
    const QString address = m_address->toPlainText().trimmed();
    // An edit keeps what this dialog does not show; a hidden amount field adds nothing.
    Account account = m_editing ? *m_editing : Account{};
    account.name = m_name->text().trimmed();
    account.accountNo = m_number->text().trimmed();
    account.isGeneral = false;
    account.isPrimary = primary;
    // Type and sub-type come from the parent in an edit as well, so an account stays in line with
    // the one it sits under.
    account.type = m_parent.type;
    account.subType = m_parent.subType;
    // Written even when the contact fields are hidden: an edit loaded them from the stored
    // account, so they carry its own values back. A blank phone or tax number is saved as empty
    // text, a blank address as no value.
    account.phone = m_phone->text().trimmed();
    account.taxNo = m_taxNo->text().trimmed();
    account.address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    account.relatedTo = m_relatedId;
    // The amounts of a primary account are hidden. A new one gets 0, while an edited one keeps the
    // limit it had, whatever the hidden field holds.
    if (!primary) account.creditLimit = m_second->value().value_or(0);
    else if (!m_editing) account.creditLimit = 0;
    // An edit whose parent the cache does not hold keeps its own parent number.
    if (!m_editing || m_parent.accountNo != m_editing->accountNo) account.parentNo = m_parent.accountNo;
    // Just a new account takes its balance from the form. A primary one starts at 0 even if an
    // amount was typed before the switch was set.
    if (!m_editing) account.balance = primary ? 0 : m_opening->value().value_or(0);

    // Set inside the guarded call and read after it. They keep a refusal by the writer, which has
    // a reason to show, apart from a write that did not run through.
    std::optional<Account> stored;
    std::optional<Refusal> refused;
    const bool written = guardData([&] {
        // The balancing account goes along when there is an opening balance to set against it. If
        // 50 was typed, an account picked and the amount then put back to 0, the pick is left out.
        const Outcome<Account> saved = m_editing ? m_writer.updateAccount(*actor, account)
                                                 : m_writer.addAccount(*actor, account,
                                                                       account.balance != 0 ? m_balancingId : std::nullopt);
        if (saved) stored = *saved;
        else refused = saved.refusal();
    });
    // Placed ahead of the checks below so that the form is usable again on each of their exits.
    endSaving();
    // The dialog may have begun to close during the write; it then shows no message and does not
    // close a second time.
    if (isClosing()) return;
    if (!written) {
        showSaveFailed();  // everything typed stays
        return;
    }
    if (refused) {
        // A missing role gets the general wording for an action that is not permitted; other
        // refusals are put into words by refusalText. Either way the form stays open with its
        // contents.
        showSaveFailed(refused->code == RefusalCode::MissingRole ? RefusalTexts::of().actionNotPermitted() : refusalText(*refused));
        return;
    }
    if (!stored) return;
    // Stored before closing, so that code reacting to the close already finds the account here.
    m_stored = stored;
    closeSaved(QVariant::fromValue(stored->id.value_or(QString())));
}

}  // namespace korval
