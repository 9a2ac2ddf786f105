/*
 * Lets the user send back a purchase, whole or by unit. load reads earlier returns and present
 * stock, buildTile gives each distinct unit a tile with what may still go back, and refresh
 * redraws the dialog from m_full, m_loaded and the tiles' chosen quantities. sendsWhole,
 * returnLines and figures derive the return from that same state for both the summary and save.
 * save checks the right, the data, the typed text and the stock, in that order, before the helper
 * stores the return. load must come before the tiles, and the tiles before the first refresh.
 */
#include "korval_pos/widgets/buy/purchase_return_dialog.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/sales/return_correction_support.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korval {

using correction::money;
using correction::quantityText;
using correction::styledLabel;
using correction::tintedBox;

namespace {

const QString kCard = QStringLiteral(
    "QPushButton { background: #FAFAFA; border: 2px solid #E0E0E0; border-radius: 10px; padding: 10px;"
    " color: #37474F; font-weight: bold; text-align: center; }"
    " QPushButton:checked { background: #FFEBEE; border-color: #C62828; color: #B71C1C; }"
    " QPushButton:disabled { color: #9E9E9E; }");
const QString kStep = QStringLiteral(
    "QPushButton { background: #ECEFF1; color: #37474F; border-radius: 8px; font-weight: bold; font-size: 16px;"
    " min-width: 36px; max-width: 36px; min-height: 36px; max-height: 36px; padding: 0; }"
    " QPushButton:disabled { color: #BDBDBD; }");

// What a return reads as "more than nothing": a hair above 0 is rounding.
constexpr double kHair = 1e-9;

}  // namespace

// Carries the role's name as its argument; save shows it when mayReturn says no.
Refusal PurchaseReturnDialog::missingRoleRefusal() { return Refusal{RefusalCode::MissingRole, {QString::fromLatin1(kRole)}}; }

// Tiles keep pointers into m_purchase.items, so that list must not grow, shrink or be replaced
// while the dialog lives.
PurchaseReturnDialog::PurchaseReturnDialog(AppProvider& app, PurchaseHelper& purchases, const Buy& purchase,
                                           QWidget* parent)
    : FormFrame(QStringLiteral("purchaseReturnDialog"),
                Look{.icon = QStringLiteral("↩"), .primary = QColor(0xC6, 0x28, 0x28), .primaryDark = QColor(0x8E, 0x24, 0xAA),
                     .scrolls = true},
                parent),
      m_app(app), m_purchases(purchases), m_purchase(purchase)
{
    setMinimumWidth(700);
    setMaximumSize(800, 900);
    setMinimumHeight(680);
    QVBoxLayout* c = content();
    QWidget* host = contentWidget();
    m_invoiceNo = styledLabel(host, QStringLiteral("background: #FFEBEE; color: #B71C1C; border-radius: 8px; padding: 4px 10px;"
                                                   " font-weight: bold;"));
    m_invoiceNo->setWordWrap(false);
    c->addWidget(m_invoiceNo, 0, Qt::AlignLeading);

    auto* card = tintedBox(host, QStringLiteral("#F5F7FA"));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(24);
    const QString fact = QStringLiteral("color: #37474F;");
    m_supplier = styledLabel(card, fact);
    m_date = styledLabel(card, fact);
    m_purchaseTotal = styledLabel(card, fact);
    m_paymentMethod = styledLabel(card, fact);
    grid->addWidget(m_supplier, 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(m_purchaseTotal, 1, 0);
    grid->addWidget(m_paymentMethod, 1, 1);
    c->addWidget(card);

    m_loadError = styledLabel(host, QStringLiteral("background: #FFEBEE; color: #C62828; border-radius: 10px; padding: 10px;"));
    m_nothingLeft = styledLabel(host, QStringLiteral("background: #FFF3E0; color: #E65100; border-radius: 10px; padding: 10px;"));
    c->addWidget(m_loadError);
    c->addWidget(m_nothingLeft);

    auto* modes = new QHBoxLayout();
    m_fullCard = new QPushButton(host);
    m_partialCard = new QPushButton(host);
    for (QPushButton* b : {m_fullCard, m_partialCard}) {
        b->setCheckable(true);
        b->setMinimumHeight(64);
        b->setStyleSheet(kCard);
        modes->addWidget(b, 1);
    }
    // A checkable button toggles itself when clicked; the refresh behind setFullReturn then sets
    // both cards from m_full again, so a click on the card already chosen leaves it checked and
    // the other one unchecked.
    connect(m_fullCard, &QPushButton::clicked, this, [this] { setFullReturn(true); });
    connect(m_partialCard, &QPushButton::clicked, this, [this] { setFullReturn(false); });
    c->addLayout(modes);

    m_selectTitle = styledLabel(host, QStringLiteral("font-weight: bold; font-size: 14px; color: #37474F;"));
    c->addWidget(m_selectTitle);
    m_tileList = new QWidget(host);
    auto* tiles = new QVBoxLayout(m_tileList);
    tiles->setContentsMargins(0, 0, 0, 0);
    c->addWidget(m_tileList);

    auto* summaryBox = tintedBox(host, QStringLiteral("#E8F5E9"));
    auto* summary = new QVBoxLayout(summaryBox);
    summary->setContentsMargins(12, 10, 12, 10);
    m_summaryTitle = styledLabel(summaryBox, QStringLiteral("font-weight: bold; color: #2E7D32;"));
    m_subtotal = styledLabel(summaryBox, QStringLiteral("color: #37474F;"));
    m_tax = styledLabel(summaryBox, QStringLiteral("color: #37474F;"));
    m_discount = styledLabel(summaryBox, QStringLiteral("color: #E65100;"));
    m_total = styledLabel(summaryBox, QStringLiteral("color: #2E7D32; font-weight: bold; font-size: 16px;"
                                                     " border-top: 1px solid #A5D6A7; padding-top: 6px;"));
    for (QLabel* l : {m_summaryTitle, m_subtotal, m_tax, m_discount, m_total}) summary->addWidget(l);
    c->addWidget(summaryBox);
    c->addStretch(1);

    // Comes before the tiles, whose available quantity depends on m_returned and m_loaded.
    load();
    // Lines of one unit share one quantity: the first of them stands for the unit.
    for (const BuyItem& line : m_purchase.items) {
        const bool seen = std::any_of(m_tiles.begin(), m_tiles.end(), [&](const Tile& t) { return t.line->unit == line.unit; });
        if (!seen) buildTile(line);
    }
    // Runs last, as it writes into the finished tiles and, through refresh, decides for the first
    // time which parts are visible.
    retranslate();
}

PurchaseReturnDialog* PurchaseReturnDialog::ask(ModalHost& modals, AppProvider& app, PurchaseHelper& purchases,
                                                const Buy& purchase, std::function<void(bool stored)> done)
{
    auto* dialog = new PurchaseReturnDialog(app, purchases, purchase);
    correction::openAsking(modals, dialog, std::move(done));
    return dialog;
}

// Fills m_returned and m_stockByUnit. m_loaded turns true at the very end, so a failure half-way
// counts as not loaded even if some values were read; the tiles then get 0 available and the error
// box shows.
void PurchaseReturnDialog::load()
{
    try {
        if (!m_purchase.id) throw std::runtime_error("purchase without id");
        m_returned = m_purchases.returnedSoFar(*m_purchase.id);
        const std::vector<std::optional<double>> stocks = m_purchases.stockOnHand(m_purchase.items);
        // stocks runs parallel to the purchase items. The first entry for a unit is kept, and an
        // empty one is stored as it is, which beyondStock reads as no limit.
        for (std::size_t i = 0; i < m_purchase.items.size(); ++i)
            if (!m_stockByUnit.contains(m_purchase.items[i].unit)) m_stockByUnit.insert(m_purchase.items[i].unit, stocks[i]);
        m_loaded = true;
    } catch (const std::exception& e) {
        // Nothing is offered when what is left is unknown.
        logLine(QStringLiteral("[purchases] Reading earlier returns failed: ") + QString::fromUtf8(e.what()));
        m_loaded = false;
    }
}

// Builds one tile and appends it to m_tiles. Its handlers use the size before the append as their
// index, so tiles must not be removed or reordered later.
void PurchaseReturnDialog::buildTile(const BuyItem& line)
{
    Tile t{};
    t.line = &line;
    // With 10 bought and 3 returned, 7 are left; with 12 returned it is 0, not -2. The floor also
    // keeps the range valid for std::clamp in setChosen, which needs an upper bound no lower than
    // the lower one.
    t.available = m_loaded ? std::max(0.0, line.qty - m_returned.byUnit.value(line.unit)) : 0;
    t.widget = tintedBox(m_tileList, QStringLiteral("#FAFAFA"));
    auto* row = new QHBoxLayout(t.widget);
    row->setContentsMargins(12, 8, 12, 8);
    t.position = styledLabel(t.widget, QStringLiteral("background: #ECEFF1; border-radius: 12px; padding: 4px 9px;"
                                                      " font-weight: bold; color: #455A64;"),
                             QString::number(m_tiles.size() + 1));
    t.position->setWordWrap(false);
    row->addWidget(t.position, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    t.name = styledLabel(t.widget, QStringLiteral("font-weight: bold; font-size: 14px; color: #263238;"));
    t.unitPrice = styledLabel(t.widget, QStringLiteral("color: #607D8B; font-size: 12px;"));
    t.availableText = styledLabel(t.widget, QStringLiteral("color: #1565C0; font-size: 12px;"));
    for (QLabel* l : {t.name, t.unitPrice, t.availableText}) text->addWidget(l);
    row->addLayout(text, 1);
    t.minus = new QPushButton(QStringLiteral("−"), t.widget);
    t.plus = new QPushButton(QStringLiteral("+"), t.widget);
    t.field = correction::quantityField(t.widget, t.available);
    t.field->setFixedWidth(72);
    t.fault = correction::faultLine(t.widget, t.field);
    for (QPushButton* b : {t.minus, t.plus}) {
        b->setFixedSize(36, 36);
        b->setStyleSheet(kStep);
    }
    auto* quantity = new QVBoxLayout();
    quantity->setSpacing(2);
    auto* steps = new QHBoxLayout();
    steps->addWidget(t.minus);
    steps->addWidget(t.field);
    steps->addWidget(t.plus);
    quantity->addLayout(steps);
    quantity->addWidget(t.fault);
    row->addLayout(quantity);
    static_cast<QVBoxLayout*>(m_tileList->layout())->addWidget(t.widget);
    const int index = static_cast<int>(m_tiles.size());
    // The handlers capture the index, not the tile's address, since m_tiles may move its elements
    // as it grows.
    connect(t.minus, &QPushButton::clicked, this, [this, index] { setChosen(index, m_tiles[index].chosen - 1, true); });
    connect(t.plus, &QPushButton::clicked, this, [this, index] { setChosen(index, m_tiles[index].chosen + 1, true); });
    // textEdited fires for typing but not for setText, so the rewrite in setChosen does not come
    // back here.
    connect(t.field, &QLineEdit::textEdited, this, [this, index] {
        // More than is left, like any text the field refuses, is said under it and counts
        // as nothing chosen; the text stays as typed.
        setChosen(index, m_tiles[index].field->value().value_or(0), false);
    });
    m_tiles.push_back(t);
}

QString PurchaseReturnDialog::quantityFault(int tile) const { return fieldErrorText(m_tiles.at(tile).fault); }

void PurchaseReturnDialog::setChosen(int tile, double quantity, bool rewriteField)
{
    Tile& t = m_tiles[tile];
    t.chosen = std::clamp(quantity, 0.0, t.available);
    if (rewriteField) t.field->setText(quantityText(t.chosen));
    refresh();
}

// The tiles' chosen quantities are left as they are, so switching to full and back to partial
// brings up the earlier choice.
void PurchaseReturnDialog::setFullReturn(bool full)
{
    m_full = full;
    refresh();
}

bool PurchaseReturnDialog::mayReturn() const { return m_app.hasAnyRole({QString::fromLatin1(kRole)}); }

// Looks at both the quantities by unit and the amount, so either one alone counts as an earlier
// return.
bool PurchaseReturnDialog::anythingReturned() const { return !m_returned.byUnit.isEmpty() || m_returned.amount > 0; }

// Gives a refusal for the first unit whose return exceeds its stock, or nullopt. With 2 on hand
// and 3 going back, it names the item with 2.00 and 3.00. The sellIntoMinus role skips the check,
// and so does a unit without a stock figure. refresh does not ask this, so the button can be
// enabled and save still refuse.
std::optional<Refusal> PurchaseReturnDialog::beyondStock() const
{
    const std::optional<User> user = m_app.user();
    if (user && user->roles.contains(QStringLiteral("sellIntoMinus"))) return std::nullopt;
    for (const Tile& t : m_tiles) {
        const double qty = m_full ? t.available : t.chosen;
        const std::optional<double> stock = m_stockByUnit.value(t.line->unit);
        if (stock && qty > *stock + kHair)
            return Refusal{RefusalCode::InsufficientStock,
                           {t.line->name, fixedDecimals(*stock, 2), fixedDecimals(qty, 2), t.line->unitName}};
    }
    return std::nullopt;
}

// Decides the kind of return for returnLines, figures and save alike; if they judged it
// separately, the summary could differ from what is sent.
bool PurchaseReturnDialog::sendsWhole() const { return m_full && !anythingReturned(); }

// An empty result can mean that nothing was loaded, that a whole return needs no lines, or that
// nothing was chosen; save tells these apart with m_loaded and sendsWhole. With 10 of a unit
// bought and 4 returned, a full return gives a line of 6.
std::vector<BuyItem> PurchaseReturnDialog::returnLines() const
{
    std::vector<BuyItem> lines;
    if (!m_loaded || sendsWhole()) return lines;
    for (const Tile& t : m_tiles) {
        // After an earlier return the data layer takes no whole return: what is left of
        // each unit goes line by line.
        const double qty = m_full ? t.available : t.chosen;
        // Drops quantities that are mere rounding; written as a negated comparison, it drops NaN
        // too.
        if (!(qty > kHair)) continue;
        const BuyItem& l = *t.line;
        // The tax is per unit, so the line keeps its purchase line's.
        lines.push_back(BuyItem{.item = l.item,
                                .name = l.name,
                                .nameEn = l.nameEn,
                                .unit = l.unit,
                                .unitName = l.unitName,
                                .unitNameEn = l.unitNameEn,
                                .qty = qty,
                                .price = l.price,
                                .tax = l.tax,
                                .invoiceId = QString(),
                                .syncStatus = 0,
                                .lastModified = DateTime::now()});
    }
    return lines;
}

PurchaseReturnDialog::Figures PurchaseReturnDialog::figures() const
{
    if (!m_loaded) return {};
    // The subtotal is worked back from the stored total: 110 with 15 tax and 5 discount gives 110
    // - 15 + 5 = 100.
    if (sendsWhole())
        return {m_purchase.total - m_purchase.tax + m_purchase.discount, m_purchase.tax, m_purchase.discount,
                m_purchase.total};
    return PurchaseHelper::partialReturnFigures(m_purchase, returnLines());
}

void PurchaseReturnDialog::save()
{
    if (isSaving() || isClosing()) return;
    const SalesTexts& s = SalesTexts::of();
    // Checked again here: the button may have been drawn before the right was taken.
    // A rule or a right that says no reads as itself: nothing failed to save.
    if (!mayReturn()) return showSaveFailed(correction::refusedText(QString(), {missingRoleRefusal()}));
    const std::optional<User> user = m_app.user();
    if (!user || !m_loaded || !m_purchase.id) return showSaveFailed();
    // A field with a fault counts as 0 chosen, so its unit would silently drop out of the return;
    // the fault's text is shown instead. In full mode the fields play no part.
    if (!m_full)
        for (const Tile& t : m_tiles)
            if (const QString word = t.field->faultText(); !word.isEmpty()) return showSaveFailed(word);
    const bool whole = sendsWhole();
    const std::vector<BuyItem> lines = returnLines();
    // A whole return has no lines by design; for the other kind an empty list means nothing was
    // chosen.
    if (!whole && lines.empty()) return showSaveFailed(s.purchaseReturnFillRequired());
    // A stock below zero keeps its minus before its digits in an Arabic refusal.
    const auto refusedLine = [this](const Refusals& refusals) {
        return signedNumbersIsolated(correction::refusedText(QString(), refusals), layoutDirection());
    };
    // Asked before beginSaving, so a refusal for stock needs no endSaving.
    if (const auto refused = beyondStock()) return showSaveFailed(refusedLine({*refused}));

    beginSaving();
    try {
        // The kind is passed explicitly because an empty list alone would not say that the whole
        // document is meant.
        const Outcome<Buy> stored =
            m_purchases.processReturn(*user, *m_purchase.id, lines, s.purchaseReturnReason(),
                                      whole ? ReturnKind::WholeDocument : ReturnKind::Lines);
        endSaving();
        // A refusal comes back as a value with its own reasons, while an exception takes the catch
        // branch and the general error text.
        if (!stored) return showSaveFailed(refusedLine(stored.refusals()));
        closeSaved(true);
    } catch (const std::exception& e) {
        endSaving();
        showSaveFailed(s.errorSavingData() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// Sets the texts that change with the language alone, then leaves to refresh those that also hold
// quantities and sums the user can change.
void PurchaseReturnDialog::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    setFrameTexts(s.returnTitle(), s.returnTitle());
    const QString sep = QStringLiteral(" : ");
    m_invoiceNo->setText(s.purchaseReturnInvoiceNo() + m_purchase.invoiceNo);
    m_supplier->setText(s.purchaseReturnSupplier() + sep + m_purchase.supplierName);
    m_date->setText(s.purchaseReturnDate() + sep + isolated(m_purchase.createdAt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd"))));
    m_purchaseTotal->setText(s.purchaseReturnTotalPrice() + sep + money(m_purchase.total));
    m_paymentMethod->setText(s.salesPaymentColumn() + sep + saleTypeStyle(m_purchase.type).label);
    m_loadError->setText(QStringLiteral("⚠  ") + kit.listLoadFailed());
    m_nothingLeft->setText(QStringLiteral("⚠  ") + s.purchaseReturnNothingLeft());
    m_fullCard->setText(s.returnFull() + QLatin1Char('\n') + s.purchaseReturnFullHint());
    m_partialCard->setText(s.purchaseReturnPartial() + QLatin1Char('\n') + s.purchaseReturnPartialHint());
    m_selectTitle->setText(s.returnSelectItems());
    m_summaryTitle->setText(s.returnSummary());
    for (Tile& t : m_tiles) {
        t.name->setText(t.line->displayName());
        t.unitPrice->setText(t.line->unitDisplayName() + QStringLiteral(" • ") + money(t.line->price));
    }
    refresh();
}

// Derives the view from the state without changing that state, so it can be called after any
// change; setChosen, setFullReturn and retranslate end with it.
void PurchaseReturnDialog::refresh()
{
    const SalesTexts& s = SalesTexts::of();
    // Also false when loading failed, which disables both cards. The two notices exclude each
    // other: nothing left is said after a successful load alone.
    const bool anyLeft = m_loaded && std::any_of(m_tiles.begin(), m_tiles.end(), [](const Tile& t) { return t.available > kHair; });
    m_loadError->setVisible(!m_loaded);
    m_nothingLeft->setVisible(m_loaded && !anyLeft);
    m_fullCard->setEnabled(anyLeft);
    m_partialCard->setEnabled(anyLeft);
    m_fullCard->setChecked(m_full);
    m_partialCard->setChecked(!m_full);
    m_selectTitle->setVisible(!m_full);
    m_tileList->setVisible(!m_full);
    for (Tile& t : m_tiles) {
        // A unit with nothing left stays listed, greyed and locked, so the user sees that it was
        // bought.
        const bool open = t.available > kHair;
        // What can go back, and what is here to send.
        const std::optional<double> stock = m_stockByUnit.value(t.line->unit);
        t.availableText->setText(signedNumbersIsolated(
            s.purchaseReturnAvailable() + quantityText(t.available) +
                (stock ? QStringLiteral("   ") + s.purchaseReturnInStock() + quantityText(*stock) : QString()),
            layoutDirection()));
        t.field->setEnabled(open);
        t.minus->setEnabled(open && t.chosen > 0);
        t.plus->setEnabled(open && t.chosen < t.available);
        t.widget->setStyleSheet(!open ? QStringLiteral("#correctionBox { background: #ECEFF1; border-radius: 10px; }"
                                                       " QLabel { color: #9E9E9E; }")
                                : t.chosen > 0 ? QStringLiteral("#correctionBox { background: #FFEBEE; border-radius: 10px;"
                                                                " border: 1px solid #EF9A9A; }")
                                               : QStringLiteral("#correctionBox { background: #FAFAFA; border-radius: 10px;"
                                                                " border: 1px solid #E0E0E0; }"));
    }
    const Figures f = figures();
    const QChar space(QLatin1Char(' '));
    m_subtotal->setText(s.returnSubtotalLabel() + space + money(f.subtotal));
    m_tax->setText(s.returnTaxLabel() + space + money(f.tax));
    // Nothing taken off reads "0.00", not "-0.00"; a discount keeps its minus before its digits.
    const bool discounted = std::round(f.discount * 100) >= 1;
    m_discount->setText(signedNumbersIsolated(s.returnDiscountLabel() + space + money(discounted ? -f.discount : 0.0),
                                              layoutDirection()));
    m_total->setText(s.returnTotal() + space + money(f.total));
    // During saving the button is left alone, so a redraw in between does not enable it. Otherwise
    // it needs loaded data, a total above rounding and the right to return.
    if (!isSaving()) saveButton()->setEnabled(m_loaded && f.total > kHair && mayReturn());
}

}  // namespace korval
