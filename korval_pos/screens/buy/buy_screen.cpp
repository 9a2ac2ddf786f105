/*
 * Drives the purchase page: item sources feed one cart, editors change its lines, and a payment
 * key or button turns it into a stored purchase. Scans, searches and pane picks meet in addItem,
 * which settles the unit before addUnit touches the cart. Cart edits end in refresh, which pushes
 * the cart to the widgets and takes the focus back. Dialogs answer later, so their callbacks check
 * that the screen still exists, and the line editors also that their line is still the same. While
 * m_processing is set, new items and line edits are turned away, so the cart being saved stays as
 * it is.
 */
#include "korval_pos/screens/buy/buy_screen.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/buy/buy_screen_expiry_picker.h"
#include "korval_pos/screens/sell_layouts/barcode_scanner_listener.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/buy/buy_action_bar.h"
#include "korval_pos/widgets/buy/buy_cart_pane.h"
#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/buy/expiry_inventory_alert.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/item_search_dialog.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/screen_keys.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_shared/utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

// Wording for the log; handleError shows the user its context text instead.
QString failureText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// Builds the widgets and wires them, then draws an empty cart. Suppliers and categories are read
// later, in initialize, so a failing store cannot stop the page from being built.
BuyScreen::BuyScreen(AppContext& context, const Stores& stores, PrintService& printing, QWidget* parent)
    : RoutePage(context, parent), m_stores(stores), m_checkout(context.app, stores, printing)
{
    setObjectName(QStringLiteral("buyScreen"));
    connect(&m_checkout, &PurchaseCheckout::printFinished, this, [this] { emit printFinished(); });
    m_titleBar = new TitleBar(context, ModuleTexts::of().buyTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("buyMain"));
    // The content area must be able to hold the focus itself: reset moves it here to take it away
    // from a field.
    m_main->setFocusPolicy(Qt::StrongFocus);
    // Both panes get the same lookup, so the product grid and the cart's search bar find items in
    // the same store.
    const ItemLookup lookup = ItemLookup::of(m_stores.items);
    m_productPane = new ProductPane(app(), lookup, false, m_main);
    m_cartPane = new BuyCartPane(app(), lookup, m_main);
    m_actions = new BuyActionBar(m_main);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    // The cart's eight columns need more room than the product grid: at 1366 wide an even
    // split cuts "Quantity" and the expiry badge.
    row->addWidget(m_productPane, 2);
    // With both panes shown the stretch is 2 to 3: of 1366 pixels the products get about 546 and
    // the cart about 820.
    row->addWidget(m_cartPane, 3);
    auto* mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addLayout(row, 1);
    mainColumn->addWidget(m_actions);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_main, 1);

    // Both panes share these two handlers, so an item or a label is treated alike wherever it came
    // from.
    const auto add = [this](const Item& item) { addItem(item); };
    const auto code = [this](const QString& text) { handleBarcode(text); };
    connect(m_productPane, &ProductPane::itemChosen, this, add);
    connect(m_productPane, &ProductPane::labelScanned, this, code);
    connect(m_productPane, &ProductPane::categorySelected, this, [this](const Category& c) { m_selectedCategory = c; });
    connect(m_productPane, &ProductPane::newProductRequested, this, [this] {
        // The form's answer can come after the pane is gone, hence the guarded pointer instead of
        // this.
        const QPointer<ProductPane> pane(m_productPane);
        auto* form = new ItemForm(app(), ItemFormStores::of(m_stores), std::nullopt);
        this->context().modals.open(form, [pane](const QVariant& saved) {
            // An invalid result means nothing was saved, so the list is not read again. The new
            // item is not put in the cart.
            if (pane && saved.isValid()) pane->reloadItems();
        });
    });
    connect(m_cartPane, &BuyCartPane::itemChosen, this, add);
    connect(m_cartPane, &BuyCartPane::labelScanned, this, code);

    BuyCartTable* table = m_cartPane->table();
    table->onChangeQuantity = [this](int index) { changeQuantity(index); };
    table->onChangePrice = [this](int index) { changePrice(index); };
    table->onChangeExpiry = [this](int index) { changeExpiry(index); };
    table->onRemove = [this](int index) { removeLine(index); };
    BuyCartSummary* summary = m_cartPane->summary();
    summary->onSupplierChanged = [this](std::optional<Account> supplier) { setSupplier(supplier); };
    summary->onAddSupplier = [this] { openAddSupplier(); };
    summary->onDiscountChanged = [this](const QString& text) { setDiscountText(text); };

    connect(m_actions, &BuyActionBar::payRequested, this, [this](const QString& type) {
        // A type that PaymentKind does not know gives no kind, and the click is dropped.
        if (const std::optional<PaymentKind> kind = PaymentKind::fromStored(type)) processTransaction(*kind);
    });
    connect(m_actions, &BuyActionBar::findItemRequested, this, &BuyScreen::searchAndAddItem);
    connect(m_actions, &BuyActionBar::purchaseOrderRequested, this, [this] {
        // The order is stored from the cart, so a discount still in its field must reach the cart
        // first. A refused text stops the order.
        if (takeTypedDiscount() && purchaseOrders) purchaseOrders();
    });
    connect(m_actions, &BuyActionBar::resetRequested, this, &BuyScreen::askReset);

    m_scanner = new BarcodeScannerListener(&context.modals, this);
    // Without this condition a scan meant for a page opened on top would also land in this cart.
    m_scanner->setActiveWhen([this] { return isVisible() && navigator().isTop(this); });
    connect(m_scanner, &BarcodeScannerListener::scanned, this, &BuyScreen::handleBarcode);

    m_keys = new ScreenKeys(*this, m_main);
    installShortcuts();
    // The layout setting may be switched elsewhere while the screen is open.
    connect(&app(), &AppProvider::changed, this, &BuyScreen::applyLayout);
    // The signal only reports later changes; the first layout has to be applied by hand.
    applyLayout();
    refresh();
    // Runs once control is back in the event loop, when the creator has finished wiring the page.
    // With this as context the call is dropped if the screen is deleted before then.
    QTimer::singleShot(0, this, &BuyScreen::initialize);
}

BuyScreen::~BuyScreen() = default;

void BuyScreen::installShortcuts()
{
    // Only the payment keys; the keys on the links are labels. Held-down repeats count
    // too: processTransaction refuses a second save while one runs.
    for (const PaymentKind kind : PaymentKind::all())
        m_keys->bind(QKeySequence(kind.key()), [this, kind] { processTransaction(kind); });
}

// Each loader reports its own failure and returns normally, so missing suppliers do not keep the
// categories from loading.
void BuyScreen::initialize()
{
    try {
        loadSuppliers();
        loadCategories();
        // The constructor's refresh ran with an empty supplier list; this one hands the loaded
        // list to the cart pane.
        refresh();
    } catch (const std::exception& e) {
        handleError(SellTexts::of().sellFailedInitialize(), failureText(e));
    }
}

// The first category becomes the chosen one, or none when the list is empty. If the store throws,
// the assignment never happens and the earlier list and choice stay.
void BuyScreen::loadCategories()
{
    if (m_loadingCategories) return;
    m_loadingCategories = true;
    m_productPane->setCategoriesLoading(true);
    try {
        m_categories = m_stores.categories.findSellCategories();
        m_selectedCategory = m_categories.empty() ? std::nullopt : std::optional<Category>(m_categories.front());
        m_productPane->setCategories(m_categories);
        m_productPane->setSelectedCategory(m_selectedCategory);
    } catch (const std::exception& e) {
        handleError(SellTexts::of().sellFailedLoadCategories(), failureText(e));
    }
    // Placed after the try so that a failed load also ends the loading state and lets a later call
    // in.
    m_productPane->setCategoriesLoading(false);
    m_loadingCategories = false;
}

void BuyScreen::loadSuppliers()
{
    if (m_loadingSuppliers) return;
    m_loadingSuppliers = true;
    try {
        // The suppliers are the children of "211" in the accounts cache, newest first;
        // without that account there are none.
        m_suppliers.clear();
        // Matching is by account number, not by id: an account belongs here when its parentNo
        // equals the accountNo of the suppliers' account. The list was cleared before, so a
        // missing parent leaves it empty.
        if (const std::optional<Account> parent = app().suppliers()) {
            for (const Account& account : m_stores.ledger.accounts())
                if (account.parentNo == parent->accountNo) m_suppliers.push_back(account);
            // Ids are compared as text, greatest first. An account without an id counts as an
            // empty string and ends up last.
            std::sort(m_suppliers.begin(), m_suppliers.end(), [](const Account& a, const Account& b) {
                return a.id.value_or(QString()) > b.id.value_or(QString());
            });
        }
    } catch (const std::exception& e) {
        handleError(BuyTexts::of().buyFailedLoadSuppliers(), failureText(e));
    }
    m_loadingSuppliers = false;
}

bool BuyScreen::isCategorized() const { return app().isBuyCategorized(); }

// The product pane and the cart's search bar exclude each other: exactly one of them is switched
// on, so there is a way to find items in either layout.
void BuyScreen::applyLayout()
{
    const bool categorized = isCategorized();
    m_productPane->setVisible(categorized);
    m_cartPane->setSearchBarShown(!categorized);
}

// Call it after each change to the cart, the supplier list or m_processing; the widgets are handed
// their state here. The action bar is told whether the cart could be saved by the same refusalsOf
// check that processTransaction makes, so the buttons and the save agree.
void BuyScreen::refresh()
{
    m_cartPane->setCart(m_cart, m_suppliers);
    m_actions->setState(m_processing, PurchaseCheckout::refusalsOf(m_cart).empty(), m_cart.supplier.has_value());
    takeFocus();
}

void BuyScreen::cartChanged() { refresh(); }

void BuyScreen::takeFocus()
{
    // The keys answer while the focus is inside the screen; a field of the cart keeps it.
    m_keys->takeFocus();
}

// A page that becomes visible again must regain the focus, or its payment keys would not answer.
void BuyScreen::showEvent(QShowEvent* event)
{
    RoutePage::showEvent(event);
    takeFocus();
}

void BuyScreen::showError(const QString& message) { FloatingMessage::show(this, message, FloatingMessage::Kind::Error); }

void BuyScreen::handleError(const QString& context, const QString& failure)
{
    logLine(QStringLiteral("[buy] %1: %2").arg(context, failure));
    showError(context);
}

// Codes from the scanner and from the label signals of both panes arrive here. An empty code, or
// one read during a save, is dropped without a message.
void BuyScreen::handleBarcode(const QString& code)
{
    if (code.isEmpty() || m_processing) return;
    const SellTexts& s = SellTexts::of();
    try {
        const std::optional<Item> item = m_stores.items.findItemBySerial(code);
        if (!item) {
            showError(s.sellItemNotFound(code));
            return;
        }
        // A scanned item carries its scanned unit alone, so addItem takes the single-unit path and
        // no unit question interrupts the scanning.
        addItem(*item);
    } catch (const std::exception& e) {
        handleError(s.sellFailedBarcode(), failureText(e));
    }
}

// The number of units decides: none is an error, one is added at once, several open the unit
// dialog.
void BuyScreen::addItem(const Item& item)
{
    if (m_processing) return;
    const SellTexts& s = SellTexts::of();
    if (item.units.empty()) {
        showError(s.sellItemHasNoUnits());
        return;
    }
    if (item.units.size() == 1) {
        addUnit(item, item.units.front());
        return;
    }
    // The item is captured by value because the caller's reference may be gone when the dialog
    // answers.
    const QPointer<BuyScreen> self(this);
    UnitSelectionDialog::ask(context().modals, item, [self, item](std::optional<ItemUnit> unit) {
        if (!self) return;
        // No unit means the dialog was left without a choice; the cart stays, but the focus must
        // still come back.
        if (unit) self->addUnit(item, *unit);
        self->takeFocus();
    });
}

// The processing flag is tested again because a unit dialog can answer long after addItem tested
// it. The redraw also follows a failure, so the pane shows whatever the cart then holds.
void BuyScreen::addUnit(const Item& item, const ItemUnit& unit)
{
    if (m_processing) return;
    try {
        m_cart.addUnit(item, unit);
    } catch (const std::exception& e) {
        handleError(SellTexts::of().sellFailedAddItem(), failureText(e));
    }
    refresh();
}

void BuyScreen::searchAndAddItem()
{
    try {
        const QPointer<BuyScreen> self(this);
        auto* dialog = new SearchItemDialog(CatalogueSearch::goods(m_stores.items));
        // A picked item with several units leads to a second dialog, the unit question of addItem.
        CatalogueSearchDialog::ask(context().modals, dialog, [self](std::optional<Item> item) {
            if (!self) return;
            if (item) self->addItem(*item);
            self->takeFocus();
        });
    } catch (const std::exception& e) {
        handleError(BuyTexts::of().buyFailedSearchItem(), failureText(e));
    }
}

bool BuyScreen::sameLine(int index, const QString& key) const
{
    return index >= 0 && index < static_cast<int>(m_cart.items.size()) &&
           BuyCart::lineKey(m_cart.items[static_cast<std::size_t>(index)]) == key;
}

// The line reference is used only until the dialog is opened. The callback keeps the index and the
// key and looks the line up again, since the vector may have changed by then.
void BuyScreen::changeQuantity(int index)
{
    if (m_processing || index < 0 || index >= static_cast<int>(m_cart.items.size())) return;
    const BuyItem& line = m_cart.items[static_cast<std::size_t>(index)];
    const QString key = BuyCart::lineKey(line);
    const QPointer<BuyScreen> self(this);
    const auto changed = [self, index, key](double qty) {
        // 0 is no quantity: the line keeps its own.
        if (!self || !(qty > 0) || !self->sameLine(index, key)) return;
        // Safe to index here because sameLine has just checked both range and key.
        self->m_cart.setQuantity(index, qty);
        self->refresh();
    };
    context().modals.open(new ChangeQuantity(SellTexts::of().cartQuantity(), line.qty, false, changed), [self](const QVariant&) {
        if (self) self->takeFocus();
    });
}

// Shows the refusal itself, so callers simply return on false.
bool BuyScreen::mayEditPrices()
{
    if (app().hasAnyRole({QStringLiteral("purchases")})) return true;
    showError(SellTexts::of().lineEditPriceDenied());
    return false;
}

// The role is tested last, so a bad index or a running save brings up no message about rights.
void BuyScreen::changePrice(int index)
{
    if (m_processing || index < 0 || index >= static_cast<int>(m_cart.items.size()) || !mayEditPrices()) return;
    const BuyItem& line = m_cart.items[static_cast<std::size_t>(index)];
    const QString key = BuyCart::lineKey(line);
    const QPointer<BuyScreen> self(this);
    // The user may have changed while the editor was open.
    const auto changed = [self, index, key](double price) {
        // The line is checked before the role: when it has gone there is nothing to refuse, and no
        // message appears.
        if (!self || !self->sameLine(index, key) || !self->mayEditPrices()) return;
        self->m_cart.setPrice(index, price);
        self->refresh();
    };
    context().modals.open(new ChangeQuantity(SellTexts::of().cartPrice(), line.price, true, changed), [self](const QVariant&) {
        if (self) self->takeFocus();
    });
}

void BuyScreen::changeExpiry(int index)
{
    if (m_processing || index < 0 || index >= static_cast<int>(m_cart.items.size())) return;
    try {
        const BuyItem& line = m_cart.items[static_cast<std::size_t>(index)];
        const QString key = BuyCart::lineKey(line);
        // A line without a date passes none, and the picker then selects its own default day.
        const std::optional<QDate> current = line.expiryDate ? std::optional<QDate>(line.expiryDate->date()) : std::nullopt;
        const QPointer<BuyScreen> self(this);
        BuyExpiryPicker::ask(context().modals, current, [self, index, key](std::optional<QDate> day) {
            if (!self) return;
            // setExpiry may open the warning dialog, so the date is not necessarily on the line
            // when this returns.
            if (day && self->sameLine(index, key)) self->setExpiry(index, *day);
            self->takeFocus();
        });
    } catch (const std::exception& e) {
        handleError(BuyTexts::of().buyFailedExpiryDate(), failureText(e));
    }
}

// Puts a date on a line in up to two steps: it gathers the item and unit the warning needs, then
// stores the date when the answer is to keep it. Checks its own index because it can be called
// without the picker.
void BuyScreen::setExpiry(int index, const QDate& day)
{
    if (index < 0 || index >= static_cast<int>(m_cart.items.size())) return;
    const std::optional<DateTime> date = DateTime::local(day.year(), day.month(), day.day());
    // A day that makes no valid local date leaves the line's old date in place.
    if (!date) return;
    const BuyItem& line = m_cart.items[static_cast<std::size_t>(index)];
    const QString key = BuyCart::lineKey(line);
    const Item* added = m_cart.itemOf(line);
    // With no item or no unit there is nothing to weigh the stock against, so the date is stored
    // without a warning.
    if (!added || added->units.empty()) {
        m_cart.items[static_cast<std::size_t>(index)].expiryDate = date;
        refresh();
        return;
    }
    // The warning weighs today's stock and names the unit it is counted in: the item as
    // stored now, with every unit (a scanned item came with its scanned unit alone).
    Item item = *added;
    // A failed read is logged but not shown: the cart's own copy of the item stands in, and the
    // date can still be set.
    try {
        std::optional<Item> stored = m_stores.items.findItemById(added->id.value_or(QString()));
        if (stored && !stored->units.empty()) item = std::move(*stored);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[buy] Error validating expiry date: ") + failureText(e));
    }
    // The line's own unit is preferred; if the stored item no longer has it, the first unit is
    // used. That one exists, since both the cart's copy and the stored item were accepted only
    // with units.
    const auto own = std::find_if(item.units.begin(), item.units.end(),
                                  [&](const ItemUnit& u) { return u.id.value_or(QString()) == line.unit; });
    const ItemUnit& unit = own != item.units.end() ? *own : item.units.front();
    const QPointer<BuyScreen> self(this);
    ExpiryInventoryAlert::validateBuyItemExpiry(context().modals, line, *date, item, unit, [self, index, key, date](bool keep) {
        // Declining the warning leaves the earlier date, and so does a line that changed while the
        // question was open.
        if (!self || !keep || !self->sameLine(index, key)) return;
        self->m_cart.items[static_cast<std::size_t>(index)].expiryDate = date;
        self->refresh();
    });
}

void BuyScreen::removeLine(int index)
{
    // When the cart reports that nothing was removed, no redraw is needed.
    if (m_processing || !m_cart.removeLine(index)) return;
    refresh();
}

// No value clears the supplier.
void BuyScreen::setSupplier(const std::optional<Account>& supplier)
{
    m_cart.supplier = supplier;
    refresh();
}

void BuyScreen::setDiscountText(const QString& text)
{
    m_cart.discountText = text;
    refresh();
}

void BuyScreen::openAddSupplier()
{
    // The new account needs a parent to be created under, so without the suppliers' account the
    // form is not opened.
    const std::optional<Account> parent = app().suppliers();
    if (!parent) {
        showError(BuyTexts::of().buySuppliersAccountMissing());
        return;
    }
    const QPointer<BuyScreen> self(this);
    context().modals.open(new AccountForm(app(), m_stores.accounts, *parent), [self](const QVariant& result) {
        if (!self) return;
        if (result.isValid()) {
            // The form returns only an id, so the list is read again to get the full account. If
            // the id is not found there, the cart keeps the supplier it had.
            self->loadSuppliers();
            const QString id = result.toString();
            const auto added = std::find_if(self->m_suppliers.begin(), self->m_suppliers.end(),
                                            [&](const Account& a) { return a.id.value_or(QString()) == id; });
            if (added != self->m_suppliers.end()) self->m_cart.supplier = *added;
            self->refresh();
        }
        self->takeFocus();
    });
}

// A payment key does not move the focus, so the field may hold text the cart has not received.
// With 5 in the cart and 10 typed, this puts 10 in the cart before anything is checked or stored.
bool BuyScreen::takeTypedDiscount()
{
    const NumberField* field = m_cartPane->summary()->discountField();
    const NumberReading typed = field->reading();
    // A blank field is a valid answer, no discount, and becomes an empty text below; other faults
    // are shown in the field's own words.
    if (!typed.ok() && typed.fault != NumberFault::Blank) {
        showError(field->faultText());
        return false;
    }
    const QString text = typed.value ? numberText(*typed.value, field->rule()) : QString();
    // Only a focused field can be ahead of the cart, as it hands its text back on losing the
    // focus. Comparing first avoids a needless redraw.
    if (field->hasFocus() && text != m_cart.discountText) setDiscountText(text);
    return true;
}

// Runs in a fixed order: typed discount, cart problems, user, then the save. Each check returns
// before m_processing is set, so a refused attempt leaves nothing to undo.
void BuyScreen::processTransaction(PaymentKind kind)
{
    if (m_processing || !takeTypedDiscount()) return;
    const RefusalTexts& s = RefusalTexts::of();
    // The cart's own reasons first: they are what the buyer can mend on this screen.
    if (const Refusals problems = PurchaseCheckout::refusalsOf(m_cart); !problems.empty()) {
        showError(refusalText(problems.front(), s));
        return;
    }
    // With nobody signed in there is no one to save for; it is reported as the missing "buy" role.
    const std::optional<User> user = app().user();
    if (!user) {
        showError(s.errorSavingData() + QStringLiteral(": ") +
                  refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("buy")}}, s));
        return;
    }
    // Set before the redraw, so the action bar shows the busy state and a repeated key press is
    // turned away.
    m_processing = true;
    refresh();
    try {
        // There are three endings: a stored purchase empties the cart, a refusal is shown with its
        // reason, an exception is logged and shown in general words. The last two keep the cart
        // for another try.
        const Outcome<Buy> stored = m_checkout.save(*user, m_cart, kind);
        if (stored) saved(*stored);
        else showError(s.errorSavingData() + QStringLiteral(": ") + refusalText(stored.refusal(), s));
    } catch (const std::exception& e) {
        handleError(s.checkoutFailed(), failureText(e));
    }
    m_processing = false;
    // The refresh inside reset ran with m_processing still set; without this one the action bar
    // would stay busy after a successful save.
    refresh();
}

void BuyScreen::saved(const Buy& purchase)
{
    // Stored: nothing after this may undo or repeat it, so the cart is emptied first.
    emit purchaseSaved(purchase);
    // The purchase belongs to the save's result, not to the cart, so it remains valid while the
    // cart is emptied.
    reset();
    FloatingMessage::show(this, CommonTexts::of().savedSuccessfully(), FloatingMessage::Kind::Success);
}

void BuyScreen::askReset()
{
    if (m_processing) return;
    // No lines means nothing worth a question, but a supplier or a discount may still be set, so
    // the reset runs all the same.
    if (m_cart.items.empty()) {
        reset();
        return;
    }
    const SellTexts& s = SellTexts::of();
    const QPointer<BuyScreen> self(this);
    context().modals.open(new ConfirmDialog(s.cartResetTitle(), s.cartResetQuestion(), s.cartResetConfirm()),
                          [self](const QVariant& answer) {
                              // A save may have started while the question was open, so the flag
                              // is tested again.
                              if (self && answer.toBool() && !self->m_processing) self->reset();
                          });
}

// Does not test m_processing, because saved calls it while the flag is still set. Callers that
// must not interrupt a save check it themselves, as askReset does.
void BuyScreen::reset()
{
    // The field being typed in hands its text back when it loses the focus: that happens
    // before the cart is emptied, not after. The next purchase starts with the scanner.
    m_main->setFocus();
    m_cart.reset();
    refresh();
}

// Renews the texts of parts already built. Messages and dialogs look theirs up when they are shown
// and need nothing here.
void BuyScreen::retranslate()
{
    m_titleBar->setTitle(ModuleTexts::of().buyTitle());
    m_cartPane->retranslate();
    m_actions->retranslate();
}

}  // namespace korval
