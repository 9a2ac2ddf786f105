/*
 * Shows the restaurant tables as a grid of cards that can be searched, added to, edited and
 * deleted. load() reads the store and keeps the tables matching the search text in m_tables;
 * rebuildCards() then turns that list into cards, or shows the empty state when nothing is left.
 * Changes pass a role check first and then a dialog, whose result decides whether load() runs
 * again. m_tables and m_cards share one order, so an index means the same table in both.
 */
#include "korval_pos/screens/tables/tables_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/tables/table_form.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace korval {

// Asked for before adding, editing or deleting; looking at the cards does not need it.
const QString TablesScreen::kManageRole = QStringLiteral("posManage");

namespace {

// Cards 1.6 times as wide as high, within a column of at most 260 px.
constexpr int kCardWidth = 240;
constexpr int kCardHeight = 150;

// Makes both add buttons, the toolbar's and the empty state's. They start without text, which
// retranslate() sets.
QPushButton* makeAddButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("addTable"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    return button;
}

}  // namespace

TablesScreen::TablesScreen(AppContext& context, RestaurantTableHelper& tables, QWidget* parent)
    : RoutePage(context, parent), m_store(tables)
{
    setObjectName(QStringLiteral("tablesScreen"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // selector on the next line matches the object name, so the colour does not spread to child
    // widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#tablesScreen { background: #F5F7FA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, ModuleTexts::of().moduleTables(),
                              TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this);
    column->addWidget(m_titleBar);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(16);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(12);
    // The callback ignores its argument because load() reads the text from the field itself.
    m_search = new AppSearchField(KitTexts::of().searchHint(), [this](const QString&) { load(); });
    m_add = makeAddButton(m_body);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    toolbar->addWidget(m_search, 1);
    toolbar->addWidget(m_add);
    body->addLayout(toolbar);

    m_stack = new QStackedWidget(m_body);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_emptyAdd = makeAddButton(nullptr);
    // Replaces the name given by makeAddButton(), so the two add buttons can be told apart.
    m_emptyAdd->setObjectName(QStringLiteral("emptyAddTable"));
    connect(m_emptyAdd, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    m_empty = new ListEmptyState(QStringLiteral("🍽"), QString(), m_emptyAdd, m_stack);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_empty);
    body->addWidget(m_stack, 1);
    column->addWidget(m_body, 1);

    // Must come after every widget exists, since it writes to them all. It also builds the cards
    // from a still empty m_tables; load() then fills them.
    retranslate();
    load();
}

void TablesScreen::showEvent(QShowEvent* event)
{
    RoutePage::showEvent(event);
    // Show events come again whenever the page is hidden and shown, but the fade runs just once.
    if (m_faded) return;
    m_faded = true;
    // Waits for the event loop to come round before fading. With this as context, the call is
    // dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { enterThenDropEffect(m_body, kFadeMs, QEasingCurve::InOutQuad); });
}

void TablesScreen::retranslate()
{
    const SettingsTexts& s = SettingsTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    const KitTexts& kit = KitTexts::of(s);
    m_titleBar->setTitle(modules.moduleTables());
    m_search->setHint(kit.searchHint());
    for (QPushButton* add : {m_add, m_emptyAdd}) add->setText(QStringLiteral("+  ") + s.addTable());
    m_empty->setMessage(s.noTablesYet());
    // Cards take their texts, such as the delete tooltip, when they are built, so a language
    // change needs new ones. The tables already in memory are reused without reading the store.
    rebuildCards();
}

void TablesScreen::load()
{
    std::vector<RestaurantTable> all;
    try {
        // If the read throws, the list stays empty and the earlier cards go away too; the error
        // reaches the log.
        all = m_store.findRestaurantTables();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[tables] Failed to read the tables: ") + QString::fromUtf8(e.what()));
    }
    // As typed, in either name, whatever the letter case.
    const QString query = m_search->text().toLower();
    m_tables.clear();
    // An empty query keeps every table. Otherwise "ter" keeps "Terrace 2" by either name, and a
    // missing English name counts as empty text, which matches nothing. Matches are moved out, as
    // the full list is not used again.
    for (RestaurantTable& table : all)
        if (query.isEmpty() || table.name.toLower().contains(query) || table.nameEn.value_or(QString()).toLower().contains(query))
            m_tables.push_back(std::move(table));
    rebuildCards();
}

void TablesScreen::rebuildCards()
{
    // These pointers belong to the old grid, which is about to be deleted.
    m_cards.clear();
    auto* grid = new QWidget;
    auto* flow = new FlowLayout(12, grid);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const RestaurantTable& table : m_tables) {
        auto* card = new QPushButton(grid);
        card->setObjectName(QStringLiteral("tableCard"));
        card->setCursor(Qt::PointingHandCursor);
        // Its size in its own rule: the shared button rule's height would win over a fixed size.
        card->setStyleSheet(QStringLiteral("QPushButton#tableCard { background: white; border: 1px solid #E0E0E0;"
                                           " border-radius: 14px; padding: 0; min-width: %2px; max-width: %2px;"
                                           " min-height: %3px; max-height: %3px; }"
                                           "QPushButton#tableCard:hover { border: 2px solid %1; }")
                                .arg(theme::css(theme::kPrimary))
                                .arg(kCardWidth)
                                .arg(kCardHeight));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(14, 10, 10, 14);
        auto* top = new QHBoxLayout;
        auto* icon = new QLabel(QStringLiteral("🍽"), card);
        icon->setStyleSheet(QStringLiteral("font-size: 26px; color: %1; background: transparent;").arg(theme::css(theme::kPrimary)));
        // Lets clicks and hovering pass through the label to the card beneath; the name label
        // below needs the same.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A button of its own inside the card: it takes its clicks, so deleting does not also open
        // the form.
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("deleteTable"));
        remove->setText(QStringLiteral("🗑"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(CommonTexts::of().deleteLabel());
        remove->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                             " font-size: 16px; padding: 4px 6px; }")
                                  .arg(theme::css(theme::kError), theme::css(theme::kError, 0.08)));
        top->addWidget(icon);
        top->addStretch(1);
        top->addWidget(remove);
        cardColumn->addLayout(top);
        cardColumn->addStretch(1);
        auto* name = new QLabel(card);
        name->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #212121; background: transparent;"));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A name wider than 240 - 40 = 200 px is cut with dots; the side margins account for 14 +
        // 10 = 24 of those 40.
        name->setText(QFontMetrics(name->font()).elidedText(table.displayName(), Qt::ElideRight, kCardWidth - 40));
        name->setToolTip(table.displayName());
        cardColumn->addWidget(name);
        // Both handlers hold their own copy of the table, because load() replaces m_tables while
        // an old card may still be alive.
        connect(card, &QPushButton::clicked, this, [this, table] { openForm(table); });
        connect(remove, &QToolButton::clicked, this, [this, table] { confirmDelete(table); });
        flow->addWidget(card);
        m_cards.push_back(card);
    }
    // Taken out before the new grid goes in, since QScrollArea::setWidget() deletes the widget it
    // replaces at once.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();  // the card being clicked may be what asked for the reload
    }
    setScrollingBody(m_scroll, grid);
    // The cast gives both branches one pointer type, which the conditional needs.
    m_stack->setCurrentWidget(m_tables.empty() ? static_cast<QWidget*>(m_empty) : m_scroll);
}

QPushButton* TablesScreen::card(int index) const
{
    // With three cards, -1 and 3 both give null. A returned pointer is good only until the next
    // rebuild.
    return index >= 0 && index < static_cast<int>(m_cards.size()) ? m_cards[static_cast<std::size_t>(index)] : nullptr;
}

QToolButton* TablesScreen::deleteButton(int index) const
{
    QPushButton* c = card(index);
    // Found by the object name set in rebuildCards(), so the two must stay the same.
    return c ? c->findChild<QToolButton*>(QStringLiteral("deleteTable")) : nullptr;
}

bool TablesScreen::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

// Not a silent test: a refusal also shows the access denied alert, so callers simply return.
bool TablesScreen::mayManage()
{
    if (app().hasAnyRole({kManageRole})) return true;
    const ShellTexts& s = ShellTexts::of();
    AlertStack::instance().showAlert(
        MessageData{s.accessDenied(), refusalText(Refusal{RefusalCode::MissingRole, {kManageRole}})}, true);
    return false;
}

// Without a table the form starts a new one; with a table it edits that one.
void TablesScreen::openForm(std::optional<RestaurantTable> table)
{
    if (!mayManage()) return;
    // The dialog may outlast the screen; this pointer then turns null and the callback does
    // nothing.
    QPointer<TablesScreen> self(this);
    context().modals.open(new TableForm(app(), m_store, std::move(table)), [self](const QVariant& result) {
        // An invalid or empty result leaves the cards as they are.
        if (self && result.isValid() && !result.toString().isEmpty()) self->load();
    });
}

void TablesScreen::confirmDelete(const RestaurantTable& table)
{
    if (!mayManage()) return;
    QPointer<TablesScreen> self(this);
    // Lets the delete action reach the store without capturing the screen. The user and id are
    // likewise copied now, so the deletion runs as whoever was signed in when the dialog opened.
    RestaurantTableHelper& tables = m_store;
    const std::optional<User> me = app().user();
    const QString id = idText(table.id);
    // Nobody signed in holds no role: the store refuses.
    context().modals.open(new DeleteAlert(table.displayName(),
                                          [&tables, me, id] { return tables.deleteRestaurantTable(me.value_or(User{}), id); }),
                          [self](const QVariant& result) {
                              // Only a true result reads the tables again.
                              if (self && result.toBool()) self->load();
                          });
}

}  // namespace korval
