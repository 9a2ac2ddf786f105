/*
 * Converts purchase orders and their lines between structs and JSON rows, and makes order lines
 * from purchase-cart lines. Reading uses the strict readers for amounts and dates, so a damaged
 * row fails instead of turning into zeros. An order and its lines are converted separately: a line
 * refers to its order only through orderId, and whoever loads or stores an order has to handle the
 * lines itself.
 */
#include "korval_shared/models/purchase_order.h"

#include "korval_shared/models/buy_item.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

PurchaseOrderItem PurchaseOrderItem::fromMap(const Json& row)
{
    PurchaseOrderItem l;
    l.id = Read::optionalText(row, "id");
    l.orderId = Read::requiredText(row, "orderId");
    l.item = Read::requiredText(row, "item");
    l.name = Read::requiredText(row, "name");
    l.unit = Read::requiredText(row, "unit");
    l.unitName = Read::requiredText(row, "unitName");
    l.qty = Read::strictReal(row, "qty");
    l.price = Read::strictReal(row, "price");
    l.tax = Read::strictReal(row, "tax");
    l.taxPerc = Read::strictReal(row, "taxPerc");
    l.discount = Read::strictReal(row, "discount");
    return l;
}

Json PurchaseOrderItem::toMap() const
{
    Json m = Json::object();
    // An id drawn here goes into the map only, since the object is const. Two calls on a line
    // without an id draw two ids, so take the id from the stored map.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["orderId"] = jText(orderId);
    m["item"] = jText(item);
    m["name"] = jText(name);
    m["unit"] = jText(unit);
    m["unitName"] = jText(unitName);
    m["qty"] = qty;
    m["price"] = price;
    m["tax"] = tax;
    m["taxPerc"] = taxPerc;
    m["discount"] = discount;
    return m;
}

// The tax amount is copied while the rate is set to 0, so the tax of such a line can't be worked
// out again from taxPerc. The orderId stays empty until the caller fills it in.
PurchaseOrderItem PurchaseOrderItem::fromBuyItem(const BuyItem& line)
{
    return {.id = std::nullopt,
            .orderId = QString(),
            .item = line.item,
            .name = line.name,
            .unit = line.unit,
            .unitName = line.unitName,
            .qty = line.qty,
            .price = line.price,
            .tax = line.tax,
            .taxPerc = 0,
            .discount = 0};
}

PurchaseOrder PurchaseOrder::fromMap(const Json& row)
{
    PurchaseOrder o;
    o.id = Read::optionalText(row, "id");
    o.orderNo = Read::requiredText(row, "orderNo");
    o.supplier = Read::optionalText(row, "supplier");
    o.supplierName = Read::optionalText(row, "supplierName");
    o.supplierTaxNo = Read::optionalText(row, "supplierTaxNo");
    o.user = Read::requiredText(row, "user");
    o.userName = Read::requiredText(row, "userName");
    o.tax = Read::strictReal(row, "tax");
    o.discount = Read::strictReal(row, "discount");
    o.total = Read::strictReal(row, "total");
    o.notes = Read::optionalText(row, "notes");
    o.createdAt = Read::strictDateTime(row, "createdAt");
    return o;
}

// The items are left out of the map; each has to be written through its own toMap with orderId set
// to this order's id. If the id is drawn here, it must be read from the result for that.
Json PurchaseOrder::toMap() const
{
    Json m = Json::object();
    m["id"] = ss(id ? *id : BsonId::generate());
    m["orderNo"] = jText(orderNo);
    m["supplier"] = jText(supplier);
    m["supplierName"] = jText(supplierName);
    m["supplierTaxNo"] = jText(supplierTaxNo);
    m["user"] = jText(user);
    m["userName"] = jText(userName);
    m["tax"] = tax;
    m["discount"] = discount;
    m["total"] = total;
    m["notes"] = jText(notes);
    m["createdAt"] = jText(createdAt.toIso());
    return m;
}

}  // namespace korval
