/*
 * Turns the cart's lines into table rows and taps on cells into callbacks. setCart pairs each line
 * with its item's reminder flag, the model's function draws a Row as eight cells, and eventFilter
 * passes a tap to tapCell, which picks the callback. Rows keep the order of cart.items, so a row
 * number is also the line's index there.
 */
#include "korval_pos/widgets/buy/buy_cart_table.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/cart_parts.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"

#include <QEvent>

namespace korval {

namespace {

const QColor kMuted{0x9E, 0x9E, 0x9E};
const QColor kQuantity{0x00, 0x6A, 0x63};
const QColor kDated{0x2E, 0x7D, 0x32};
const QColor kUndated{0xE6, 0x8A, 0x00};

std::vector<ListColumn> buyColumns()
{
    const SellTexts& s = SellTexts::of();
    const BuyTexts& buy = BuyTexts::of(s);
    // The order must follow BuyCartTable::Column, since cells are filled and taps are told apart
    // by those numbers.
    return {{QStringLiteral("#"), 1, Qt::AlignCenter},
            {s.cartProduct(), 5, Qt::AlignLeading},
            {s.cartQuantity(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.cartPrice(), 2, Qt::AlignTrailing},
            {s.cartTax(), 2, Qt::AlignTrailing},
            // Wide enough for the "Set Expiry Date" badge beside the product grid.
            {buy.buyCartExpires(), 4, Qt::AlignCenter, CellKind::Pill},
            {s.cartTotal(), 2, Qt::AlignTrailing},
            {QString(), 1, Qt::AlignCenter, CellKind::Actions}};
}

// The expiry badge of an item kept with reminders: its date, or the call to set one.
ListCell expiryCell(const BuyCartTable::Row& row)
{
    // An item without reminders shows a dash even if its line carries a date.
    if (!row.remindsExpiry) return {.text = QStringLiteral("-"), .color = kMuted};
    if (!row.line.expiryDate) return {.text = BuyTexts::of().buyCartSetExpiry(), .color = kUndated};
    const QDate d = row.line.expiryDate->date();
    // Day and month are not padded: 5 March 2026 reads 5/3/2026, in Arabic-Indic digits.
    return {.text = arabicIndicDigits(QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year())),
            .color = kDated};
}

}  // namespace

// Takes in the number of lines and the first line's identity and unit. Adding a line to two makes
// the count 3 and changes it, while a new price or quantity does not.
QString BuyCartTable::signature(const BuyCart& cart)
{
    if (cart.items.empty()) return cartSignature(0, {}, {});
    const BuyItem& first = cart.items.front();
    return cartSignature(cart.items.size(), first.id.value_or(first.item), first.unit);
}

BuyCartTable::BuyCartTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buyCartTable"));
    m_empty = cartEmptyState(this);
    m_model = new RecordTableModel<Row>(
        buyColumns(),
        [this](const Row& r, int row) {
            const BuyItem& l = r.line;
            const bool newest = row == 0;
            ListTableRow out;
            // One cell for each value of Column; a new column needs this number raised as well as
            // an entry in buyColumns.
            out.cells.resize(8);
            out.cells[NumberColumn] = {.text = arabicIndicDigits(QString::number(row + 1)),
                                       .color = newest ? theme::kBrand : QColor()};
            out.cells[ProductColumn] = {.text = l.displayName(), .detail = l.unitDisplayName()};
            out.cells[QuantityColumn] = {.text = cartQuantityText(l.qty), .color = kQuantity};
            out.cells[PriceColumn] = {.text = DoubleActions::formatCurrency(l.price)};
            out.cells[TaxColumn] = {.text = DoubleActions::formatCurrency(l.tax), .color = kMuted};
            out.cells[ExpiryColumn] = expiryCell(r);
            // The line as the purchase stores it, so that the rows add up to the cart's total.
            out.cells[TotalColumn] = {.text = DoubleActions::formatCurrency(purchaseLineMoney(l).gross()),
                                      .color = newest ? theme::kBrand : QColor(0x21, 0x21, 0x21)};
            // The button remembers the row it was drawn for and hands that index back.
            out.cells[DeleteColumn].actions = {cartDeleteAction([this, row] {
                if (onRemove) onRemove(row);
            })};
            return out;
        },
        this);
    // Needs the empty state and the model made above; retranslate in turn needs all of them.
    m_table = cartListTable(this, m_empty, m_model, kRowHeight);
    retranslate();
}

void BuyCartTable::retranslate()
{
    const SellTexts& s = SellTexts::of();
    m_model->setColumns(buyColumns());
    // Cells hold translated text too, such as the call to set an expiry date, so new headings
    // alone would leave the old language in the rows.
    m_model->rebuildRows();
    setCartEmptyTexts(m_empty, s.cartEmptyTitle(), s.cartEmptyHint());
}

void BuyCartTable::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) retranslate();
}

void BuyCartTable::setCart(const BuyCart& cart)
{
    std::vector<Row> rows;
    rows.reserve(cart.items.size());
    for (const BuyItem& line : cart.items) {
        // An item the cart can't find gives null, and the line then counts as having no reminders.
        const Item* item = cart.itemOf(line);
        rows.push_back({line, item && item->expiryReminderEnabled});
    }
    // The function captures the local rows by reference and moves them out, so it must run within
    // this call and only once.
    showCartRows(*m_table, m_lastSignature, signature(cart), [&] { m_model->setRecords(std::move(rows)); }, kScrollMs);
}

int BuyCartTable::rowCount() const { return m_model->rowCount(); }

QString BuyCartTable::cellText(int row, Column column) const { return m_model->cell(row, column).text; }

bool BuyCartTable::eventFilter(QObject* watched, QEvent* event)
{
    if (const auto cell = tappedCell(*m_table, watched, event)) tapCell(cell->row(), cell->column());
    return QWidget::eventFilter(watched, event);
}

void BuyCartTable::tapCell(int row, int column)
{
    // The row must still exist, as the callbacks use it as an index into the cart.
    if (row < 0 || row >= rowCount()) return;
    switch (column) {
    case QuantityColumn:
        if (onChangeQuantity) onChangeQuantity(row);
        break;
    case PriceColumn:
        if (onChangePrice) onChangePrice(row);
        break;
    case ExpiryColumn:
        // A line showing the dash does not answer a tap. Deleting is absent here because the
        // delete button carries its own action.
        if (m_model->record(row).remindsExpiry && onChangeExpiry) onChangeExpiry(row);
        break;
    default:
        break;
    }
}

}  // namespace korval
