/*
 * Maps payment kinds and correcting documents to their stored texts, and payment kinds to their
 * keys. Reading a text back tries each kind's own stored form, so the texts are spelled in one
 * place per type and both directions agree.
 */
#include "korval_shared/models/payment_kind.h"

namespace korval {

const std::array<PaymentKind, 4>& PaymentKind::all()
{
    // fromStored searches only this list, so a kind missing here could be written but not read
    // back.
    static const std::array<PaymentKind, 4> kinds = {Cash, EPayment, Dual, Delayed};
    return kinds;
}

std::optional<PaymentKind> PaymentKind::fromStored(const QString& stored)
{
    for (PaymentKind kind : all())
        if (kind.stored() == stored) return kind;
    return std::nullopt;
}

QString PaymentKind::stored() const
{
    switch (m_id) {
    case Cash: return QStringLiteral("Cash");
    case EPayment: return QStringLiteral("E-Payment");
    case Dual: return QStringLiteral("Dual");
    case Delayed: return QStringLiteral("Delayed");
    }
    // Reached only by a value outside the enum.
    return {};
}

Qt::Key PaymentKind::key() const
{
    switch (m_id) {
    case Cash: return Qt::Key_F7;
    case EPayment: return Qt::Key_F8;
    case Dual: return Qt::Key_F9;
    case Delayed: return Qt::Key_F10;
    }
    return Qt::Key_unknown;
}

QString PaymentKind::keyLabel() const
{
    // Counts on the enum order: Cash is 0 and gives "F7", Delayed is 3 and gives "F10". Reordering
    // the enum would part the labels from key().
    return QStringLiteral("F") + QString::number(7 + static_cast<int>(m_id));
}

QString storedType(DocumentType type)
{
    switch (type) {
    case DocumentType::Return: return QStringLiteral("Return");
    case DocumentType::CreditNote: return QStringLiteral("CreditNote");
    case DocumentType::DebitNote: return QStringLiteral("DebitNote");
    }
    return {};
}

std::optional<DocumentType> documentTypeOf(const QString& stored)
{
    for (DocumentType type : {DocumentType::Return, DocumentType::CreditNote, DocumentType::DebitNote})
        if (storedType(type) == stored) return type;
    return std::nullopt;
}

bool isCorrection(const QString& stored) { return documentTypeOf(stored).has_value(); }

bool isRefund(const QString& stored)
{
    const std::optional<DocumentType> type = documentTypeOf(stored);
    // An empty optional equals neither value, so "Cash" gives false, as does "DebitNote".
    return type == DocumentType::Return || type == DocumentType::CreditNote;
}

}  // namespace korval
