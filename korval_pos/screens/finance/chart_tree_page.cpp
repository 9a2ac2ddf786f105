/*
 * Joins the accounts cache, the tree view and the account dialogs. rebuild reads the ledger into
 * the model and picks the tree or the empty state; it runs at construction, on show, when the app
 * state changes and after a dialog closes. The view's signals carry a row number, which is turned
 * into an account at once and handed to the matching dialog.
 */
#include "korval_pos/screens/finance/chart_tree_page.h"

#include "korval_pos/l10n/chart_texts.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/finance/chart_tree_model.h"
#include "korval_pos/screens/finance/chart_tree_view.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/accounts/add_account_dialog.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/page.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

AccountsTreePage::AccountsTreePage(AppContext& context, const Stores& stores, QWidget* parent)
    : QWidget(parent), m_context(context), m_ledger(stores.ledger), m_accounts(stores.accounts),
      m_writer(stores.accounts, stores.journalEntries, stores.counters)
{
    setObjectName(QStringLiteral("accountsTreePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_model = new ChartTreeModel(this);
    m_view = new ChartTreeView(m_model, m_stack);
    auto* empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("chartEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(QStringLiteral("☷"), empty);
    emptyIcon->setFixedSize(80, 80);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setStyleSheet(QStringLiteral("font-size: 40px; color: #00897B; background: #E0F2F1; border-radius: 16px;"));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(empty);
    m_emptyText->setStyleSheet(QStringLiteral("font-size: 15px; color: #616161;"));
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    // The order matters: the tree becomes index 0 and the empty state index 1, the numbers that
    // rebuild and showsEmptyState use.
    m_stack->addWidget(m_view);
    m_stack->addWidget(empty);
    layout->addWidget(m_stack);

    // The row is looked up as the signal arrives, while it still matches the model; a later
    // rebuild can give the same number to another account.
    connect(m_view, &ChartTreeView::addRequested, this,
            [this](int row) { showAddSubAccountDialog(m_model->accountAt(row)); });
    connect(m_view, &ChartTreeView::editRequested, this, [this](int row) { editAccount(m_model->accountAt(row)); });
    connect(m_view, &ChartTreeView::deleteRequested, this,
            [this](int row) { confirmDeleteAccount(m_model->accountAt(row)); });
    connect(&m_context.app, &AppProvider::changed, this, [this] { rebuild(); });
    // Both calls need the model, the view and the empty label, so they come after all widgets
    // exist.
    retranslate();
    rebuild();
}

// False when nobody is signed in, so the tree can then be read but not changed.
bool AccountsTreePage::keepsChart() const
{
    const std::optional<User>& user = m_context.app.user();
    return user && user->roles.contains(QStringLiteral("bonds"));
}

bool AccountsTreePage::showsEmptyState() const { return m_stack->currentIndex() == 1; }

void AccountsTreePage::retranslate()
{
    m_emptyText->setText(ChartTexts::of().noAccountsFound());
    // The rows are painted by the delegate, not held in labels, so a repaint is enough to refresh
    // them.
    m_view->viewport()->update();
}

void AccountsTreePage::rebuild()
{
    // Read before setAccounts resets the model and put back at the end. The scroll bar limits the
    // value to its range, so a chart that became shorter ends at its last position.
    const int scrolled = m_view->verticalScrollBar()->value();
    m_view->setWritable(keepsChart());
    m_model->setAccounts(m_ledger.accounts());
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
    m_view->verticalScrollBar()->setValue(scrolled);
}

void AccountsTreePage::showEvent(QShowEvent* event)
{
    // Sales and vouchers move balances while the page is away.
    rebuild();
    QWidget::showEvent(event);
}

void AccountsTreePage::showAddSubAccountDialog(const Account& account)
{
    // The clicked account is the parent here, and nullopt stands where editAccount passes the
    // account being edited.
    auto* dialog = new AddAccountDialog(m_context.app, m_accounts, m_writer, account, std::nullopt, m_ledger.accounts());
    QPointer<AccountsTreePage> self(this);
    m_context.modals.open(dialog, [self](const QVariant& result) {
        // Reloads only when the dialog closed with a result, unlike edit and delete, which reload
        // either way. The QPointer is null if the page was destroyed while the dialog was open.
        if (self && result.isValid()) self->rebuild();
    });
}

void AccountsTreePage::editAccount(const Account& account)
{
    // A parent the cache does not hold: the account stands for it and keeps its number.
    Account parent = account;
    // An account without a parent number also stands in as its own parent. With parent number 12,
    // the cached account 12 is used if there is one.
    if (account.parentNo)
        if (const auto cached = m_ledger.accountByNo(*account.parentNo)) parent = *cached;
    auto* dialog = new AddAccountDialog(m_context.app, m_accounts, m_writer, parent, account, m_ledger.accounts());
    QPointer<AccountsTreePage> self(this);
    m_context.modals.open(dialog, [self](const QVariant&) {
        if (self) self->rebuild();
    });
}

void AccountsTreePage::confirmDeleteAccount(const Account& account)
{
    const User actor = m_context.app.user().value_or(User{});
    ChartWriter* writer = &m_writer;
    // The delete callback holds its own copies of the user and the account: the reference passed
    // in points into the model's accounts, which a rebuild replaces while the alert is open.
    auto* alert = new DeleteAlert(
        account.name, [writer, actor, account] { return writer->deleteAccount(actor, account); }, nullptr,
        [](const Refusal& refusal, const RefusalTexts& texts) -> QString {
            const ChartTexts& s = ChartTexts::of(texts);
            // Turns the refusals that concern the chart into its own wording; other codes give an
            // empty string.
            switch (refusal.code) {
            case RefusalCode::AccountHasBalance: return s.deleteHasBalance();
            case RefusalCode::AccountHasChildren: return s.deleteHasChildren();
            case RefusalCode::AccountInUse: return s.deleteHasPostings();
            case RefusalCode::MissingRole: return texts.actionNotPermitted();
            default: return {};
            }
        });
    QPointer<AccountsTreePage> self(this);
    m_context.modals.open(alert, [self](const QVariant&) {
        if (self) self->rebuild();
    });
}

}  // namespace korval
