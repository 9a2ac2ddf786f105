#pragma once
// One cart of the sell screen, kept in memory only. The tab guards its own
// consistency (an id, a short name, no line without a positive quantity), stamps
// every change with the time and computes the cart's totals.
#include "korval_shared/models/account.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/sell_fee.h"
#include "korval_shared/models/sell_item.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace korval {

class SellTab {
public:
    // Lines are shared: a line changed through sellItems() is changed in the tab.
    using Line = std::shared_ptr<SellItem>;
    // Applied fees are told apart by identity, as removeFee needs.
    using Fee = std::shared_ptr<const SellFee>;

    // Throws std::invalid_argument for a blank id or a name over 50 characters.
    SellTab(const QString& id, const QString& name, const std::vector<SellItem>& lines = {});
    // A copy would share the lines with the original; tabs are moved, never copied.
    SellTab(const SellTab&) = delete;
    SellTab& operator=(const SellTab&) = delete;
    SellTab(SellTab&&) = default;
    SellTab& operator=(SellTab&&) = default;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    std::vector<Line> sellItems() const { return m_sellItems; }
    std::vector<Fee> appliedFees() const { return m_appliedFees; }
    const std::optional<Account>& customer() const { return m_customer; }
    const QString& discount() const { return m_discount; }
    DateTime createdAt() const { return m_createdAt; }
    DateTime lastModified() const { return m_lastModified; }
    bool isActive() const { return m_isActive; }
    bool isLocked() const { return m_isLocked; }
    const std::optional<RestaurantTable>& selectedTable() const { return m_selectedTable; }
    const std::optional<QString>& openSaleId() const { return m_openSaleId; }
    const QString& orderType() const { return m_orderType; }

    // Plain marks, set by the tab list; they do not count as changes of the cart.
    void setIsActive(bool active) { m_isActive = active; }
    void setIsLocked(bool locked) { m_isLocked = locked; }

    // The discount field's text; every change of it stamps the tab.
    void setDiscount(const QString& text);
    void setCustomer(std::optional<Account> customer);
    void setOpenSaleId(std::optional<QString> openSaleId);
    // Unbinding (nullopt) also forgets the open order saved for the table.
    void setSelectedTable(std::optional<RestaurantTable> table);
    void setOrderType(const QString& type);

    // Refusals throw std::invalid_argument and leave the tab unchanged.
    void addItem(const SellItem& line);  // to the front
    void updateQuantity(int index, double qty);
    bool updateItem(int index, const SellItem& line);  // false for a bad position
    bool removeItem(int index);                        // false for a bad position
    void replaceAllItems(const std::vector<SellItem>& lines);
    void clearItems();

    void applyFee(const SellFee& fee);
    bool removeFee(const Fee& fee);  // that very entry of appliedFees()
    void clearFees();

    void updateLastModified();

    double totalPrice() const;
    double taxAmount() const;
    double netPrice() const;
    double discountAmount() const;
    double feesAmount() const;  // discount fees counted negative
    double feesTax() const;     // likewise
    // Lines plus fees plus the fees' tax; the cart discount is not subtracted here.
    double grandTotal() const;

    bool isValidForCheckout() const;
    // In the active language (Arabic unless English is active).
    QStringList validationErrors() const;

    Json toJson() const;
    QString toString() const;

    friend bool operator==(const SellTab& a, const SellTab& b) { return a.m_id == b.m_id; }

private:
    QString m_id;
    QString m_name;
    std::vector<Line> m_sellItems;
    std::optional<Account> m_customer;
    QString m_discount = QStringLiteral("0.00");
    DateTime m_createdAt = DateTime::now();
    DateTime m_lastModified = m_createdAt;
    bool m_isActive = false;
    bool m_isLocked = false;
    std::optional<RestaurantTable> m_selectedTable;
    std::optional<QString> m_openSaleId;
    QString m_orderType = QStringLiteral("dineIn");
    std::vector<Fee> m_appliedFees;
};

}  // namespace korval
