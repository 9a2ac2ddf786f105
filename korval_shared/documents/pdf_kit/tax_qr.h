#pragma once
// The QR payload of tax documents (receipts and tax invoices): the simplified tax
// invoice's TLV record, base64-encoded. Tags 1 to 5 hold the seller's name, the seller's
// tax number, the time of the invoice, its total with tax and its tax, each as a tag
// byte, a length byte and the UTF-8 value.
#include <QByteArray>
#include <QString>

namespace korval {

struct Device;
struct Sell;

struct TaxQrFields {
    QString sellerName;
    QString taxNumber;
    QString timestamp;  // ISO 8601 in UTC, "2024-05-01T10:15:00Z"
    QString total;      // with tax, two decimals, no grouping
    QString tax;
};

// A value longer than 255 UTF-8 bytes is cut at the last whole character that fits:
// the length byte cannot say more.
QByteArray taxQrTlv(const TaxQrFields& fields);
QString taxQrPayload(const TaxQrFields& fields);

// The fields of a sale document: the shop's name and tax number (empty when it has
// none), the sale's time, total and tax as stored (returns and notes keep their sign).
TaxQrFields taxQrFieldsOf(const Device& shop, const Sell& sale);

}  // namespace korval
