/*
 * Converts a purchase between the struct, its local row and its cloud document. One header reader
 * and one body writer serve both forms, which differ in the id key, in syncStatus and in the
 * lines: a cloud document nests them, a row has none. A field added to readHeader and writeBody
 * therefore reaches the table and the cloud together.
 */
#include "korval_shared/models/buy.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// idKey is "id" for a row and "_id" for a cloud document. The lenient readers are used here,
// unlike the strict ones for accounts and vouchers. syncStatus and items are left at their
// defaults for the caller to fill.
Buy readHeader(const Json& m, const char* idKey)
{
    Buy b;
    b.id = Read::optionalText(m, idKey);
    b.invoiceId = Read::optionalText(m, "invoiceId");
    b.supplier = Read::lenientText(m, "supplier");
    b.supplierName = Read::lenientText(m, "supplierName");
    b.supplierTaxNo = Read::optionalText(m, "supplierTaxNo");
    b.supplierInvoiceNo = Read::optionalText(m, "supplierInvoiceNo");
    b.user = Read::lenientText(m, "user");
    b.userName = Read::lenientText(m, "userName");
    b.type = Read::lenientText(m, "type");
    b.invoiceNo = Read::lenientText(m, "invoiceNo");
    b.cash = Read::lenientReal(m, "cash");
    b.ePayment = Read::lenientReal(m, "ePayment");
    b.tax = Read::lenientReal(m, "tax");
    b.discount = Read::lenientReal(m, "discount");
    b.total = Read::lenientReal(m, "total");
    b.createdAt = Read::lenientDateTime(m, "createdAt");
    b.lastModified = Read::lenientDateTime(m, "lastModified");
    return b;
}

// Keys shared by both cloud documents and, with "id" and syncStatus, by the row.
void writeBody(Json& m, const Buy& b)
{
    m["invoiceId"] = jText(b.invoiceId);
    m["supplier"] = jText(b.supplier);
    m["supplierName"] = jText(b.supplierName);
    m["supplierTaxNo"] = jText(b.supplierTaxNo);
    m["supplierInvoiceNo"] = jText(b.supplierInvoiceNo);
    m["user"] = jText(b.user);
    m["userName"] = jText(b.userName);
    m["type"] = jText(b.type);
    m["invoiceNo"] = jText(b.invoiceNo);
    m["cash"] = b.cash;
    m["ePayment"] = b.ePayment;
    m["tax"] = b.tax;
    m["discount"] = b.discount;
    m["total"] = b.total;
}

}  // namespace

Buy Buy::fromMap(const Json& row)
{
    Buy b = readHeader(row, "id");
    b.syncStatus = Read::integer(row, "syncStatus");
    return b;
}

Json Buy::toMap() const
{
    Json m = Json::object();
    // The fallback id is not written back to the purchase, so a caller that stores lines against
    // it must read it from this map.
    m["id"] = ss(id ? *id : BsonId::generate());
    writeBody(m, *this);
    m["createdAt"] = jText(createdAt.toIso());
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

Buy Buy::fromServer(const Json& doc)
{
    Buy b = readHeader(doc, "_id");
    b.syncStatus = 1;
    const Json& lines = Read::at(doc, "items");
    // A document whose "items" is not an array gives a purchase without lines instead of failing.
    if (lines.is_array()) {
        b.items.reserve(lines.size());
        for (const Json& line : lines) {
            // One malformed line rejects the whole purchase; skipping it would leave lines that no
            // longer add up to the stored total.
            if (!line.is_object()) throw ConversionError("field \"items\": a line is not a map");
            b.items.push_back(BuyItem::fromServer(line));
        }
    }
    return b;
}

Json Buy::toServerCreate() const
{
    Json d = Json::object();
    d["_id"] = jText(id);
    writeBody(d, *this);
    Json lines = Json::array();
    // The lines come from the struct, so a purchase read by fromMap needs its items filled in
    // first; otherwise the document carries an empty array.
    for (const BuyItem& line : items) lines.push_back(line.toServerCreate());
    d["items"] = std::move(lines);
    d["createdAt"] = jText(createdAt.toIso());
    d["lastModified"] = jText(lastModified.toIso());
    return d;
}

Json Buy::toServerUpdate() const { return toServerCreate(); }

}  // namespace korval
