#include "korval_pos/widgets/sell/cart_table.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/bidi_isolate.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

namespace {

const QColor kMuted{0x9E, 0x9E, 0x9E};
const QColor kHighlight{0x00, 0x6A, 0x63};

std::vector<ListColumn> cartColumns()
{
    const S& s = S::of();
    return {{QStringLiteral("#"), 1, Qt::AlignCenter},
            {s.cartProduct(), 6, Qt::AlignLeading},
            {s.cartQuantity(), 2, Qt::AlignCenter, CellKind::Pill},
            {s.cartPrice(), 2, Qt::AlignTrailing},
            {s.cartDiscount(), 2, Qt::AlignTrailing},
            {s.cartTotal(), 2, Qt::AlignTrailing},
            {QString(), 1, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

QString CartTable::quantityText(double qty)
{
    const QString plain = std::floor(qty) == qty ? QString::number(static_cast<long long>(qty)) : QString::number(qty, 'g', 12);
    return arabicIndicDigits(plain);
}

QString CartTable::addOnsText(const SellItem& line)
{
    if (line.extras.isEmpty()) return S::of().cartAddOns();
    return QStringLiteral("+") + arabicIndicDigits(QString::number(line.extras.size()));
}

QString CartTable::signature(const SellTab* tab)
{
    if (!tab) return QStringLiteral("empty");
    const auto lines = tab->sellItems();
    if (lines.empty()) return QStringLiteral("empty");
    const SellItem& first = *lines.front();
    return QStringLiteral("%1|%2|%3").arg(lines.size()).arg(first.id.value_or(first.item), first.unit);
}

CartTable::CartTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartTable"));
    auto* empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* icon = new QLabel(QStringLiteral("📦"), empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 44px; color: #B0BEC5;"));
    auto* title = new QLabel(empty);
    title->setObjectName(QStringLiteral("cartEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #546E7A;"));
    auto* hint = new QLabel(empty);
    hint->setObjectName(QStringLiteral("cartEmptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("font-size: 13px; color: #90A4AE;"));
    emptyColumn->addWidget(icon);
    emptyColumn->addWidget(title);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);

    m_model = new RecordTableModel<SellTab::Line>(
        cartColumns(),
        [this](const SellTab::Line& line, int row) {
            const SellItem& l = *line;
            const bool newest = row == 0;
            ListTableRow out;
            out.cells.resize(7);
            out.cells[NumberColumn] = {.text = arabicIndicDigits(QString::number(row + 1)),
                                       .color = newest ? theme::kBrand : QColor()};
            out.cells[ProductColumn] = {.text = l.displayName(),
                                        .detail = l.unitDisplayName() + QStringLiteral("   ·   ") + addOnsText(l)};
            out.cells[QuantityColumn] = {.text = quantityText(l.qty), .color = kHighlight};
            out.cells[PriceColumn] = {.text = DoubleActions::formatCurrency(l.price + l.tax)};
            out.cells[DiscountColumn] = l.discount > 0
                                            ? ListCell{.text = isolated(QStringLiteral("-") + DoubleActions::formatCurrency(l.discount),
                                                                         layoutDirection() == Qt::RightToLeft),
                                                       .color = theme::kError}
                                            : ListCell{.text = QStringLiteral("٠"), .color = kMuted};
            out.cells[TotalColumn] = {.text = DoubleActions::formatCurrency(saleLineFigures(l).total),
                                      .color = newest ? theme::kBrand : QColor(0x21, 0x21, 0x21)};
            ListActionIcon remove{.name = QStringLiteral("delete"),
                                  .icon = QStringLiteral("🗑"),
                                  .color = theme::kError,
                                  .onPressed = [this, row] {
                                      if (onRemoveItem) onRemoveItem(row);
                                  },
                                  .tooltip = S::of().deleteLabel()};
            out.cells[ActionsColumn].actions = {remove};
            return out;
        },
        this);
    m_table = new ListTable(empty, this);
    m_table->setModel(m_model);
    m_table->setRowHeight(kRowHeight);
    m_table->view()->viewport()->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_table);
    retranslate();
}

void CartTable::retranslate()
{
    const S& s = S::of();
    m_model->setColumns(cartColumns());
    if (auto* title = findChild<QLabel*>(QStringLiteral("cartEmptyTitle"))) title->setText(s.cartEmptyTitle());
    if (auto* hint = findChild<QLabel*>(QStringLiteral("cartEmptyHint"))) hint->setText(s.cartEmptyHint());
}

void CartTable::setTab(const SellTab* tab)
{
    // New records reset the view, which would jump to the top on every change: the place
    // is kept, and only a new or removed line goes back to the top.
    ListTableView* view = m_table->view();
    QScrollBar* bar = view->verticalScrollBar();
    const int kept = bar->value();
    m_model->setRecords(tab ? tab->sellItems() : std::vector<SellTab::Line>{});
    view->doItemsLayout();
    bar->setValue(kept);
    const QString now = signature(tab);
    if (now == m_lastSignature) return;
    const bool hadLines = !m_lastSignature.isEmpty() && m_lastSignature != QLatin1String("empty");
    m_lastSignature = now;
    if (!hadLines || bar->value() == 0) return;
    animateValue(this, kScrollMs, bar->value(), 0, QEasingCurve::OutCubic, [bar](qreal v) { bar->setValue(qRound(v)); });
}

int CartTable::rowCount() const { return m_model->rowCount(); }

QString CartTable::cellText(int row, Column column) const { return m_model->cell(row, column).text; }

bool CartTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_table->view()->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) tapCell(index.row(), index.column());
    }
    return QWidget::eventFilter(watched, event);
}

void CartTable::tapCell(int row, int column)
{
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
    default:
        break;
    }
}

}  // namespace korval
