/*
 * Lists the accounts under the customers or the suppliers parent account, with one class serving
 * both through m_party. PagedListState asks the loader for a page and fills the model, which calls
 * buildRow for its cells; the buttons of a row open the edit form or the delete alert, and closing
 * a dialog loads the list again. The parent account comes from the app state and is looked up anew
 * at each use, since without it accounts can be neither listed, added nor edited. Writing needs
 * the role named after the party.
 */
#include "korval_pos/screens/finance/customers_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/people_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QPointer>
#include <QPushButton>

namespace korval {

namespace {

// Text colours for a balance above, below and at zero, chosen in buildRow.
const QColor kPartyBalanceUp{0x2E, 0x7D, 0x32};
const QColor kPartyBalanceDown{0xC6, 0x28, 0x28};
const QColor kPartyBalanceNil{0x75, 0x75, 0x75};

// The order must match the cells buildRow returns. The titles are translated text, so retranslate
// asks for the columns again.
std::vector<ListColumn> partyColumns()
{
    const PeopleTexts& s = PeopleTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.accountColumn(), 2, Qt::AlignLeading},
            {s.phone(), 3, Qt::AlignLeading},
            {s.address(), 2, Qt::AlignLeading},
            {s.financialColumn(), 2, Qt::AlignLeading},
            {kit.actionsLabel(), 1, Qt::AlignCenter, CellKind::Actions}};
}

// "1,234.50 SDG", its digits kept in order inside Arabic.
QString partyAmount(double value)
{
    return isolated(DoubleActions::formatCurrency(value)) + QLatin1Char(' ') + KitTexts::of().currencySign();
}

}  // namespace

CustomersScreen::CustomersScreen(AppContext& context, AccountHelper& accounts, QWidget* parent)
    : CustomersScreen(context, accounts, Party::Customers, parent)
{
}

// m_frame receives m_model, so the model has to be constructed first. The callbacks given to
// m_frame use m_list only when they run, as it is not assigned until the body.
CustomersScreen::CustomersScreen(AppContext& context, AccountHelper& accounts, Party party, QWidget* parent)
    : RoutePage(context, parent), m_accounts(accounts), m_party(party),
      m_model(new RecordTableModel<Account>(partyColumns(), [this](const Account& a, int) { return buildRow(a); }, this)),
      m_frame(context, this, m_model, party == Party::Customers ? QStringLiteral("👪") : QStringLiteral("⌂"),
              [this](const QString& text) { m_list->setText(text); }, [this] { openAddDialog(); })
{
    m_frame.table->setRowHeight(70);
    m_list = new PagedListState(m_frame.shell, kPageSize,
                                PagedListState::into<Account>(m_model, [this](const ListQuery& query) {
                                    // Without the parent in the chart nothing is listed.
                                    const std::optional<Account> parentAccount = this->parentAccount();
                                    // An empty page, so the list still finishes loading and shows
                                    // nothing.
                                    if (!parentAccount) return ListPage<Account>{};
                                    return m_accounts.listChildAccounts(parentAccount->accountNo, query);
                                }),
                                {}, this);
    // Given as a function, so the label of the added choice is looked up in the current language
    // when the options are asked for.
    m_list->setSortOptions([] {
        std::vector<ListFilterChip::Option> options = PagedListState::sortOptions();
        options.push_back(sortOption(PeopleTexts::of().highestBalance(), SortChoice::AmountDesc));
        return options;
    });
    // Connected before the first load, so that its end also updates the add buttons.
    connect(m_list, &PagedListState::loaded, this, [this] { showParentState(); });
    // Needs m_list, whose chips it rebuilds, so it cannot run before the list state exists.
    retranslate();
    m_list->load();
}

std::optional<Account> CustomersScreen::parentAccount() const
{
    return m_party == Party::Customers ? app().customers() : app().suppliers();
}

// Names the role that allows changes to this party's accounts: a user with only "customers" can
// read the suppliers screen's rows but finds their buttons disabled.
QString CustomersScreen::role() const
{
    return m_party == Party::Customers ? QStringLiteral("customers") : QStringLiteral("suppliers");
}

// Shows an error message when it refuses, so it belongs in the answer to a user's action. buildRow
// tests the role itself, as it runs for rows nobody has clicked.
bool CustomersScreen::mayWrite()
{
    const std::optional<User>& me = app().user();
    if (me && me->roles.contains(role())) return true;
    FloatingMessage::show(this, RefusalTexts::of().actionNotPermitted(), FloatingMessage::Kind::Error);
    return false;
}

void CustomersScreen::retranslate()
{
    const PeopleTexts& s = PeopleTexts::of();
    const bool customers = m_party == Party::Customers;
    const QString word = customers ? s.customersTitle() : s.suppliersTitle();
    m_frame.setTexts(word, customers ? s.addCustomer() : s.addSupplier(), word);
    m_frame.empty->setTexts(word, s.add());
    m_model->setColumns(partyColumns());
    // The cells hold translated labels such as the balance and the credit limit, so new column
    // titles alone would leave the rows in the old language.
    m_model->rebuildRows();
    m_list->rebuildChips();
    showParentState();
}

// Hides both ways to add, the one in the frame and the one in the empty state, while the parent is
// unknown. It runs after each load because the parent may have appeared or gone since.
void CustomersScreen::showParentState()
{
    const bool parentKnown = parentAccount().has_value();
    m_frame.add->setVisible(parentKnown);
    m_frame.empty->addButton()->setVisible(parentKnown);
}

ListTableRow CustomersScreen::buildRow(const Account& account)
{
    const PeopleTexts& s = PeopleTexts::of();
    const std::optional<User>& me = app().user();
    const bool writes = me && me->roles.contains(role());
    const QString refused = RefusalTexts::of().actionNotPermitted();

    const QString phoneNo = account.phone.value_or(QString());
    const QString taxNo = account.taxNo.value_or(QString());
    const QString phone = phoneNo.isEmpty() ? QString() : QStringLiteral("☎ ") + isolated(phoneNo);
    const QString tax = taxNo.isEmpty() ? QString() : QStringLiteral("# ") + s.tax() + QStringLiteral(": ") + isolated(taxNo);
    // Without a phone the tax number takes the first line.
    const ListCell phoneCell = phone.isEmpty() ? ListCell{.text = tax} : ListCell{.text = phone, .detail = tax};

    // The colour follows the rounded balance, so a tiny remainder that rounds to 0 is grey, not
    // green or red.
    const double balance = roundMoney(account.balance);
    const QColor balanceColour = balance > 0 ? kPartyBalanceUp : balance < 0 ? kPartyBalanceDown : kPartyBalanceNil;

    std::vector<ListActionIcon> actions;
    // The edit form needs the parent account, so without one there is no edit action to offer.
    if (parentAccount()) {
        actions.push_back({.name = QStringLiteral("edit"),
                           .icon = QStringLiteral("✎"),
                           .color = theme::kPrimary,
                           .onPressed = [this, account] { openEditDialog(account); },
                           .tooltip = writes ? QStringLiteral("Edit") : refused,
                           .enabled = writes});
    } else {
        // A default action fills the place of edit, which keeps delete second in the list.
        actions.push_back({});
    }
    // Offered even without the parent, which deleting does not use. Without the role the button is
    // disabled and its tooltip gives the refusal.
    actions.push_back({.name = QStringLiteral("delete"),
                       .icon = QStringLiteral("🗑"),
                       .color = theme::kError,
                       .onPressed = [this, account] { confirmDelete(account); },
                       .tooltip = writes ? QStringLiteral("Delete") : refused,
                       .enabled = writes});
    // One cell for each of the columns in partyColumns, in the same order.
    return {{
        {.text = isolated(account.name), .detail = isolated(account.accountNo), .color = theme::kPrimaryDark},
        phoneCell,
        {.text = account.address.value_or(QString())},
        {.text = s.balance() + QStringLiteral(" : ") + partyAmount(account.balance),
         .detail = s.creditLimit() + QStringLiteral(": ") + partyAmount(account.creditLimit),
         .color = balanceColour},
        {.actions = std::move(actions)},
    }};
}

void CustomersScreen::openAddDialog()
{
    const std::optional<Account> parent = parentAccount();
    // The parent is tested first, so a missing one ends the call silently and the refusal message
    // appears only for a missing role. The role is checked again here because it may have changed
    // since the buttons were drawn.
    if (!parent || !mayWrite()) return;
    QPointer<CustomersScreen> self(this);
    context().modals.open(new AccountForm(app(), m_accounts, *parent), [self](const QVariant&) {
        // Loads again whatever the result was. The QPointer is null if the screen was destroyed
        // while the form was open.
        if (self) self->m_list->load();
    });
}

void CustomersScreen::openEditDialog(const Account& account)
{
    const std::optional<Account> parent = parentAccount();
    if (!parent || !mayWrite()) return;
    QPointer<CustomersScreen> self(this);
    // The account as last argument makes this an edit; openAddDialog leaves it out.
    context().modals.open(new AccountForm(app(), m_accounts, *parent, account), [self](const QVariant&) {
        if (self) self->m_list->load();
    });
}

void CustomersScreen::confirmDelete(const Account& account)
{
    if (!mayWrite()) return;
    QPointer<CustomersScreen> self(this);
    // A reference to the helper itself, so the delete callback does not reach it through the
    // screen, which may be gone by then.
    AccountHelper& accounts = m_accounts;
    // Copied when the alert opens: the deletion is made in the name of the user who asked for it,
    // even if the app's user changes meanwhile.
    const std::optional<User> me = app().user();
    context().modals.open(new DeleteAlert(account.name,
                                          [&accounts, account, me] {
                                              // The store judges by the stored account and roles.
                                              return accounts.deleteAccount(me.value_or(User{}), account);
                                          }),
                          [self](const QVariant&) {
                              if (self) self->m_list->load();
                          });
}

}  // namespace korval
