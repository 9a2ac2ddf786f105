/*
 * Lays out the roll-width sale receipt and kitchen ticket as PDF documents, with most labels in
 * English and Arabic side by side or stacked. Saved and unsaved sales both go through sellReceipt,
 * which takes its figures from document_totals, formats them into rows and stacks the blocks with
 * pageBlock and rollPage. Fixed labels are looked up by key in two static tables, while fee and
 * customer names come from the document. A block that does not apply is handed on as nullptr. The
 * create functions write the PDF and return its path: sale receipts share one file name, each
 * kitchen ticket gets its own.
 */
#include "korval_shared/documents/invoice_80.h"

#include "korval_shared/l10n/shared_strings.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include <QDir>
#include <QHash>
#include <QLocale>

namespace korval {

using namespace pdf;

namespace {

constexpr double kW = Invoice80::kRollWidth;  // the roll width every width is a fraction of
// This sign is what the money rows print. The currency text passed through the functions below
// only decides whether a sign appears; its own characters are not printed.
const QString kCurrencySign = QStringLiteral("ج.س");

// Built once, on the first lookup. The text of notSaved is taken from the shared strings at that
// moment and kept; it is asked for in Arabic explicitly, so the active language plays no part.
const QHash<QString, QString>& arabicLabels()
{
    static const QHash<QString, QString> labels = {
        {"taxInvoice", "فاتورة ضريبية"},
        {"taxNo", "الرقم الضريبي"},
        {"seller", "البائع"},
        {"customer", "العميل"},
        {"invType", "النوع"},
        {"invTime", "التاريخ"},
        {"invNo", "رقم الفاتورة"},
        {"orderNo", "رقم الطلب"},
        {"kitchenOrder", "طلب المطبخ"},
        {"qty", "الكمية"},
        {"item", "الصنف"},
        {"thankYou", "شكراً لك!"},
        {"name", "الصنف"},
        {"invQty", "الكمية"},
        {"price", "السعر"},
        {"total", "المجموع"},
        {"itemsTax", "ضريبة البضائع"},
        {"discount", "الخصم"},
        {"tax", "الضريبة"},
        {"totalPrice", "الإجمالي"},
        {"ePayment", "الدفع الإلكتروني"},
        {"cash", "نقدي"},
        {"paidOut", "المصروف من الصندوق"},
        {"offAccount", "المخصوم من الحساب"},
        {"paidIn", "المدفوع في الصندوق"},
        {"dual", "مزدوج"},
        {"delayed", "آجل"},
        {"invReturn", "إرجاع"},
        {"returnTitle", "مرتجع"},
        {"purchaseReturn", "مرتجع مشتريات"},
        {"creditNote", "إشعار دائن"},
        {"debitNote", "إشعار مدين"},
        {"contacts", "جهات الاتصال :"},
        {"closeSession", "إغلاق الجلسة"},
        {"startTime", "وقت البدء"},
        {"finishTime", "وقت الانتهاء"},
        {"cashReceivedTitle", "المتحصلات"},
        {"cashSpentTitle", "المصروفات"},
        {"jeCashIn", "إيداع نقدي"},
        {"jeCashOut", "سحب نقدي"},
        {"jeCustomerPayment", "دفعة عميل"},
        {"jeSupplierPayment", "دفعة لمورد"},
        {"jeExpense", "مصروف"},
        {"supplier", "المورد"},
        {"simpleTaxInvoice", "فاتورة ضريبية مبسطه"},
        {"cashCustomer", "عميل نقدي"},
        {"pricePreview", "عرض سعر"},
        {"notTaxInvoice", "ليست فاتورة ضريبية"},
        {"validFor30Days", "صالح لمدة ٣٠ يوماً من التاريخ"},
        {"previewNumber", "رقم العرض"},
        {"dineIn", "محلي"},
        {"parcel", "سفري"},
        {"delivery", "توصيل"},
        {"orderType", "نوع الطلب"},
        {"tableLabel", "الطاولة"},
        {"waiter", "النادل"},
        {"phone", "الجوال"},
        {"purchaseOrder", "أمر شراء"},
        {"orderNumber", "رقم الأمر"},
        {"user", "المستخدم"},
        {"adjustment", "تسوية"},
        {"rounding", "فرق التقريب"},
        {"discountIncluded", "الخصم المشمول"},
        {"priceWithTax", "السعر شامل الضريبة"},
        {"totalWithTax", "الإجمالي شامل الضريبة"},
        {"netBeforeTax", "الإجمالي قبل الضريبة"},
        {"originalInvoice", "الفاتورة الأصلية"},
        {"notSaved", shared::S::arabic().receiptNotSaved()},
    };
    return labels;
}

// Uses the same keys as arabicLabels, except that cashCustomer is in the Arabic table alone. A
// label printed in both languages needs an entry in each table.
const QHash<QString, QString>& englishLabels()
{
    static const QHash<QString, QString> labels = {
        {"taxInvoice", "Tax Invoice"},
        {"taxNo", "Tax No"},
        {"seller", "Seller"},
        {"customer", "Customer"},
        {"invType", "Type"},
        {"invTime", "Time"},
        {"invNo", "Invoice No"},
        {"orderNo", "Order No"},
        {"kitchenOrder", "KITCHEN ORDER"},
        {"qty", "QTY"},
        {"item", "ITEM"},
        {"thankYou", "Thank You!"},
        {"name", "Item"},
        {"invQty", "Qty"},
        {"price", "Price"},
        {"total", "Total"},
        {"itemsTax", "Items Tax"},
        {"discount", "Discount"},
        {"tax", "Tax"},
        {"totalPrice", "Total"},
        {"ePayment", "E-Payment"},
        {"cash", "Cash"},
        {"paidOut", "Paid out"},
        {"offAccount", "Taken off the account"},
        {"paidIn", "Paid at the till"},
        {"dual", "Mixed"},
        {"delayed", "Credit"},
        {"invReturn", "Return"},
        {"returnTitle", "Return"},
        {"purchaseReturn", "Purchase return"},
        {"creditNote", "Credit note"},
        {"debitNote", "Debit note"},
        {"contacts", "Contacts :"},
        {"closeSession", "Session Close"},
        {"startTime", "Start Time"},
        {"finishTime", "Finish Time"},
        {"cashReceivedTitle", "Cash Received"},
        {"cashSpentTitle", "Cash Spent"},
        {"jeCashIn", "Cash in"},
        {"jeCashOut", "Cash out"},
        {"jeCustomerPayment", "Customer payment"},
        {"jeSupplierPayment", "Supplier payment"},
        {"jeExpense", "Expense"},
        {"supplier", "Supplier"},
        {"simpleTaxInvoice", "Simplified Tax Invoice"},
        {"pricePreview", "PRICE PREVIEW"},
        {"notTaxInvoice", "NOT A TAX INVOICE"},
        {"validFor30Days", "Valid for 30 days from date"},
        {"previewNumber", "Preview No"},
        {"dineIn", "DINE IN"},
        {"parcel", "PARCEL"},
        {"delivery", "DELIVERY"},
        {"orderType", "Order"},
        {"tableLabel", "Table"},
        {"waiter", "Waiter"},
        {"phone", "Phone"},
        {"purchaseOrder", "PURCHASE ORDER"},
        {"orderNumber", "Order No"},
        {"user", "User"},
        {"adjustment", "Adjustment"},
        {"rounding", "Rounding"},
        {"discountIncluded", "Discount included"},
        {"priceWithTax", "Price incl. VAT"},
        {"totalWithTax", "Total incl. VAT"},
        {"netBeforeTax", "Total before VAT"},
        {"originalInvoice", "Original invoice"},
        {"notSaved", shared::S::english().receiptNotSaved()},
    };
    return labels;
}

// An empty text counts as absent, so a field stored as "" gets no row. A text of spaces still
// counts as present.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The unit follows the name in brackets: name "Tea" with unit "Box" gives "Tea (Box)", and without
// a unit just "Tea".
QString itemText(const SellItem& line)
{
    return line.unitName.isEmpty() ? line.name : line.name + QStringLiteral(" (") + line.unitName + QLatin1Char(')');
}

// A figure of the item table at the body size; only what is wider than any 9-digit
// amount (a quantity with many places) is made smaller.
W numberCell(const QString& value)
{
    return box({.padding = {1.5, 1, 1.5, 1}, .align = Align::Center, .valign = VAlign::Center},
               text(value, {.size = Invoice80::kBodySize, .bold = true, .align = Align::Center, .dir = Dir::Ltr,
                            .shrinkToFit = true}));
}

// English label at the left, the amount in the middle at its own width, the Arabic
// label at the right; the labels wrap in what the amount leaves them.
W amountRow(W english, W amount, W arabic)
{
    return row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center, .spacing = 4},
               {flexible(1, std::move(english)), std::move(amount), flexible(1, std::move(arabic))});
}

}  // namespace

// ---- Labels and texts --------------------------------------------------------------------

QString Invoice80::arabicText(const QString& key) { return arabicLabels().value(key, key); }
// A key without an entry comes back unchanged, so a mistyped key does not fail: it shows up as raw
// text on the paper.
QString Invoice80::englishText(const QString& key) { return englishLabels().value(key, key); }

QString Invoice80::saleTypeKey(const QString& type)
{
    // Corrections are tested before payment kinds. The payment lookup falls back to cash for a
    // type it does not recognise, so in the other order a return or note could be labelled as a
    // cash sale.
    if (const std::optional<DocumentType> correction = documentTypeOf(type)) {
        switch (*correction) {
        case DocumentType::Return: return QStringLiteral("invReturn");
        case DocumentType::CreditNote: return QStringLiteral("creditNote");
        case DocumentType::DebitNote: return QStringLiteral("debitNote");
        }
    }
    switch (PaymentKind::fromStored(type).value_or(PaymentKind::Cash)) {
    case PaymentKind::EPayment: return QStringLiteral("ePayment");
    case PaymentKind::Dual: return QStringLiteral("dual");
    case PaymentKind::Delayed: return QStringLiteral("delayed");
    case PaymentKind::Cash: break;
    }
    return QStringLiteral("cash");
}

QString Invoice80::titleKey(const Sell& sale)
{
    // A return or note is titled by its kind, whether or not the customer has a tax number; that
    // number only chooses between the two invoice titles of an ordinary sale.
    if (const std::optional<DocumentType> correction = documentTypeOf(sale.type)) {
        switch (*correction) {
        case DocumentType::Return: return QStringLiteral("returnTitle");
        case DocumentType::CreditNote: return QStringLiteral("creditNote");
        case DocumentType::DebitNote: return QStringLiteral("debitNote");
        }
    }
    return sale.customerTaxNo ? QStringLiteral("taxInvoice") : QStringLiteral("simpleTaxInvoice");
}

W Invoice80::originalInvoiceLine(const QString& invoiceNo, bool arabic, TextOpts opts)
{
    // opts is a copy, so the caller's direction is replaced here without touching its own options;
    // originalInvoiceBlock passes the same options for both languages.
    opts.dir = Dir::Ltr;
    const QString number = QStringLiteral("#") + invoiceNo;
    if (!arabic) return text(englishText("originalInvoice") + QStringLiteral(": ") + number, opts);
    // The number apart, so that its sign stays ahead of its digits in the Arabic line.
    TextOpts label = opts;
    label.dir = Dir::Rtl;
    return row({.shrink = true, .dir = Dir::Rtl}, {text(arabicText("originalInvoice") + QStringLiteral(": "), label), text(number, opts)});
}

W Invoice80::originalInvoiceBlock(const QString& invoiceNo)
{
    // No direction is set here, because originalInvoiceLine sets it for each part of the line.
    const TextOpts line{.size = 12, .bold = true, .align = Align::Center};
    return column({.cross = CrossAxis::Center, .shrink = true},
                  {originalInvoiceLine(invoiceNo, false, line), originalInvoiceLine(invoiceNo, true, line)});
}

QString Invoice80::quantityText(double qty)
{
    // The shortest text that reads back as the number, without a zero fraction.
    return QString::number(qty, 'f', QLocale::FloatingPointShortest);
}

// Keeps one decimal on whole numbers: 3 becomes "3.0", while 1.5 stays as it is. Infinity and NaN
// have no point either, and the finite check keeps ".0" off their text.
QString Invoice80::plainQuantityText(double qty)
{
    QString text = quantityText(qty);
    if (std::isfinite(qty) && !text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString Invoice80::dateTimeText(const DateTime& at)
{
    // The locale is fixed so that digits and the AM/PM mark do not follow the system language.
    // With AP in the pattern, hh counts on the 12-hour clock: 14:05 prints as 02:05 PM.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(at.toQDateTime(), QStringLiteral("yyyy/MM/dd hh:mm AP"));
}

// ---- Shared parts ------------------------------------------------------------------------

W Invoice80::dualTextSideBySide(const QString& key, const QString& value, double size,
                                const std::optional<QString>& currency, Value kind)
{
    // A value of single words (phone numbers) or a figure (amounts, times) is made smaller
    // rather than broken.
    const bool figure = kind != Value::Text;
    // Figures are forced left to right, since automatic direction could reorder the parts of a
    // date or a signed amount beside Arabic text. Other values take their direction from their
    // content.
    W valueText = text(value, {.size = size, .bold = true, .align = Align::Center, .dir = figure ? Dir::Ltr : Dir::Auto,
                               .shrinkToFit = figure || !value.contains(QLatin1Char(' '))});
    // Whether the optional is set decides on the sign; its text is not looked at. The sign is the
    // first child of a right-to-left row, which puts it to the right of the amount.
    W middle = currency ? row({.shrink = true, .dir = Dir::Rtl},
                              {text(kCurrencySign, {.size = size, .bold = true, .dir = Dir::Rtl, .shrinkToFit = true}), hgap(2),
                               valueText})
                        : valueText;
    // A sum of money keeps its size: the labels share what it leaves, wrapping between
    // words.
    const bool money = kind == Value::Money;
    // Only one side may give way. In a money row the labels wrap and the amount keeps its size; in
    // the other rows the labels shrink, so they must not be set to shrink for money as well.
    W english = text(englishText(key), {.size = size, .bold = true, .align = Align::Left, .dir = Dir::Ltr, .shrinkToFit = !money});
    W arabic = text(arabicText(key), {.size = size, .bold = true, .align = Align::Right, .dir = Dir::Rtl, .shrinkToFit = !money});
    if (money) return amountRow(english, middle, arabic);
    return row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center, .spacing = 4}, {english, middle, arabic});
}

// English stands above Arabic, the Arabic one point smaller: a size of 14 prints 14 over 13. Both
// lines shrink rather than wrap, so a heading keeps to two lines in a narrow cell.
W Invoice80::dualTextRow(const QString& key, const QColor& color, double size)
{
    return column({.cross = CrossAxis::Center, .shrink = true},
                  {text(englishText(key), {.size = size, .bold = true, .color = color, .align = Align::Center, .dir = Dir::Ltr,
                                           .shrinkToFit = true}),
                   gap(1),
                   text(arabicText(key), {.size = size - 1, .bold = true, .color = color, .align = Align::Center,
                                          .dir = Dir::Rtl, .shrinkToFit = true})});
}

// The side padding can be set because columns differ in width: itemTable passes 1 for the quantity
// heading, whose column has only 11 % of the table.
W Invoice80::headingCell(const QString& key, double size, double sidePadding)
{
    return box({.padding = {sidePadding, 3, sidePadding, 3}, .border = Border::all(Side::solid(1)), .align = Align::Center,
                .valign = VAlign::Center},
               dualTextRow(key, Qt::black, size));
}

// Shares of the table width in the order total, price, quantity. They add up to 1 (0.445 + 0.445 +
// 0.11), so widening one means narrowing another; the quantity has about 20 of the 183 pt.
// itemTable fills its heading and figure rows in this same order, and all three must change
// together.
const std::vector<double>& Invoice80::figureColumns()
{
    // Of the 183 pt the page block leaves: 81.6 pt for each amount (78.1 pt for
    // 999,999,999.99 at 12 pt bold, and clear of the rules), the rest for the quantity.
    static const std::vector<double> columns = {0.445, 0.445, 0.11};
    return columns;
}

W Invoice80::itemTable(double headingSize, double itemSize, const std::vector<RollItemRow>& rows)
{
    // The item on a line of its own, its figures under it: beside an item name, two
    // columns of 9-digit amounts would not fit the roll at a readable size.
    std::vector<TableRow> table;
    // A row marked as spanning has a single cell for all three columns; the rows without that mark
    // must supply one cell for each entry of figureColumns.
    table.push_back({.cells = {headingCell("name", headingSize)}, .spans = true});
    // Every roll document prices its rows alike, with their VAT, and says so.
    table.push_back({{headingCell("totalWithTax", headingSize), headingCell("priceWithTax", headingSize),
                      headingCell("invQty", headingSize, 1)}});
    // The figures arrive as finished text. Rounding, signs and the number of decimals are settled
    // by the caller, so nothing here may format them again.
    for (const RollItemRow& line : rows) {
        table.push_back({.cells = {box({.padding = {3, 2, 3, 0}, .align = Align::Right, .expand = true},
                                       text(line.item, {.size = itemSize, .bold = true, .align = Align::Right, .dir = Dir::Auto}))},
                         .border = Side::dotted(1),
                         .spans = true});
        // Total first and quantity last, matching the headings above. The cells hold bare numbers
        // without a currency sign, which leaves the amounts the full width of their columns.
        table.push_back({.cells = {numberCell(line.total), numberCell(line.price), numberCell(line.qty)},
                         .border = Side::dotted(1),
                         .joined = true});
    }
    // The pdf:: prefix is needed because the local vector named table hides the function of that
    // name.
    return box({.padding = {0, 1, 0, 0}, .expand = true},
               pdf::table({.columns = figureColumns(), .valign = VAlign::Fill}, std::move(table)));
}

// The fees must be those of the document the totals were worked out from: a fee row holds only an
// index, and saleTotals adds one figure per fee in the same order. With a shorter list, at()
// throws. Totals without fee rows can take an empty list.
std::vector<TableRow> Invoice80::totalsRows(const DocumentTotals& totals, const QString& currency,
                                           const std::vector<SellFee>& fees)
{
    using Kind = TotalsRow::Kind;
    std::vector<TableRow> rows;
    // The rows come already ordered and signed to add up to the total. Net 100, a fee of 10 and
    // tax 16.50 with a stored total of 126.50 give those four rows and no adjustment; with 126.51
    // stored, a row of 0.01 comes before the total.
    for (const TotalsRow& r : totals.rows()) {
        if (r.kind == Kind::Fee) {
            const SellFee& fee = fees.at(r.fee);
            // Fee names are the shop's own text, not label keys. Without an English name the same
            // name stands on both sides of the amount.
            rows.push_back(valPriceLiteralRow(fee.name, present(fee.nameEn) ? *fee.nameEn : fee.name, currency, r.amount));
            continue;
        }
        // The last branch takes whatever is left, which today is DiscountIncluded alone. A new
        // kind of row would be printed under that label until it gets a branch of its own.
        const char* key = r.kind == Kind::Net          ? "netBeforeTax"
                          : r.kind == Kind::Discount   ? "discount"
                          : r.kind == Kind::Tax        ? "tax"
                          : r.kind == Kind::Rounding   ? "rounding"
                          : r.kind == Kind::Adjustment ? "adjustment"
                          : r.kind == Kind::Total      ? "totalPrice"
                                                       : "discountIncluded";
        rows.push_back(valPriceDualRow(QString::fromLatin1(key), currency, r.amount));
    }
    return rows;
}

W Invoice80::totalsTable(std::vector<TableRow> rows)
{
    // No rows means that every figure was 0: DocumentTotals::rows leaves out even the total then,
    // and no empty table is drawn.
    if (rows.empty()) return nullptr;
    return table({.columns = {1}}, std::move(rows));
}

// Prints both parts as they are handed in, a zero included, and does not compare their sum with
// the total.
W Invoice80::paymentSplit(const QString& currency, double ePayment, double cash)
{
    // As wide as the totals above it: in less, "E-Payment" beside its amount is too small
    // to read.
    return box({.margin = {0, 3, 0, 3}, .expand = true},
               table({.columns = {1}}, {valPriceDualRow("ePayment", currency, ePayment), valPriceDualRow("cash", currency, cash)}));
}

// Can be called for any sale document. An ordinary sale or a credit note has all four parts at 0
// and yields nullptr. A return of 100 with 30 in cash prints 30 paid out and 70 off the account; a
// debit note of 50 with 20 paid prints 20 paid in and 30 owed.
W Invoice80::settlementBlock(const QString& currency, const Sell& document)
{
    const CorrectionSettlement s = correctionSettlement(document);
    std::vector<TableRow> rows;
    const auto add = [&](const char* key, double amount) {
        // Half a cent is the limit below which an amount would print as 0.00, so such a row is
        // left out.
        if (amount >= 0.005) rows.push_back(valPriceDualRow(QString::fromLatin1(key), currency, amount));
    };
    add("paidOut", s.paidOut);
    add("offAccount", s.offAccount);
    add("paidIn", s.paidIn);
    if (s.owed >= 0.005) {
        // Who owes it: the customer the note names, else the walk-in customer of older notes.
        const QString arabicName = document.customerName.value_or(arabicText(QStringLiteral("cashCustomer")));
        // Spelled out here because the English table has no cashCustomer entry, and englishText
        // would return the key itself.
        const QString englishName = document.customerName.value_or(QStringLiteral("Cash customer"));
        // This row cannot go through add: its label contains the customer's name, so it is literal
        // text rather than a key.
        rows.push_back(valPriceLiteralRow(owedByText(arabicName, true), owedByText(englishName, false), currency, s.owed));
    }
    if (rows.empty()) return nullptr;
    return box({.margin = {0, 3, 0, 3}, .expand = true}, table({.columns = {1}}, std::move(rows)));
}

QString Invoice80::owedByText(const QString& name, bool arabic)
{
    return (arabic ? QStringLiteral("مستحق على %1") : QStringLiteral("Owed by %1")).arg(name);
}

W Invoice80::contactsBlock(const Device& shop)
{
    // A phone number's groups stay on one line.
    QStringList contacts;
    // Blank entries are dropped and the rest trimmed, so that a stray space at either end does not
    // become a non-breaking one.
    for (const QString& c : shop.contacts)
        if (!c.trimmed().isEmpty()) contacts << QString(c.trimmed()).replace(QLatin1Char(' '), QChar::Nbsp);
    // Joined by line breaks and without plain spaces, the contacts count as one unbreakable value
    // in dualTextSideBySide, which shrinks them to fit. Without contacts the padded box is still
    // returned, only empty.
    return box({.width = 0.85 * kW, .padding = Insets::all(2.5)},
               contacts.isEmpty() ? nullptr : dualTextSideBySide("contacts", contacts.join('\n'), 12));
}

W Invoice80::logoBlock(const std::optional<QByteArray>& logo)
{
    if (!logo) return nullptr;
    // An unreadable logo costs the receipt its picture, not the sale its receipt: it is logged and
    // the rest is laid out without it.
    if (!isReadableImage(*logo)) {
        logLine(QStringLiteral("Receipt logo skipped: not a readable image"));
        return nullptr;
    }
    return image(*logo, {.height = kW / 3});
}

// The file name is fixed by the caller. Both sale functions pass invoice.pdf, so the next receipt
// is written to the same path, and a returned path has to be used before another receipt is
// created.
QString Invoice80::save(Document& doc, const QString& fileName)
{
    const QString path = appSupportPath(fileName);
    doc.save(path);
    return path;
}

// numeric is for values that contain spaces but must stay in one piece, such as the date and time.
// As plain text they could wrap or change order; a value without spaces shrinks to fit either way.
W Invoice80::infoRow(const QString& key, const QString& value, bool numeric)
{
    return box({.padding = {0, 1, 0, 0}, .expand = true},
               dualTextSideBySide(key, value, 12, std::nullopt, numeric ? Value::Figure : Value::Text));
}

TableRow Invoice80::valPriceDualRow(const QString& key, const QString& currency, double amount)
{
    return {{box({.padding = {5, 1, 5, 1}, .expand = true},
                 dualTextSideBySide(key, DoubleActions::formatCurrency(amount), 14, currency, Value::Money))},
            Side::dotted(1)};
}

// The amount is not allowed to shrink, unlike its sign, so every amount of the totals block keeps
// the same size.
W Invoice80::moneyFigure(double amount, bool withSign, double size)
{
    W value = text(DoubleActions::formatCurrency(amount), {.size = size, .bold = true, .dir = Dir::Ltr});
    if (!withSign) return value;
    return row({.shrink = true, .dir = Dir::Rtl},
               {text(kCurrencySign, {.size = size, .bold = true, .dir = Dir::Rtl, .shrinkToFit = true}), hgap(2), value});
}

// The counterpart of valPriceDualRow for labels that are data: fee names and the text saying who
// owes. Size, padding and border repeat that function's, so that both kinds of row line up in one
// table.
TableRow Invoice80::valPriceLiteralRow(const QString& arabic, const QString& english, const QString& currency, double amount)
{
    const double size = 14;
    W middle = moneyFigure(amount, !currency.isEmpty(), size);
    // Direction is automatic on both sides, because the English side may hold an Arabic name when
    // no English one is stored, and the other way round.
    return {{box({.padding = {5, 1, 5, 1}, .expand = true},
                 amountRow(text(english, {.size = size, .bold = true, .align = Align::Left, .dir = Dir::Auto}), middle,
                           text(arabic, {.size = size, .bold = true, .align = Align::Right, .dir = Dir::Auto})))},
            Side::dotted(1)};
}

W Invoice80::rule(double thickness, double band, double length, const QColor& color)
{
    // Without pdf:: the name would find this member function instead of the one that draws the
    // rule.
    return pdf::rule({.thickness = thickness, .band = band, .length = length, .color = color});
}

W Invoice80::pageBlock(std::vector<W> children)
{
    // The 15 pt of padding on one side is part of the width figureColumns is measured against.
    // Changing it changes the room for 9-digit amounts in the item table.
    return box({.width = kW, .padding = {0, 5, 15, 5}, .background = QColor(Qt::white)},
               column({.cross = CrossAxis::Center}, std::move(children)));
}

Page Invoice80::rollPage(W block)
{
    // Only the width is given, since a roll has no fixed page height; the margin lies outside the
    // block's own width.
    return Page::rollPage(kW, Insets::all(kMargin), box({.align = Align::Center, .expand = true}, std::move(block)));
}

// ---- Sale receipt ------------------------------------------------------------------------

Document Invoice80::sellDocument(const QString& currency, const Device& shop, const QByteArray& font,
                                 const std::optional<QByteArray>& logo, const Sell& sale, std::optional<int> orderNo,
                                 const std::optional<QString>& originalInvoiceNo)
{
    return sellReceipt(currency, shop, font, logo, sale, orderNo, originalInvoiceNo, true);
}

Document Invoice80::unsavedSellDocument(const QString& currency, const Device& shop, const QByteArray& font,
                                        const std::optional<QByteArray>& logo, const Sell& sale)
{
    // No order number or original invoice is passed, and the last argument marks the sale as not
    // stored. That adds the framed notice and leaves out the invoice number and the tax QR code.
    return sellReceipt(currency, shop, font, logo, sale, std::nullopt, std::nullopt, false);
}

QString Invoice80::createUnsavedSell(const QString& currency, const Device& shop, const QByteArray& font,
                                     const std::optional<QByteArray>& logo, const Sell& sale)
{
    Document doc = unsavedSellDocument(currency, shop, font, logo, sale);
    return save(doc, QStringLiteral("invoice.pdf"));
}

// Item rows and totals are worked out separately from the same sale and must follow the same rules
// to agree. saved changes only the notice, invoice number, QR code and document title; the amounts
// are the same either way.
Document Invoice80::sellReceipt(const QString& currency, const Device& shop, const QByteArray& font,
                                const std::optional<QByteArray>& logo, const Sell& sale, std::optional<int> orderNo,
                                const std::optional<QString>& originalInvoiceNo, bool saved)
{
    const DocumentTotals totals = saleTotals(sale);
    const TextOpts heading{.size = 21, .bold = true, .align = Align::Center, .dir = Dir::Auto};
    // Each line at what one unit is charged, tax included, and the line's total as
    // charged.
    const bool refund = documentTypeOf(sale.type) == DocumentType::Return;
    std::vector<RollItemRow> items;
    for (const SellItem& line : sale.items) {
        // A return's quantity is made negative before pricing, just as saleTotals does it, so rows
        // and totals share a sign. Two units stored at 10 plus 1.50 tax print as quantity -2,
        // price 11.50 and total -23.00.
        const double qty = printedQty(line.qty, refund);
        const PrintedRow r = saleRow(line.copyWith(qty));
        // The values are given by position: total, price, quantity, item. All are texts, so two in
        // the wrong order would still compile and print under the wrong heading.
        items.push_back({DoubleActions::formatCurrency(r.amount), r.price.text(), quantityText(qty), itemText(line)});
    }
    // Needs both a correction and a number from the caller. A number passed along with an ordinary
    // sale is ignored.
    W original = isCorrection(sale.type) && originalInvoiceNo ? originalInvoiceBlock(*originalInvoiceNo) : nullptr;

    // The children stand in printing order. The shop's tax number goes in a frame near the top,
    // the customer's among the details under the same label. A sale without a customer name shows
    // the cash customer label. The payment split is for dual payments alone, because other kinds
    // are fully named by the type row.
    W block = pageBlock({
        logoBlock(logo),
        text(shop.shopName, heading),
        text(shop.address.value_or(QString()), {.size = 20, .bold = true, .align = Align::Center, .dir = Dir::Auto}),
        dualTextRow(titleKey(sale), Qt::black, 14),
        // Nothing was stored: a receipt that says so, so that it is not taken for an invoice.
        saved ? nullptr
              : box({.margin = {0, 4, 0, 2}, .padding = {10, 4, 10, 4}, .border = Border::all(Side::solid(2))},
                    dualTextRow("notSaved", Qt::black, 18)),
        original,
        rule(0.5, 9, 0.95 * kW),
        present(shop.taxNo) ? box({.width = 0.95 * kW, .padding = Insets::all(2.5), .border = Border::all(Side::solid(0.5)),
                                   .radius = 2},
                                  dualTextSideBySide("taxNo", *shop.taxNo, 12))
                            : nullptr,
        infoRow("seller", sale.userName),
        present(sale.waiterName) ? infoRow("waiter", *sale.waiterName) : nullptr,
        present(sale.tableName)
            ? box({.margin = {0, 3, 0, 3}, .padding = {10, 5, 10, 5}, .border = Border::all(Side::solid(2)), .expand = true},
                  row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center},
                      {text(arabicText("tableLabel"), {.size = 11, .bold = true, .dir = Dir::Rtl}),
                       text(*sale.tableName, {.size = 13, .bold = true, .align = Align::Center, .dir = Dir::Auto}),
                       text(QStringLiteral("Table"), {.size = 11, .bold = true, .dir = Dir::Ltr})}))
            : nullptr,
        infoRow("customer", sale.customerName.value_or(arabicText("cashCustomer"))),
        present(sale.customerTaxNo) ? infoRow("taxNo", *sale.customerTaxNo) : nullptr,
        infoRow("invType", arabicText(saleTypeKey(sale.type))),
        infoRow("invTime", dateTimeText(sale.createdAt), true),
        rule(0.3, 4, kW),
        saved ? infoRow("invNo", sale.invoiceNo) : nullptr,
        orderNo ? infoRow("orderNo", QString::number(*orderNo)) : nullptr,
        itemTable(12, 12, items),
        totals.tax != 0 ? gap(4) : nullptr,
        totalsTable(totalsRows(totals, currency, sale.fees)),
        PaymentKind::fromStored(sale.type) == PaymentKind::Dual ? paymentSplit(currency, sale.ePayment, sale.cash) : nullptr,
        settlementBlock(currency, sale),
        contactsBlock(shop),
        rule(0.3, 15, 0.95 * kW),
        saved ? box({.padding = Insets::all(15)}, qrCode(taxQrPayload(taxQrFieldsOf(shop, sale)), 0.42 * kW)) : nullptr,
        present(shop.note) ? box({.width = 0.85 * kW, .padding = Insets::all(2.5), .align = Align::Right},
                                 text(*shop.note, {.size = 20, .bold = true, .align = Align::Right, .dir = Dir::Auto}))
                           : nullptr,
    });
    // The title follows the body: a sale that was not stored shows no invoice number in either
    // place.
    Document doc(font, saved ? QStringLiteral("Receipt ") + sale.invoiceNo : QStringLiteral("Receipt (not saved)"));
    doc.addPage(rollPage(block));
    return doc;
}

QString Invoice80::createSell(const QString& currency, const Device& shop, const QByteArray& font,
                              const std::optional<QByteArray>& logo, const Sell& sale, std::optional<int> orderNo,
                              const std::optional<QString>& originalInvoiceNo)
{
    Document doc = sellDocument(currency, shop, font, logo, sale, orderNo, originalInvoiceNo);
    return save(doc, QStringLiteral("invoice.pdf"));
}

// ---- Kitchen ticket ----------------------------------------------------------------------

QString Invoice80::createKitchenOrder(const std::optional<QString>& customerName, const Device& shop, const QByteArray& font,
                                      const std::vector<KitchenGroup>& groups, std::optional<int> orderNo)
{
    // A freshly generated name for each ticket, so that one order's ticket does not replace
    // another's that is still being printed. The file stays in the temporary folder; this function
    // does not remove it.
    const QString path = QDir::temp().filePath(BsonId::generate() + QStringLiteral(".pdf"));
    const TextOpts big{.size = 20, .bold = true, .align = Align::Center, .dir = Dir::Auto};
    const auto blackRule = [](double thickness, double band) { return rule(thickness, band, 0.95 * kW, Qt::black); };

    // The quantity and item headings share the width 1 to 3. The order lines below use the same
    // shares and box width, which is what keeps them under their headings.
    std::vector<W> parts = {
        text(arabicText("kitchenOrder"), big),
        text(shop.shopName, big),
        gap(10),
        box({.width = 0.95 * kW},
            column({orderNo ? dualTextSideBySide("orderNo", QString::number(*orderNo), 12) : nullptr,
                    customerName ? dualTextSideBySide("customer", *customerName, 12) : nullptr})),
        gap(10),
        blackRule(1, 5),
        gap(5),
        box({.width = 0.95 * kW},
            row({flex(1, text(arabicText("qty"), {.size = 20, .bold = true, .align = Align::Left, .dir = Dir::Rtl})),
                 flex(3, text(arabicText("item"), {.size = 20, .bold = true, .align = Align::Center, .dir = Dir::Rtl}))})),
        blackRule(0.5, 3),
    };
    // Groups and their lines print in the order given. A group without lines still prints its
    // heading.
    for (const KitchenGroup& group : groups) {
        parts.push_back(box({.width = 0.95 * kW, .padding = {0, 8, 0, 4}, .align = Align::Center},
                            text(QStringLiteral("--- ") + group.heading + QStringLiteral(" ---"),
                                 {.size = 18, .bold = true, .align = Align::Center, .dir = Dir::Auto})));
        // Only quantity and item are shown, no prices. The quantity goes through
        // plainQuantityText, so three pieces read "3.0" here but "3" on the receipt.
        for (const SellItem& line : group.lines)
            parts.push_back(box({.width = 0.95 * kW, .padding = {0, 2, 0, 2}},
                                row({.cross = CrossAxis::Start},
                                    {flex(1, text(plainQuantityText(line.qty), {.size = 18, .align = Align::Left, .dir = Dir::Ltr})),
                                     flex(3, text(itemText(line), {.size = 18, .align = Align::Left, .dir = Dir::Auto}))})));
    }
    parts.push_back(gap(10));
    parts.push_back(blackRule(1, 5));
    parts.push_back(gap(5));
    parts.push_back(text(arabicText("thankYou"), big));
    parts.push_back(gap(20));

    Document doc(font, QStringLiteral("Kitchen order"));
    // The parts are moved into the page, so the vector must not be used after this point.
    doc.addPage(rollPage(pageBlock(std::move(parts))));
    doc.save(path);
    return path;
}

}  // namespace korval
