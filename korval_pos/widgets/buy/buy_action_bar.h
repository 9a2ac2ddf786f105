#pragma once
// The bar along the bottom of the buy screen, 56 high: the four payment buttons (Cash
// F7, Deposit F8, Dual F9, Delayed F10), then the links Find Item (F2), Purchase Order
// (F6) and Reset (Shift+R). The links' keys are labels only; the screen binds F7 to F10.
// The bar only asks: what a button starts is the screen's.
#include <QWidget>

#include <vector>

namespace korval {

class SellActionButton;

class BuyActionBar : public QWidget {
    Q_OBJECT
public:
    // The purchase types, stored as the purchase's type; in button order.
    static const QStringList& paymentTypes();

    explicit BuyActionBar(QWidget* parent = nullptr);
    void retranslate();
    // The payment buttons answer only for a valid cart while no save runs; "Delayed"
    // also needs a supplier. The links always answer.
    void setState(bool processing, bool valid, bool hasSupplier);

    SellActionButton* paymentButton(const QString& type) const;
    SellActionButton* findItemLink() const { return m_findItem; }
    SellActionButton* purchaseOrderLink() const { return m_purchaseOrder; }
    SellActionButton* resetLink() const { return m_reset; }

signals:
    void payRequested(const QString& type);
    void findItemRequested();
    void purchaseOrderRequested();
    void resetRequested();

private:
    std::vector<SellActionButton*> m_payments;
    SellActionButton* m_findItem;
    SellActionButton* m_purchaseOrder;
    SellActionButton* m_reset;
};

}  // namespace korval
