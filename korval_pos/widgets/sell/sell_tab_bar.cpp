/*
 * Draws the open sell tabs as a row of chips and turns clicks into calls on the shared tab
 * provider. The bar keeps no tab list of its own: a click changes the provider, the provider's
 * changed signal runs rebuild, and rebuild replaces the chips from the provider's current list.
 * Chips know nothing of tabs or indexes; they only emit signals, which rebuild ties to the index
 * each one was made for. Closing goes through requestClose, which may put a question to the modal
 * host first and act on the answer later.
 */
#include "korval_pos/widgets/sell/sell_tab_bar.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/widgets/sell/close_tab_confirm.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>

namespace korval {

// Active is fixed for the chip's lifetime and decides its colours here; a change of active tab
// reaches the screen through new chips from rebuild, not by restyling this one.
SellTabChip::SellTabChip(const QString& name, bool active, QWidget* parent) : QWidget(parent), m_active(active)
{
    setObjectName(QStringLiteral("sellTabChip"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the chip's fill and brand underline would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    setStyleSheet(active ? QStringLiteral("#sellTabChip { background: white; border-radius: 8px;"
                                          " border-bottom: 2px solid %1; }")
                               .arg(theme::css(theme::kBrand))
                         : QStringLiteral("#sellTabChip { background: #ECEFF1; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    auto* dot = new QLabel(QStringLiteral("●"), this);
    const QString colour = active ? theme::css(theme::kBrand) : QStringLiteral("#9E9E9E");
    dot->setStyleSheet(QStringLiteral("font-size: 9px; color: %1; background: transparent;").arg(colour));
    m_name = new QLabel(name, this);
    m_name->setStyleSheet(QStringLiteral("font-size: 14px; color: %1; background: transparent; %2")
                              .arg(active ? colour : QStringLiteral("#455A64"),
                                   active ? QStringLiteral("font-weight: bold;") : QString()));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setFixedSize(20, 20);
    m_close->setToolTip(SellTexts::of().tabCloseTitle());
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; font-size: 12px; }"
                                          "QToolButton:hover { background: #FFEBEE; border-radius: 10px; }")
                               .arg(theme::css(theme::kError)));
    // Kept in the layout while hidden, so the chip does not change width on hover.
    QSizePolicy keep = m_close->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_close->setSizePolicy(keep);
    m_close->hide();
    row->addWidget(dot);
    row->addWidget(m_name);
    row->addWidget(m_close);
    // The close button takes its own mouse events, so pressing it asks for a close without also
    // selecting the tab.
    connect(m_close, &QToolButton::clicked, this, &SellTabChip::closeRequested);
}

QString SellTabChip::name() const { return m_name->text(); }

void SellTabChip::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    m_close->show();
}

void SellTabChip::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_close->hide();
}

// Selects on release, and only if the left button comes up inside the chip, so dragging off it
// before letting go cancels the click.
void SellTabChip::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit selected();
}

SellTabBar::SellTabBar(SellTabsProvider& tabs, ModalHost* modals, QWidget* parent)
    : QWidget(parent), m_tabs(tabs), m_modals(modals)
{
    setObjectName(QStringLiteral("sellTabBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sellTabBar { background: #F5F7F8; border-bottom: 1px solid #E0E0E0; }"));
    setFixedHeight(kHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 0);
    outer->setSpacing(10);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_strip = new QWidget();
    m_strip->setStyleSheet(QStringLiteral("background: transparent;"));
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    // The stretch stays the last item, since rebuild inserts chips by index in front of it; it
    // takes the spare width and keeps the chips together at the leading edge.
    m_row->addStretch(1);
    m_scroll->setWidget(m_strip);
    m_add = new QToolButton(this);
    m_add->setText(QStringLiteral("+"));
    m_add->setFixedSize(34, 34);
    // Clicking "+" leaves the keyboard focus where it was.
    m_add->setFocusPolicy(Qt::NoFocus);
    connect(m_add, &QToolButton::clicked, this, [this] {
        // Checks the limit again at the click, the same test rebuild uses to enable the button.
        if (static_cast<int>(m_tabs.tabs().size()) < SellTabsProvider::maxTabs) m_tabs.createTab(newTabName());
    });
    outer->addWidget(m_scroll, 1);
    outer->addWidget(m_add);
    connect(&m_tabs, &SellTabsProvider::changed, this, &SellTabBar::rebuild);
    retranslate();
    rebuild();
}

QString SellTabBar::newTabName() { return ModuleTexts::of().sellTitle(); }

// The chips are rebuilt as well, because a tab with the default name and the close control's
// tooltip both follow the language.
void SellTabBar::retranslate()
{
    m_add->setToolTip(SellTexts::of().tabNewSession());
    rebuild();
}

// Compares the stored name with the sell title in both languages and, on a match, returns the
// current language's title; a name matching neither comes back unchanged. The stored name itself
// is not altered, so the lookup works again after the next language switch.
QString SellTabBar::shownTabName(const QString& stored)
{
    // A tab made under the other language still goes by the system's word for it.
    for (const ModuleTexts* texts : {&ModuleTexts::english(), &ModuleTexts::arabic()})
        if (stored == texts->sellTitle()) return newTabName();
    return stored;
}

void SellTabBar::rebuild()
{
    // The chips go by deleteLater because rebuild can run from inside a chip's own click: selected
    // switches the tab, and the change signal leads back here. Deleting at once would destroy the
    // chip while its mouse handler is still running.
    for (SellTabChip* chip : m_chips) chip->deleteLater();
    m_chips.clear();
    const auto& tabs = m_tabs.tabs();
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        auto* chip = new SellTabChip(shownTabName(tabs[static_cast<std::size_t>(i)].name()), i == m_tabs.activeTabIndex(), m_strip);
        // The captured index holds only for the list this chip was built from, which is why every
        // change has to replace the chips. After tab 0 of three closes, the old tab 2 gets a new
        // chip bound to 1.
        connect(chip, &SellTabChip::selected, this, [this, i] { m_tabs.switchToTab(i); });
        connect(chip, &SellTabChip::closeRequested, this, [this, i] { requestClose(i); });
        // Inserting at the tab's index keeps chips in tab order, ahead of the stretch and of old
        // chips still waiting to be deleted.
        m_row->insertWidget(i, chip);
        chip->show();
        m_chips.push_back(chip);
    }
    const bool canAdd = static_cast<int>(tabs.size()) < SellTabsProvider::maxTabs;
    m_add->setEnabled(canAdd);
    m_add->setCursor(canAdd ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    // The radius of 17 is half the button's fixed 34 pixels, which makes it round.
    m_add->setStyleSheet(canAdd ? QStringLiteral("QToolButton { background: %1; color: white; border-radius: 17px;"
                                                 " font-size: 20px; font-weight: bold; border: none; }"
                                                 "QToolButton:hover { background: %2; }")
                                      .arg(theme::css(theme::kBrand), theme::css(theme::kBrandDark))
                                : QStringLiteral("QToolButton { background: #CFD8DC; color: #90A4AE; border-radius: 17px;"
                                                 " font-size: 20px; font-weight: bold; border: none; }"));
}

// An index outside the list is ignored.
void SellTabBar::requestClose(int index)
{
    const auto& tabs = m_tabs.tabs();
    if (index < 0 || index >= static_cast<int>(tabs.size())) return;
    const SellTab& tab = tabs[static_cast<std::size_t>(index)];
    // A question needs both a table and something on it: an open sale or at least one item. A
    // table with neither closes at once, and so does a tab with items but no table.
    const bool holdsOrder = tab.selectedTable() && (tab.openSaleId() || !tab.sellItems().empty());
    if (!holdsOrder || !m_modals) {
        m_tabs.closeTab(index);
        return;
    }
    // The question names the tab by id: the list may change while it is open.
    const QString tabId = tab.id();
    // The answer arrives later, when this bar may be gone; the QPointer then reads null and the
    // answer is dropped.
    QPointer<SellTabBar> self(this);
    m_modals->open(new CloseTabConfirm(tab.selectedTable()->name), [self, tabId](const QVariant& result) {
        if (!self || !result.toBool()) return;
        // Looks the position up afresh. If the tab was at 2 and tab 0 has closed meanwhile, this
        // gives 1; a negative result means there is nothing left to close.
        const int now = self->m_tabs.indexOfTab(tabId);
        if (now >= 0) self->m_tabs.closeTab(now);
    });
}

}  // namespace korval
