#pragma once
// The card under the buy cart: the supplier (a searchable picker and a button that adds
// one), the purchase's net, tax and editable discount, and its total. Every figure comes
// from the cart; the card computes none and hands the supplier and the discount text
// back to the screen.
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/models/account.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace korval {

class AppProvider;
class CurrencyText;
struct BuyCart;

class BuyCartSummary : public QFrame {
    Q_OBJECT
public:
    explicit BuyCartSummary(AppProvider& app, QWidget* parent = nullptr);
    ~BuyCartSummary() override;

    // Shows the supplier, net, tax, discount text and total of the cart; the picker is
    // made afresh only when the chosen supplier's identity changes.
    void setCart(const BuyCart& cart, const std::vector<Account>& suppliers);

    std::function<void(std::optional<Account>)> onSupplierChanged;  // picked, or cleared (none)
    std::function<void()> onAddSupplier;
    std::function<void(const QString& text)> onDiscountChanged;  // Enter or focus leaving the field

    // Positions of the suppliers whose name, number, phone or tax number holds the query
    // exactly as typed.
    static QList<int> matchSuppliers(const std::vector<Account>& suppliers, const QString& query);

    DynamicSearchableDropdown* supplierPicker() const { return m_picker; }
    QPushButton* addSupplierButton() const { return m_addSupplier; }
    NumberField* discountField() const { return m_discount; }
    // What the discount field refuses, under it; empty while it reads.
    QString discountFault() const;
    QString netText() const;
    QString taxText() const;
    QString totalText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showSupplier(const std::optional<Account>& supplier, const std::vector<Account>& suppliers);
    void makePicker(const std::optional<Account>& supplier);
    DynamicSearchableDropdown::Items pickerItems();
    std::optional<int> indexOf(const std::optional<Account>& supplier) const;
    QWidget* supplierRow(int index) const;
    void refreshDiscountLook();
    void reportDiscount();

    AppProvider& m_app;
    std::vector<Account> m_suppliers;
    std::optional<QString> m_pickerKey;  // "supplier-dd-<id>" or "supplier-dd-none"
    bool m_reportedByEnter = false;

    QHBoxLayout* m_supplierRow;
    DynamicSearchableDropdown* m_picker = nullptr;
    QPushButton* m_addSupplier;
    QLabel* m_netLabel;
    QLabel* m_net;
    QLabel* m_taxLabel;
    QLabel* m_tax;
    QLabel* m_discountLabel;
    NumberField* m_discount;
    QLabel* m_discountFault;
    CurrencyText* m_discountSign;
    QLabel* m_totalLabel;
    QLabel* m_total;
};

}  // namespace korval
