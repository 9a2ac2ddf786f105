/*
 * Turns the lines of a sell tab into table rows and hands taps on their cells to callbacks. setTab
 * gives the lines to the record model, and the builder passed to that model in the constructor
 * makes seven cells from a line and its row number. A short signature of the lines is kept between
 * calls for showCartRows to compare with the next one. Taps come in through eventFilter to
 * tapCell, which takes the line out of the model again, while the delete button reports a row
 * number.
 */
#include "korval_pos/widgets/sell/cart_table.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/cart_parts.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"


namespace korval {

namespace {

const QColor kMuted{0x9E, 0x9E, 0x9E};
const QColor kHighlight{0x00, 0x6A, 0x63};

// The entries stand in the order of CartTable::Column, because the row builder and tapCell address
// cells by that enum. A column added or moved here has to change there too. The titles are read at
// each call, so calling again after a language change gives the new words.
std::vector<ListColumn> cartColumns()
{
    const SellTexts& s = SellTexts::of();
    return {{QStringLiteral("#"), 1, Qt::AlignCenter},
            {s.cartProduct(), 6, Qt::AlignLeading},
            {s.cartQuantity(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.cartPrice(), 2, Qt::AlignTrailing},
            {s.cartDiscount(), 2, Qt::AlignTrailing},
            {s.cartTotal(), 2, Qt::AlignTrailing},
            {QString(), 1, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

QString CartTable::addOnsText(const SellItem& line)
{
    // A line without extras shows the general add-ons wording; one with two extras shows "+" and
    // the digit ٢.
    if (line.extras.isEmpty()) return SellTexts::of().cartAddOns();
    return QStringLiteral("+") + arabicIndicDigits(QString::number(line.extras.size()));
}

QString CartTable::signature(const SellTab* tab)
{
    // No tab and a tab without lines give the same signature, and returning early keeps front()
    // off an empty list.
    const auto lines = tab ? tab->sellItems() : std::vector<SellTab::Line>{};
    if (lines.empty()) return cartSignature(0, {}, {});
    // Only the count and the first line's identity and unit go in, with the item standing in when
    // the line has no id. A changed quantity or price therefore leaves the signature as it was.
    const SellItem& first = *lines.front();
    return cartSignature(lines.size(), first.id.value_or(first.item), first.unit);
}

CartTable::CartTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartTable"));
    QWidget* empty = cartEmptyState(this);
    m_model = new RecordTableModel<SellTab::Line>(
        cartColumns(),
        [this](const SellTab::Line& line, int row) {
            const SellItem& l = *line;
            const bool newest = row == 0;
            ListTableRow out;
            // One slot for each Column value, made before the cells below are assigned by index.
            out.cells.resize(7);
            out.cells[NumberColumn] = {.text = arabicIndicDigits(QString::number(row + 1)),
                                       .color = newest ? theme::kBrand : QColor()};
            out.cells[ProductColumn] = {.text = l.displayName(),
                                        .detail = l.unitDisplayName() + QStringLiteral("   ·   ") + addOnsText(l)};
            out.cells[QuantityColumn] = {.text = cartQuantityText(l.qty), .color = kHighlight};
            // With a price of 10 and a tax of 1.5 the cell shows 11.5 as currency.
            out.cells[PriceColumn] = {.text = DoubleActions::formatCurrency(l.price + l.tax)};
            // The minus sign and amount are isolated as one run for the table's current direction,
            // so the sign stays with its number in right-to-left text. Without a discount the cell
            // is a muted Arabic-Indic zero.
            out.cells[DiscountColumn] = l.discount > 0
                                            ? ListCell{.text = isolated(QStringLiteral("-") + DoubleActions::formatCurrency(l.discount),
                                                                         layoutDirection() == Qt::RightToLeft),
                                                       .color = theme::kError}
                                            : ListCell{.text = QStringLiteral("٠"), .color = kMuted};
            out.cells[TotalColumn] = {.text = DoubleActions::formatCurrency(saleLineFigures(l).total),
                                      .color = newest ? theme::kBrand : QColor(0x21, 0x21, 0x21)};
            // The button remembers the row, not the line, and looks at onRemoveItem when pressed,
            // so the callback may be set after construction.
            out.cells[ActionsColumn].actions = {cartDeleteAction([this, row] {
                if (onRemoveItem) onRemoveItem(row);
            })};
            return out;
        },
        this);
    m_table = cartListTable(this, empty, m_model, kRowHeight);
    retranslate();
}

void CartTable::retranslate()
{
    const SellTexts& s = SellTexts::of();
    // The titles live in the model's columns, so they are built anew here.
    m_model->setColumns(cartColumns());
    setCartEmptyTexts(m_table->emptyState(), s.cartEmptyTitle(), s.cartEmptyHint());
}

void CartTable::setTab(const SellTab* tab)
{
    showCartRows(*m_table, m_lastSignature, signature(tab), [&] {
        m_model->setRecords(tab ? tab->sellItems() : std::vector<SellTab::Line>{});
    }, kScrollMs);
}

int CartTable::rowCount() const { return m_model->rowCount(); }

QString CartTable::cellText(int row, Column column) const { return m_model->cell(row, column).text; }

bool CartTable::eventFilter(QObject* watched, QEvent* event)
{
    // The tap is only observed: the event still goes on to the base class, so the table handles it
    // as usual.
    if (const auto cell = tappedCell(*m_table, watched, event)) tapCell(cell->row(), cell->column());
    return QWidget::eventFilter(watched, event);
}

void CartTable::tapCell(int row, int column)
{
    // A tap may name a row that is no longer there; it is dropped before the model is asked for
    // its record.
    if (row < 0 || row >= rowCount()) return;
    // The tab's own line object, held while the screen answers: the screen finds the line
    // again by identity.
    const SellTab::Line line = m_model->record(row);
    switch (column) {
    case ProductColumn:
        if (onManageAdditives) onManageAdditives(*line);
        break;
    case QuantityColumn:
        if (onChangeQuantity) onChangeQuantity(*line);
        break;
    case PriceColumn:
        if (onChangePrice) onChangePrice(*line);
        break;
    case DiscountColumn:
        if (onChangeDiscount) onChangeDiscount(*line);
        break;
    // Number, total and actions have nothing to edit; deleting goes through the action made in the
    // row builder.
    default:
        break;
    }
}

}  // namespace korval
