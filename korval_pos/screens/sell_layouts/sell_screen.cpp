/*
 * Shows the active sales tab and turns keys, scans and clicks into changes to it. The lines live
 * in SellTabsProvider: its changed signal calls refresh(), which sets cart, payment buttons and
 * focus from the current tab. Other parts join from outside through slots, hooks and the
 * checkoutRequested signal, so a hook may be unset. The busy flag holds back adding, removing and
 * resetting during a checkout. Loading waits for the event loop, after the page has been wired.
 */
#include "korval_pos/screens/sell_layouts/sell_screen.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/barcode_scanner_listener.h"
#include "korval_pos/screens/sell_layouts/sell_line_edits.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/cart_table.h"
#include "korval_pos/widgets/sell/hotkey_legend.h"
#include "korval_pos/widgets/sell/sell_tab_bar.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/screen_keys.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/payment_kind.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// Leaves the text empty: retranslate() finds the title and the hint by object name and fills them,
// so the names passed in must match those there.
QLabel* centredLabel(const QString& objectName, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

// Makes an empty frame for a view built elsewhere, with a layout ready to take it and no margins
// of its own. It has no parent until buildMain() adds it to a layout.
QWidget* SellScreen::slotWidget(const QString& name, int minWidth, int minHeight)
{
    auto* slot = new QWidget();
    slot->setObjectName(name);
    slot->setMinimumSize(minWidth, minHeight);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

// Order matters: retranslate(), applyLayout() and refresh() use the widgets, and refresh() ends
// with m_keys, so all three run after everything is made. SellLineEdits gets a screen still under
// construction, which works because its constructor only stores the reference.
SellScreen::SellScreen(AppContext& context, Stores stores, SellTabsProvider& tabs, QWidget* parent)
    : RoutePage(context, parent), m_stores(stores), m_tabs(tabs), m_input(stores.items, stores.categories, tabs, context.app),
      m_lineEdits(new SellLineEdits(*this))
{
    setObjectName(QStringLiteral("sellScreen"));
    m_input.setUnitChooser([this](const Item& item, std::function<void(const ItemUnit&)> chosen) {
        chooseUnit(item, std::move(chosen));
    });

    m_titleBar = new TitleBar(context, ModuleTexts::of().sellTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    m_tabBar = new SellTabBar(m_tabs, &context.modals, this);

    m_spinner = new QWidget(this);
    auto* spinnerColumn = new QVBoxLayout(m_spinner);
    spinnerColumn->addWidget(new ProgressRing(48, 4, theme::kBrand, m_spinner), 0, Qt::AlignCenter);

    m_noTab = new QWidget(this);
    auto* noTabColumn = new QVBoxLayout(m_noTab);
    noTabColumn->addStretch(1);
    auto* tabIcon = centredLabel(QStringLiteral("noTabIcon"), QStringLiteral("font-size: 56px; color: #B0BEC5;"), m_noTab);
    tabIcon->setText(QStringLiteral("🗂"));
    noTabColumn->addWidget(tabIcon);
    noTabColumn->addWidget(centredLabel(QStringLiteral("noTabTitle"),
                                        QStringLiteral("font-size: 20px; font-weight: bold; color: #455A64;"), m_noTab));
    noTabColumn->addWidget(centredLabel(QStringLiteral("noTabHint"), QStringLiteral("font-size: 14px; color: #78909C;"), m_noTab));
    noTabColumn->addStretch(1);

    m_main = buildMain();
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_noTab);
    m_stack->addWidget(m_main);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_tabBar);
    column->addWidget(m_stack, 1);

    m_scanner = new BarcodeScannerListener(&context.modals, this);
    // Scans count only while the cart is shown and this page is the top one, so a scan on a page
    // opened over it does not land in the cart.
    m_scanner->setActiveWhen([this] { return isVisible() && m_stack->currentWidget() == m_main && navigator().isTop(this); });
    connect(m_scanner, &BarcodeScannerListener::scanned, this, &SellScreen::handleBarcode);

    m_keys = new ScreenKeys(*this, m_main);
    installShortcuts();
    connect(&m_tabs, &SellTabsProvider::changed, this, &SellScreen::refresh);
    // The categorized setting and the user's roles come from the app provider, so its changes need
    // the layout as well as the refresh.
    connect(&app(), &AppProvider::changed, this, [this] {
        applyLayout();
        refresh();
    });
    retranslate();
    applyLayout();
    refresh();
    // Queued, so the code that made the screen can still connect to categoriesLoaded before
    // initialize() emits it.
    QTimer::singleShot(0, this, &SellScreen::initialize);
}

SellScreen::~SellScreen() { flushOpenOrders(); }

QWidget* SellScreen::buildMain()
{
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("sellMain"));
    main->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The restaurant bar takes its own height once it is put in.
    m_restaurantSlot = slotWidget(QStringLiteral("restaurantBarSlot"), 0, 0);
    column->addWidget(m_restaurantSlot);

    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    m_productSide = new QWidget(main);
    m_productSide->setObjectName(QStringLiteral("productSide"));
    auto* productColumn = new QVBoxLayout(m_productSide);
    productColumn->setContentsMargins(12, 10, 12, 10);
    productColumn->setSpacing(10);
    m_productSearchSlot = slotWidget(QStringLiteral("productSearchBarSlot"), 240, 48);
    m_productPaneSlot = slotWidget(QStringLiteral("productPaneSlot"), 300, 240);
    productColumn->addWidget(m_productSearchSlot);
    productColumn->addWidget(m_productPaneSlot, 1);

    auto* cartPane = new QWidget(main);
    cartPane->setObjectName(QStringLiteral("cartPane"));
    cartPane->setAttribute(Qt::WA_StyledBackground);
    cartPane->setStyleSheet(QStringLiteral("#cartPane { background: white; border-left: 1px solid #E0E0E0; }"));
    auto* cartColumn = new QVBoxLayout(cartPane);
    cartColumn->setContentsMargins(12, 10, 12, 8);
    cartColumn->setSpacing(8);
    m_cartSearchSlot = slotWidget(QStringLiteral("cartSearchBarSlot"), 240, 48);
    m_cart = new CartTable(cartPane);
    // The summary: customer, breakdown, fees and Total Due.
    m_cartSummarySlot = slotWidget(QStringLiteral("cartSummarySlot"), 300, 190);
    cartColumn->addWidget(m_cartSearchSlot);
    cartColumn->addWidget(m_cart, 1);
    cartColumn->addWidget(m_cartSummarySlot);
    // Equal stretch: both sides share the width, and with the product side hidden the cart gets
    // all of it.
    row->addWidget(m_productSide, 1);
    row->addWidget(cartPane, 1);
    column->addLayout(row, 1);

    m_actions = new ActionButtonsBar(main);
    column->addWidget(m_actions);

    m_cart->onRemoveItem = [this](int index) { removeLine(index); };
    // The line must be the tab's own object, since SellLineEdits looks it up by address; a copy
    // would match nothing and the edit would end without a message.
    m_cart->onChangeQuantity = [this](const SellItem& line) { m_lineEdits->changeQuantity(line); };
    m_cart->onChangePrice = [this](const SellItem& line) { m_lineEdits->changePrice(line); };
    m_cart->onChangeDiscount = [this](const SellItem& line) { m_lineEdits->changeDiscount(line); };
    m_cart->onManageAdditives = [this](const SellItem& line) { m_lineEdits->manageAddOns(line); };

    connect(m_actions, &ActionButtonsBar::checkoutRequested, this, &SellScreen::requestCheckout);
    // Hooks are set after construction, if at all. Calling an empty std::function would throw, so
    // buttons and shortcuts both test it first.
    connect(m_actions, &ActionButtonsBar::searchServicesRequested, this, [this] {
        if (hooks.searchAndAddService) hooks.searchAndAddService(*this);
    });
    connect(m_actions, &ActionButtonsBar::pricePreviewRequested, this, [this] {
        if (hooks.pricePreview) hooks.pricePreview(*this);
    });
    connect(m_actions, &ActionButtonsBar::resetRequested, this, &SellScreen::resetActiveTab);
    return main;
}

void SellScreen::installShortcuts()
{
    // One shortcut per payment kind, its key taken from the kind itself, so a new kind in all()
    // needs no line here. The kind is captured by value, as the loop variable is gone when the key
    // is pressed.
    for (const PaymentKind kind : PaymentKind::all())
        m_keys->bind(QKeySequence(kind.key()), [this, kind] { requestCheckout(kind.stored()); });
    m_keys->bind(QKeySequence(Qt::Key_F6), [this] {
        if (hooks.pricePreview) hooks.pricePreview(*this);
    });
    m_keys->bind(QKeySequence(Qt::SHIFT | Qt::Key_S), [this] {
        if (hooks.searchAndAddService) hooks.searchAndAddService(*this);
    });
    m_keys->bind(QKeySequence(Qt::SHIFT | Qt::Key_R), [this] { resetActiveTab(); });
    // A drop-down or list open inside the screen takes Escape first (it closes only that).
    m_keys->bind(QKeySequence(Qt::Key_Escape), [this] { resetActiveTab(); }, false);
    // "?" arrives as Shift+? on most layouts, as a bare "?" on some.
    m_keys->bind(QKeySequence(Qt::SHIFT | Qt::Key_Question), [this] { showLegend(); });
    m_keys->bind(QKeySequence(Qt::Key_Question), [this] { showLegend(); });
}

// The two loaders report their own failures and return, so a failed category read still leads on
// to the add-ons and a tab. The catch here takes the rest, such as a tab that can't be created.
void SellScreen::initialize()
{
    try {
        loadCategories();
        emit categoriesLoaded();
        loadAddOns();
        // Tabs that are already open are kept when the screen is made anew; a first tab is created
        // only when there is none.
        if (!m_tabs.hasActiveTabs()) m_tabs.createTab(SellTabBar::newTabName());
        refresh();
    } catch (const std::exception& e) {
        m_input.handleError(SellTexts::of().sellFailedInitialize(), QString::fromUtf8(e.what()));
    }
}

// A failed read leaves the previous list and selection in place. The flag turns away a nested call
// and is cleared after the catch, so a failure does not block the next load.
void SellScreen::loadCategories()
{
    if (m_loadingCategories) return;
    m_loadingCategories = true;
    try {
        m_categories = m_stores.categories.findSellCategories();
        m_selectedCategory = m_categories.empty() ? std::nullopt : std::optional<Category>(m_categories.front());
    } catch (const std::exception& e) {
        m_input.handleError(SellTexts::of().sellFailedLoadCategories(), QString::fromUtf8(e.what()));
    }
    m_loadingCategories = false;
}

// Guarded like loadCategories(). The list serves the add-on sheet of SellLineEdits, which is not
// opened while it is empty.
void SellScreen::loadAddOns()
{
    if (m_loadingAddOns) return;
    m_loadingAddOns = true;
    try {
        m_addOns = m_stores.items.findItemsOfType(QStringLiteral("add"));
    } catch (const std::exception& e) {
        m_input.handleError(SellTexts::of().sellFailedLoadAddOns(), QString::fromUtf8(e.what()));
    }
    m_loadingAddOns = false;
}

void SellScreen::selectCategory(const Category& category) { m_selectedCategory = category; }

bool SellScreen::isCategorized() const { return app().isCategorized(); }

SellScreen::Content SellScreen::content() const
{
    if (m_stack->currentWidget() == m_spinner) return Content::Loading;
    return m_stack->currentWidget() == m_main ? Content::Main : Content::NoTab;
}

// Shows either the product side or the search bar above the cart, never both.
void SellScreen::applyLayout()
{
    const bool categorized = isCategorized();
    m_productSide->setVisible(categorized);
    m_cartSearchSlot->setVisible(!categorized);
}

// Sets everything from the current state, so it can be called after any change and more than once.
// Without an active tab the cart is given null and payment is off.
void SellScreen::refresh()
{
    const SellTab* tab = m_tabs.activeTab();
    QWidget* shown = m_loadingCategories && m_loadingAddOns ? m_spinner : tab ? m_main : m_noTab;
    m_stack->setCurrentWidget(shown);
    m_cart->setTab(tab);
    m_actions->setPaymentEnabled(tab && !tab->sellItems().empty() && canCheckout());
    takeFocus();
}

bool SellScreen::canCheckout() const { return !m_busy && app().hasAnyRole({QStringLiteral("sell")}); }

// Shortcuts get here without passing the payment buttons, so the buttons' disabled state is not
// enough and the check is made again.
void SellScreen::requestCheckout(const QString& kind)
{
    if (!canCheckout()) return;
    emit checkoutRequested(kind);
}

void SellScreen::setBusy(bool busy)
{
    // Set before refresh(), which reads it through canCheckout() to switch the payment buttons.
    m_busy = busy;
    // The tab being sold stays the active one and keeps its lines until the sale ends.
    m_tabBar->setEnabled(!busy);
    m_restaurantSlot->setEnabled(!busy);
    refresh();
}

// setBusy() does not disable the product pane, so items can still arrive during a checkout; they
// are dropped here without a message.
void SellScreen::addItemToActiveTab(const Item& item)
{
    if (!m_busy) m_input.addItem(item);
}

void SellScreen::handleBarcode(const QString& code)
{
    if (!m_busy) m_input.handleBarcode(code);
}

// A busy screen is treated like one without a tab. A tab without lines is cleared at once, one
// with lines only after a yes.
void SellScreen::resetActiveTab()
{
    const SellTab* tab = m_busy ? nullptr : m_tabs.activeTab();
    if (!tab) return;
    if (tab->sellItems().empty()) {
        m_tabs.clearActiveTab();
        return;
    }
    // Lines are a customer's goods: one key too many must not throw them away.
    const SellTexts& s = SellTexts::of();
    const QPointer<SellScreen> self(this);
    context().modals.open(new ConfirmDialog(s.cartResetTitle(), s.cartResetQuestion(), s.cartResetConfirm()),
                          [self, id = tab->id()](const QVariant& answer) {
                              // The question can stay open while things move on: a checkout
                              // running by then, or another tab in front, makes the yes count for
                              // nothing.
                              if (!self || !answer.toBool() || self->m_busy) return;
                              const SellTab* now = self->m_tabs.activeTab();
                              if (now && now->id() == id) self->m_tabs.clearActiveTab();
                          });
}

void SellScreen::showLegend()
{
    QPointer<SellScreen> self(this);
    HotkeyLegend::show(context().modals, [self] {
        if (self) self->takeFocus();
    });
}

void SellScreen::takeFocus()
{
    // A cart change made from an open dialog (an add-on switched on) leaves the focus
    // in the dialog: ScreenKeys gives it to the cart only without one.
    if (m_stack->currentWidget() == m_main) m_keys->takeFocus();
}

void SellScreen::takeFocusForNextSale()
{
    if (m_stack->currentWidget() == m_main) m_keys->takeFocusBack();
}

// Removes the line on the tab itself, then commits copies of the rest through the provider: from
// a, b, c, index 1 leaves a, c. If removeItem() gives false, nothing is committed.
void SellScreen::removeLine(int index)
{
    SellTab* tab = m_busy ? nullptr : m_tabs.activeTab();
    if (!tab || !tab->removeItem(index)) return;
    std::vector<SellItem> copies;
    for (const SellTab::Line& line : tab->sellItems()) copies.push_back(*line);
    m_tabs.updateActiveTabItems(copies);
}

// Calls `chosen` only for a picked unit but gives the focus back either way. It is moved into the
// closure because the parameter may be gone when the dialog answers.
void SellScreen::chooseUnit(const Item& item, std::function<void(const ItemUnit&)> chosen)
{
    QPointer<SellScreen> self(this);
    UnitSelectionDialog::ask(context().modals, item, [self, chosen = std::move(chosen)](std::optional<ItemUnit> unit) {
        if (!self) return;
        if (unit) chosen(*unit);
        self->takeFocus();
    });
}

void SellScreen::flushOpenOrders()
{
    m_tabs.flushOpenOrders();
}

void SellScreen::showEvent(QShowEvent* event)
{
    RoutePage::showEvent(event);
    m_tabs.applyNewAutoFees();  // an "every invoice" fee made while the screen was away
    refresh();
}

// Flushes when the page is left, since the screen may live on hidden; the destructor flushes for
// one that is destroyed.
void SellScreen::hideEvent(QHideEvent* event)
{
    RoutePage::hideEvent(event);
    flushOpenOrders();
}

// Sets the texts in place, without rebuilding the widgets. The two labels are looked up by the
// names given in the constructor; a mismatch would leave them blank without an error.
void SellScreen::retranslate()
{
    const SellTexts& s = SellTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    m_titleBar->setTitle(modules.sellTitle());
    m_tabBar->retranslate();
    m_cart->retranslate();
    m_actions->retranslate();
    if (auto* title = m_noTab->findChild<QLabel*>(QStringLiteral("noTabTitle"))) title->setText(s.sellNoActiveTab());
    if (auto* hint = m_noTab->findChild<QLabel*>(QStringLiteral("noTabHint"))) hint->setText(s.sellCreateTabHint());
}

}  // namespace korval
