#pragma once
// The card under the cart: the active tab's customer (a searchable picker over the
// customers, and a button that adds one), its before-tax amount, tax and discount (the
// discount editable), the fees applied to it with a picker of more, and the total due
// with the number of lines. It reads and changes the tab only through the sell tabs,
// and is drawn again on each of their changes.
#include "korval_pos/widgets/fields/number_field.h"

#include <QFrame>
#include <QString>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace korval {

class AccountHelper;
class AppProvider;
class DynamicSearchableDropdown;
class FeeDefinitionHelper;
class Ledger;
class ModalHost;
class SellTabsProvider;
struct Account;

class CartSummary : public QFrame {
    Q_OBJECT
public:
    // What it reads and writes besides the tabs: the customers (from the cached chart),
    // a new customer's account, the fees to pick from.
    struct Stores {
        Ledger& ledger;
        AccountHelper& accounts;
        FeeDefinitionHelper& fees;
    };
    CartSummary(AppProvider& app, Stores stores, SellTabsProvider& tabs, ModalHost& modals, QWidget* parent = nullptr);
    ~CartSummary() override;

    // Draws the active tab again; called on every change of the tabs.
    void refresh();

    // The customers offered: accounts under "125", in cache order.
    std::vector<Account> customers() const;
    // Positions in customers() whose name, phone or number holds the query, lower-cased;
    // a query of blanks gives all.
    static QList<int> matchCustomers(const std::vector<Account>& customers, const QString& query);

    DynamicSearchableDropdown* customerPicker() const { return m_picker; }
    QPushButton* addCustomerButton() const { return m_addCustomer; }
    NumberField* discountField() const { return m_discount; }
    QLabel* exceedsLabel() const { return m_exceeds; }
    QPushButton* addFeeButton() const { return m_addFee; }
    QWidget* feesPanel() const { return m_feesPanel; }
    // The applied fees: one line of chips, scrolled sideways when they outgrow it.
    QScrollArea* feeStrip() const { return m_feeStrip; }
    // The shown texts of the fees' amounts and their remove buttons, in applied order.
    QStringList feeAmounts() const;
    QToolButton* removeFeeButton(int row) const;
    QString beforeTaxText() const;
    QString taxText() const;
    QString totalDueText() const;
    QString itemsText() const;
    bool discountIsOver() const;

    void openAddCustomer();
    void openFeePicker();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshCustomer();
    void refreshFees();
    void refreshDiscountLook();
    void commitDiscount(bool fromEnter);
    double maxDiscount() const;

    AppProvider& m_app;
    Stores m_stores;
    SellTabsProvider& m_tabs;
    ModalHost& m_modals;
    std::vector<Account> m_customers;
    QString m_pickerKey;  // the tab and customer the picker shows
    bool m_editingDiscount = false;
    QString m_refusedTab;  // the tab whose discount text the field refused

    DynamicSearchableDropdown* m_picker = nullptr;
    QPushButton* m_addCustomer;
    QLabel* m_beforeTaxLabel;
    QLabel* m_beforeTax;
    QLabel* m_taxLabel;
    QLabel* m_tax;
    QLabel* m_discountLabel;
    NumberField* m_discount;
    QLabel* m_exceeds;
    QWidget* m_feesPanel;  // the add-fee button, beside the customer
    QScrollArea* m_feeStrip;
    QHBoxLayout* m_feeChips;
    QPushButton* m_addFee;
    std::vector<std::pair<QLabel*, QToolButton*>> m_feeWidgets;
    QLabel* m_totalLabel;
    QLabel* m_items;
    QLabel* m_total;
};

}  // namespace korval
