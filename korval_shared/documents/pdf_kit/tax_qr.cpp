/*
 * Turns a sale into the text of its tax QR code. taxQrFieldsOf formats the strings, taxQrTlv packs
 * them into bytes, and taxQrPayload makes Base64 of those, which is plain ASCII, so fromLatin1
 * loses nothing.
 */
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/utils/extensions.h"

namespace korval {

namespace {

QByteArray cutUtf8(const QString& value, int limit)
{
    QByteArray bytes = value.toUtf8();
    if (bytes.size() <= limit) return bytes;
    // bytes[limit] exists, as the size is above the limit. With 128 two-byte letters (256 bytes),
    // bytes[255] is a continuation byte, so end drops to 254 and 127 letters stay.
    qsizetype end = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.truncate(end);
    return bytes;
}

}  // namespace

QByteArray taxQrTlv(const TaxQrFields& fields)
{
    QByteArray out;
    const QString* values[] = {&fields.sellerName, &fields.taxNumber, &fields.timestamp, &fields.total, &fields.tax};
    char tag = 1;
    for (const QString* value : values) {
        const QByteArray bytes = cutUtf8(*value, 255);
        out.append(tag++);
        out.append(static_cast<char>(static_cast<unsigned char>(bytes.size())));
        out.append(bytes);
    }
    return out;
}

QString taxQrPayload(const TaxQrFields& fields) { return QString::fromLatin1(taxQrTlv(fields).toBase64()); }

TaxQrFields taxQrFieldsOf(const Device& shop, const Sell& sale)
{
    return {shop.shopName, shop.taxNo.value_or(QString()),
            sale.createdAt.toQDateTime().toUTC().toString(Qt::ISODate), fixedDecimals(sale.total, 2),
            fixedDecimals(sale.tax, 2)};
}

}  // namespace korval
