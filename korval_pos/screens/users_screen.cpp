/*
 * Lists the users from the database a page at a time and builds each table row out of widgets.
 * Search field, m_sort and m_page decide what loadData() reads into m_rows and m_total; rebuild()
 * then draws those members without touching the database. A changed search or sort goes back to
 * page 1, while the paginator changes only the page. Closing the form or the delete dialog calls
 * loadData() again, so the list follows what was stored.
 */
#include "korval_pos/screens/users_screen.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/data_guard.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/app_search_field.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/delete_alert.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/modal_host.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/user_form.h"
#include "korval_pos/widgets/user_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// The sort chip's values are the ORDER BY texts; only these reach the query.
std::optional<SqlText> orderFor(const QString& sort)
{
    if (sort == QLatin1String("id ASC")) return SqlText("id ASC");
    if (sort == QLatin1String("name ASC")) return SqlText("name ASC");
    if (sort == QLatin1String("name DESC")) return SqlText("name DESC");
    // Every other text, the empty one included, lists the highest id first, so the result always
    // holds an order.
    return SqlText("id DESC");
}

// The widths 3, 2, 2, 2, 1, 2 are repeated by the cells in buildRow(); change both together or the
// cells no longer line up with their headings.
std::vector<ListColumn> userColumns()
{
    const S& s = S::of();
    return {{s.nameLabel(), 3, Qt::AlignCenter},      {QStringLiteral("Username"), 2, Qt::AlignCenter},
            {s.password(), 2, Qt::AlignCenter},       {s.privileges(), 2, Qt::AlignCenter},
            {QStringLiteral("Status"), 1, Qt::AlignCenter}, {s.actionsLabel(), 2, Qt::AlignCenter}};
}

QLabel* centred(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // Labels guess the format by default, so a username holding markup such as <b> would be
    // rendered instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// A short text in a rounded box tinted with its colour, centred in its cell.
QWidget* badgeCell(const QString& text, const QColor& colour, const QString& name)
{
    auto* cell = new QWidget();
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    auto* badge = new QLabel(text, cell);
    // The name tells the two badges of a row apart, "status" and "roleCount", when a child widget
    // is looked up.
    badge->setObjectName(name);
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    // Maximum lets the box shrink but not grow past its text, so the tint does not spread over a
    // wide cell.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // One colour serves three times: full for the text, at 0.12 for the fill and at 0.35 for the
    // border.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 10px;"
                                        " padding: 2px 10px; font-size: 12px; font-weight: 600; }")
                             .arg(theme::css(colour), theme::css(colour, 0.12), theme::css(colour, 0.35)));
    row->addWidget(badge, 0, Qt::AlignCenter);
    return cell;
}

}  // namespace

// Creates the widgets first and fills in their texts through retranslate(), which uses nearly all
// of them and so must come after the shell and table are made.
UsersScreen::UsersScreen(AppContext& context, QWidget* parent) : RoutePage(context, parent)
{
    const S& s = S::of();
    m_search = new AppSearchField(s.searchHint(), [this](const QString&) {
        // Matches are counted from the first page again; a later page might not exist for the new
        // text.
        m_page = 1;
        loadData();
    });
    m_totalBox = new QLabel();
    m_add = new QPushButton();
    m_add->setFixedHeight(48);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    m_bar = new ListFilterBar(m_search, {}, m_add, 3);
    m_addFromEmpty = new QPushButton();
    connect(m_addFromEmpty, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    m_empty = new ListEmptyState(QStringLiteral("👪"), QString(), m_addFromEmpty);
    m_table = new ListTable(userColumns(), m_empty);
    m_shell = new ListPageShell(context, s.usersTitle(), m_bar, m_table);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    retranslate();
    // The read is left to the event loop, so the screen is fully constructed by then; it is
    // dropped if the screen goes first.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

// Draws the new language over the rows in m_rows. The cells carry translated tooltips, so
// rebuild() must follow; no query is needed.
void UsersScreen::retranslate()
{
    const S& s = S::of();
    m_shell->setTitle(s.usersTitle());
    m_search->setHint(s.searchHint());
    m_add->setText(QStringLiteral("+  ") + s.addUser());
    m_addFromEmpty->setText(s.addUser());
    m_empty->setMessage(s.isEnglish() ? QStringLiteral("No ") + s.usersTitle() + QStringLiteral(" found")
                                      : QStringLiteral("لم يتم العثور على ") + s.usersTitle());
    m_table->setColumns(userColumns());
    rebuildChips();
    rebuild();
}

// Makes the sort menu and total label anew. Each option carries its ORDER BY text as value, which
// comes back to setSort(), and m_sort marks the one in force.
void UsersScreen::rebuildChips()
{
    const S& s = S::of();
    std::vector<ListFilterChip::Option> options = idSortOptions();
    options.push_back({s.nameAZ(), QStringLiteral("name ASC")});
    options.push_back({s.nameZA(), QStringLiteral("name DESC")});
    m_totalBox = new QLabel(s.totalPrefix() + QString::number(m_total));
    m_totalBox->setStyleSheet(QStringLiteral("padding: 0 12px; font-weight: 600;"));
    m_bar->setFilters({ListFilterChip::menu(QStringLiteral("⇅"), options, [this](const QVariant& v) { setSort(v.toString()); }, m_sort),
                       m_totalBox});
}

// Stores the text as given; orderFor() maps it to a permitted order when the query is made.
void UsersScreen::setSort(const QString& orderBy)
{
    m_sort = orderBy;
    m_page = 1;
    // The chip that called this is replaced after its menu has finished.
    QTimer::singleShot(0, this, [this] {
        rebuildChips();
        loadData();
    });
}

// Draws the loading state, reads rows and total, then draws the result. Both reads share one
// filter, so the total counts the matches on all pages and the paginator fits the search.
void UsersScreen::loadData()
{
    m_loading = true;
    rebuild();
    const QString text = m_search->text();
    Filter filter;
    // An empty search leaves the filter empty, so all users are listed. Otherwise the text is
    // bound twice, once per column. The ESCAPE clause makes the backslash the escape character: a
    // % or _ after one stands for itself.
    if (!text.isEmpty())
        filter = Filter(SqlText("name LIKE ? ESCAPE '\\' OR username LIKE ? ESCAPE '\\'"), {likeContains(text), likeContains(text)});
    guardData([&] {
        UserHelper& users = *app().database().userHelper;
        // Page 1 starts at offset 0 and page 3 skips two full pages. If this call throws, m_rows
        // and m_total both still hold the previous read.
        m_rows = users.findUsers(filter, Page{.limit = kPageSize, .offset = (m_page - 1) * kPageSize, .orderBy = orderFor(m_sort)});
        m_total = users.countUsers(filter);
    });
    m_loading = false;
    m_totalBox->setText(S::of().totalPrefix() + QString::number(m_total));
    rebuild();
}

// Redraws from the members alone. The paginator is taken away while loading or when there are no
// rows, updated if one is in place, and created otherwise.
void UsersScreen::rebuild()
{
    m_table->setRows<User>(m_rows, [this](const User& u, int i) { return buildRow(u, i); }, m_loading);
    if (m_loading || m_rows.empty()) {
        m_shell->setPaginator(nullptr);
        return;
    }
    const int pages = Paginator::pageCount(static_cast<int>(m_total), kPageSize);
    if (Paginator* bar = m_shell->paginator()) {
        bar->setState(m_page, pages, static_cast<int>(m_total));
        return;
    }
    m_shell->setPaginator(new Paginator(m_page, pages, static_cast<int>(m_total), [this](int page) {
        m_page = page;
        // Deferred because loadData() removes the paginator, and this callback still belongs to
        // it.
        QTimer::singleShot(0, this, [this] { loadData(); });
    }));
}

// Builds one row of cell widgets in the order of userColumns(). The icon callbacks keep a copy of
// the user, as m_rows is replaced by the next read.
QWidget* UsersScreen::buildRow(const User& user, int index)
{
    const std::optional<User>& me = app().user();
    auto* nameCell = new QWidget();
    auto* nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 0, 0);
    // The box shows the first letter in upper case, or "U" for an empty name, where at(0) would be
    // out of range.
    auto* initial = centred(user.name.isEmpty() ? QStringLiteral("U") : QString(user.name.at(0)).toUpper(),
                            QStringLiteral("color: white; border-radius: 6px; background: %1;").arg(theme::css(theme::kPrimary)));
    initial->setFixedSize(28, 28);
    auto* name = new QLabel();
    // Shortened to 160 pixels first and isolated afterwards, so the cut cannot take off what
    // isolated() adds around the name.
    name->setText(isolated(name->fontMetrics().elidedText(user.name, Qt::ElideRight, 160)));
    nameRow->addWidget(initial);
    nameRow->addWidget(name, 1);

    const bool admin = roles::isAdministrator(user);
    auto* actions = new QWidget();
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    // Together with the stretch after the icons this centres them, whether the row has one icon or
    // two.
    actionRow->addStretch(1);
    auto* edit = new ListActionIcon(QStringLiteral("✎"), theme::kPrimary, [this, user] { openForm(user); }, QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    // With nobody signed in the test stops at `me` and the icon stays disabled.
    edit->button()->setEnabled(me && roles::canManage(*me, user));
    actionRow->addWidget(edit);
    // Administrators get no delete icon at all; for other users it is there but may be disabled.
    if (!admin) {
        // One's own row says why its delete mark does not answer.
        const bool own = me && me->id && user.id && *me->id == *user.id;
        auto* remove = new ListActionIcon(QStringLiteral("🗑"), theme::kError, [this, user] { confirmDelete(user); },
                                          own ? S::of().cannotDeleteOwnAccount() : QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("delete"));
        remove->button()->setEnabled(me && roles::canDelete(*me, user));
        actionRow->addWidget(remove);
    }
    actionRow->addStretch(1);

    QWidget* status = badgeCell(admin ? QStringLiteral("ADMIN") : QStringLiteral("USER"),
                                admin ? QColor(0xEF, 0x6C, 0x00) : QColor(0x2E, 0x7D, 0x32), QStringLiteral("status"));
    QWidget* count = badgeCell(QString::number(user.roles.size()), theme::kPrimary, QStringLiteral("roleCount"));
    return new ListTableRow(index,
                            {{nameCell, 3},
                             {centred(isolated(QStringLiteral("@") + user.username), QStringLiteral("color: %1;").arg(theme::css(theme::kPrimary))), 2},
                             {centred(QStringLiteral("🔒 ••••••••")), 2},
                             {count, 2},
                             {status, 1},
                             {actions, 2}},
                            {}, 48);
}

// An empty user opens the form for adding, a filled one for editing. The modal may outlive this
// screen, hence the guarded pointer tested before the reload.
void UsersScreen::openForm(std::optional<User> user)
{
    QPointer<UsersScreen> self(this);
    context().modals.open(new UserForm(app(), std::move(user)), [self](const QVariant&) {
        if (self) self->loadData();
    });
}

void UsersScreen::confirmDelete(const User& user)
{
    QPointer<UsersScreen> self(this);
    DatabaseService& database = app().database();
    const std::optional<User> me = app().user();
    context().modals.open(new DeleteAlert(user.name,
                                          [&database, user, me] {
                                              // Checked again here: the list may be older than the roles.
                                              if (!me || !roles::canDelete(*me, user) || roles::isAdministrator(user))
                                                  return false;
                                              // The helper is looked up only when the deletion is
                                              // confirmed. The dialog is told true only if at
                                              // least one row was deleted.
                                              return database.userHelper->deleteUser(user) > 0;
                                          }),
                          [self](const QVariant&) {
                              if (self) self->loadData();
                          });
}

}  // namespace korval
