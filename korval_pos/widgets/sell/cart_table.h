#pragma once
// The lines of the active sell tab, newest first: number, product with its unit and
// add-on count, quantity, tax-inclusive unit price, discount, line total and a delete
// button. Numbers and quantities are written in Arabic-Indic digits in both languages.
// Drawn by the list kit, so a long cart costs only the rows in view. Taps on quantity,
// price, discount and the add-ons hand the line to the screen; the table changes
// nothing itself.
#include "korval_shared/models/sell_tab.h"

#include <QWidget>

#include <functional>

namespace korval {

class ListTable;
template <class T>
class RecordTableModel;

class CartTable : public QWidget {
    Q_OBJECT
public:
    enum Column { NumberColumn, ProductColumn, QuantityColumn, PriceColumn, DiscountColumn, TotalColumn, ActionsColumn };
    static constexpr int kRowHeight = 56;
    static constexpr int kScrollMs = 250;

    explicit CartTable(QWidget* parent = nullptr);

    // The tab shown (none: empty). The first call only records the tab; later calls
    // scroll back to the top when a new line arrived or one was removed.
    void setTab(const SellTab* tab);
    void retranslate();

    // The screen's answers; unset ones do nothing. The line handed on is the tab's own
    // line object, not a copy.
    std::function<void(const SellItem&)> onChangeQuantity;
    std::function<void(const SellItem&)> onChangePrice;
    std::function<void(const SellItem&)> onChangeDiscount;
    std::function<void(const SellItem&)> onManageAdditives;
    std::function<void(int index)> onRemoveItem;

    // "empty" without lines, else "<count>|<first line's id or item>|<first unit>".
    static QString signature(const SellTab* tab);
    static QString addOnsText(const SellItem& line);

    ListTable* table() const { return m_table; }
    int rowCount() const;
    // The text of a cell as drawn.
    QString cellText(int row, Column column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tapCell(int row, int column);

    ListTable* m_table;
    RecordTableModel<SellTab::Line>* m_model;
    QString m_lastSignature;
};

}  // namespace korval
