/*
 * Shows the active tab's customer, amounts, discount and fees, and sends the user's edits back to
 * that tab. The amounts are not kept here: refresh() reads them again from SellTabsProvider when
 * it or the app reports a change. What is kept is the customer list behind the picker, a key for
 * what the picker shows, and whether a discount is being typed or was refused, so that a refresh
 * does not overwrite the user's input. The two dialogs answer later, through callbacks that first
 * check that the summary still exists.
 */
#include "korval_pos/widgets/sell/cart_summary.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/cart_parts.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/sell/fee_picker_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

const QColor kGreen{0x2E, 0x7D, 0x32};
// One role decides over the discount field, the storing of its text, the removal of protected fees
// and the flag given to the fee picker.
const QString kDiscountRole = QStringLiteral("sellEdit");
// Within a tenth of a cent the typed discount still counts as the whole.
constexpr double kOverTolerance = 0.001;
// The fees take one line of chips whatever their number, so the cart above loses at
// most that line: a chip, and below it room for the thin bar that scrolls the chips.
constexpr int kFeeChipHeight = 28;
constexpr int kFeeBarHeight = 6;
// Longer names are cut with an ellipsis; the tooltip has the whole name.
constexpr int kFeeNameWidth = 150;

}  // namespace

CartSummary::CartSummary(AppProvider& app, Stores stores, SellTabsProvider& tabs, ModalHost& modals, QWidget* parent)
    : QFrame(parent), m_app(app), m_stores(stores), m_tabs(tabs), m_modals(modals)
{
    setObjectName(QStringLiteral("cartSummary"));
    setAttribute(Qt::WA_StyledBackground);
    // Bound to the object name, so that the border is not inherited by the child widgets.
    setStyleSheet(QStringLiteral("#cartSummary { background: white; border-top: 1px solid #E0E0E0; }"));
    // Kept low so that the cart above keeps as many lines in sight as it can.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    // Customer.
    auto* customerRow = new QHBoxLayout();
    customerRow->setSpacing(8);
    auto* person = new QLabel(QStringLiteral("🯅"), this);
    person->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(theme::kPrimary)));
    // The picker reports a position in this list, so the list and the picker's items must always
    // be in the same order.
    m_customers = customers();
    DynamicSearchableDropdown::Items items;
    // Starts without items. The first refreshCustomer() loads them because filtered() is empty,
    // even though the customer list itself has not changed since this constructor read it.
    m_picker = new DynamicSearchableDropdown(
        items, std::nullopt,
        [this](int index) {
            // A position outside the list is ignored instead of being used as an index.
            if (index >= 0 && index < static_cast<int>(m_customers.size()))
                m_tabs.updateActiveTabCustomer(m_customers[static_cast<std::size_t>(index)]);
        },
        [this] { m_tabs.updateActiveTabCustomer(std::nullopt, true); }, QString(), QString(), QString(), this);
    m_picker->setObjectName(QStringLiteral("customerPicker"));
    m_addCustomer = cartAddButton(this);
    m_addCustomer->setObjectName(QStringLiteral("addCustomer"));
    connect(m_addCustomer, &QPushButton::clicked, this, &CartSummary::openAddCustomer);
    customerRow->addWidget(person);
    customerRow->addWidget(m_picker, 1);
    customerRow->addWidget(m_addCustomer, 0, Qt::AlignBottom);
    // The add-fee button sits beside the customer; applied fees get their rows below
    // the breakdown.
    m_feesPanel = new QWidget(this);
    m_feesPanel->setObjectName(QStringLiteral("cartFees"));
    auto* feeButtonBox = new QHBoxLayout(m_feesPanel);
    feeButtonBox->setContentsMargins(0, 0, 0, 0);
    m_addFee = new QPushButton(m_feesPanel);
    m_addFee->setObjectName(QStringLiteral("addFee"));
    m_addFee->setCursor(Qt::PointingHandCursor);
    m_addFee->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px dashed %1;"
                                           " border-radius: 8px; padding: 6px 10px; min-width: 0; }"
                                           "QPushButton:hover { background: %2; }")
                                .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.08)));
    connect(m_addFee, &QPushButton::clicked, this, &CartSummary::openFeePicker);
    feeButtonBox->addWidget(m_addFee);
    customerRow->addWidget(m_feesPanel, 0, Qt::AlignBottom);
    column->addLayout(customerRow);

    // Before tax, tax, discount.
    auto* breakdown = new QWidget(this);
    breakdown->setObjectName(QStringLiteral("cartBreakdown"));
    breakdown->setAttribute(Qt::WA_StyledBackground);
    breakdown->setStyleSheet(QStringLiteral("#cartBreakdown { background: #FAFAFA; border: 1px solid #EEEEEE;"
                                            " border-radius: 8px; }"));
    auto* cells = new QHBoxLayout(breakdown);
    cells->setContentsMargins(6, 6, 6, 6);
    m_beforeTaxLabel = cartCaption(breakdown);
    m_beforeTax = cartAmount(breakdown);
    m_taxLabel = cartCaption(breakdown);
    m_tax = cartAmount(breakdown);
    cells->addWidget(cartAmountCell(breakdown, m_beforeTaxLabel, m_beforeTax), 1);
    cells->addWidget(cartAmountCell(breakdown, m_taxLabel, m_tax), 1);
    auto* discountCell = new QWidget(breakdown);
    auto* discountColumn = new QVBoxLayout(discountCell);
    discountColumn->setContentsMargins(4, 0, 4, 0);
    discountColumn->setSpacing(2);
    m_discountLabel = cartCaption(discountCell);
    m_discount = cartDiscountField(discountCell);
    m_discount->setObjectName(QStringLiteral("cartDiscount"));
    auto* discountRow = new QHBoxLayout();
    discountRow->setSpacing(4);
    discountRow->addWidget(m_discount, 1);
    discountRow->addWidget(new CurrencyText(std::nullopt, 11, QFont::Bold, discountCell));
    m_exceeds = new QLabel(discountCell);
    m_exceeds->setObjectName(QStringLiteral("cartDiscountExceeds"));
    m_exceeds->setAlignment(Qt::AlignCenter);
    m_exceeds->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 11px;"));
    // Shown only by refreshDiscountLook(), for a refused text or too large a discount.
    m_exceeds->setVisible(false);
    discountColumn->addWidget(m_discountLabel);
    discountColumn->addLayout(discountRow);
    discountColumn->addWidget(m_exceeds);
    cells->addWidget(discountCell, 1);
    column->addWidget(breakdown);

    // textEdited comes from the user's typing only, not from setText(), so the writes of refresh()
    // do not mark the field as being edited.
    connect(m_discount, &QLineEdit::textEdited, this, [this] {
        m_editingDiscount = true;
        refreshDiscountLook();
    });
    // Enter and leaving the field both store the discount, but Enter cuts to the exact maximum and
    // gives up the focus.
    connect(m_discount, &QLineEdit::returnPressed, this, [this] { commitDiscount(true); });
    connect(m_discount, &NumberField::faultChanged, this, [this] { refreshDiscountLook(); });
    // Enter emits editingFinished as well. While the field still has the focus, as after a refused
    // text, that second signal is ignored.
    connect(m_discount, &QLineEdit::editingFinished, this, [this] {
        if (!m_discount->hasFocus()) commitDiscount(false);
    });

    // Applied fees.
    m_feeStrip = new QScrollArea(this);
    m_feeStrip->setObjectName(QStringLiteral("cartFeeRows"));
    m_feeStrip->setFrameShape(QFrame::NoFrame);
    m_feeStrip->setWidgetResizable(true);
    m_feeStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_feeStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 28 for the chip and 6 for the bar make a fixed 34, so the strip does not grow when the
    // scroll bar appears.
    m_feeStrip->setFixedHeight(kFeeChipHeight + kFeeBarHeight);
    m_feeStrip->setStyleSheet(QStringLiteral("QScrollArea, #cartFeeChips { background: transparent; }"
                                             "QScrollBar:horizontal { height: %1px; background: transparent; }"
                                             "QScrollBar::handle:horizontal { background: #BDBDBD; border-radius: 3px;"
                                             " min-width: 24px; }"
                                             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }")
                                  .arg(kFeeBarHeight));
    auto* chips = new QWidget(m_feeStrip);
    chips->setObjectName(QStringLiteral("cartFeeChips"));
    m_feeChips = new QHBoxLayout(chips);
    m_feeChips->setContentsMargins(0, 0, 0, 0);
    m_feeChips->setSpacing(6);
    // This stretch stays the last entry of the layout: chips are inserted before it and so keep to
    // the leading edge at their own width.
    m_feeChips->addStretch(1);
    m_feeStrip->setWidget(chips);
    column->addWidget(m_feeStrip);

    // Total due.
    auto* totalCard = new QWidget(this);
    totalCard->setObjectName(QStringLiteral("cartTotalDue"));
    totalCard->setAttribute(Qt::WA_StyledBackground);
    totalCard->setStyleSheet(QStringLiteral("#cartTotalDue { background: %1; border-radius: 10px; }")
                                 .arg(theme::css(theme::kPrimary, 0.12)));
    auto* totalRow = new QHBoxLayout(totalCard);
    totalRow->setContentsMargins(14, 6, 14, 6);
    auto* totalTexts = new QVBoxLayout();
    totalTexts->setSpacing(0);
    m_totalLabel = new QLabel(totalCard);
    m_totalLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; background: transparent;"));
    m_items = new QLabel(totalCard);
    m_items->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px; background: transparent;"));
    totalTexts->addWidget(m_totalLabel);
    totalTexts->addWidget(m_items);
    m_total = cartAmount(totalCard, 24);
    m_total->setObjectName(QStringLiteral("cartTotalDueAmount"));
    // setStyleSheet() replaces the whole sheet, so the colour is appended to what cartAmount() has
    // set.
    m_total->setStyleSheet(m_total->styleSheet() + QStringLiteral(" color: %1;").arg(theme::css(theme::kPrimaryDark)));
    totalRow->addLayout(totalTexts, 1);
    totalRow->addWidget(m_total);
    totalRow->addWidget(new CurrencyText(theme::kPrimaryDark, 14, QFont::Bold, totalCard));
    column->addWidget(totalCard);

    // Both sources are needed: the tabs give the amounts, while the roles and hasFees() come from
    // the app.
    connect(&m_tabs, &SellTabsProvider::changed, this, &CartSummary::refresh);
    connect(&m_app, &AppProvider::changed, this, &CartSummary::refresh);
    // Comes last because it writes to nearly every widget made above, and it ends in the first
    // refresh().
    retranslate();
}

CartSummary::~CartSummary() = default;

std::vector<Account> CartSummary::customers() const
{
    std::vector<Account> out;
    // Only accounts directly under the fixed customers account are taken, in the order of the
    // ledger.
    for (const Account& a : m_stores.ledger.accounts())
        if (a.parentNo == QLatin1String(FixedAccountNo::customers)) out.push_back(a);
    return out;
}

// Gives positions in `customers`, not accounts, since the picker works with indexes. The case is
// ignored, and a match in the name, the phone or the account number is enough.
QList<int> CartSummary::matchCustomers(const std::vector<Account>& customers, const QString& query)
{
    QList<int> found;
    const QString q = query.toLower();
    // A blank query lists everyone: with three customers it gives 0, 1, 2.
    const bool all = query.trimmed().isEmpty();
    for (std::size_t i = 0; i < customers.size(); ++i) {
        const Account& a = customers[i];
        // A missing phone is compared as empty text, so such an account can still match by its
        // name or number.
        if (all || a.name.toLower().contains(q) || a.phone.value_or(QString()).toLower().contains(q) ||
            a.accountNo.toLower().contains(q))
            found << static_cast<int>(i);
    }
    return found;
}

void CartSummary::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) retranslate();
}

void CartSummary::retranslate()
{
    const SellTexts& s = SellTexts::of();
    m_addCustomer->setText(QStringLiteral("🯅+ ") + s.add());
    m_addCustomer->setToolTip(s.cartAddCustomer());
    m_picker->field()->setPlaceholderText(s.cartCustomerHint());
    m_beforeTaxLabel->setText(s.cartBeforeTax());
    m_taxLabel->setText(s.cartTax());
    m_discountLabel->setText(s.cartDiscountIncluded());
    m_addFee->setText(QStringLiteral("+ ") + s.cartAddFee());
    m_totalLabel->setText(s.cartTotalDue());
    // The item count and the discount warning are translated too, but depend on the tab, so
    // refresh() writes them.
    refresh();
}

// Brings every widget in line with the active tab. It can run at any moment, even while the user
// types a discount, so each part first checks whether it may overwrite what is on the screen.
void CartSummary::refresh()
{
    const SellTab* tab = m_tabs.activeTab();
    // Without a tab the whole summary is disabled and shows the values of a default TabTotals.
    setEnabled(tab != nullptr);
    const TabTotals t = tab ? m_tabs.totals(*tab) : TabTotals{};
    // The lines after every discount: with the tax and the fee rows it makes the total
    // due, as the receipt prints it. The discount given is inside it.
    m_beforeTax->setText(DoubleActions::formatCurrency(t.linesNet));
    m_tax->setText(DoubleActions::formatCurrency(t.tax));
    // A discount on an empty cart takes nothing off nothing: no total below zero is due.
    m_total->setText(DoubleActions::formatCurrency(t.lineCount == 0 && t.totalDue < 0 ? 0.0 : t.totalDue));
    // Exactly one line has its own wording; 0, 2 or 5 are put into the format.
    m_items->setText(t.lineCount == 1 ? SellTexts::of().cartOneItem() : SellTexts::of().cartItemsFormat().arg(t.lineCount));
    // Discounts are the sale editors': without the role the field only shows.
    const bool mayDiscount = m_app.hasAnyRole({kDiscountRole});
    m_discount->setEnabled(mayDiscount);
    // The tab's text is left out only while the field has both the focus and typed changes.
    // Otherwise a change elsewhere in the cart would replace a half-typed number.
    if (!m_editingDiscount || !m_discount->hasFocus()) {
        m_editingDiscount = false;
        // A refused text stays for its tab until it is mended or the tab changes.
        const bool keepRefused = tab && tab->id() == m_refusedTab && !m_discount->faultText().isEmpty();
        const QString text = tab ? tab->discount() : QString();
        // Written only when different, since setText() would move the cursor to the end and drop
        // the undo history.
        if (!keepRefused && m_discount->text() != text) m_discount->setText(text);
    }
    refreshCustomer();
    refreshFees();
    // Runs after the discount text is settled, because the warning is worked out from the field as
    // well as from the tab.
    refreshDiscountLook();
}

// Works in two steps: reload the picker's items if the customers have changed, then select the
// tab's customer if the tab, its customer or the items differ from last time.
void CartSummary::refreshCustomer()
{
    const std::vector<Account> now = customers();
    bool same = now.size() == m_customers.size();
    // Compared position by position, so a new order counts as a change too: the picker's indexes
    // would otherwise point at other customers.
    for (std::size_t i = 0; same && i < now.size(); ++i)
        same = now[i].id == m_customers[i].id && now[i].name == m_customers[i].name && now[i].phone == m_customers[i].phone;
    if (!same || m_picker->filtered().isEmpty()) {
        // Replaced before setItems(), because the search function reads m_customers each time it
        // is asked and its positions must fit the new items.
        m_customers = now;
        m_picker->setItems(accountPickerItems(m_customers, [this](const QString& query) { return matchCustomers(m_customers, query); }));
        m_pickerKey.clear();  // shown again below
    }
    const SellTab* tab = m_tabs.activeTab();
    const std::optional<Account>& customer = tab ? tab->customer() : std::optional<Account>{};
    // Names what the picker should show: a tab with the id "a" and no customer gives
    // "a/customer-dd-none".
    const QString key = (tab ? tab->id() : QString()) + QStringLiteral("/customer-dd-") +
                        (customer && customer->id ? *customer->id : QStringLiteral("none"));
    // An unchanged key leaves the picker alone, so a refresh caused by something else, such as a
    // new cart line, does not disturb a search in progress.
    if (key == m_pickerKey) return;
    m_pickerKey = key;
    // Stays empty if the tab has no customer or the customer is not in the list; nothing is
    // selected then.
    std::optional<int> selected;
    for (std::size_t i = 0; customer && i < m_customers.size(); ++i)
        if (m_customers[i].id == customer->id) selected = static_cast<int>(i);
    m_picker->setSelected(std::nullopt);
    m_picker->setSelected(selected);
}

// Builds the chips anew on each refresh instead of matching old chips to fees, so their order and
// amounts follow the tab's list.
void CartSummary::refreshFees()
{
    const SellTab* tab = m_tabs.activeTab();
    const std::vector<SellTab::Fee> fees = tab ? tab->appliedFees() : std::vector<SellTab::Fee>{};
    // Applied fees keep the button in sight even when the app reports no fees.
    m_feesPanel->setVisible(m_app.hasFees() || !fees.empty());
    m_feeStrip->setVisible(!fees.empty());
    // Later: a chip's own remove button may be what is being clicked.
    for (auto& [label, button] : m_feeWidgets) {
        // Only the amount label and the remove button are remembered; the label's parent is the
        // chip, and deleting the chip deletes everything in it.
        QWidget* chip = label->parentWidget();
        m_feeChips->removeWidget(chip);
        // deleteLater() waits for the event loop, so without hiding it the old chip would still be
        // drawn among the new ones.
        chip->hide();
        chip->deleteLater();
    }
    // The pointers are dropped at once, so feeAmounts() and removeFeeButton() do not reach chips
    // that are about to be deleted.
    m_feeWidgets.clear();
    QWidget* chips = m_feeStrip->widget();
    for (const SellTab::Fee& fee : fees) {
        auto* chip = new QFrame(chips);
        chip->setObjectName(QStringLiteral("cartFeeChip"));
        chip->setFixedHeight(kFeeChipHeight);
        // Half the chip's height, 14 px, makes its ends round.
        chip->setStyleSheet(QStringLiteral("#cartFeeChip { background: #FAFAFA; border: 1px solid #E0E0E0;"
                                           " border-radius: %1px; }")
                                .arg(kFeeChipHeight / 2));
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(4, 0, 2, 0);
        line->setSpacing(4);
        auto* badge = new QLabel(fee->isDiscount ? QStringLiteral("−") : QStringLiteral("+"), chip);
        badge->setFixedSize(20, 20);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("color: white; font-weight: bold; border-radius: 10px; background: %1;")
                                 .arg(theme::css(fee->isDiscount ? theme::kError : kGreen)));
        auto* name = new QLabel(chip);
        // The name is cut to 150 px by the label's own font, so one long name cannot fill the
        // strip.
        name->setText(name->fontMetrics().elidedText(fee->name, Qt::ElideRight, kFeeNameWidth));
        name->setToolTip(fee->name);
        // Its own rule only: a bare one reached the tooltip, whose see-through window
        // showed as a black box on a display without a compositor.
        name->setObjectName(QStringLiteral("cartFeeName"));
        name->setStyleSheet(QStringLiteral("#cartFeeName { background: transparent; }"));
        // The tax takes the sign of the fee: 10 with a tax of 1.5 shows as 11.5 for a charge and
        // as -11.5 for a discount.
        const double signedAmount = (fee->isDiscount ? -1 : 1) * (fee->amount + fee->tax);
        auto* value = cartAmount(chip, 13);
        value->setText(DoubleActions::formatCurrency(signedAmount));
        auto* remove = new QToolButton(chip);
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setObjectName(QStringLiteral("removeFee"));
        remove->setToolTip(CommonTexts::of().deleteLabel());
        remove->setStyleSheet(QStringLiteral("QToolButton { color: #757575; font-size: 13px; border: none; padding: 0 4px;"
                                             " background: transparent; }"
                                             "QToolButton:hover { color: #BA1A1A; }"));
        // A fee the shop charges on every invoice goes only by the sale editors' hand.
        remove->setVisible(m_app.hasAnyRole({kDiscountRole}) || !m_stores.fees.removingNeedsEditRight(fee->feeDefinitionId));
        // The tab's own entry, so that one of two equal fees goes.
        connect(remove, &QToolButton::clicked, this, [this, fee] { m_tabs.removeFeeFromActiveTab(fee); });
        line->addWidget(badge);
        line->addWidget(name);
        line->addWidget(value);
        line->addWidget(remove);
        // The last position is the stretch. With two chips there the count is 3, and the new chip
        // goes in at 2, just before it.
        m_feeChips->insertWidget(m_feeChips->count() - 1, chip);
        // Added in the order of the fees, so a row number in removeFeeButton() is the fee's
        // position in the tab.
        m_feeWidgets.emplace_back(value, remove);
    }
}

double CartSummary::maxDiscount() const
{
    const SellTab* tab = m_tabs.activeTab();
    // Without a tab nothing may be taken off, so any typed amount counts as too large.
    return tab ? m_tabs.totals(*tab).maxDiscount : 0.0;
}

// Two ways to be over: the tab's totals say so while nothing is being typed, or the number in the
// field is above the maximum. With a maximum of 50, 50.0005 is still within the tolerance and
// 50.01 is not.
bool CartSummary::discountIsOver() const
{
    const SellTab* tab = m_tabs.activeTab();
    // Left out during typing, because the totals still belong to the stored discount and not to
    // the text in the field.
    const bool cut = tab && !m_editingDiscount && m_tabs.totals(*tab).exceedsTotal;
    // A field without a readable number counts as 0 here; refreshDiscountLook() handles a refused
    // text by its fault.
    return cut || m_discount->value().value_or(0) > maxDiscount() + kOverTolerance;
}

void CartSummary::refreshDiscountLook()
{
    const SellTab* tab = m_tabs.activeTab();
    // What the field refuses is said where the cart says a discount is too large.
    const QString fault = m_discount->faultText();
    const bool over = !fault.isEmpty() || discountIsOver();
    const bool hasDiscount = tab && m_tabs.totals(*tab).discount > 0;
    // The field's own fault comes before the general message, since a text that cannot be read has
    // no amount to compare.
    m_exceeds->setText(QStringLiteral("⚠ ") + (fault.isEmpty() ? SellTexts::of().cartExceedsTotal() : fault));
    m_exceeds->setVisible(over);
    const QString look = cartDiscountLook(over, hasDiscount);
    // Applying a style sheet makes Qt polish the widget again, and this runs at each keystroke, so
    // an equal sheet is skipped.
    if (m_discount->styleSheet() != look) m_discount->setStyleSheet(look);
}

// Reads the field, cuts the amount to the maximum and stores it in the active tab as text. A
// refused text changes nothing in the tab.
void CartSummary::commitDiscount(bool fromEnter)
{
    // The role is checked again here, not only through the disabled field, so no path stores a
    // discount without it.
    if (!m_tabs.activeTab() || !m_app.hasAnyRole({kDiscountRole})) return;
    const NumberReading typed = m_discount->reading();
    // Blank is let through although it is no number: an emptied field means a discount of 0.
    if (!typed.ok() && typed.fault != NumberFault::Blank) {
        // Nothing is taken from a text the field refuses; it stays, with its word.
        m_refusedTab = m_tabs.activeTab()->id();
        refreshDiscountLook();
        return;
    }
    // From here the text is accepted, so refresh() may again replace it with the tab's own.
    m_refusedTab.clear();
    const double max = maxDiscount();
    double value = typed.value.value_or(0);
    // Enter allows no tolerance: with a maximum of 50, a value of 50.0005 is cut to 50 by Enter
    // but passes when the field is merely left. A value of 60 becomes 50 either way.
    if (value > max + (fromEnter ? 0.0 : kOverTolerance)) {
        value = max;
        // The field shows the amount that is really stored, with the cursor behind it for further
        // typing.
        m_discount->setValue(max);
        m_discount->setCursorPosition(static_cast<int>(m_discount->text().size()));
    }
    // Cleared before the tab is updated, so that a refresh() during the update no longer takes the
    // field for one being typed in.
    m_editingDiscount = false;
    // Stored as text written by the field's own rule, the same form that refresh() compares with
    // the field.
    m_tabs.updateActiveTabDiscount(numberText(value, m_discount->rule()));
    if (fromEnter) m_discount->clearFocus();
}

void CartSummary::openAddCustomer()
{
    const std::optional<Account> parent = m_app.customers();
    // The form creates the new account under this parent, so without one it is not opened.
    if (!parent) return;
    QPointer<CartSummary> self(this);
    m_modals.open(new AccountForm(m_app, m_stores.accounts, *parent), [self](const QVariant& result) {
        // The summary may have been deleted while the form was open, and an invalid result carries
        // no account.
        if (!self || !result.isValid()) return;
        // The form returns only a key as text; the account is looked up in the store, and if it is
        // not found the tab keeps its customer.
        const std::optional<Account> added = self->m_stores.accounts.findAccount(result.toString());
        if (added) self->m_tabs.updateActiveTabCustomer(added);
    });
}

void CartSummary::openFeePicker()
{
    auto* picker = new FeePickerDialog(m_stores.fees, m_app.hasAnyRole({kDiscountRole}));
    // Copied before the dialog is opened: the result is a position in this list, and the callback
    // must not depend on the dialog still being there.
    const std::vector<FeeDefinition> definitions = picker->definitions();
    QPointer<CartSummary> self(this);
    m_modals.open(picker, [self, definitions](const QVariant& result) {
        if (!self || !result.isValid()) return;
        const int index = result.toInt();
        // Guards the index before use; anything outside the list applies no fee.
        if (index < 0 || index >= static_cast<int>(definitions.size())) return;
        self->m_tabs.applyFeeToActiveTab(definitions[static_cast<std::size_t>(index)]);
    });
}

// The amounts as the chips show them, signed and formatted, in the order of the fees.
QStringList CartSummary::feeAmounts() const
{
    QStringList out;
    for (const auto& [label, button] : m_feeWidgets) out << label->text();
    return out;
}

QToolButton* CartSummary::removeFeeButton(int row) const
{
    // A row outside the chips gives nullptr. The button belongs to its chip, so the pointer is
    // good only until the next refreshFees() replaces the chips.
    return row >= 0 && row < static_cast<int>(m_feeWidgets.size()) ? m_feeWidgets[static_cast<std::size_t>(row)].second
                                                                    : nullptr;
}

QString CartSummary::beforeTaxText() const { return m_beforeTax->text(); }
QString CartSummary::taxText() const { return m_tax->text(); }
QString CartSummary::totalDueText() const { return m_total->text(); }
QString CartSummary::itemsText() const { return m_items->text(); }

}  // namespace korval
