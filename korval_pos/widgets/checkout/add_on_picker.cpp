/*
 * Runs the sheet on which add-ons are chosen for one sale line. It keeps its own list of chosen
 * ids, begun from the line's extras, and reports each change through the add and remove callbacks
 * instead of editing the line. Toggling, clearing and searching all end in filterAndSort, which
 * rebuilds the shown list, then the header, then the grid. The shown list points into m_adds, so
 * m_adds must stay unchanged while the sheet lives. switchAddOn is the counterpart for the line
 * itself: it puts an add-on on or takes it off together with its price.
 */
#include "korval_pos/widgets/checkout/add_on_picker.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/checkout/add_on_card.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

// The values are indexes into m_content, so the constructor must add the pages in this order.
enum Page { NoAddOnsPage, NoResultsPage, GridPage };

const QColor kMuted{0x60, 0x7D, 0x8B};

// Gives a pointer into the vector, good only while the vector is unchanged, or null when no add-on
// has the id. An add-on without an id is never found.
const Item* findAddOn(const std::vector<Item>& adds, const QString& id)
{
    for (const Item& item : adds)
        if (item.id && *item.id == id) return &item;
    return nullptr;
}

// A centred message: a glyph, a title and a line under it.
QWidget* messagePage(const QString& glyph, const QString& title, const QString& detail)
{
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    // The stretches above and below centre the labels. They take places 0 and 4 in the column, the
    // three labels 1 to 3; the constructor counts on this when it inserts a button.
    column->addStretch(1);
    for (const auto& [text, style] : {std::pair{glyph, QStringLiteral("font-size: 40px; color: #B0BEC5;")},
                                      std::pair{title, QStringLiteral("font-size: 16px; font-weight: bold; color: #37474F;")},
                                      std::pair{detail, QStringLiteral("color: #78909C;")}}) {
        auto* label = new QLabel(text, page);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        column->addWidget(label);
    }
    column->addStretch(1);
    return page;
}

}  // namespace

// The chosen ids start as the line's extras, including those that are not among the add-ons
// offered. Such an id has no card and no price here, yet it counts as chosen until everything is
// cleared.
SelectItemAdds::SelectItemAdds(const SellItem& line, std::vector<Item> adds, OnId onAdd, OnId onRemove, QWidget* parent)
    : DialogCard(parent),
      m_line(line),
      m_adds(std::move(adds)),
      m_onAdd(std::move(onAdd)),
      m_onRemove(std::move(onRemove)),
      m_selected(line.extras)
{
    const SellTexts& s = SellTexts::of();
    setSheet(true);
    setObjectName(QStringLiteral("addOnsSheet"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#addOnsSheet { background: white; border-top-left-radius: 22px;"
                                 " border-top-right-radius: 22px; }"));
    setMaximumWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(12);

    auto* handle = new QWidget(this);
    handle->setFixedSize(44, 5);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("background: #CFD8DC; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* title = new QLabel(s.addOnsTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #263238;"));
    auto* name = new QLabel(this);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(theme::css(kMuted)));
    name->setText(name->fontMetrics().elidedText(m_line.displayName(), Qt::ElideRight, 360));
    titles->addWidget(title);
    titles->addWidget(name);
    m_counter = new QLabel(this);
    m_counter->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 12px; padding: 3px 12px;"
                                            " font-weight: 600;")
                                 .arg(theme::css(theme::kBrand)));
    m_searchToggle = new QToolButton(this);
    m_searchToggle->setText(QStringLiteral("⌕"));
    m_searchToggle->setFixedSize(38, 38);
    m_searchToggle->setCursor(Qt::PointingHandCursor);
    m_searchToggle->setStyleSheet(QStringLiteral("QToolButton { background: #ECEFF1; color: #455A64; border: none;"
                                                 " border-radius: 19px; font-size: 16px; }"));
    header->addLayout(titles, 1);
    header->addWidget(m_counter, 0, Qt::AlignVCenter);
    header->addWidget(m_searchToggle, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_costBox = new QWidget(this);
    m_costBox->setObjectName(QStringLiteral("addOnsCost"));
    m_costBox->setAttribute(Qt::WA_StyledBackground);
    m_costBox->setStyleSheet(QStringLiteral("#addOnsCost { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                 .arg(theme::css(theme::kBrand, 0.06), theme::css(theme::kBrand, 0.25)));
    auto* costRow = new QHBoxLayout(m_costBox);
    costRow->setContentsMargins(14, 8, 14, 8);
    auto* costLabel = new QLabel(QStringLiteral("+  ") + s.addOnsAdditionalCost(), m_costBox);
    costLabel->setStyleSheet(QStringLiteral("color: #37474F; font-weight: 600; background: transparent;"));
    m_cost = new QLabel(m_costBox);
    m_cost->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16px; background: transparent;")
                              .arg(theme::css(theme::kBrand)));
    costRow->addWidget(costLabel, 1);
    costRow->addWidget(m_cost);
    costRow->addWidget(new CurrencyText(theme::kBrand, 13, QFont::DemiBold, m_costBox));
    column->addWidget(m_costBox);

    // The callback reaches the pages, the cards and the footer that are built further down, so no
    // text may be put into the field before the constructor has made them.
    m_searchBar = new AppSearchField(s.addOnsSearchHint(), [this](const QString& text) {
        m_search = text;
        filterAndSort();
    });
    m_searchBar->setParent(this);
    column->addWidget(m_searchBar);

    m_content = new QStackedWidget(this);
    m_content->addWidget(messagePage(QStringLiteral("🍽"), s.addOnsNone(), s.addOnsNoneHint()));
    auto* noResults = messagePage(QStringLiteral("⌕"), s.addOnsNoResults(), s.addOnsTryDifferent());
    m_clearSearch = new QPushButton(s.addOnsClearSearch(), noResults);
    m_clearSearch->setCursor(Qt::PointingHandCursor);
    m_clearSearch->setMinimumHeight(36);
    m_clearSearch->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1;"
                                                " border-radius: 10px; padding: 0 16px; font-weight: 600; }")
                                     .arg(theme::css(theme::kBrand)));
    // Place 4 is that of the closing stretch, so the button lands right under the detail line and
    // stays in the centred group.
    static_cast<QVBoxLayout*>(noResults->layout())->insertWidget(4, m_clearSearch, 0, Qt::AlignHCenter);
    m_content->addWidget(noResults);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridHost = new QWidget(scroll);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kSpacing);
    m_grid->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_gridHost);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the widget's background filling on; otherwise the
    // host would paint over the sheet's white.
    m_gridHost->setAutoFillBackground(false);
    m_content->addWidget(scroll);
    column->addWidget(m_content, 1);

    auto* footer = new QHBoxLayout();
    m_clearAll = new QPushButton(QStringLiteral("🗑  ") + s.addOnsClearAll(), this);
    m_done = new QPushButton(QStringLiteral("✓  ") + s.addOnsDone(), this);
    for (QPushButton* b : {m_clearAll, m_done}) {
        b->setMinimumHeight(46);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_clearAll->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1.5px solid %1;"
                                             " border-radius: 12px; font-weight: 600; padding: 0 18px; }")
                                  .arg(theme::css(theme::kError)));
    m_done->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
                                         " font-weight: 600; }")
                              .arg(theme::css(theme::kBrand)));
    footer->addWidget(m_clearAll, 1);
    footer->addWidget(m_done, 2);
    column->addLayout(footer);

    // Each add-on gets one card for the life of the sheet. Searching only hides the cards and lays
    // them out again, so a card keeps its look and any running animation.
    for (const Item& item : m_adds) {
        auto* card = new ModernAddsCard(item, m_gridHost);
        card->hide();
        connect(card, &ModernAddsCard::tapped, this, [this](const QString& id) { toggleSelection(id); });
        m_cards.push_back(card);
    }

    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchVisible(!m_searchVisible); });
    // After the field's own clearing: the bar goes too.
    connect(m_searchBar->clearButton(), &QToolButton::clicked, this, [this] { setSearchVisible(false); });
    connect(m_clearSearch, &QPushButton::clicked, this, [this] { clearSearchText(); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { clearAllSelections(); });
    connect(m_done, &QPushButton::clicked, this, [this] { done(); });

    // The bar is hidden directly, as there is no search to clear yet. The first filterAndSort
    // comes last because it fills the header, the grid and the cards made above.
    m_searchBar->hide();
    filterAndSort();
}

SelectItemAdds* SelectItemAdds::open(ModalHost& modals, const SellItem& line, std::vector<Item> adds, OnId onAdd,
                                     OnId onRemove)
{
    // The sheet is made without a parent, so its first layout uses the full kWidth and three
    // columns; showEvent lays the cards out again for the real window.
    auto* sheet = new SelectItemAdds(line, std::move(adds), std::move(onAdd), std::move(onRemove));
    modals.open(sheet);
    return sheet;
}

// Uses nothing of the sheet, only its arguments. An unknown id gives false and leaves the line as
// it was. Switching on gives true; switching off gives what removeExtra reports. Both directions
// pass the price from the given add-ons, with 0 for a missing one, so the same list should serve
// for adding and removing.
bool SelectItemAdds::switchAddOn(SellItem& line, const std::vector<Item>& adds, const QString& id, bool on)
{
    const Item* addOn = findAddOn(adds, id);
    if (!addOn) return false;
    const double price = addOn->price.value_or(0);
    if (on) {
        line.addExtra(id, price);
        return true;
    }
    return line.removeExtra(id, price);
}

// The ids in the order of the grid, after filter and sort. An add-on without an id gives an empty
// text, so positions still match.
QStringList SelectItemAdds::shownIds() const
{
    QStringList ids;
    for (const Item* item : m_shown) ids << item->id.value_or(QString());
    return ids;
}

QLineEdit* SelectItemAdds::searchField() const { return m_searchBar->input(); }

QToolButton* SelectItemAdds::searchClearButton() const { return m_searchBar->clearButton(); }

// Also finds cards that the search has hidden; null when no card has the id.
ModernAddsCard* SelectItemAdds::card(const QString& id) const
{
    for (ModernAddsCard* c : m_cards)
        if (c->id() == id) return c;
    return nullptr;
}

bool SelectItemAdds::showsCounter() const { return !m_selected.isEmpty(); }

QString SelectItemAdds::counterText() const { return m_counter->text(); }

// True when at least one chosen id is among the add-ons offered. With two extras of which one is
// offered, the counter says two while the cost covers just the one; with none offered the cost row
// is hidden.
bool SelectItemAdds::showsCost() const
{
    return std::any_of(m_selected.cbegin(), m_selected.cend(),
                       [this](const QString& id) { return findAddOn(m_adds, id) != nullptr; });
}

QString SelectItemAdds::costText() const { return m_cost->text(); }

bool SelectItemAdds::showsNoAddOns() const { return m_adds.empty(); }

// Tells a search without matches from a sheet without add-ons, which has its own page.
bool SelectItemAdds::showsNoResults() const { return !m_adds.empty() && m_shown.empty(); }

// The list is changed before the callback runs, and the sheet is redrawn after it. removeOne takes
// out a single entry: with an id in the extras twice, the first tap reports one removal and the
// card stays chosen, and the second tap clears it.
void SelectItemAdds::toggleSelection(const QString& id)
{
    if (m_selected.removeOne(id)) {
        if (m_onRemove) m_onRemove(id);
    } else {
        m_selected.append(id);
        if (m_onAdd) m_onAdd(id);
    }
    filterAndSort();
}

void SelectItemAdds::clearAllSelections()
{
    // The copy is walked because the list is already empty when the callbacks run. Each entry is
    // reported, an id held twice two times, and so are ids that have no card.
    const QStringList was = m_selected;
    m_selected.clear();
    for (const QString& id : was)
        if (m_onRemove) m_onRemove(id);
    filterAndSort();
}

void SelectItemAdds::filterAndSort()
{
    // Rebuilt from m_adds each time. The search ignores case and matches anywhere in the name; the
    // sort does respect case, so "Zest" comes before "almond". Add-ons with equal names keep their
    // order in m_adds.
    m_shown.clear();
    const QString wanted = m_search.toLower();
    for (const Item& item : m_adds)
        if (wanted.isEmpty() || item.displayName().toLower().contains(wanted)) m_shown.push_back(&item);
    // Plain texts, code unit by code unit.
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [](const Item* a, const Item* b) { return a->displayName() < b->displayName(); });
    refreshHeader();
    placeCards();
}

// Closing the bar also clears the search, so no hidden filter can keep cards away. The struck-out
// glyph on the button marks the bar as open.
void SelectItemAdds::setSearchVisible(bool visible)
{
    m_searchVisible = visible;
    QFont font = m_searchToggle->font();
    font.setStrikeOut(visible);
    m_searchToggle->setFont(font);
    m_searchBar->setVisible(visible);
    if (!visible) clearSearchText();
}

void SelectItemAdds::clearSearchText()
{
    m_searchBar->setText(QString());
    // Cleared here as well, so the filter is reset whether or not setting the field's text runs
    // its callback.
    m_search.clear();
    filterAndSort();
}

// Works everything out afresh from m_selected, so no running total has to be kept in step with it.
void SelectItemAdds::refreshHeader()
{
    const SellTexts& s = SellTexts::of();
    m_counter->setText(s.addOnsSelected(static_cast<int>(m_selected.size())));
    m_counter->setVisible(showsCounter());
    // An id held twice adds its price twice; an id that is not offered adds nothing. Chosen
    // add-ons at 1.50 and 2.00 give 3.50.
    double cost = 0;
    for (const QString& id : m_selected)
        if (const Item* item = findAddOn(m_adds, id)) cost += item->price.value_or(0);
    m_cost->setText(DoubleActions::formatCurrency(cost));
    m_costBox->setVisible(showsCost());
    m_clearAll->setVisible(!m_selected.isEmpty());
    // Cards whose state is unchanged ignore the call, so only the ones that changed are animated.
    for (ModernAddsCard* c : m_cards) c->setSelected(m_selected.contains(c->id()));
}

// Needs m_shown up to date, since it decides both the page and the cards. It runs after each
// filter, on show and on resize, because the card size depends on the window's width.
void SelectItemAdds::placeCards()
{
    m_content->setCurrentIndex(showsNoAddOns() ? NoAddOnsPage : showsNoResults() ? NoResultsPage : GridPage);
    // A sheet without a parent is its own window; its width then says nothing about the room there
    // is, and kWidth stands in for it.
    QWidget* top = window();
    const bool placed = top && top != this;
    // A window of exactly 600 still gets three columns.
    m_columns = placed && top->width() > 600 ? 4 : 3;
    // Within the sheet's margins and beside the scroll bar.
    const int inner = (placed ? std::min(kWidth, top->width()) : kWidth) - 40 - 12;
    // Only the gaps between columns are taken off, two for three columns. The height follows from
    // the width: a card 80 wide is 100 high.
    const int width = (inner - kSpacing * (m_columns - 1)) / m_columns;
    const QSize size(width, static_cast<int>(width / 0.8));
    // Every card leaves the grid first, so none keeps a cell from an earlier filter or column
    // count; those left out by the search stay hidden.
    for (ModernAddsCard* c : m_cards) {
        m_grid->removeWidget(c);
        c->hide();
    }
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        ModernAddsCard* c = card(m_shown[i]->id.value_or(QString()));
        if (!c) continue;
        c->setFixedSize(size);
        const int at = static_cast<int>(i);
        // The grid fills row by row: with three columns, the card at index 5 goes to row 1, column
        // 2.
        m_grid->addWidget(c, at / m_columns, at % m_columns);
        c->show();
    }
}

QSize SelectItemAdds::sizeHint() const
{
    // The base hint already counts the stack at its own hint, so only the grid's excess is added:
    // with 500 from the base, 200 for the stack and 450 for the grid, the result is 750. The
    // message pages ask for at least 420.
    QSize hint = DialogCard::sizeHint();
    // The grid as tall as its cards, within three quarters of the window.
    if (m_content->currentIndex() == GridPage)
        hint.rheight() += std::max(0, m_gridHost->sizeHint().height() - m_content->sizeHint().height());
    else
        hint.rheight() = std::max(hint.height(), 420);
    hint.setWidth(kWidth);
    if (const QWidget* area = parentWidget())
        hint.setHeight(std::min(hint.height(), static_cast<int>(area->height() * kMaxHeightShare)));
    return hint;
}

void SelectItemAdds::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // Only now is the real window known, so the layout made in the constructor is redone, and
    // again on each later show. The entrance below runs just the first time.
    placeCards();
    if (m_entered) return;
    m_entered = true;
    // The sheet starts lower by 30% of the window's height, 240 pixels in a window 800 high.
    const qreal drop = (window() ? window()->height() : height()) * 0.3;
    TransformFadeEffect* effect = transformFade(this);
    // Set before the animation starts, so that the sheet does not flash at its final place first.
    effect->setOpacity(0);
    effect->setOffset(QPointF(0, drop));
    // The progress is linear because the two movements shape it differently. Halfway, a drop of
    // 240 has already shrunk to 30, while the opacity is at 0.5.
    enterThenDropEffect(this, kOpenMs, QEasingCurve::Linear, [drop](TransformFadeEffect* e, qreal t) {
        e->setOffset(QPointF(0, drop * (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t))));
        e->setOpacity(QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t));
    });
}

void SelectItemAdds::resizeEvent(QResizeEvent* event)
{
    // While the sheet is hidden nothing is laid out here, since showEvent does it. A change of
    // width can alter both the card size and the number of columns.
    DialogCard::resizeEvent(event);
    // The window was resized under the sheet.
    if (isVisible()) placeCards();
}

}  // namespace korval
