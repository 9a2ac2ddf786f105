/*
 * Converts sale documents between structs, local rows and cloud documents. One reader serves both
 * sources, with cloud documents first brought into the row's shape. Writing differs: the row form
 * leaves out lines and fees, while the cloud form nests them and leaves out the sync status. Most
 * fields are read leniently, but a malformed entry in a nested list makes the whole sale fail.
 */
#include "korval_shared/models/sell.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Empty text counts as missing, so a stored "" also gives the fallback.
QString textOr(const Json& m, const char* key, const QString& fallback)
{
    const QString text = Read::lenientText(m, key);
    return text.isEmpty() ? fallback : text;
}

// Each element of a nested list must be a map; anything but a list gives none.
template <typename Line, typename Reader>
std::vector<Line> nestedList(const Json& m, const char* key, Reader read)
{
    std::vector<Line> out;
    const Json& v = Read::at(m, key);
    if (!v.is_array()) return out;
    // The size is known here, so the vector allocates once for the whole list.
    out.reserve(v.size());
    for (const Json& element : v) {
        if (!element.is_object()) throw ConversionError(std::string("field \"") + key + "\": expected a list of maps");
        out.push_back(read(element));
    }
    return out;
}

}  // namespace

Sell Sell::fromMap(const Json& row)
{
    Sell s;
    s.id = Read::optionalText(row, "id");
    s.invoiceId = Read::optionalText(row, "invoiceId");
    s.invoiceNo = Read::lenientText(row, "invoiceNo");
    s.customer = Read::optionalText(row, "customer");
    s.customerName = Read::optionalText(row, "customerName");
    s.customerTaxNo = Read::optionalText(row, "customerTaxNo");
    s.customerPhone = Read::optionalText(row, "customerPhone");
    s.user = Read::lenientText(row, "user");
    s.userName = Read::lenientText(row, "userName");
    s.type = Read::lenientText(row, "type");
    s.cash = Read::lenientReal(row, "cash");
    s.ePayment = Read::lenientReal(row, "ePayment");
    s.tax = Read::lenientReal(row, "tax");
    s.discount = Read::lenientReal(row, "discount");
    s.total = Read::lenientReal(row, "total");
    // Kept optional so that a sale with no recorded payment stays distinct from one with 0 paid;
    // toMap and toServerCreate pass the absence on through jReal.
    s.paid = Read::optionalReal(row, "paid");
    s.address = Read::optionalText(row, "address");
    s.tableId = Read::optionalText(row, "tableId");
    s.tableName = Read::optionalText(row, "tableName");
    s.waiter = Read::optionalText(row, "waiter");
    s.waiterName = Read::optionalText(row, "waiterName");
    // The fallbacks equal the struct's defaults. A document without a status therefore reads as
    // closed, not as an open table order.
    s.orderType = textOr(row, "orderType", QStringLiteral("dineIn"));
    s.status = textOr(row, "status", QStringLiteral("closed"));
    // The cloud readers are used for lines and fees because only cloud documents nest them. A row
    // has neither key, so both lists come out empty and must be loaded separately.
    s.items = nestedList<SellItem>(row, "items", &SellItem::fromServer);
    s.fees = nestedList<SellFee>(row, "fees", &SellFee::fromServerSubdoc);
    s.createdAt = Read::lenientDateTime(row, "createdAt");
    s.syncStatus = Read::integer(row, "syncStatus", 0);
    s.lastModified = Read::lenientDateTime(row, "lastModified");
    return s;
}

// Lines and fees are not in this map and need rows of their own. SellFee::toMap takes the sale's
// id as an argument, so when the id is drawn here, read it from the returned map before writing
// the fees; the object itself still has none.
Json Sell::toMap() const
{
    Json m = Json::object();
    m["id"] = jText(id ? *id : BsonId::generate());
    m["invoiceId"] = jText(invoiceId);
    m["invoiceNo"] = jText(invoiceNo);
    m["customer"] = jText(customer);
    m["customerName"] = jText(customerName);
    m["customerTaxNo"] = jText(customerTaxNo);
    m["customerPhone"] = jText(customerPhone);
    m["user"] = jText(user);
    m["userName"] = jText(userName);
    m["type"] = jText(type);
    m["cash"] = cash;
    m["ePayment"] = ePayment;
    m["tax"] = tax;
    m["discount"] = discount;
    m["total"] = total;
    m["paid"] = jReal(paid);
    m["address"] = jText(address);
    m["tableId"] = jText(tableId);
    m["tableName"] = jText(tableName);
    m["waiter"] = jText(waiter);
    m["waiterName"] = jText(waiterName);
    m["orderType"] = jText(orderType);
    m["status"] = jText(status);
    m["createdAt"] = jText(createdAt.toIso());
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

// The copy is needed because fromMap looks for row keys such as "id", while the cloud form carries
// "_id".
Sell Sell::fromServer(const Json& doc) { return fromMap(serverCopy(doc)); }

Json Sell::toServerCreate() const
{
    Json lines = Json::array();
    // Lines are sent in their update form even when the sale itself is new.
    for (const SellItem& line : items) lines.push_back(line.toServerUpdate());
    Json feeDocs = Json::array();
    for (const SellFee& fee : fees) feeDocs.push_back(fee.toServerSubdoc());

    Json m = Json::object();
    // Unlike toMap, no id is drawn here. Upload a sale that already carries its stored id, or the
    // document goes out without one and can't be matched to the local row.
    m["_id"] = jText(id);
    m["invoiceId"] = jText(invoiceId);
    m["invoiceNo"] = jText(invoiceNo);
    m["customer"] = jText(customer);
    m["customerName"] = jText(customerName);
    m["customerTaxNo"] = jText(customerTaxNo);
    m["customerPhone"] = jText(customerPhone);
    m["user"] = jText(user);
    m["userName"] = jText(userName);
    m["type"] = jText(type);
    m["cash"] = cash;
    m["ePayment"] = ePayment;
    m["tax"] = tax;
    m["discount"] = discount;
    m["total"] = total;
    m["paid"] = jReal(paid);
    m["items"] = std::move(lines);
    // Fees are nested without a sale id, since their place inside the document already ties them
    // to the sale.
    m["fees"] = std::move(feeDocs);
    m["address"] = jText(address);
    m["tableId"] = jText(tableId);
    m["tableName"] = jText(tableName);
    m["waiter"] = jText(waiter);
    m["waiterName"] = jText(waiterName);
    m["orderType"] = jText(orderType);
    m["status"] = jText(status);
    // Sent so that a sale restored from the cloud keeps its creation time.
    m["createdAt"] = jText(createdAt.toIso());
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

// An update sends the complete document, lines and fees included, not only the changed fields. A
// field added to toServerCreate is therefore sent by both calls.
Json Sell::toServerUpdate() const { return toServerCreate(); }

}  // namespace korval
