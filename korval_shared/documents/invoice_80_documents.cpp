// The roll layouts that follow the sale receipt: the purchase receipt, the purchase order,
// the price preview and the shift report.
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/invoice_80.h"

namespace korval {

using namespace pdf;

namespace {

// Widths below are given as shares of the roll's width, so 0.95 * kW leaves a twentieth of the
// roll free.
constexpr double kW = Invoice80::kRollWidth;

// An optional that holds an empty string counts as missing, the same as one that holds nothing; a
// string of spaces counts as present. A true result means the optional may be dereferenced.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString money(double amount) { return DoubleActions::formatCurrency(amount); }

// Name with its unit in brackets; `always` keeps empty brackets (the purchase order).
QString withUnit(const QString& name, const QString& unit, bool always)
{
    // Brackets are dropped only when the unit is empty and `always` is false: ("Rice", "", false)
    // gives "Rice", and with true it gives "Rice ()".
    if (unit.isEmpty() && !always) return name;
    return name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

W shopName(const Device& shop, double size)
{
    return text(shop.shopName, {.size = size, .bold = true, .align = Align::Center, .dir = Dir::Auto});
}

W shopAddress(const Device& shop, double size)
{
    // A missing address becomes an empty text rather than a null block, so this part is put on the
    // page either way.
    return text(shop.address.value_or(QString()), {.size = size, .bold = true, .align = Align::Center, .dir = Dir::Auto});
}

W notesBox(const std::optional<QString>& notes, double size, double padding)
{
    // Must come before *notes is read below. The null goes straight into the caller's list of
    // parts, where a null stands for a part that does not apply.
    if (!present(notes)) return nullptr;
    return box({.width = 0.85 * kW, .padding = Insets::all(padding), .align = Align::Right},
               text(*notes, {.size = size, .align = Align::Right, .dir = Dir::Auto}));
}

// The title block shared by the purchase order and the price preview.
std::vector<W> quotationHead(const Device& shop, const std::optional<QByteArray>& logo, double nameSize,
                             double addressSize, const QString& titleKey, const QColor& titleColor)
{
    // Returned as a plain list so that each document can append its own parts after it. The
    // notTaxInvoice line is set here and not by the callers, so neither document can be printed
    // without it.
    return {Invoice80::logoBlock(logo),
            shopName(shop, nameSize),
            shopAddress(shop, addressSize),
            gap(8),
            Invoice80::dualTextRow(titleKey, titleColor, 12),
            Invoice80::dualTextRow("notTaxInvoice", QColor(0xD3, 0x2F, 0x2F), 9),
            Invoice80::rule(0.5, 9, 0.95 * kW)};
}

// Lines priced before tax (purchases, purchase orders), printed with their VAT as every
// roll document prints its rows; a return's goods print going back.
template <typename Line>
RollItemRow pricedRollRow(const Line& line, bool refund, const QString& qtyText, const QString& item)
{
    // The amount is worked out from the signed quantity, while qtyText arrives ready made because
    // the callers format quantities differently. The two must come from the same quantity, or the
    // row would not multiply out. The result follows the order amount, unit price, quantity, item.
    const PrintedRow r = pricedRow(line.price, line.tax, printedQty(line.qty, refund));
    return {money(r.amount), r.price.text(), qtyText, item};
}

}  // namespace

// ---- Purchase receipt --------------------------------------------------------------------

QString Invoice80::createBuy(const Buy& purchase, const QString& currency, const Device& shop, const QByteArray& font,
                             const std::optional<QByteArray>& logo, const std::optional<QString>& originalInvoiceNo)
{
    // The tax box and the totals table further down both read this one result, so they cannot
    // disagree.
    const DocumentTotals totals = purchaseTotals(purchase);
    // An ordinary purchase compares unequal here and gives false. The flag then decides the
    // printed quantities, the heading, the line naming the original invoice and the document's
    // title.
    const bool refund = documentTypeOf(purchase.type) == DocumentType::Return;

    // Before tax, as the supplier prices them; the tax follows under the caption.
    std::vector<RollItemRow> items;
    // The refund flag goes into both the row's figures and its quantity text, which keeps their
    // signs alike.
    for (const BuyItem& line : purchase.items)
        items.push_back(pricedRollRow(line, refund, quantityText(printedQty(line.qty, refund)), line.name));

    // Collects the shop's note and then its contacts; if it is still empty when the page is put
    // together, the whole footer box is left out.
    std::vector<W> footer;
    if (present(shop.note))
        footer.push_back(text(*shop.note, {.size = 20, .bold = true, .align = Align::Right, .dir = Dir::Auto}));
    QStringList contacts;
    // Blank contacts are sifted out before the caption is added, so that "contacts" is never
    // printed with nothing under it. Trimming is only for the test: a contact is printed with the
    // spaces it was stored with.
    for (const QString& c : shop.contacts)
        if (!c.trimmed().isEmpty()) contacts << c;
    if (!contacts.isEmpty()) {
        footer.push_back(dualTextRow("contacts", Qt::black, 12));
        for (const QString& c : contacts)
            footer.push_back(text(c, {.size = 20, .bold = true, .align = Align::Right, .dir = Dir::Auto}));
    }

    // The entries print from top to bottom in this order. Parts that depend on the data are passed
    // as null when they do not apply, so a new optional part can follow the same pattern.
    W block = pageBlock({
        logoBlock(logo),
        shopName(shop, 21),
        shopAddress(shop, 20),
        dualTextRow(refund ? "purchaseReturn" : "taxInvoice", Qt::black, 14),
        refund && originalInvoiceNo ? originalInvoiceBlock(*originalInvoiceNo) : nullptr,
        rule(0.5, 9, 0.95 * kW),
        shop.taxNo ? box({.width = 0.95 * kW, .padding = Insets::all(2.5), .border = Border::all(Side::solid(0.5)), .radius = 2},
                         dualTextSideBySide("taxNo", *shop.taxNo, 12))
                   : nullptr,
        infoRow("seller", purchase.userName),
        infoRow("supplier", purchase.supplierName),
        purchase.supplierTaxNo ? infoRow("taxNo", *purchase.supplierTaxNo) : nullptr,
        infoRow("invType", arabicText(saleTypeKey(purchase.type))),
        infoRow("invTime", dateTimeText(purchase.createdAt), true),
        rule(0.3, 4, kW),
        infoRow("invNo", purchase.invoiceNo),
        itemTable(12, 18, items),
        totals.tax != 0 ? box({.margin = {0, 2, 0, 2}},
                       box({.width = 0.75 * kW, .margin = {0, 2.5, 0, 0}, .padding = Insets::all(5), .align = Align::Center},
                           dualTextRow("itemsTax", Qt::black, 12)))
                 : nullptr,
        totalsTable(totalsRows(totals, currency)),
        PaymentKind::fromStored(purchase.type) == PaymentKind::Dual ? paymentSplit(currency, purchase.ePayment, purchase.cash) : nullptr,
        footer.empty() ? nullptr
                       : box({.width = 0.85 * kW, .padding = Insets::all(2.5)}, column({.cross = CrossAxis::Stretch}, footer)),
        rule(0.3, 15, 0.95 * kW),
        // Not a sale tax document: the code carries the purchase's number.
        purchase.invoiceNo.isEmpty() ? nullptr : box({.padding = Insets::all(15)}, qrCode(purchase.invoiceNo, 0.42 * kW)),
    });
    // The title tells a return from a purchase; the file name below is the same for both.
    Document doc(font, (refund ? QStringLiteral("Purchase return ") : QStringLiteral("Purchase ")) + purchase.invoiceNo);
    doc.addPage(rollPage(block));
    return save(doc, QStringLiteral("invoice.pdf"));
}

// ---- Purchase order ----------------------------------------------------------------------

namespace {

// The unit's name always in brackets, even empty.
std::vector<RollItemRow> orderRows(const PurchaseOrder& order)
{
    // An order is passed with refund false, as it has no return form, and the quantity text is
    // formatted from the line's own quantity.
    std::vector<RollItemRow> rows;
    for (const PurchaseOrderItem& line : order.items)
        rows.push_back(pricedRollRow(line, false, Invoice80::plainQuantityText(line.qty), withUnit(line.name, line.unitName, true)));
    return rows;
}

// A quotation of a sale: its lines priced as the sale would price them, printed as a
// sale's rows are.
std::vector<RollItemRow> previewRows(const PricePreview& preview)
{
    // saleRow takes a SellItem, so every preview line is converted first. One entry is added for
    // each preview item, in the same order, and the loop below depends on that.
    std::vector<SellItem> lines;
    for (const PricePreviewItem& line : preview.items) lines.push_back(line.toSellItem());
    std::vector<RollItemRow> rows;
    // Index i names the same line in both lists: the figures come from the converted line, the
    // quantity and unit name from the preview line. Skipping an item in the conversion above would
    // pair figures with the wrong names.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PrintedRow r = saleRow(lines[i]);
        const PricePreviewItem& line = preview.items[i];
        rows.push_back({money(r.amount), r.price.text(), Invoice80::plainQuantityText(line.qty),
                        withUnit(line.name, line.unitName, false)});
    }
    return rows;
}

}  // namespace

QString Invoice80::createPurchaseOrder(const QString& currency, const Device& shop, const QByteArray& font,
                                       const std::optional<QByteArray>& logo, const PurchaseOrder& order)
{
    // The name and address are set smaller here (16 and 13) than on the price preview (21 and 20),
    // as is the item table further down.
    std::vector<W> parts = quotationHead(shop, logo, 16, 13, "purchaseOrder", QColor(0x00, 0x79, 0x6B));
    // Optional parts are null when the order lacks them. The small gap before the totals is added
    // only when there is tax.
    parts.insert(parts.end(), {
        infoRow("seller", order.userName),
        order.supplierName ? infoRow("supplier", *order.supplierName) : nullptr,
        infoRow("invTime", dateTimeText(order.createdAt), true),
        rule(0.3, 4, kW),
        infoRow("orderNumber", order.orderNo),
        itemTable(10, 13, orderRows(order)),
        order.tax != 0 ? gap(4) : nullptr,
        totalsTable(totalsRows(orderTotals(order), currency)),
        gap(8),
        notesBox(order.notes, 10, 8),
        contactsBlock(shop),
    });
    Document doc(font, QStringLiteral("Purchase order ") + order.orderNo);
    // The parts are moved into the page, so the list must not be read after this call.
    doc.addPage(rollPage(pageBlock(std::move(parts))));
    return save(doc, QStringLiteral("purchase_order.pdf"));
}

// ---- Price preview -----------------------------------------------------------------------

QString Invoice80::createPricePreview(const QString& currency, const Device& shop, const QByteArray& font,
                                      const std::optional<QByteArray>& logo, const PricePreview& preview)
{
    // The head comes first and the rest is appended to it, so the order of the two steps is the
    // order on paper.
    std::vector<W> parts = quotationHead(shop, logo, 21, 20, "pricePreview", QColor(0x19, 0x76, 0xD2));
    // The validity notice is a fixed text; no end date is worked out from createdAt, so changing
    // the period means changing that text.
    parts.insert(parts.end(), {
        infoRow("seller", preview.userName),
        preview.customerName ? infoRow("customer", *preview.customerName) : nullptr,
        infoRow("invTime", dateTimeText(preview.createdAt), true),
        rule(0.3, 4, kW),
        infoRow("previewNumber", preview.previewNo),
        itemTable(12, 17, previewRows(preview)),
        preview.tax != 0 ? gap(4) : nullptr,
        totalsTable(totalsRows(previewTotals(preview), currency)),
        gap(8),
        box({.width = 0.85 * kW, .padding = Insets::all(8), .border = Border::all(Side::solid(1, QColor(0xBD, 0xBD, 0xBD))),
             .radius = 4, .align = Align::Center},
            text(arabicText("validFor30Days"), {.size = 17, .bold = true, .align = Align::Center, .dir = Dir::Rtl})),
        notesBox(preview.notes, 17, 8),
        contactsBlock(shop),
    });
    Document doc(font, QStringLiteral("Price preview ") + preview.previewNo);
    // As with the purchase order, the parts are given up here and cannot be used again.
    doc.addPage(rollPage(pageBlock(std::move(parts))));
    return save(doc, QStringLiteral("price_preview.pdf"));
}

// ---- Shift report ------------------------------------------------------------------------

namespace {

// A totals line: the English label over the Arabic one beside the amount, which
// carries the currency sign only when there is a currency. Side by side either side of
// the amount, a one-word label such as "E-Payment" would have to be drawn at half size.
TableRow sessionTotalRow(const QString& key, const QString& currency, double amount)
{
    // One size serves both the label and the figure, so they stay matched when it is changed.
    const double size = 14;
    // The label is the flexible part of the row and gets the width that the figure and the spacing
    // of 6 leave over.
    return {{box({.padding = {3, 1, 3, 1}, .expand = true},
                 row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center, .spacing = 6},
                     {flex(1, Invoice80::dualTextRow(key, Qt::black, size)),
                      Invoice80::moneyFigure(amount, !currency.isEmpty(), size)}))},
            Side::dotted(1)};
}

// One of a user's takings: its labels either side of the amount, all at the body size.
TableRow takingsRow(const char* key, double amount)
{
    // The row holds a single cell, as the users' table has one column. `joined` is set here but
    // not on the row with the user's name in createSession.
    return {.cells = {box({.padding = {3, 1, 3, 1}, .expand = true},
                          Invoice80::dualTextSideBySide(QString::fromLatin1(key), money(amount), Invoice80::kBodySize,
                                                        std::nullopt, Invoice80::Value::Money))},
            .border = Side::dotted(1),
            .joined = true};
}

}  // namespace

QString Invoice80::createSession(const QString& currency, const Device& shop, const DateTime& finish, const QByteArray& font,
                                 const SessionUtils& summary, const DateTime& start)
{
    // Each user's name, then the takings a line each: three 9-digit amounts side by side
    // would not fit the roll at the body size.
    std::vector<TableRow> users;
    // The table has one column, so this heading and every row after it holds exactly one cell.
    users.push_back({{headingCell("user", 11)}});
    // Each user adds four rows: the name, cash, ePayment and tax. Two users therefore give 1 + 2 *
    // 4 = 9 rows with the heading.
    for (const SessionData& user : summary.userRows) {
        // The direction follows the name itself, not the language of the report, so a Latin name
        // among Arabic ones is set left to right.
        const Dir dir = StringActions::isArabic(user.userName) ? Dir::Rtl : Dir::Ltr;
        users.push_back({.cells = {box({.padding = {2, 1, 2, 1}, .align = Align::Center, .expand = true},
                                       text(user.userName, {.size = 18, .bold = true, .align = Align::Center, .dir = dir}))},
                         .border = Side::dotted(1)});
        users.push_back(takingsRow("cash", user.cash));
        users.push_back(takingsRow("ePayment", user.ePayment));
        users.push_back(takingsRow("tax", user.tax));
    }

    // The totals at the foot are read from the summary and not added up from the user rows above;
    // `delayed` and the overall total appear only there. The users' rows are moved into their
    // table, so the list is spent after this statement.
    W block = pageBlock({
        shopName(shop, 21),
        dualTextRow("closeSession", Qt::black, 12),
        rule(0.5, 9, 0.95 * kW),
        infoRow("startTime", dateTimeText(start), true),
        infoRow("finishTime", dateTimeText(finish), true),
        rule(0.3, 4, kW),
        box({.expand = true}, table({.columns = {1}}, std::move(users))),
        // As wide as the takings above.
        box({.margin = {0, 3, 0, 3}, .expand = true},
            table({.columns = {1}}, {sessionTotalRow("ePayment", currency, summary.ePayment),
                                     sessionTotalRow("cash", currency, summary.cash),
                                     sessionTotalRow("delayed", currency, summary.delayed),
                                     sessionTotalRow("tax", currency, summary.tax),
                                     sessionTotalRow("totalPrice", currency, summary.total)})),
    });
    Document doc(font, QStringLiteral("Shift report"));
    doc.addPage(rollPage(block));
    return save(doc, QStringLiteral("session.pdf"));
}

}  // namespace korval
