#pragma once
// How a sale or a purchase is paid, and the correcting documents stored beside them.
// The stored texts are what the database and the cloud hold; they never change.
#include <QString>
#include <QtCore/qnamespace.h>

#include <array>
#include <optional>

namespace korval {

class PaymentKind {
public:
    enum Id { Cash, EPayment, Dual, Delayed };

    constexpr PaymentKind(Id id = Cash) : m_id(id) {}
    constexpr operator Id() const { return m_id; }

    // In the order the screens show them and the keys F7 to F10 take them.
    static const std::array<PaymentKind, 4>& all();
    // "Cash", "E-Payment", "Dual", "Delayed", compared exactly; none for any other text
    // (a return or a note is not paid this way).
    static std::optional<PaymentKind> fromStored(const QString& stored);

    QString stored() const;
    // The key that asks for it on the sell and buy screens, and that key's label.
    Qt::Key key() const;
    QString keyLabel() const;
    // All of the total is settled when the document is stored (not "Delayed").
    bool paysNow() const { return m_id != Delayed; }
    // Only a named customer or supplier can owe the total.
    bool needsCustomer() const { return m_id == Delayed; }
    // The total is split between cash and electronic payment.
    bool splits() const { return m_id == Dual; }

private:
    Id m_id;
};

enum class DocumentType { Return, CreditNote, DebitNote };

// "Return", "CreditNote", "DebitNote".
QString storedType(DocumentType type);
// None for a payment kind or any other text.
std::optional<DocumentType> documentTypeOf(const QString& stored);
// A return or a credit or debit note: a document that corrects an earlier one.
bool isCorrection(const QString& stored);
// Returns and credit notes give money back.
bool isRefund(const QString& stored);

}  // namespace korval
