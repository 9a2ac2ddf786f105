#pragma once
// The dialog that puts one service on the cart: the cashier types its tax-inclusive
// price (the catalogue price is not used) and a quantity, and for the customizable
// service ("إختياري" / "Optional") the line's name. "Add to Order" or Enter in the price
// field builds one cart line, hands it on (serviceAdded) and closes; Cancel, the close
// button, Escape or a click beside it close without a line.
//
// The typed price is taken to the cent, halves away from zero on the digits as typed
// (the keypad keys any number of decimals); the line keeps it split at the service's
// own tax percent, unrounded, so the line's rate is the service's.
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/sell_item.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace korval {

class ModernKeypad;

class AddServiceDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 300;
    static constexpr int kKeypadSlideMs = 400;
    // The keypad stays this long after the price field lost the focus.
    static constexpr int kKeypadLingerMs = 2000;

    // service: an item of type "service" carrying its id and category.
    explicit AddServiceDialog(const Item& service, QWidget* parent = nullptr);

    // Opens the dialog; add is called once with the line when the cashier adds it.
    static AddServiceDialog* ask(ModalHost& modals, const Item& service, std::function<void(const SellItem&)> add);

    bool isCustomizable() const { return m_customizable; }
    bool canAddService() const;
    // The line the dialog would add now (with price 0 while the price is missing).
    SellItem line() const;
    double quantity() const { return m_quantity; }
    bool isKeypadShown() const;

    NumberField* priceField() const { return m_price; }
    QLineEdit* nameField() const { return m_name; }  // none unless customizable
    NumberField* quantityField() const { return m_quantityField; }
    // What the price and the quantity fields refuse; empty while they read.
    QString priceFault() const;
    QString quantityFault() const;
    QToolButton* increaseButton() const { return m_increase; }
    QToolButton* decreaseButton() const { return m_decrease; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    ModernKeypad* keypad() const { return m_keypad; }

    // The order summary as shown.
    struct Summary {
        QString unitPrice;
        QString quantity;
        bool taxShown = false;  // the Subtotal and Tax rows
        QString subtotal;
        QString tax;
        QString total;
    };
    Summary summary() const;

    QSize sizeHint() const override;

signals:
    void serviceAdded(const SellItem& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addService();
    void refresh();
    void setQuantity(double quantity);
    void showKeypad(bool shown);
    void editPrice(const std::function<QString(const QString&)>& edit);
    void fitToContent();

    Item m_service;
    bool m_customizable;
    double m_quantity = 1;
    NumberField* m_price;
    QLineEdit* m_name = nullptr;
    NumberField* m_quantityField;
    QLabel* m_priceFault;
    QLabel* m_quantityFault;
    QToolButton* m_increase;
    QToolButton* m_decrease;
    QLabel* m_unitPrice;
    QLabel* m_summaryQuantity;
    QWidget* m_taxRows;
    QLabel* m_subtotal;
    QLabel* m_tax;
    QLabel* m_total;
    QPushButton* m_add;
    QPushButton* m_cancel;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    ModernKeypad* m_keypad;
    QTimer* m_keypadLinger;
};

}  // namespace korval
