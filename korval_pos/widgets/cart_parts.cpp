/*
 * Supplies the small building functions that cart screens put together: texts, styled widgets, the
 * list table and the helpers around it. They keep no state of their own; showCartRows() works on a
 * signature string the caller holds between calls, made by cartSignature(). cartListTable() and
 * tappedCell() belong together, the first sending the viewport's events to the owner's event
 * filter and the second telling that filter which cell was clicked. setCartEmptyTexts() likewise
 * relies on the object names given in cartEmptyState().
 */
#include "korval_pos/widgets/cart_parts.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/account.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

QString cartQuantityText(double qty)
{
    // Twelve significant digits hide binary rounding: 3.0 gives "3", 2.5 gives "2.5" and 0.1 + 0.2
    // gives "0.3", before the digits are swapped.
    const QString plain = std::floor(qty) == qty ? QString::number(static_cast<long long>(qty)) : QString::number(qty, 'g', 12);
    return arabicIndicDigits(plain);
}

// Only the count and the first line take part, so a new quantity or a unit changed further down
// leaves the signature as it was.
QString cartSignature(std::size_t count, const QString& firstKey, const QString& firstUnit)
{
    if (count == 0) return QStringLiteral("empty");
    // Three lines with first key 17 and unit 4 give "3|17|4". Key and unit go in through one call,
    // so a "%" followed by a digit inside the key is not taken for a placeholder.
    return QStringLiteral("%1|%2|%3").arg(count).arg(firstKey, firstUnit);
}

// The stretches above and below keep the group in the middle. Title and hint start without text
// and carry names by which setCartEmptyTexts() finds them.
QWidget* cartEmptyState(QWidget* parent)
{
    auto* empty = new QWidget(parent);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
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
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

void setCartEmptyTexts(QWidget* emptyState, const QString& title, const QString& hint)
{
    // A label that is not found is passed over, so a widget without these names is left unchanged.
    if (auto* label = emptyState->findChild<QLabel*>(QStringLiteral("cartEmptyTitle"))) label->setText(title);
    if (auto* label = emptyState->findChild<QLabel*>(QStringLiteral("cartEmptyHint"))) label->setText(hint);
}

void showCartRows(ListTable& table, QString& lastSignature, const QString& signature,
                  const std::function<void()>& replaceRows, int scrollMs)
{
    ListTableView* view = table.view();
    QScrollBar* bar = view->verticalScrollBar();
    // Read before the rows are replaced, since the reset moves the bar.
    const int kept = bar->value();
    replaceRows();
    // Lays the rows out at once, so the bar has its new range; otherwise the kept value could be
    // cut to an outdated maximum.
    view->doItemsLayout();
    bar->setValue(kept);
    if (signature == lastSignature) return;
    // An empty last signature means nothing was shown yet and "empty" means a cart without lines.
    // Neither had a place to return from, so the first line appears without scrolling.
    const bool hadLines = !lastSignature.isEmpty() && lastSignature != QLatin1String("empty");
    // Stored before the early return below, so the next call compares with what is on screen now.
    lastSignature = signature;
    if (!hadLines || bar->value() == 0) return;
    // Going from "2|17|4" to "3|9|4" with the bar at 300 glides from 300 to 0; a repeat of "3|9|4"
    // has already returned above.
    animateValue(&table, scrollMs, bar->value(), 0, QEasingCurve::OutCubic, [bar](qreal v) { bar->setValue(qRound(v)); });
}

ListActionIcon cartDeleteAction(std::function<void()> onPressed)
{
    // The tooltip is fetched when the action is made, so it stays in that language until the
    // action is made again.
    return {.name = QStringLiteral("delete"),
            .icon = QStringLiteral("🗑"),
            .color = theme::kError,
            .onPressed = std::move(onPressed),
            .tooltip = CommonTexts::of().deleteLabel()};
}

ListTable* cartListTable(QWidget* owner, QWidget* emptyState, ListTableModel* model, int rowHeight)
{
    auto* table = new ListTable(emptyState, owner);
    table->setModel(model);
    table->setRowHeight(rowHeight);
    // In a scrolling view the mouse events arrive at the viewport, so the filter goes there and
    // not on the table.
    table->view()->viewport()->installEventFilter(owner);
    // The layout is installed on the owner itself, which must not have one already.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table);
    return table;
}

std::optional<QModelIndex> tappedCell(const ListTable& table, const QObject* watched, const QEvent* event)
{
    // The type is checked before the cast below, which is valid for mouse events only. The watched
    // object matters too, because indexAt() expects the viewport's coordinates.
    if (watched != table.view()->viewport() || event->type() != QEvent::MouseButtonRelease) return std::nullopt;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QModelIndex index = table.view()->indexAt(mouse->position().toPoint());
    // A release on the blank area below the last row has no valid index and counts as no tap.
    if (!index.isValid() || mouse->button() != Qt::LeftButton) return std::nullopt;
    return index;
}

QPushButton* cartAddButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 8px; padding: 6px 12px; font-weight: 600; min-width: 0; }"
                                         "QPushButton:hover { background: %4; }")
                              .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.08),
                                   theme::css(theme::kPrimary, 0.4), theme::css(theme::kPrimary, 0.2)));
    return button;
}

QLabel* cartCaption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; background: transparent;"));
    return label;
}

QLabel* cartAmount(QWidget* parent, int size)
{
    auto* label = new QLabel(parent);
    // Keeps a sign and its digits in order when the surrounding layout runs right to left.
    label->setLayoutDirection(Qt::LeftToRight);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px; background: transparent;").arg(size));
    return label;
}

// The caption and the value may be made under another parent; adding them to the layouts moves
// them into the box, which owns them from then on.
QWidget* cartAmountCell(QWidget* parent, QLabel* caption, QWidget* value)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(2);
    column->addWidget(caption);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(value);
    row->addWidget(new CurrencyText(std::nullopt, 11, QFont::Bold, box));
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

NumberField* cartDiscountField(QWidget* parent)
{
    auto* field = new NumberField(NumberRule::amount(), parent);
    field->setAlignment(Qt::AlignCenter);
    // Shown only while the box is empty; it is not a value of zero.
    field->setPlaceholderText(QStringLiteral("٠٫٠٠"));
    field->setMinimumWidth(90);
    return field;
}

// Being over the limit wins over being present. That look has no focus rule, as its border is
// already 2 pixels wide.
QString cartDiscountLook(bool over, bool present)
{
    const QString red = theme::css(theme::kError);
    QString look;
    if (over)
        look = QStringLiteral("QLineEdit { color: %1; border: 2px solid %1; background: %2; border-radius: 6px; }")
                   .arg(red, theme::css(theme::kError, 0.08));
    else if (present)
        look = QStringLiteral("QLineEdit { color: %1; border: 1px solid %2; background: %3; border-radius: 6px; }"
                              "QLineEdit:focus { border: 2px solid %1; }")
                   .arg(red, theme::css(theme::kError, 0.4), theme::css(theme::kError, 0.04));
    else
        look = QStringLiteral("QLineEdit { border: 1px solid #E0E0E0; border-radius: 6px; background: white; }"
                              "QLineEdit:focus { border: 2px solid %1; }")
                   .arg(theme::css(theme::kPrimary));
    // Added to all three looks, so weight and padding stay the same when the state changes.
    return look + QStringLiteral(" QLineEdit { font-weight: bold; padding: 2px 4px; }");
}

DynamicSearchableDropdown::Items accountPickerItems(const std::vector<Account>& accounts,
                                                    std::function<QList<int>(const QString&)> match,
                                                    std::function<QWidget*(int)> row)
{
    DynamicSearchableDropdown::Items items;
    // Count and positions describe the list as it is now; after accounts are added or removed the
    // items have to be made again.
    items.count = static_cast<int>(accounts.size());
    items.display = [&accounts](int i) { return accounts[static_cast<std::size_t>(i)].name; };
    items.match = std::move(match);
    items.itemBuilder = std::move(row);
    return items;
}

}  // namespace korval
