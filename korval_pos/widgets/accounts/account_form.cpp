/*
 * Builds and runs the form that adds an account under a parent account or edits an existing one.
 * The parent is sorted into customer, supplier or other, and that kind picks the title, icon and
 * colours. The constructor lays out the fields, fills them when an account is handed in, and
 * leaves the wording to retranslate(). On saving, validate() checks the fields, typedDetails()
 * lays them over the stored row or a blank account, and the account helper writes the result. A
 * successful write keeps the stored account and closes the form with its id; a refused or failed
 * one leaves the form open with a message.
 */
#include "korval_pos/widgets/accounts/account_form.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/l10n/users_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korval {


// One match among type, subtype and fixed account number is enough, so an account below the fixed
// one counts through its own type or subtype. Customer is tested first and wins if a parent
// matches both kinds.
AccountForm::Kind AccountForm::kindOf(const Account& parent)
{
    if (parent.type == QLatin1String("customers") || parent.subType == QLatin1String("customer") ||
        parent.accountNo == QLatin1String(FixedAccountNo::customers))
        return Kind::Customer;
    if (parent.type == QLatin1String("suppliers") || parent.subType == QLatin1String("supplier") ||
        parent.accountNo == QLatin1String(FixedAccountNo::suppliers))
        return Kind::Supplier;
    return Kind::Other;
}

// Other leaves the switch for the return below it, so that return also answers for any value the
// cases don't name. The icon and colour functions are built the same way.
QString AccountForm::accountTypeText(const Account& parent)
{
    const UsersTexts& s = UsersTexts::of();
    switch (kindOf(parent)) {
    case Kind::Customer: return s.accountTypeCustomer();
    case Kind::Supplier: return s.accountTypeSupplier();
    case Kind::Other: break;
    }
    return s.accountTypeOther();
}

QString AccountForm::accountTypeIcon(const Account& parent)
{
    switch (kindOf(parent)) {
    case Kind::Customer: return QStringLiteral("🯅");
    case Kind::Supplier: return QStringLiteral("⌂");
    case Kind::Other: break;
    }
    return QStringLiteral("☰");
}

QColor AccountForm::primaryColor(const Account& parent)
{
    switch (kindOf(parent)) {
    case Kind::Customer: return QColor(0x43, 0xA0, 0x47);  // green 600
    case Kind::Supplier: return QColor(0x1E, 0x88, 0xE5);  // blue 600
    case Kind::Other: break;
    }
    return theme::kPrimary;
}

QColor AccountForm::primaryColorDark(const Account& parent)
{
    switch (kindOf(parent)) {
    case Kind::Customer: return QColor(0x2E, 0x7D, 0x32);  // green 800
    case Kind::Supplier: return QColor(0x15, 0x65, 0xC0);  // blue 800
    case Kind::Other: break;
    }
    return theme::kPrimaryDark;
}

// The base class is initialised before the members, so its arguments can still read parent and
// account. Both are then moved from, and the body must use m_parent and m_edited instead.
AccountForm::AccountForm(AppProvider& app, AccountHelper& accounts, Account parent, std::optional<Account> account,
                         QWidget* parent_)
    : FormFrame(QStringLiteral("accountForm"),
                {.icon = account ? QStringLiteral("✎") : accountTypeIcon(parent), .primary = primaryColor(parent),
                 .primaryDark = primaryColorDark(parent), .scrolls = true},
                parent_),
      m_app(app), m_accounts(accounts), m_parent(std::move(parent)), m_edited(std::move(account))
{
    setMinimumWidth(500);
    setMaximumWidth(600);
    setMaximumHeight(550);
    QWidget* body = contentWidget();

    auto* parentCard = new QWidget(body);
    parentCard->setObjectName(QStringLiteral("accountParentCard"));
    parentCard->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card's object, so the border and tint stay off the labels inside it.
    // The fill is the kind's colour at 0.08 opacity and the border the same colour at 0.3.
    parentCard->setStyleSheet(QStringLiteral("#accountParentCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                  .arg(theme::css(primaryColor(m_parent), 0.08),
                                       theme::css(primaryColor(m_parent), 0.3)));
    auto* parentRow = new QHBoxLayout(parentCard);
    // The card shows the kind's icon even in an edit, where the frame itself shows the pencil.
    auto* parentIcon = new QLabel(accountTypeIcon(m_parent), parentCard);
    auto* parentTexts = new QVBoxLayout();
    parentTexts->setSpacing(0);
    m_parentLabel = new QLabel(parentCard);
    m_parentLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: #757575; background: transparent;"));
    m_parentName = new QLabel(parentCard);
    m_parentName->setStyleSheet(QStringLiteral("font-weight: 600; background: transparent;"));
    parentTexts->addWidget(m_parentLabel);
    parentTexts->addWidget(m_parentName);
    parentRow->addWidget(parentIcon);
    parentRow->addLayout(parentTexts, 1);
    content()->addWidget(parentCard);

    // Two columns: name, address and credit limit span both, while phone and tax number share rows
    // 3 and 4. Each error label has a row of its own under its field.
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    m_nameLabel = new QLabel(body);
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("accountName"));
    m_nameError = makeFieldError(body);
    grid->addWidget(m_nameLabel, 0, 0, 1, 2);
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(m_nameError, 2, 0, 1, 2);
    m_phoneLabel = new QLabel(body);
    m_phone = new QLineEdit(body);
    m_phone->setObjectName(QStringLiteral("accountPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_taxNoLabel = new QLabel(body);
    m_taxNo = new QLineEdit(body);
    m_taxNo->setObjectName(QStringLiteral("accountTaxNo"));
    // Digits only, with no set length; the star also accepts an empty field, as the tax number is
    // optional.
    m_taxNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_taxNo));
    grid->addWidget(m_phoneLabel, 3, 0);
    grid->addWidget(m_phone, 4, 0);
    grid->addWidget(m_taxNoLabel, 3, 1);
    grid->addWidget(m_taxNo, 4, 1);
    m_addressLabel = new QLabel(body);
    m_address = new QPlainTextEdit(body);
    m_address->setObjectName(QStringLiteral("accountAddress"));
    followReadingSide(m_address);
    // Tab moves on to the next field instead of typing a tab into the address.
    m_address->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels: a line spacing of 18 gives 52.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 2 + 16);
    grid->addWidget(m_addressLabel, 5, 0, 1, 2);
    grid->addWidget(m_address, 6, 0, 1, 2);
    m_creditLimitLabel = new QLabel(body);
    auto* creditRow = new QHBoxLayout();
    m_creditLimit = new NumberField(NumberRule::amount(), body);
    // A new account starts with a limit already filled in, so it isn't stopped as blank if the
    // user leaves the field alone.
    m_creditLimit->setText(QStringLiteral("0.00"));
    m_creditLimit->setObjectName(QStringLiteral("accountCreditLimit"));
    m_creditLimit->setFixedWidth(250);
    creditRow->addWidget(m_creditLimit);
    creditRow->addWidget(new CurrencyText(std::nullopt, 14, QFont::Bold, body));
    creditRow->addStretch(1);
    m_creditLimitError = makeFieldError(body);
    showNumberFaults(m_creditLimit, m_creditLimitError);
    grid->addWidget(m_creditLimitLabel, 7, 0, 1, 2);
    grid->addLayout(creditRow, 8, 0, 1, 2);
    grid->addWidget(m_creditLimitError, 9, 0, 1, 2);
    content()->addLayout(grid);
    content()->addStretch(1);
    for (QLineEdit* field : {m_name, m_phone, m_taxNo}) followTextDirection(field);

    saveButton()->setObjectName(QStringLiteral("accountSave"));
    saveButton()->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                               " min-height: 36px; font-weight: bold; }"
                                               "QPushButton:disabled { background: #BDBDBD; }")
                                    .arg(theme::css(primaryColor(m_parent))));
    connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });
    // Filled from the copy handed in, with missing optional values shown as empty fields. The
    // stored row is read again only when saving.
    if (m_edited) {
        m_name->setText(m_edited->name);
        m_phone->setText(m_edited->phone.value_or(QString()));
        m_taxNo->setText(m_edited->taxNo.value_or(QString()));
        m_address->setPlainText(m_edited->address.value_or(QString()));
        m_creditLimit->setValue(m_edited->creditLimit);
    }
    retranslate();
}

QString AccountForm::nameError() const { return fieldErrorText(m_nameError); }
QString AccountForm::creditLimitError() const { return fieldErrorText(m_creditLimitError); }

// Sets only the wording and the parent's name, never the field values, so running it again keeps
// what the user has typed. It needs every label to exist, which is why the constructor calls it
// last.
void AccountForm::retranslate()
{
    const UsersTexts& s = UsersTexts::of();
    setFrameTexts((m_edited ? s.accountFormUpdatePrefix() : s.accountFormAddPrefix()) + accountTypeText(m_parent),
                  QStringLiteral("✔ ") + (m_edited ? s.update() : s.save()));
    m_parentLabel->setText(s.accountParent());
    m_parentName->setText(isolated(m_parent.name));
    m_nameLabel->setText(s.nameLabel() + QStringLiteral(" *"));
    m_phoneLabel->setText(s.phone());
    m_taxNoLabel->setText(s.taxNo());
    m_addressLabel->setText(s.address());
    m_address->setPlaceholderText(s.accountAddressHint());
    m_creditLimitLabel->setText(s.accountCreditLimit() + QStringLiteral(" *"));
}

// Both fields are checked before returning, so the user sees both errors at once. The result is
// read from the error labels: isHidden() tells whether a label itself was hidden, where
// isVisible() would also be false whenever the form is not on screen.
bool AccountForm::validate()
{
    const UsersTexts& s = UsersTexts::of();
    // A name of spaces alone counts as empty, in line with the trimming in typedDetails().
    showFieldError(m_nameError, m_name->text().trimmed().isEmpty() ? s.accountNameRequired() : QString());
    const NumberReading limit = m_creditLimit->reading();
    showFieldError(m_creditLimitError,
                   limit.fault == NumberFault::Blank ? s.accountCreditLimitRequired() : m_creditLimit->missingText());
    return m_nameError->isHidden() && m_creditLimitError->isHidden();
}

Account AccountForm::typedDetails() const
{
    Account details;
    if (m_edited) {
        // The stored row, not the copy the list showed: the postings made since then
        // and the fields this form does not show stay as they are.
        const std::optional<Account> stored = m_edited->id ? m_accounts.findAccount(*m_edited->id) : std::nullopt;
        // Without an id, or when the row is no longer found, the copy handed in is the base.
        details = stored.value_or(*m_edited);
    }
    const QString address = m_address->toPlainText().trimmed();
    details.name = m_name->text().trimmed();
    details.phone = m_phone->text().trimmed();
    details.creditLimit = m_creditLimit->value().value_or(0);
    details.taxNo = m_taxNo->text().trimmed();
    // An address of only spaces or line breaks is stored as none, not as an empty text.
    details.address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    return details;
}

void AccountForm::save()
{
    // A second call while a save is running ends here, before the fields are checked again.
    if (isSaving() || !validate()) return;
    // The write needs a signed-in user to act for. This is settled before beginSaving(), so the
    // early return has no saving state to undo.
    const std::optional<User> actor = m_app.user();
    if (!actor) {
        showSaveFailed(ShellTexts::of().signInFirst());
        return;
    }
    beginSaving();
    // The callback hands its result out through these two: the saved account or the reason for
    // refusal. If the guard reports failure, both may be empty.
    std::optional<Account> stored;
    std::optional<Refusal> refused;
    const bool written = guardData([&] {
        // A new account is numbered under the parent by the write itself.
        const Outcome<Account> saved = m_edited ? m_accounts.updateAccount(*actor, typedDetails())
                                                : m_accounts.createChildAccount(*actor, m_parent, typedDetails());
        if (saved) stored = *saved;
        else refused = saved.refusal();
    });
    // Ends the saving state before any of the returns below, so a refused or failed write doesn't
    // leave the form stuck in it.
    endSaving();
    // A form already closing shows no message and isn't closed a second time, even if the write
    // succeeded.
    if (isClosing()) return;
    if (!written || refused) {
        // A refusal is shown in its own words; a write that failed without one passes an empty
        // text.
        showSaveFailed(refused ? refusalText(*refused) : QString());
        return;
    }
    if (!stored) return;
    // Kept before closing, so the account is already in place for whatever reacts to the close.
    m_stored = stored;
    closeSaved(QVariant::fromValue(stored->id.value_or(QString())));
}

}  // namespace korval
