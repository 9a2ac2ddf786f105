/*
 * Converts price previews and their lines to and from separate rows, and carries lines over to and
 * from sell lines. The preview's row holds no lines; each line points to its preview through
 * previewId. The stored tax, discount and total are copied as they stand, with nothing
 * recalculated from the lines.
 */
#include "korval_shared/models/price_preview.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

PricePreviewItem PricePreviewItem::fromMap(const Json& row)
{
    // Only the id is optional. Amounts go through the strict reader, unlike the lenient one used
    // for item prices.
    PricePreviewItem l;
    l.id = Read::optionalText(row, "id");
    l.previewId = Read::requiredText(row, "previewId");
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

Json PricePreviewItem::toMap() const
{
    Json m = Json::object();
    // An id generated here is not kept in the line.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["previewId"] = jText(previewId);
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

PricePreview PricePreview::fromMap(const Json& row)
{
    PricePreview o;
    o.id = Read::optionalText(row, "id");
    o.previewNo = Read::requiredText(row, "previewNo");
    o.customer = Read::optionalText(row, "customer");
    o.customerName = Read::optionalText(row, "customerName");
    o.customerTaxNo = Read::optionalText(row, "customerTaxNo");
    o.user = Read::requiredText(row, "user");
    o.userName = Read::requiredText(row, "userName");
    o.tax = Read::strictReal(row, "tax");
    o.discount = Read::strictReal(row, "discount");
    o.total = Read::strictReal(row, "total");
    o.notes = Read::optionalText(row, "notes");
    // Strict, and without the option that turns null into now.
    o.createdAt = Read::strictDateTime(row, "createdAt");
    return o;
}

Json PricePreview::toMap() const
{
    Json m = Json::object();
    // Lines need this id as their previewId. When it is generated here, only the returned row has
    // it.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["previewNo"] = jText(previewNo);
    m["customer"] = jText(customer);
    m["customerName"] = jText(customerName);
    m["customerTaxNo"] = jText(customerTaxNo);
    m["user"] = jText(user);
    m["userName"] = jText(userName);
    m["tax"] = tax;
    m["discount"] = discount;
    m["total"] = total;
    m["notes"] = jText(notes);
    m["createdAt"] = jText(createdAt.toIso());
    return m;
}

PricePreviewItem PricePreviewItem::fromSellItem(const SellItem& line)
{
    // The id and previewId are not set here. The caller must fill in previewId before the line is
    // stored, or the row will not lead to any preview.
    PricePreviewItem item;
    item.item = line.item;
    item.name = line.name;
    item.unit = line.unit;
    item.unitName = line.unitName;
    item.qty = line.qty;
    item.price = line.price;
    item.tax = line.tax;
    // The rate comes from a method of the sell line and is stored as a plain number, so the
    // preview keeps the rate as it was at this moment.
    item.taxPerc = line.taxPerc();
    item.discount = line.discount;
    return item;
}

SellItem PricePreviewItem::toSellItem() const
{
    SellItem line;
    line.item = item;
    line.name = name;
    line.unit = unit;
    line.unitName = unitName;
    line.qty = qty;
    line.price = price;
    line.tax = tax;
    // The stored rate goes into the field itemTaxPerc, while fromSellItem reads taxPerc(). A rate
    // survives the round trip only as far as that method returns this field.
    line.itemTaxPerc = taxPerc;
    line.discount = discount;
    // The preview line's id and previewId are not carried over, and fields of the sell line not
    // set above keep their defaults.
    return line;
}

}  // namespace korval
