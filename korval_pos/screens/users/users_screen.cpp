/*
 * Shows the users a page at a time in a table, with search, sort and dialogs for adding, editing
 * and deleting. m_query holds the search text, sort and page; the search field, the sort chip and
 * the paginator change it and then call loadData(). That reads one page through the user helper,
 * hands the records to the model, which calls buildRow() for the cells, and lets showPage() fit
 * the paginator. Texts are set in retranslate(), which redraws the records already held without
 * reading them again.
 */
#include "korval_pos/screens/users/users_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/users_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/users/user_form.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

namespace {

// Badge colours of the status column: this one for administrators, the next for all other users.
const QColor kAdminColour{0xEF, 0x6C, 0x00};
const QColor kUserColour{0x2E, 0x7D, 0x32};

// The order must match both the Column enum and the cells of buildRow(), since cells are placed by
// position. Built anew on each call so that the headings follow the current language.
std::vector<ListColumn> userColumns()
{
    const UsersTexts& s = UsersTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.nameLabel(), 3, Qt::AlignCenter, CellKind::Avatar, Qt::AlignLeading},
            {s.usernameLabel(), 2, Qt::AlignCenter},
            {s.password(), 2, Qt::AlignCenter},
            {s.privileges(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.statusColumn(), 1, Qt::AlignCenter, CellKind::Pill},
            {kit.actionsLabel(), 2, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

// Most widgets are made without text; retranslate() fills them in at the end, so it may run only
// once they all exist.
UsersScreen::UsersScreen(AppContext& context, UserHelper& users, QWidget* parent)
    : RoutePage(context, parent), m_users(users)
{
    const UsersTexts& s = UsersTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    m_search = new AppSearchField(kit.searchHint(), [this](const QString&) {
        // A new search starts at page 1: from page 5, a text matching three users would otherwise
        // ask for rows past the last match.
        m_query.page = 1;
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
    m_model = new RecordTableModel<User>(userColumns(), [this](const User& u, int) { return buildRow(u); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(48);
    m_shell = new ListPageShell(context, s.usersTitle(), m_bar, m_table);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shell);
    retranslate();
    // The first read waits for the event loop, so the constructor returns before the store is
    // asked. With `this` as context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

void UsersScreen::retranslate()
{
    const UsersTexts& s = UsersTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    m_shell->setTitle(s.usersTitle());
    m_search->setHint(kit.searchHint());
    m_add->setText(QStringLiteral("+  ") + s.addUser());
    m_addFromEmpty->setText(s.addUser());
    // The title stands inside the English sentence but at the end of the Arabic one, so the two
    // are joined differently.
    m_empty->setMessage(s.isEnglish() ? QStringLiteral("No ") + s.usersTitle() + QStringLiteral(" found")
                                      : QStringLiteral("لم يتم العثور على ") + s.usersTitle());
    m_model->setColumns(userColumns());
    // Badges and tooltips are translated inside buildRow(), so new headings alone would leave the
    // old language in the cells.
    m_model->rebuildRows();
    rebuildChips();
    showPage();
}

// Replaces the whole set of chips, because their labels and the marked sort are fixed when they
// are made. m_totalBox then points to the new label, the one loadData() must write to.
void UsersScreen::rebuildChips()
{
    const KitTexts& s = KitTexts::of();
    std::vector<ListFilterChip::Option> options = idSortOptions();
    options.push_back(sortOption(s.nameAZ(), SortChoice::NameAsc));
    options.push_back(sortOption(s.nameZA(), SortChoice::NameDesc));
    m_totalBox = new QLabel(s.totalPrefix() + QString::number(m_total));
    m_totalBox->setStyleSheet(QStringLiteral("padding: 0 12px; font-weight: 600;"));
    // The last argument turns the current sort into the same kind of value the options carry, so
    // the menu can mark it; the empty label is thrown away.
    m_bar->setFilters({ListFilterChip::menu(QStringLiteral("⇅"), options,
                                            [this](const QVariant& v) { setSort(sortChoiceOf(v)); },
                                            sortOption({}, m_query.sort).value),
                       m_totalBox});
}

void UsersScreen::setSort(SortChoice sort)
{
    // Sort and page are stored at once, so sort() and currentPage() already give the new values
    // while the redraw is still waiting.
    m_query.sort = sort;
    m_query.page = 1;
    // The chip that called this is replaced after its menu has finished.
    QTimer::singleShot(0, this, [this] {
        rebuildChips();
        loadData();
    });
}

// Runs start to end in one call. The first showPage() puts the table into its loading state and
// takes the paginator away; the second shows the result.
void UsersScreen::loadData()
{
    m_loading = true;
    showPage();
    m_query.text = m_search->text();
    ListPage<User> page;
    // The search text is copied into the query before this read. The page starts out as a fresh
    // local object, so rows of the previous read are never mixed in.
    guardData([&] { page = m_users.listUsers(m_query); });
    m_loading = false;
    m_total = page.total;
    m_model->setRecords(std::move(page.rows));
    m_totalBox->setText(KitTexts::of().totalPrefix() + QString::number(m_total));
    showPage();
}

// Fits the table and paginator to the current state. While loading, or with no rows, there is no
// paginator; otherwise an existing one is updated and a new one made only if none is there.
void UsersScreen::showPage()
{
    m_table->setLoading(m_loading);
    if (m_loading || rows().empty()) {
        m_shell->setPaginator(nullptr);
        return;
    }
    const int pages = Paginator::pageCount(static_cast<int>(m_total), kPageSize);
    if (Paginator* bar = m_shell->paginator()) {
        bar->setState(m_query.page, pages, static_cast<int>(m_total));
        return;
    }
    m_shell->setPaginator(new Paginator(m_query.page, pages, static_cast<int>(m_total), [this](int page) {
        m_query.page = page;
        // loadData() removes the paginator, whose own callback is still running here, so the read
        // is put off until that callback has returned.
        QTimer::singleShot(0, this, [this] { loadData(); });
    }));
}

// Makes the six cells of one row in Column order. The actions hold their own copy of the user, so
// they stay valid after the model takes new records.
ListTableRow UsersScreen::buildRow(const User& user)
{
    // Empty when nobody is signed in; both marks are then disabled, as `me &&` stops before the
    // role checks read it.
    const std::optional<User>& me = app().user();
    const bool admin = roles::isAdministrator(user);
    std::vector<ListActionIcon> actions{{.name = QStringLiteral("edit"),
                                         .icon = QStringLiteral("✎"),
                                         .color = theme::kPrimary,
                                         .onPressed = [this, user] { openForm(user); },
                                         .tooltip = UsersTexts::of().edit(),
                                         .enabled = me && roles::canManage(*me, user)}};
    if (!admin) {
        // One's own row says why its delete mark does not answer.
        const bool own = me && me->id && user.id && *me->id == *user.id;
        actions.push_back({.name = QStringLiteral("delete"),
                           .icon = QStringLiteral("🗑"),
                           .color = theme::kError,
                           .onPressed = [this, user] { confirmDelete(user); },
                           .tooltip = own ? UsersTexts::of().cannotDeleteOwnAccount() : UsersTexts::of().deleteLabel(),
                           .enabled = me && roles::canDelete(*me, user)});
    } else {
        actions.push_back({});  // keeps the edit mark in line with the other rows'
    }
    // The avatar shows the first letter in upper case, "amal" giving "A", and "U" for an empty
    // name, which has no first character to read. The password cell is a fixed row of dots and
    // reads nothing from the user.
    return {{
        {.text = isolated(user.name), .icon = user.name.isEmpty() ? QStringLiteral("U") : QString(user.name.at(0)).toUpper()},
        {.text = isolated(QStringLiteral("@") + user.username), .color = theme::kPrimary},
        {.text = QStringLiteral("••••••••"), .icon = QStringLiteral("🔒")},
        {.text = QString::number(user.roles.size()), .color = theme::kPrimary},
        {.text = admin ? UsersTexts::of().adminBadge() : UsersTexts::of().userBadge(), .color = admin ? kAdminColour : kUserColour},
        {.actions = std::move(actions)},
    }};
}

// Without a user the form adds one, otherwise it edits the copy given. The guarded pointer covers
// a dialog that closes after this screen is gone: the reload is then skipped.
void UsersScreen::openForm(std::optional<User> user)
{
    QPointer<UsersScreen> self(this);
    context().modals.open(new UserForm(app(), m_users, std::move(user)), [self](const QVariant&) {
        if (self) self->loadData();
    });
}

// The delete action captures the helper and copies of both users but not the screen, so it does
// not depend on the screen still being there. The signed-in user is the one at the time the dialog
// opened.
void UsersScreen::confirmDelete(const User& user)
{
    QPointer<UsersScreen> self(this);
    UserHelper& users = m_users;
    const std::optional<User> me = app().user();
    context().modals.open(new DeleteAlert(user.name,
                                          [&users, user, me] {
                                              // The store judges by the stored roles: the list may be
                                              // older. Nobody signed in holds no role.
                                              return users.deleteUser(me.value_or(User{}), user);
                                          }),
                          [self](const QVariant&) {
                              if (self) self->loadData();
                          });
}

}  // namespace korval
