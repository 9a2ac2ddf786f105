/*
 * Shows and changes the active tab's order type and table, keeping neither itself. Clicks go to
 * the tabs provider, and refresh reads the state back from it, both on the provider's changed
 * signal and after a binding or unbinding. The bar starts hidden and stays so until load has found
 * at least one table. The table picker is a function handed in from outside; its answer binds the
 * tab, and a failed binding ends in an alert with nothing reported to onTableChanged.
 */
#include "korval_pos/widgets/sell/restaurant_bar.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <exception>

namespace korval {

namespace {

struct OrderTypeLook {
    const char* icon;
    QColor colour;
};

// The index is a position in orderTypes() and must be 0 to 2, as it is not checked. A new order
// type needs an entry here, in orderTypes() and in retranslate's names, all in the same order.
OrderTypeLook lookOf(int index)
{
    static const OrderTypeLook looks[] = {
        {"🍽", QColor(0x2E, 0x7D, 0x32)},  // green
        {"🛍", QColor(0xFF, 0x8F, 0x00)},  // amber
        {"📦", QColor(0x39, 0x49, 0xAB)},  // indigo
    };
    return looks[index];
}

// The selected pill wears its colour as text and border over a 12 % tint; the others stay grey and
// show the colour on hover only. The zero minimum sizes let the fixed control height rule.
QString pillStyle(const QColor& colour, bool selected)
{
    const QString c = theme::css(colour);
    return selected ? QStringLiteral("QPushButton { color: %1; background: %2; border: 1.5px solid %1; border-radius: 15px;"
                                     " padding: 4px 12px; font-weight: bold; min-width: 0; min-height: 0; }")
                          .arg(c, theme::css(colour, 0.12))
                    : QStringLiteral("QPushButton { color: #546E7A; background: white; border: 1px solid #CFD8DC;"
                                     " border-radius: 15px; padding: 4px 12px; min-width: 0; min-height: 0; }"
                                     "QPushButton:hover { border-color: %1; color: %1; }")
                          .arg(c);
}

}  // namespace

// The position of a key ties the parts together: pill, icon, colour and translated name are all
// found by the same index.
const QStringList& RestaurantBar::orderTypes()
{
    static const QStringList keys{QStringLiteral("dineIn"), QStringLiteral("parcel"), QStringLiteral("delivery")};
    return keys;
}

RestaurantBar::RestaurantBar(RestaurantTableHelper& tables, SellTabsProvider& tabs, TablePicker picker, QWidget* parent)
    : QWidget(parent), m_helper(tables), m_tabs(tabs), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("restaurantBar"));
    // A QWidget subclass does not paint its style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#restaurantBar { background: #F7F9FA; border-bottom: 1px solid #E0E0E0; }"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    for (int i = 0; i < orderTypes().size(); ++i) {
        auto* pill = new QPushButton(this);
        pill->setObjectName(QStringLiteral("orderType_") + orderTypes().at(i));
        pill->setCursor(Qt::PointingHandCursor);
        pill->setFocusPolicy(Qt::NoFocus);
        pill->setFixedHeight(kControlHeight);
        // The key is captured by value, as the loop is long over when the click comes. The handler
        // restyles nothing itself; the pills follow through the provider's changed signal.
        connect(pill, &QPushButton::clicked, this, [this, key = orderTypes().at(i)] { m_tabs.setActiveOrderType(key); });
        row->addWidget(pill);
        m_pills.push_back(pill);
    }
    row->addSpacing(12);

    // The table controls share one parent, so refresh can hide them all with a single call when
    // the type is not dine-in.
    m_tableControls = new QWidget(this);
    auto* controls = new QHBoxLayout(m_tableControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    m_tableIcon = new QLabel(QStringLiteral("🍽"), m_tableControls);
    m_tableLabel = new QLabel(m_tableControls);
    m_tableLabel->setStyleSheet(QStringLiteral("color: #455A64; font-weight: 600;"));
    m_select = new QPushButton(m_tableControls);
    m_select->setObjectName(QStringLiteral("selectTable"));
    m_select->setCursor(Qt::PointingHandCursor);
    m_select->setFocusPolicy(Qt::NoFocus);
    m_select->setFixedHeight(kControlHeight);
    m_select->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px dashed %1;"
                                           " border-radius: 15px; padding: 4px 12px; min-width: 0; min-height: 0; }"
                                           "QPushButton:hover { background: white; color: %3; }")
                                .arg(theme::css(theme::kPrimary, 0.85), theme::css(theme::kPrimary, 0.06),
                                     theme::css(theme::kBrandDark)));
    connect(m_select, &QPushButton::clicked, this, &RestaurantBar::openPicker);

    // Pill and cross sit in one bordered box, so they look like a single control and the hover
    // tint covers both.
    m_boundBox = new QWidget(m_tableControls);
    m_boundBox->setObjectName(QStringLiteral("boundTable"));
    m_boundBox->setFixedHeight(kControlHeight);
    m_boundBox->setAttribute(Qt::WA_StyledBackground);
    m_boundBox->setStyleSheet(QStringLiteral("#boundTable { background: %1; border: 1px solid %2; border-radius: 15px; }"
                                             "#boundTable:hover { background: %3; }")
                                  .arg(theme::css(theme::kPrimary, 0.12), theme::css(theme::kPrimary, 0.5),
                                       theme::css(theme::kPrimary, 0.24)));
    auto* bound = new QHBoxLayout(m_boundBox);
    bound->setContentsMargins(4, 0, 4, 0);
    bound->setSpacing(0);
    m_tablePill = new QPushButton(m_boundBox);
    m_tablePill->setObjectName(QStringLiteral("tablePill"));
    m_tablePill->setCursor(Qt::PointingHandCursor);
    m_tablePill->setFocusPolicy(Qt::NoFocus);
    // The box's border takes 1 px above and below, which leaves 30 of its 32 px for the pill.
    m_tablePill->setFixedHeight(kControlHeight - 2);
    m_tablePill->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                              " padding: 4px 8px; font-weight: bold; min-width: 0; min-height: 0; }")
                                   .arg(theme::css(theme::kBrandDark)));
    connect(m_tablePill, &QPushButton::clicked, this, &RestaurantBar::openPicker);
    m_unbind = new QToolButton(m_boundBox);
    m_unbind->setObjectName(QStringLiteral("unbindTable"));
    m_unbind->setText(QStringLiteral("✕"));
    m_unbind->setAutoRaise(true);
    m_unbind->setCursor(Qt::PointingHandCursor);
    m_unbind->setFocusPolicy(Qt::NoFocus);
    m_unbind->setStyleSheet(QStringLiteral("QToolButton { color: #607D8B; border: none; padding: 0 4px; }"
                                           "QToolButton:hover { color: #BA1A1A; }"));
    connect(m_unbind, &QToolButton::clicked, this, [this] {
        m_tabs.unbindActiveTable();
        // Told after the unbinding, so a listener that asks the tabs sees the tab already without
        // its table.
        if (onTableChanged) onTableChanged(std::nullopt);
        refresh();
    });
    bound->addWidget(m_tablePill);
    bound->addWidget(m_unbind);

    controls->addWidget(m_tableIcon);
    controls->addWidget(m_tableLabel);
    controls->addWidget(m_boundBox);
    controls->addWidget(m_select);
    row->addWidget(m_tableControls);
    row->addStretch(1);

    connect(&m_tabs, &SellTabsProvider::changed, this, &RestaurantBar::refresh);
    // Gives the pills and buttons their first texts, so it has to come after all the widgets it
    // touches are created.
    retranslate();
    setVisible(false);
}

// A failed read is logged and treated like a shop without tables. m_loading must be cleared before
// refresh, which otherwise keeps the bar hidden however many tables were found.
void RestaurantBar::load()
{
    try {
        m_tables = m_helper.findRestaurantTables();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Reading the tables failed: %1").arg(QString::fromUtf8(e.what())));
        m_tables.clear();  // the bar simply stays away
    }
    m_loading = false;
    refresh();
}

QPushButton* RestaurantBar::orderTypePill(const QString& key) const
{
    const auto index = orderTypes().indexOf(key);
    // indexOf gives -1 for an unknown key, which the caller gets as a null pointer.
    return index < 0 ? nullptr : m_pills[static_cast<std::size_t>(index)];
}

QString RestaurantBar::tableLabelText() const { return m_tableLabel->text(); }

void RestaurantBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window's direction turns with every language switch: the bar follows at once.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) retranslate();
}

// Sets the texts that depend on the language alone. The table label also depends on the tab, so
// its text comes from the refresh at the end.
void RestaurantBar::retranslate()
{
    const SellTexts& s = SellTexts::of();
    const QString names[] = {s.orderTypeDineIn(), s.orderTypeParcel(), s.orderTypeDelivery()};
    for (std::size_t i = 0; i < m_pills.size(); ++i)
        m_pills[i]->setText(QString::fromUtf8(lookOf(static_cast<int>(i)).icon) + QLatin1Char(' ') + names[i]);
    m_select->setText(QStringLiteral("+ ") + s.barPickFromList());
    m_unbind->setToolTip(s.barUnbindTable());
    refresh();
}

// Brings the whole bar in line with the active tab and can be called at any time. While the tables
// are loading, or when there are none, it hides the bar and leaves the controls as they are.
void RestaurantBar::refresh()
{
    const bool shown = !m_loading && !m_tables.empty();
    setVisible(shown);
    if (!shown) return;
    const QString active = m_tabs.activeOrderType();
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        const bool selected = orderTypes().at(static_cast<int>(i)) == active;
        const QString look = pillStyle(lookOf(static_cast<int>(i)).colour, selected);
        // Setting a style sheet makes Qt parse and polish again, so pills whose look is unchanged
        // are skipped; on a type switch just two of the three are restyled.
        if (m_pills[i]->styleSheet() != look) m_pills[i]->setStyleSheet(look);
    }
    const bool dineIn = active == QLatin1String("dineIn");
    m_tableControls->setVisible(dineIn);
    const SellTab* tab = m_tabs.activeTab();
    // Without an active tab the bar shows the same as for a tab with no table.
    const std::optional<RestaurantTable> table = tab ? tab->selectedTable() : std::nullopt;
    m_tableLabel->setText(table ? SellTexts::of().barTable() : SellTexts::of().barSelectTable());
    m_tableIcon->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;")
                                   .arg(table ? theme::css(theme::kPrimary) : QStringLiteral("#90A4AE")));
    // Just one of the two is visible at a time: the box with the bound table, or the button for
    // choosing one.
    m_boundBox->setVisible(table.has_value());
    m_select->setVisible(!table);
    if (table) m_tablePill->setText(table->displayName());
}

void RestaurantBar::openPicker()
{
    if (m_tables.empty() || !m_picker) return;
    // The answer may come after the bar has been destroyed; the QPointer is null by then and the
    // callback returns without touching it.
    QPointer<RestaurantBar> self(this);
    m_picker([self](const RestaurantTable& table, const std::optional<Sell>& openOrder) {
        if (!self) return;
        // The exceptions are caught here so they do not travel up through the picker that called
        // this function. Clauses are tried from the top, so a refusal gets its own text before the
        // general clause is considered.
        try {
            self->m_tabs.bindActiveTabToTable(table, openOrder);
        } catch (const SellTabsProvider::MoveRefused& refused) {
            // The store said why: the cashier reads that, not the general failure.
            logLine(QStringLiteral("[sell] Moving the order to table %1 was refused").arg(table.name));
            AlertStack::instance().showAlert(MessageData{CommonTexts::of().sales(), refusalText(refused.refusal)}, true);
            return;
        } catch (const std::exception& e) {
            // The tab keeps what it had.
            logLine(QStringLiteral("[sell] Binding to table %1 failed: %2").arg(table.name, QString::fromUtf8(e.what())));
            AlertStack::instance().showAlert(MessageData{CommonTexts::of().sales(), SellTexts::of().barBindFailed()}, true);
            return;
        }
        // Reached only when the binding succeeded, since both handlers return first; listeners
        // therefore hear of completed bindings only.
        if (self->onTableChanged) self->onTableChanged(table);
        self->refresh();
    });
}

}  // namespace korval
