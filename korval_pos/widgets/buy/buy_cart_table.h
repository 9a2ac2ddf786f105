#pragma once
// The lines of the purchase, newest first: number, product with its unit, quantity, unit
// price and tax before tax, the expiry badge of items kept with reminders, the line total
// and a delete button. Numbers, quantities and dates are written in Arabic-Indic digits
// in both languages. Drawn by the list kit; taps hand the line's index to the screen,
// the table changes nothing itself.
#include "korval_shared/models/buy_item.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace korval {

class ListTable;
struct BuyCart;
template <class T>
class RecordTableModel;

class BuyCartTable : public QWidget {
    Q_OBJECT
public:
    enum Column { NumberColumn, ProductColumn, QuantityColumn, PriceColumn, TaxColumn, ExpiryColumn, TotalColumn, DeleteColumn };
    static constexpr int kRowHeight = 56;
    static constexpr int kScrollMs = 250;

    explicit BuyCartTable(QWidget* parent = nullptr);

    // Draws the cart's lines. The first call only records them; later calls scroll back
    // to the top when a new line arrived or one was removed.
    void setCart(const BuyCart& cart);
    void retranslate();

    // The screen's answers, given the line's index; unset ones do nothing.
    std::function<void(int index)> onChangeQuantity, onChangePrice, onChangeExpiry, onRemove;

    static QString signature(const BuyCart& cart);

    ListTable* table() const { return m_table; }
    int rowCount() const;
    // The text of a cell as drawn.
    QString cellText(int row, Column column) const;

    // A line as drawn: whether its item is kept with expiry reminders.
    struct Row {
        BuyItem line;
        bool remindsExpiry = false;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void tapCell(int row, int column);

    ListTable* m_table;
    QWidget* m_empty;
    RecordTableModel<Row>* m_model;
    QString m_lastSignature;
};

}  // namespace korval
