/*
 * Shows the employees one page at a time in a table and opens the form that adds or edits one.
 * PagedListState turns search, sort and paging into a query; the loader in the constructor reads
 * that query through the account helper and returns a step that puts the rows into the model,
 * which calls buildRow for them. The "bonds" role, asked through mayWrite, sets the state of the
 * add and edit buttons and is asked again when the form is opened. A refused read is remembered in
 * m_refused, so that the empty view gives the reason instead of inviting a first entry.
 */
#include "korval_pos/screens/finance/employees_page.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/people_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/widgets/accounts/employee_form.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace korval {

namespace {

const QColor kEmployeeSalary{0x2E, 0x7D, 0x32};
const QColor kEmployeeBalanceUp{0x15, 0x65, 0xC0};
const QColor kEmployeeBalanceDown{0xC6, 0x28, 0x28};
const QColor kEmployeeAdvance{0xEF, 0x6C, 0x00};
const QColor kEmployeeNone{0x9E, 0x9E, 0x9E};

// The order here, the Column enum in the header and the cells in buildRow must agree, since cells
// are matched to columns by position alone. The texts are fetched on each call, so retranslate
// gets the new headings by calling this again.
std::vector<ListColumn> employeeColumns()
{
    const PeopleTexts& s = PeopleTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.idCardNumber(), 2, Qt::AlignCenter},
            {s.nameLabel(), 3, Qt::AlignLeading},
            {s.salary(), 2, Qt::AlignCenter},
            {s.balance(), 2, Qt::AlignCenter},
            {s.advance(), 2, Qt::AlignCenter},
            {s.advanceBalance(), 2, Qt::AlignCenter},
            {kit.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}};
}

QString employeeAmount(double value) { return isolated(DoubleActions::formatCurrency(value)); }

// The value is rounded before its sign is tested, so a tiny negative remainder that rounds to zero
// is not painted as a debt. A balance of -250 gets the down colour; 0 and 250 get the up colour.
QColor employeeBalanceColour(double value) { return roundMoney(value) < 0 ? kEmployeeBalanceDown : kEmployeeBalanceUp; }

}  // namespace

// The callbacks given to the model and the frame reach m_list and the rows through this, so they
// may be set up before m_list exists, but must not run until the body has assigned it.
EmployeesPage::EmployeesPage(AppContext& context, AccountHelper& accounts, const Ledger& ledger, QWidget* parent)
    : QWidget(parent), m_context(context), m_accounts(accounts), m_ledger(ledger),
      m_model(new RecordTableModel<Employee>(employeeColumns(), [this](const Employee& e, int) { return buildRow(e); },
                                             this)),
      m_frame(context, this, m_model, QStringLiteral("👪"), [this](const QString& text) { m_list->setText(text); },
              [this] { openForm(std::nullopt); })
{
    // A tab of the finance centre, under the centre's own title bar.
    m_frame.shell->titleBar()->hide();
    m_frame.table->setRowHeight(60);
    // The loader splits a read in two: the outer function queries and yields the total, the inner
    // one touches the widgets. The inner one holds the page through a shared pointer, which keeps
    // the rows alive until it runs and keeps the function copyable. It moves the rows out, so it
    // delivers them once.
    m_list = new PagedListState(
        m_frame.shell, kPageSize,
        [this](const ListQuery& query) {
            // With nobody signed in, a blank User goes to the helper, which leaves the decision
            // about the right to that call.
            Outcome<ListPage<Employee>> read = m_accounts.listEmployees(m_context.app.user().value_or(User{}), query);
            const bool refused = !read;
            // A refused read becomes an empty page, so the table drops the rows of an earlier load
            // rather than keeping them on view.
            auto page = std::make_shared<ListPage<Employee>>(refused ? ListPage<Employee>{} : std::move(*read));
            return PagedListState::Loaded{page->total, [this, page, refused] {
                                              // Must be set before showRights below, which reads
                                              // it to choose the text of the empty view.
                                              m_refused = refused;
                                              m_model->setRecords(std::move(page->rows));
                                              showRights();
                                          }};
        },
        {}, this);
    // The salary sorts go through the general amount choices. The options come from a function, so
    // their labels are looked up again whenever the chips are built.
    m_list->setSortOptions([] {
        const PeopleTexts& s = PeopleTexts::of();
        std::vector<ListFilterChip::Option> options = PagedListState::sortOptions();
        options.push_back(sortOption(s.salaryHighToLow(), SortChoice::AmountDesc));
        options.push_back(sortOption(s.salaryLowToHigh(), SortChoice::AmountAsc));
        return options;
    });
    // Needs m_list, whose chips it rebuilds, and so comes after the list is made; it also puts the
    // texts and button states in place before the first load.
    retranslate();
    m_list->load();
}

bool EmployeesPage::mayWrite() const
{
    const std::optional<User>& me = m_context.app.user();
    return me && me->roles.contains(QStringLiteral("bonds"));
}

// The rows are rebuilt as well as the headings, because their cells carry translated text such as
// the "not available" mark and the tooltips. showRights comes last: after a refused load it has to
// replace the ordinary empty texts set a few lines above.
void EmployeesPage::retranslate()
{
    const PeopleTexts& s = PeopleTexts::of();
    m_frame.setTexts(s.employeesTitle(), s.addEmployee(), s.employeesTitle());
    m_frame.empty->setTexts(s.employeesTitle(), s.addEmployee());
    m_model->setColumns(employeeColumns());
    m_model->rebuildRows();
    m_list->rebuildChips();
    showRights();
}

// Runs after each load and each language change. It covers both add buttons, the frame's own and
// the one in the empty view; the edit buttons take their state in buildRow instead.
void EmployeesPage::showRights()
{
    const bool writes = mayWrite();
    const QString refused = RefusalTexts::of().actionNotPermitted();
    for (QPushButton* add : {m_frame.add, m_frame.empty->addButton()}) {
        add->setEnabled(writes);
        add->setToolTip(writes ? QString() : refused);
    }
    const PeopleTexts& s = PeopleTexts::of();
    if (m_refused) m_frame.empty->setMessage(refused, QString());
    else m_frame.empty->setTexts(s.employeesTitle(), s.addEmployee());
}

// The salary is kept as the credit limit of the employee's own account, and the advance as the
// credit limit of the advances account. With limits of 3000 and 500 the row shows 3000 under
// salary and 500 under advance. Without an advances account, both advance cells show the grey "not
// available" text.
ListTableRow EmployeesPage::buildRow(const Employee& employee)
{
    const PeopleTexts& s = PeopleTexts::of();
    const Account& own = employee.account;
    const std::optional<Account>& advance = employee.advanceAccount;
    const bool writes = mayWrite();
    return {{
        {.text = own.taxNo ? isolated(*own.taxNo) : s.notAvailable(), .color = theme::kPrimary},
        {.text = isolated(own.name), .color = theme::kPrimaryDark},
        {.text = employeeAmount(own.creditLimit), .color = kEmployeeSalary},
        {.text = employeeAmount(own.balance), .color = employeeBalanceColour(own.balance)},
        advance ? ListCell{.text = employeeAmount(advance->creditLimit), .color = kEmployeeAdvance}
                : ListCell{.text = s.notAvailable(), .color = kEmployeeNone},
        advance ? ListCell{.text = employeeAmount(advance->balance), .color = employeeBalanceColour(advance->balance)}
                : ListCell{.text = s.notAvailable(), .color = kEmployeeNone},
        {.actions = {{.name = QStringLiteral("edit"),
                      .icon = QStringLiteral("✎"),
                      .color = theme::kPrimary,
                      .onPressed = [this, employee] { openForm(employee); },
                      .tooltip = writes ? QStringLiteral("Edit Employee") : RefusalTexts::of().actionNotPermitted(),
                      .enabled = writes}}},
    }};
}

// Without an employee the form adds one; with an employee it edits that one. The right is asked
// again here because the buttons only reflect it as it stood when they were last refreshed.
void EmployeesPage::openForm(std::optional<Employee> employee)
{
    if (!mayWrite()) {
        FloatingMessage::show(this, RefusalTexts::of().actionNotPermitted(), FloatingMessage::Kind::Error);
        return;
    }
    // The page may be destroyed while the form is open. The guarded pointer then turns null and
    // the callback does nothing. A form closed without a result gives an invalid value, and the
    // list is not read again.
    QPointer<EmployeesPage> self(this);
    m_context.modals.open(new EmployeeForm(m_context.app, m_accounts, m_ledger, std::move(employee)),
                          [self](const QVariant& result) {
                              if (self && result.isValid()) self->m_list->load();
                          });
}

}  // namespace korval
