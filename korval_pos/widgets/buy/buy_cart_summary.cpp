/*
 * Shows a cart's supplier and figures and reports the user's edits through callbacks, without
 * changing the cart itself. Data comes in through setCart, which writes the labels and lets
 * showSupplier decide whether the picker is replaced, refilled or left alone. Edits go out through
 * onSupplierChanged and onDiscountChanged, and show up here with the next setCart. The picker
 * knows suppliers only by their position in m_suppliers, so that list and the picker's items must
 * change together.
 */
#include "korval_pos/widgets/buy/buy_cart_summary.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/cart_parts.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/extensions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

// The id alone makes the key: id 7 gives "supplier-dd-7". A supplier who is merely renamed keeps
// the key, and the new name reaches the picker through the sameChoices test instead.
QString pickerKey(const std::optional<Account>& supplier)
{
    return QStringLiteral("supplier-dd-") + (supplier && supplier->id ? *supplier->id : QStringLiteral("none"));
}

// Compares, place by place, the id and the fields that supplierRow draws or matchSuppliers
// searches, so a changed order counts as a difference too. A field newly drawn or searched must be
// added here, or a change in it would not refresh the picker.
bool sameChoices(const std::vector<Account>& a, const std::vector<Account>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].accountNo != b[i].accountNo || a[i].phone != b[i].phone ||
            a[i].taxNo != b[i].taxNo || a[i].balance != b[i].balance)
            return false;
    return true;
}

}  // namespace

BuyCartSummary::BuyCartSummary(AppProvider& app, QWidget* parent) : QFrame(parent), m_app(app)
{
    setObjectName(QStringLiteral("buyCartSummary"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#buyCartSummary { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);

    // Supplier.
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("buySupplierBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#buySupplierBand { background: #F5F5F5; border-top-left-radius: 10px;"
                                       " border-top-right-radius: 10px; }"));
    m_supplierRow = new QHBoxLayout(band);
    m_supplierRow->setContentsMargins(12, 6, 12, 6);
    m_supplierRow->setSpacing(8);
    auto* lorry = new QLabel(QStringLiteral("⛟"), band);
    lorry->setStyleSheet(QStringLiteral("font-size: 20px; color: %1; background: transparent;").arg(theme::css(theme::kPrimary)));
    m_supplierRow->addWidget(lorry);
    m_addSupplier = cartAddButton(band);
    m_addSupplier->setObjectName(QStringLiteral("addSupplier"));
    connect(m_addSupplier, &QPushButton::clicked, this, [this] {
        if (onAddSupplier) onAddSupplier();
    });
    m_supplierRow->addWidget(m_addSupplier);
    // Starts with no supplier. The row and the add button must exist by now: makePicker inserts
    // into the one and takes the other's parent as the picker's parent.
    makePicker(std::nullopt);
    column->addWidget(band);

    // Net, tax, discount.
    auto* breakdown = new QWidget(this);
    breakdown->setObjectName(QStringLiteral("buyBreakdown"));
    auto* cells = new QHBoxLayout(breakdown);
    cells->setContentsMargins(12, 0, 12, 0);
    cells->setSpacing(0);
    const auto divider = [breakdown] {
        auto* line = new QFrame(breakdown);
        line->setFixedWidth(1);
        line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
        return line;
    };
    m_netLabel = cartCaption(breakdown);
    m_net = cartAmount(breakdown);
    m_taxLabel = cartCaption(breakdown);
    m_tax = cartAmount(breakdown);
    cells->addWidget(cartAmountCell(breakdown, m_netLabel, m_net), 1);
    cells->addWidget(divider());
    cells->addWidget(cartAmountCell(breakdown, m_taxLabel, m_tax), 1);
    cells->addWidget(divider());
    auto* discountCell = new QWidget(breakdown);
    auto* discountColumn = new QVBoxLayout(discountCell);
    discountColumn->setContentsMargins(4, 0, 4, 0);
    discountColumn->setSpacing(2);
    m_discountLabel = cartCaption(discountCell);
    m_discount = cartDiscountField(discountCell);
    m_discount->setObjectName(QStringLiteral("buyDiscount"));
    m_discount->setFixedHeight(32);
    // Lets eventFilter see focus entering and leaving the field, which is how an edit ended
    // without Enter is reported.
    m_discount->installEventFilter(this);
    m_discountSign = new CurrencyText(std::nullopt, 11, QFont::Bold, discountCell);
    auto* discountRow = new QHBoxLayout();
    discountRow->setSpacing(4);
    discountRow->addWidget(m_discount, 1);
    discountRow->addWidget(m_discountSign);
    m_discountFault = makeFieldError(discountCell);
    m_discountFault->setAlignment(Qt::AlignCenter);
    m_discountFault->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 11px;"));
    showNumberFaults(m_discount, m_discountFault);
    discountColumn->addWidget(m_discountLabel);
    discountColumn->addLayout(discountRow);
    discountColumn->addWidget(m_discountFault);
    cells->addWidget(discountCell, 1);
    column->addWidget(breakdown);
    connect(m_discount, &QLineEdit::textChanged, this, &BuyCartSummary::refreshDiscountLook);
    connect(m_discount, &QLineEdit::returnPressed, this, [this] {
        // Set before clearFocus, because that sends FocusOut through eventFilter at once and the
        // same discount would be reported twice. Giving up focus also lets setCart write the
        // cart's own text into the field again.
        m_reportedByEnter = true;
        m_discount->clearFocus();
        reportDiscount();
    });

    // Total.
    auto* totalCard = new QWidget(this);
    totalCard->setObjectName(QStringLiteral("buyTotal"));
    totalCard->setAttribute(Qt::WA_StyledBackground);
    totalCard->setStyleSheet(QStringLiteral("#buyTotal { background: %1; border-radius: 10px; }").arg(theme::css(theme::kBrand)));
    auto* totalRow = new QHBoxLayout(totalCard);
    totalRow->setContentsMargins(14, 8, 14, 8);
    m_totalLabel = new QLabel(totalCard);
    m_totalLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: transparent;"));
    m_total = cartAmount(totalCard, 24);
    m_total->setObjectName(QStringLiteral("buyTotalAmount"));
    m_total->setStyleSheet(m_total->styleSheet() + QStringLiteral(" color: white;"));
    totalRow->addWidget(m_totalLabel, 1);
    totalRow->addWidget(m_total);
    totalRow->addWidget(new CurrencyText(QColor(Qt::white), 14, QFont::Bold, totalCard));
    auto* totalBox = new QHBoxLayout();
    totalBox->setContentsMargins(12, 0, 12, 0);
    totalBox->addWidget(totalCard);
    column->addLayout(totalBox);

    // Comes after all the widgets are made, since it writes to every caption and to the picker's
    // field.
    retranslate();
    refreshDiscountLook();
}

BuyCartSummary::~BuyCartSummary() = default;

QList<int> BuyCartSummary::matchSuppliers(const std::vector<Account>& suppliers, const QString& query)
{
    QList<int> found;
    for (std::size_t i = 0; i < suppliers.size(); ++i) {
        const Account& a = suppliers[i];
        // A missing phone or tax number counts as empty text, so it matches no typed query, while
        // an empty query matches every supplier. The results are positions in the given list, in
        // its order, not ids.
        if (a.name.contains(query) || a.accountNo.contains(query) || a.phone.value_or(QString()).contains(query) ||
            a.taxNo.value_or(QString()).contains(query))
            found << static_cast<int>(i);
    }
    return found;
}

void BuyCartSummary::setCart(const BuyCart& cart, const std::vector<Account>& suppliers)
{
    // The labels hold formatted text only; no number is kept here, so a changed cart must be
    // passed in again to be seen.
    m_net->setText(DoubleActions::formatCurrency(cart.netPrice()));
    m_tax->setText(DoubleActions::formatCurrency(cart.taxAmount()));
    m_total->setText(DoubleActions::formatCurrency(cart.totalPrice()));
    // What is being typed stays until it is handed back.
    if (!m_discount->hasFocus() && m_discount->text() != cart.discountText) m_discount->setText(cart.discountText);
    showSupplier(cart.supplier, suppliers);
}

void BuyCartSummary::showSupplier(const std::optional<Account>& supplier, const std::vector<Account>& suppliers)
{
    // The chosen supplier is offered even before the list holds it (one just added, the
    // list not yet read again): first, as the newest account.
    std::vector<Account> offered = suppliers;
    if (supplier && std::none_of(offered.begin(), offered.end(), [&](const Account& a) { return a.id == supplier->id; }))
        offered.insert(offered.begin(), *supplier);
    // There are three outcomes. Going from supplier 7 to 9 changes the key and makes a new picker;
    // a changed list under the same key refills the present one; if neither changed, as when only
    // a quantity was edited, the picker is not touched and typing in it goes on undisturbed.
    if (pickerKey(supplier) != m_pickerKey) {
        // The list is replaced before makePicker runs, because the new picker's items and its
        // selected position are both worked out from m_suppliers.
        m_suppliers = std::move(offered);
        makePicker(supplier);
    } else if (!sameChoices(m_suppliers, offered)) {
        m_suppliers = std::move(offered);
        m_picker->setItems(pickerItems());
        m_picker->setSelected(indexOf(supplier));  // its place in the new list
    }
}

DynamicSearchableDropdown::Items BuyCartSummary::pickerItems()
{
    // Both functions read m_suppliers when they are called, not a copy taken now. A position is
    // therefore right only for the list as it then stands, and each replacement of the list needs
    // new items in the picker.
    return accountPickerItems(
        m_suppliers, [this](const QString& q) { return matchSuppliers(m_suppliers, q); },
        [this](int i) { return supplierRow(i); });
}

std::optional<int> BuyCartSummary::indexOf(const std::optional<Account>& supplier) const
{
    // Without a supplier the condition fails at once and the result is none, as it is for an id
    // not in the list. With ids 3, 7 and 9, supplier 7 gives 1.
    for (std::size_t i = 0; supplier && i < m_suppliers.size(); ++i)
        if (m_suppliers[i].id == supplier->id) return static_cast<int>(i);
    return std::nullopt;
}

// A new picker drops what was typed into the old one and its open list; the old one
// goes later, as it may be the one reporting the pick.
void BuyCartSummary::makePicker(const std::optional<Account>& supplier)
{
    // Stored for the next comparison in showSupplier, and used below as the picker's object name.
    m_pickerKey = pickerKey(supplier);
    auto* picker = new DynamicSearchableDropdown(
        pickerItems(), indexOf(supplier),
        [this](int index) {
            // An index outside the present list is dropped, so a pick can't read past its end.
            if (index >= 0 && index < static_cast<int>(m_suppliers.size()) && onSupplierChanged)
                onSupplierChanged(m_suppliers[static_cast<std::size_t>(index)]);
        },
        [this] {
            if (onSupplierChanged) onSupplierChanged(std::nullopt);
        },
        BuyTexts::of().buyCartSuppliersHint(), QString(), QString(), m_addSupplier->parentWidget());
    picker->setObjectName(*m_pickerKey);
    // Dense and without a frame, on the band.
    if (auto* box = picker->findChild<QWidget*>(QStringLiteral("dropdownBox")))
        box->setStyleSheet(QStringLiteral("#dropdownBox { border: none; border-radius: 8px; background: white; }"));
    picker->field()->setMinimumHeight(34);
    if (m_picker) {
        m_supplierRow->replaceWidget(m_picker, picker);
        // A child created under a parent already on screen stays hidden until it is shown.
        picker->show();
        m_picker->hide();
        m_picker->deleteLater();
    } else {
        // The first picker goes between the icon at 0 and the add button at 1, which moves to 2;
        // its stretch of 1 gives it the spare width.
        m_supplierRow->insertWidget(1, picker, 1);
    }
    m_picker = picker;
}

// Builds one entry of the open list. The index must be a valid position in m_suppliers, as it is
// not checked here, and the row is returned without a parent, so the caller has to take it over.
QWidget* BuyCartSummary::supplierRow(int index) const
{
    const Account& a = m_suppliers[static_cast<std::size_t>(index)];
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* number = new QLabel(a.accountNo, row);
    number->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(theme::css(theme::kBrand)));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* name = new QLabel(a.name, row);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    texts->addWidget(name);
    // The second line shows the phone, or the tax number when the phone is missing or empty; with
    // neither, the line is left out.
    const QString below = a.phone && !a.phone->isEmpty() ? *a.phone : a.taxNo.value_or(QString());
    if (!below.isEmpty()) {
        auto* sub = new QLabel(below, row);
        sub->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
        texts->addWidget(sub);
    }
    auto* balance = new QLabel(DoubleActions::formatCurrency(a.balance), row);
    // Keeps the sign and digits of the balance in order when the interface runs right to left.
    balance->setLayoutDirection(Qt::LeftToRight);
    line->addWidget(number);
    line->addLayout(texts, 1);
    line->addWidget(balance);
    line->addWidget(new CurrencyText(std::nullopt, 10, QFont::Bold, row));
    return row;
}

bool BuyCartSummary::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_discount) {
        // Each visit to the field starts unreported. After Enter the flag stays set, so the
        // FocusOut that follows is skipped, and the next FocusIn clears it again.
        if (event->type() == QEvent::FocusIn) m_reportedByEnter = false;
        // Enter has reported already.
        else if (event->type() == QEvent::FocusOut && !m_reportedByEnter) reportDiscount();
    }
    // The event is only watched: the field needs its focus events too, so they are passed on.
    return QFrame::eventFilter(watched, event);
}

void BuyCartSummary::reportDiscount()
{
    // A text the field refuses stays in it with its word; the cart keeps its discount.
    const NumberReading typed = m_discount->reading();
    // Blank is the one fault let through: emptying the field is how a discount is removed, and it
    // is handed back as an empty text.
    if (!typed.ok() && typed.fault != NumberFault::Blank) return;
    // Hands back the number rewritten by the field's own rule, not the characters as typed.
    if (onDiscountChanged) onDiscountChanged(typed.value ? numberText(*typed.value, m_discount->rule()) : QString());
}

QString BuyCartSummary::discountFault() const { return fieldErrorText(m_discountFault); }

void BuyCartSummary::refreshDiscountLook()
{
    // A blank or unreadable field counts as 0, so only a discount above zero gets the highlighted
    // look and the red currency sign.
    const bool present = m_discount->value().value_or(0) > 0;
    const QString look = cartDiscountLook(!m_discount->faultText().isEmpty(), present);
    // This runs at every keystroke, and setting a style sheet makes Qt restyle the widget, so an
    // unchanged look is not set again.
    if (m_discount->styleSheet() != look) m_discount->setStyleSheet(look);
    m_discountSign->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                      .arg(theme::css(present ? theme::kError : QColor(0x75, 0x75, 0x75))));
}

void BuyCartSummary::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Only captions, hints and the tooltip are rewritten; the figures and the chosen supplier stay
    // as setCart left them.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) retranslate();
}

void BuyCartSummary::retranslate()
{
    const BuyTexts& s = BuyTexts::of();
    const SellTexts& sell = SellTexts::of(s);
    m_addSupplier->setText(QStringLiteral("+ ") + s.add());
    m_addSupplier->setToolTip(s.buyCartAddSupplier());
    // Reaches the picker that exists now; one made later gets its hint in makePicker.
    m_picker->field()->setPlaceholderText(s.buyCartSuppliersHint());
    m_netLabel->setText(s.buyCartTotalNet());
    m_taxLabel->setText(sell.cartTax());
    m_discountLabel->setText(sell.cartDiscount());
    m_totalLabel->setText(s.buyCartTotalPrice());
}

// These three read the labels back, so they give the formatted text on screen.
QString BuyCartSummary::netText() const { return m_net->text(); }
QString BuyCartSummary::taxText() const { return m_tax->text(); }
QString BuyCartSummary::totalText() const { return m_total->text(); }

}  // namespace korval
