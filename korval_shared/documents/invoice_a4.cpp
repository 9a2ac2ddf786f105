/*
 * Builds the A4 pages of three documents: a sale's tax invoice, a purchase invoice and a voucher.
 * For each one a create method gets a finished Document from the matching document method and
 * saves it through Invoice80. The sell, buy and bond namespaces turn the data into layout blocks,
 * and the InvoiceA4 helpers and docText give them shared money rows, halved lines and line height.
 * Sale pages are cut by measured height, purchase pages by a count of lines, and a voucher is one
 * sheet with the same block twice. Invoice headers print the page count, so the cutting has to be
 * settled before the final pages are built.
 */
#include "korval_shared/documents/invoice_a4.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/l10n/posting_notes.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include <algorithm>
#include <cmath>

namespace korval {

using namespace pdf;

namespace {

// The share-based widths below, among them the lines table and its name column, are taken from
// this one value.
constexpr double kW = InvoiceA4::kPageWidth;
// moneyText prints this mark beside every amount it sets; no currency is passed into this code.
const QString kCurrencySign = QStringLiteral("ج.س");
const QColor kGrey(0x8c, 0x8c, 0x8c);

using a4::docText;

// Nothing and an empty string are treated alike, so a true result means there is text to print and
// the optional may be dereferenced.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString bilingual(const char* arabic, const char* english)
{
    // The literals hold Arabic in UTF-8; reading them as Latin-1 would garble them.
    return QString::fromUtf8(arabic) + QStringLiteral(" / ") + QString::fromUtf8(english);
}

std::optional<QByteArray> readableLogo(const std::optional<QByteArray>& logo)
{
    // A missing logo and an unreadable one give the same empty result, so the builders only have
    // to ask whether there is a logo. A bad picture costs the document its logo, not the document
    // itself, and leaves a line in the log.
    if (!logo) return std::nullopt;
    if (!isReadableImage(*logo)) {
        logLine(QStringLiteral("Document logo skipped: not a readable image"));
        return std::nullopt;
    }
    return logo;
}

// A QR code of the text, or the same room left blank: the encoder refuses empty data.
W qrOrBlank(const QString& data, double side)
{
    return data.isEmpty() ? space(side, side) : qrCode(data, side);
}

// ---- Tax invoice ------------------------------------------------------------------------

namespace sell {

// The header's fields are smaller than the documents' 14 pt: three of them share a row.
const TextOpts kLabel{.size = 9, .bold = false, .dir = Dir::Rtl, .shrinkToFit = true};
// Larger than the label beside it (11 against 9) and held at the left, so a value stands at the
// end of the field opposite its label.
const TextOpts kValue{.size = 11, .bold = true, .align = Align::Left, .dir = Dir::Auto, .shrinkToFit = true};

// A name in Arabic and, when there is one, in English beside it, sharing the row.
W namePair(const QString& arabic, const std::optional<QString>& english, double arabicSize)
{
    // Only the Arabic size is the caller's choice; the English name below is set at 14 in each
    // case. The shop's name is thus 20 beside 14, while the address is 14 on both sides.
    W ar = docText(arabic, {.size = arabicSize, .bold = true, .align = Align::Right, .dir = Dir::Auto, .maxLines = 2});
    // Without an English name the Arabic one is returned alone and has the whole width; otherwise
    // the two get equal shares of the row.
    if (!present(english)) return ar;
    return row({.cross = CrossAxis::Start, .spacing = 8},
               {flex(1, ar), flex(1, docText(*english, {.size = 14, .bold = true, .align = Align::Left, .dir = Dir::Auto,
                                                     .maxLines = 2}))});
}

// The label at the right end of the field, the value at its left end.
W field(const QString& label, const QString& value)
{
    return row({.main = MainAxis::SpaceBetween, .spacing = 4},
               {docText(label, kLabel), docText(value, kValue)});
}

// Arabic label at the right end, the number in the middle, English label at the left end.
W registrationField(const char* arabic, const QString& number, const char* english)
{
    return row({.main = MainAxis::SpaceBetween, .spacing = 6},
               {docText(QString::fromUtf8(arabic), kLabel), docText(number, kValue),
                docText(QString::fromUtf8(english), {.size = 9, .dir = Dir::Ltr, .shrinkToFit = true})});
}

// Gives the parts that exist equal shares of the row; the list is taken by value because its parts
// are moved out.
W evenRow(std::vector<W> parts, double spacing)
{
    // Null parts are dropped before the shares are given out, so they leave no hole: with the
    // order number missing, the invoice number and the date get half the row each instead of a
    // third.
    std::vector<W> flexed;
    for (W& part : parts)
        if (part) flexed.push_back(flex(1, std::move(part)));
    // With no part left there is no row at all, as in the header of a shop that has neither a tax
    // nor a registration number.
    if (flexed.empty()) return nullptr;
    return row({.cross = CrossAxis::Center, .spacing = spacing}, std::move(flexed));
}

W greyRule() { return column({gap(6), rule({.thickness = 1, .band = 1, .color = kGrey}), gap(6)}); }

W headerCard(const Device& shop, const Sell& sale, std::optional<int> orderNo, const std::optional<QByteArray>& logo,
             int page, int pageCount)
{
    // Contacts are trimmed and blank ones dropped before they are joined, so no bullet stands
    // beside an empty entry.
    QStringList contacts;
    for (const QString& c : shop.contacts)
        if (!c.trimmed().isEmpty()) contacts << c.trimmed();

    // Built by hand instead of with field() because the name has to be clipped: the label keeps
    // its natural width and the name gets what is left.
    W seller = row({.spacing = 6},
                   {docText(bilingual("البائع", "Seller"), kLabel),
                    flex(1, docText(sale.userName, {.size = 11, .bold = true, .align = Align::Right, .dir = Dir::Auto,
                                                    .clip = true}))});
    // The height depends on the data: names may take two lines, and the address, contacts and
    // registration rows may be missing. That is why sellDocument measures this card rather than
    // assuming a height. The page number and page count are part of it, so a card built for one
    // page cannot serve another.
    W lines = column(
        {.cross = CrossAxis::Stretch},
        {namePair(shop.shopName, shop.shopNameEn, 20),
         greyRule(),
         present(shop.address) ? namePair(*shop.address, shop.addressEn, 14) : nullptr,
         contacts.isEmpty() ? nullptr
                            : column({.cross = CrossAxis::Stretch},
                                     {gap(4), docText(contacts.join(QStringLiteral(" • ")),
                                                   {.size = 14, .bold = true, .align = Align::Center, .dir = Dir::Auto,
                                                    .clip = true})}),
         gap(4),
         evenRow({shop.taxNo ? registrationField("ض.ق", *shop.taxNo, "VAT") : nullptr,
                  shop.regNo ? registrationField("س.ت", *shop.regNo, "CR") : nullptr},
                 8),
         greyRule(),
         evenRow({field(bilingual("رقم الفاتورة", "Invoice No"), sale.invoiceNo),
                  orderNo ? field(bilingual("رقم الطلب", "Order No"), QString::number(*orderNo)) : nullptr,
                  field(bilingual("التاريخ", "Date"), Invoice80::dateTimeText(sale.createdAt))},
                 12),
         gap(4),
         evenRow({field(bilingual("النوع", "Type"), InvoiceA4::saleTypeLabel(sale.type)), seller}, 12),
         gap(4),
         field(bilingual("الصفحة", "Page"), QStringLiteral("%1 / %2").arg(page).arg(pageCount))});

    // The picture's side of 78 is the box's 90 less the padding of 6 on either side; change the
    // three together.
    W logoBox = logo ? box({.width = 90, .height = 90, .padding = Insets::all(6), .border = Border::all(Side::solid(2, kGrey)),
                            .radius = 8, .background = QColor(Qt::white)},
                           image(*logo, {.width = 78, .height = 78, .cover = true, .radius = 6}))
                     : nullptr;
    // The gap belongs to the logo: without one both are left out, and the lines get the card's
    // full width.
    return box({.padding = {12, 8, 12, 8}, .border = Border::all(Side::solid(0.5, kGrey)), .radius = 8,
                .background = QColor(0xf4, 0xf4, 0xf4), .expand = true},
               row({.cross = CrossAxis::Start}, {flex(1, lines), logoBox ? hgap(12) : nullptr, logoBox}));
}

W customerRow(const QString& label, const QString& value, int maxLines)
{
    // The label column has a fixed width of 120, so the values of all rows start at the same
    // place. A value limited to one line is clipped, while the address, which may take two, is
    // not.
    return row({.cross = CrossAxis::Start},
               {box({.width = 120, .align = Align::Right},
                    docText(label, {.size = 14, .bold = true, .color = Qt::darkGray, .align = Align::Right, .dir = Dir::Rtl,
                                 .shrinkToFit = true})),
                hgap(10),
                flex(1, docText(value, {.size = 14, .bold = true, .align = Align::Right, .dir = Dir::Auto, .maxLines = maxLines,
                                     .clip = maxLines == 1}))});
}

W customerBox(const Sell& sale)
{
    // The customer row is printed even for a sale without a customer name, with dashes in its
    // place; the tax number and address rows appear only when filled. The box therefore varies in
    // height and is measured with the header.
    return box({.padding = Insets::all(8), .border = Border::all(Side::solid(0.5)), .radius = 2, .expand = true},
               column({.cross = CrossAxis::Stretch, .spacing = 5},
                      {customerRow(bilingual("العميل", "Customer"), sale.customerName.value_or(QStringLiteral("---")), 1),
                       present(sale.customerTaxNo) ? customerRow(bilingual("الرقم الضريبي", "Tax No"), *sale.customerTaxNo, 1)
                                                   : nullptr,
                       present(sale.address) ? customerRow(bilingual("العنوان", "Address"), *sale.address, 2) : nullptr}));
}

// The height of the heading row and the least height of a line. sellDocument reckons the room for
// lines in units of it: 12 rows take 12 * 28 = 336 points.
constexpr double kRowHeight = 28;

// Clear of the rules on both sides: a long amount is made smaller, never drawn on them.
W cell(W content, Align align = Align::Center, double rightSpace = 0)
{
    // Used for the heading row, which has a fixed height; the lines below it get their cells from
    // a lambda in linesTable that follows each line's own height.
    return box({.height = kRowHeight, .padding = {3, 0, 3 + rightSpace, 0}, .align = align, .valign = VAlign::Center},
               std::move(content));
}

W cellText(const QString& value, Dir dir = Dir::Ltr)
{
    return docText(value, {.size = 14, .bold = true, .align = Align::Center, .dir = dir, .shrinkToFit = true});
}

// A heading of the lines table: the Arabic words over the English ones, both lines in
// the row's height.
W heading(const char* arabic, const char* english)
{
    // The line height is given here, so docText does not put its own default in its place; two
    // lines have to go into one row of kRowHeight.
    return docText(QString::fromUtf8(arabic) + QLatin1Char('\n') + QString::fromUtf8(english),
                   {.size = 11, .bold = true, .align = Align::Center, .dir = Dir::Rtl, .shrinkToFit = true, .lineHeight = 1.1});
}

// One row of the lines table: an item line (numbered) or a fee (not numbered), its name
// whole on as many lines as it takes and the row as tall as the name needs.
struct LineRow {
    // Numbering starts at 1, so 0 is free to mark a fee, and linesTable leaves the number cell
    // blank for it.
    int number = 0;  // 0 for a fee
    QString name;
    // The quantity as it is printed, already passed through printedQty for an item; a fee has 1.
    double qty = 0;
    PrintedRow figures;
    // Stays 0 until sellDocument has measured the name, which it does after all rows are gathered
    // and before they are cut into pages.
    double height = 0;
};

// Both the drawn name and its measurement in sellDocument use these options. If the two differed,
// a row could be shorter than the name in it. There is no shrinking here, so a long name wraps.
const TextOpts kNameText{.size = 14, .bold = true, .align = Align::Right, .dir = Dir::Auto};
// The name cell's room: its column less the padding on both sides.
constexpr double kNameWidth = 0.345 * kW - 16;

W nameCell(const QString& name, double height)
{
    // The side padding of 3 + 13 is the 16 taken off in kNameWidth, and the 2 above and below are
    // the 4 that sellDocument adds to the measured height. These numbers have to move together.
    return box({.height = height, .padding = {3, 2, 13, 2}, .align = Align::Right, .valign = VAlign::Center},
               docText(name, kNameText));
}

// Columns from the left: total, tax, price, quantity, item, row number. Every row prints
// what one unit is charged with its tax, after its discount, and the row's total as
// charged, of which the tax column is the tax: one meaning on every row and invoice.
// Fees stand as rows of their own under the lines, their tax in the tax column: the
// column adds up to the tax of the totals below.
W linesTable(const std::vector<LineRow>& lines, double boxHeight)
{
    // The six column shares used below add up to 0.865, the table's own share of kW. The name
    // column's 0.345 also stands in kNameWidth, so resizing that column means changing both.
    std::vector<TableRow> rows;
    rows.push_back({{cell(heading("الإجمالي شامل الضريبة", "Total incl. VAT")), cell(heading("الضريبة", "VAT")),
                     cell(heading("السعر شامل الضريبة", "Price incl. VAT")), cell(heading("الكمية", "Qty")),
                     cell(heading("الصنف", "Name")), cell(cellText(QStringLiteral("#")))}});
    for (const LineRow& line : lines) {
        const PrintedRow& r = line.figures;
        // Does the same as cell(), but as tall as this line, so that all cells of a row with a
        // wrapped name reach the same height.
        const auto at = [&](W content, Align align = Align::Center, double rightSpace = 0) {
            return box({.height = line.height, .padding = {3, 0, 3 + rightSpace, 0}, .align = align, .valign = VAlign::Center},
                       std::move(content));
        };
        // The three money cells keep 10 more points free at their right. The cells must follow the
        // order of the headings above.
        rows.push_back({{at(cellText(DoubleActions::formatCurrency(r.amount)), Align::Center, 10),
                         at(cellText(DoubleActions::formatCurrency(r.tax)), Align::Center, 10),
                         at(cellText(r.price.text()), Align::Center, 10), at(cellText(Invoice80::plainQuantityText(line.qty))),
                         nameCell(line.name, line.height),
                         at(line.number > 0 ? cellText(QString::number(line.number)) : nullptr)}});
    }
    // The same room on every page, so that what follows stands alike on each.
    return box({.height = boxHeight, .align = Align::Left, .expand = true},
               table({.columns = {0.14, 0.1, 0.13, 0.1, 0.345, 0.05}, .width = 0.865 * kW, .border = Side::solid(1)},
                     std::move(rows)));
}

W totalsTable(const Sell& sale)
{
    using Kind = TotalsRow::Kind;
    const DocumentTotals totals = saleTotals(sale);
    // Decides the wording only: "before tax" and "including tax" would mean nothing on an invoice
    // whose tax is exactly 0.
    const bool taxed = totals.tax != 0;
    const bool breakdown = totals.hasBreakdown();
    std::vector<TableRow> rows;
    // Which rows are printed, and in what order, is settled by totals.rows(); this loop only finds
    // the label for each.
    for (const TotalsRow& r : totals.rows()) {
        QString label;
        // There is no default, so a row of a newly added kind would print with an empty label
        // until it gets a case here.
        switch (r.kind) {
        case Kind::Net:
            // Not "الإجمالي" beside another total: the net of untaxed lines before their fees.
            label = taxed ? bilingual("الإجمالي قبل الضريبة", "Total Net") : bilingual("الصافي", "Total Net");
            break;
        case Kind::Fee: {
            // The row carries the fee's index in sale.fees, so the totals must come from this same
            // sale; at() throws on an index outside the list.
            const SellFee& fee = sale.fees.at(r.fee);
            // Without an English name the fee's own name stands on both sides of the slash.
            // sellDocument composes the name of the fee's line in the same way, so the two places
            // agree.
            label = fee.name + QStringLiteral(" / ") + (present(fee.nameEn) ? *fee.nameEn : fee.name);
            break;
        }
        case Kind::Discount: label = bilingual("الخصم", "Discount"); break;
        case Kind::Tax: label = bilingual("ضريبة القيمة المضافة", "Tax"); break;
        case Kind::Rounding: label = bilingual("فرق التقريب", "Rounding"); break;
        case Kind::Adjustment: label = bilingual("تسوية", "Adjustment"); break;
        case Kind::Total:
            // An untaxed total is called "Total" when other rows lead up to it and "Total Net"
            // when it stands alone.
            label = taxed ? bilingual("الإجمالي شامل الضريبة", "Total Price")
                          : (breakdown ? bilingual("الإجمالي", "Total") : bilingual("الإجمالي", "Total Net"));
            break;
        case Kind::DiscountIncluded: label = bilingual("الخصم المشمول", "Discount included"); break;
        }
        rows.push_back(InvoiceA4::valPriceRow(label, r.amount));
    }
    // The caller puts the result in a flexible slot, so an empty block is returned rather than
    // null.
    if (rows.empty()) return space(0, 0);
    return table({.columnsByContent = true}, std::move(rows));
}

W bottomArea(const Device& shop, const Sell& sale, const QString& qrPayload)
{
    // The QR code has a fixed side of 120, and the totals get the width that it and the gaps
    // leave.
    W totalsRow = row({.cross = CrossAxis::End},
                      {flex(1, totalsTable(sale)), hgap(20), box({.padding = {0, 0, 10, 0}}, qrCode(qrPayload, 120))});
    // Gathers the split of a mixed payment first and then the settlement rows; if neither adds a
    // row, the table is left out and the note has the line to itself.
    std::vector<TableRow> paidRows;
    if (PaymentKind::fromStored(sale.type) == PaymentKind::Dual) {
        paidRows.push_back(InvoiceA4::valPriceRow(bilingual("الدفع الإلكتروني", "E-Payment"), sale.ePayment));
        paidRows.push_back(InvoiceA4::valPriceRow(bilingual("نقدي", "Cash"), sale.cash));
    }
    // A correction says what left or entered the till and what an account took, each
    // label the Arabic words over the English ones: side by side, a customer's name twice
    // would leave the note beside them no room.
    const CorrectionSettlement settled = correctionSettlement(sale);
    const auto settledRow = [&](const QString& arabic, const QString& english, double amount) {
        // Amounts that would print as 0.00 get no row: 0.004 is skipped and 0.005 is kept. A
        // negative amount is skipped as well.
        if (amount < 0.005) return;
        // Two texts: set apart, the English words are set without ligatures.
        const TextOpts label{.size = 14, .bold = true, .align = Align::Right, .dir = Dir::Auto};
        paidRows.push_back({{box({.padding = Insets::all(5), .expand = true}, InvoiceA4::moneyText(amount)),
                             box({.padding = Insets::all(5)},
                                 column({.cross = CrossAxis::End}, {docText(arabic, label), docText(english, label)}))},
                            Side::solid(0.5)});
    };
    // Money handed out comes first, then what was taken off the account, then what was paid in;
    // the amount still owed closes the list.
    settledRow(QStringLiteral("المصروف من الصندوق"), QStringLiteral("Paid out"), settled.paidOut);
    settledRow(QStringLiteral("المخصوم من الحساب"), QStringLiteral("Taken off the account"), settled.offAccount);
    settledRow(QStringLiteral("المدفوع في الصندوق"), QStringLiteral("Paid at the till"), settled.paidIn);
    // The same limit as in settledRow, tested early because the names below are needed only for
    // this row.
    if (settled.owed >= 0.005) {
        // A customer's name goes unchanged into both the Arabic and the English label. Only a sale
        // without a name gets different words in the two languages.
        const QString arabicName = sale.customerName.value_or(Invoice80::arabicText(QStringLiteral("cashCustomer")));
        const QString englishName = sale.customerName.value_or(QStringLiteral("Cash customer"));
        settledRow(Invoice80::owedByText(arabicName, true), Invoice80::owedByText(englishName, false), settled.owed);
    }
    W split = paidRows.empty() ? nullptr : table({.columnsByContent = true}, std::move(paidRows));
    // The split keeps its natural width; the note, whole, takes as many lines as the rest
    // leaves it.
    W noteRow = row({.cross = CrossAxis::Start, .spacing = 8},
                    {flex(1, box({.align = Align::Right, .expand = true},
                                 box({.width = 0.65 * kW},
                                     docText(shop.note.value_or(QString()),
                                             {.size = 14, .bold = true, .align = Align::Right, .dir = Dir::Auto})))),
                     split});
    // Stacked under each other with stretched width; sellDocument measures this whole block once
    // and repeats it on each page.
    return column({.cross = CrossAxis::Stretch, .spacing = 6}, {totalsRow, noteRow});
}

// The title, and under a correction the invoice it corrects.
W title(const Sell& sale, const std::optional<QString>& originalInvoiceNo)
{
    // Apart, so that the English words are set without ligatures.
    const TextOpts titleText{.size = 14, .bold = true, .dir = Dir::Auto, .lineHeight = InvoiceA4::kLineHeight};
    // Sets two texts with a slash between them, centred as one group: the row shrinks to its
    // contents and the box around it does the centring. Both the title and the original invoice
    // line use it.
    const auto pair = [](W arabic, W english) {
        return box({.align = Align::Center, .expand = true},
                   row({.shrink = true, .dir = Dir::Rtl}, {std::move(arabic), docText(QStringLiteral(" / "), {.size = 14, .bold = true}),
                                                           std::move(english)}));
    };
    QString arabic = QStringLiteral("فاتورة ضريبية مبسطة");
    QString english = QStringLiteral("Simplified Tax Invoice");
    // Asked before the customer's tax number: a return to a customer with a tax number is still
    // headed as a return. Only an ordinary sale is split into simplified and full invoice, by
    // whether that number is filled.
    if (isCorrection(sale.type)) {
        arabic = Invoice80::arabicText(Invoice80::titleKey(sale));
        english = Invoice80::englishText(Invoice80::titleKey(sale));
    } else if (present(sale.customerTaxNo)) {
        arabic = QStringLiteral("فاتورة ضريبية");
        english = QStringLiteral("Tax Invoice");
    }
    W original;
    // Both conditions are needed: an original number passed with an ordinary sale is ignored, and
    // a correction without one prints only its title.
    if (isCorrection(sale.type) && originalInvoiceNo) {
        const TextOpts line{.size = 12, .bold = true, .lineHeight = InvoiceA4::kLineHeight};
        original = pair(Invoice80::originalInvoiceLine(*originalInvoiceNo, true, line),
                        Invoice80::originalInvoiceLine(*originalInvoiceNo, false, line));
    }
    // The second line is null for ordinary sales, which makes this block lower for them;
    // sellDocument measures it like the other parts above the lines.
    return box({.padding = {0, 0, 0, 4}, .expand = true},
               column({.cross = CrossAxis::Stretch, .spacing = 4},
                      {pair(docText(arabic, titleText), docText(english, titleText)), original}));
}

}  // namespace sell

// ---- Purchase invoice -------------------------------------------------------------------

namespace buy {

// Shrinks to fit, as do the labels in field(), because three texts share half the width of a line.
const TextOpts kText{.size = 14, .bold = true, .align = Align::Center, .dir = Dir::Auto, .shrinkToFit = true};

// The English label at the right end, the value in the middle, the Arabic one at the left.
W field(const QString& english, const QString& value, const QString& arabic)
{
    return row({.main = MainAxis::SpaceBetween, .spacing = 4},
               {docText(english, {.size = 14, .bold = true, .dir = Dir::Ltr, .shrinkToFit = true}), docText(value, kText),
                docText(arabic, {.size = 14, .bold = true, .dir = Dir::Rtl, .shrinkToFit = true})});
}

W infoBox(std::vector<W> lines)
{
    // Takes its lines ready made; the callers build them with halvedLine so that the halves of the
    // rows stand under each other.
    return box({.padding = Insets::all(5), .border = Border::all(Side::solid(0.5)), .radius = 2, .expand = true},
               column({.cross = CrossAxis::Stretch, .spacing = 3}, std::move(lines)));
}

QString paymentLabel(const QString& type)
{
    // Tested first, so a return is labelled as one whatever payment kind its stored type might
    // give.
    if (documentTypeOf(type) == DocumentType::Return) return QStringLiteral("إرجاع");
    // A type that is not recognised is read as cash. The cash case breaks out to the last return,
    // so every path gives a label.
    switch (PaymentKind::fromStored(type).value_or(PaymentKind::Cash)) {
    case PaymentKind::EPayment: return QStringLiteral("شبكة");
    case PaymentKind::Dual: return QStringLiteral("مزدوج");
    case PaymentKind::Delayed: return QStringLiteral("آجل");
    case PaymentKind::Cash: break;
    }
    return QStringLiteral("نقدي");
}

W shopHeader(const Device& shop, const std::optional<QByteArray>& logo)
{
    // The address is set even when missing, as an empty text, while the logo and its gap are left
    // out together.
    const TextOpts centred{.size = 14, .bold = true, .align = Align::Center, .dir = Dir::Auto};
    return row({.main = MainAxis::Center, .cross = CrossAxis::Center},
               {column({.cross = CrossAxis::Center, .shrink = true},
                       {docText(shop.shopName, centred), docText(shop.address.value_or(QString()), centred)}),
                logo ? hgap(10) : nullptr,
                logo ? box({.margin = {0, mm(1), 0, 0}}, image(*logo, {.width = 55})) : nullptr});
}

// Unlike the cell text of the tax invoice, this one does not shrink: its table sizes the columns
// by their content.
W cellText(const QString& value, Align align = Align::Center)
{
    return box({.padding = Insets::all(1), .align = align, .valign = VAlign::Center},
               docText(value, {.size = 14, .bold = true, .align = align, .dir = Dir::Auto}));
}

// The amount, then the currency mark, read from the right: as the totals print them.
W money(double amount)
{
    return box({.padding = {4, 1, 4, 1}, .valign = VAlign::Center, .expand = true}, InvoiceA4::moneyText(amount));
}

W priceCell(const PrintedPrice& price)
{
    // A price is printed through its own text() and not through the currency formatter that
    // money() leads to, so the two kinds of cell may show a figure differently.
    return box({.padding = {4, 1, 4, 1}, .valign = VAlign::Center, .expand = true}, InvoiceA4::moneyText(price.text()));
}

// Columns from the left: total, price, quantity, item, row number. Priced with VAT, as
// every purchase and sale document prints its rows; a return's goods print going back.
W linesTable(const std::vector<BuyItem>& lines, bool refund, std::size_t firstIndex)
{
    // The cells of every row must follow the order of this heading. The line breaks inside the
    // headings put the Arabic words over the English ones.
    std::vector<TableRow> rows;
    rows.push_back({{cellText(QStringLiteral("الإجمالي شامل الضريبة\nTotal incl. VAT")),
                     cellText(QStringLiteral("السعر شامل الضريبة\nPrice incl. VAT")), cellText(QStringLiteral("الكمية")),
                     cellText(QStringLiteral("  إسم الصنف"), Align::Right), cellText(QStringLiteral("#"))}});
    // firstIndex is the count of lines on the pages before this one, and the number is raised
    // before it is printed: with 20 lines before it, a page starts at 21.
    std::size_t number = firstIndex;
    for (const BuyItem& line : lines) {
        // The signed quantity is worked out once and used for both the row's figures and the
        // quantity shown, so a return's row stays consistent.
        const double qty = printedQty(line.qty, refund);
        const PrintedRow r = pricedRow(line.price, line.tax, qty);
        rows.push_back({{money(r.amount), priceCell(r.price), cellText(Invoice80::plainQuantityText(qty)),
                         cellText(QStringLiteral("  ") + line.name, Align::Right), cellText(QString::number(++number))}});
    }
    return table({.columnsByContent = true, .border = Side::solid(1.5), .valign = VAlign::Fill}, std::move(rows));
}

W totalsArea(const Buy& purchase, const Device& shop)
{
    using Kind = TotalsRow::Kind;
    std::vector<TableRow> rows;
    for (const TotalsRow& r : purchaseTotals(purchase).rows()) {
        // These words are the fallback: a kind without a case of its own below, Kind::Adjustment
        // among them, prints with them.
        const char* arabic = "تسوية";
        const char* english = "Adjustment";
        switch (r.kind) {
        case Kind::Net: arabic = "الإجمالي قبل الضريبة", english = "Total before tax"; break;
        case Kind::Discount: arabic = "الخصم", english = "Discount"; break;
        case Kind::Tax: arabic = "الضريبة", english = "Tax"; break;
        case Kind::Total: arabic = "الإجمالي مع الضريبة", english = "Total with tax"; break;
        case Kind::Rounding: arabic = "فرق التقريب", english = "Rounding"; break;
        default: break;
        }
        rows.push_back(InvoiceA4::valPriceRow(bilingual(arabic, english), r.amount));
    }

    // Trimmed and sifted first, because the label and the contacts are one text and the label must
    // not stand alone.
    QStringList contacts;
    for (const QString& c : shop.contacts)
        if (!c.trimmed().isEmpty()) contacts << c.trimmed();
    // The contacts label is printed only with contacts to follow it.
    W contactsLine = contacts.isEmpty()
                         ? nullptr
                         : docText(QStringLiteral("وسائل التواصل: ") + contacts.join(QStringLiteral(" • ")),
                                {.size = 14, .bold = true, .align = Align::Left, .dir = Dir::Rtl, .shrinkToFit = true});
    // Printed only for a payment made partly by card and partly in cash; otherwise it is null and
    // the contacts have the row.
    W split = PaymentKind::fromStored(purchase.type) == PaymentKind::Dual
                  ? table({.columnsByContent = true}, {InvoiceA4::valPriceRow(QStringLiteral("شبكة"), purchase.ePayment),
                               InvoiceA4::valPriceRow(QStringLiteral("نقدي"), purchase.cash)})
                  : nullptr;
    // The QR code and the totals share the width equally. A purchase without a number gets a blank
    // of the same side, and without totals an empty block keeps that half, so neither moves the
    // other.
    return column(
        {.cross = CrossAxis::Stretch},
        {box({.padding = Insets::all(3), .expand = true},
             row({.cross = CrossAxis::Center},
                 {flex(1, box({.align = Align::Center}, qrOrBlank(purchase.invoiceNo, 120))),
                  flex(1, rows.empty() ? space(0, 0) : table({.border = Side::solid(1.5)}, std::move(rows)))})),
         box({.padding = Insets::all(3), .expand = true},
             row({.cross = CrossAxis::Center},
                 {split, flex(1, box({.align = Align::Left}, contactsLine))}))});
}

// The title, and under a return the purchase it returns.
W title(bool isReturn, const std::optional<QString>& originalInvoiceNo)
{
    const TextOpts titleText{.size = 16, .bold = true, .align = Align::Center, .dir = Dir::Rtl};
    W original;
    // The line naming the original purchase needs both a return and a number; the number alone is
    // not enough.
    if (isReturn && originalInvoiceNo) {
        const TextOpts line{.size = 12, .bold = true, .lineHeight = InvoiceA4::kLineHeight};
        original = box({.align = Align::Center, .expand = true},
                       row({.spacing = 12, .shrink = true, .dir = Dir::Rtl},
                           {Invoice80::originalInvoiceLine(*originalInvoiceNo, true, line),
                            Invoice80::originalInvoiceLine(*originalInvoiceNo, false, line)}));
    }
    return column({.cross = CrossAxis::Stretch, .spacing = 2},
                  {docText(isReturn ? bilingual("مرتجع مشتريات", "Purchase return") : bilingual("فاتورة مشتريات", "Purchase Invoice"),
                           titleText),
                   original});
}

W pageBody(const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo,
           const std::optional<QString>& originalInvoiceNo, const std::vector<BuyItem>& lines, int page, int pageCount,
           std::size_t firstIndex, bool last)
{
    // Keeps what follows the last hyphen: "A-12-0007" becomes "0007". Without a hyphen lastIndexOf
    // gives -1, so mid starts at 0 and the whole number is kept. The QR code in totalsArea carries
    // the full number.
    const QString shortNo = purchase.invoiceNo.mid(purchase.invoiceNo.lastIndexOf(QLatin1Char('-')) + 1);
    const bool isReturn = documentTypeOf(purchase.type) == DocumentType::Return;
    // A shop without a tax number passes an empty block, not null: halvedLine would drop the bar
    // for a null and stretch the invoice number over the full line, out of step with the rows
    // below.
    W info = infoBox({
        InvoiceA4::halvedLine(field(QStringLiteral("Inv.No"), shortNo, QStringLiteral("رقم الفاتورة")),
                              shop.taxNo ? field(QStringLiteral("Vat No"), *shop.taxNo, QStringLiteral("الرقم الضريبي"))
                                         : space(0, 0)),
        InvoiceA4::halvedLine(field(QStringLiteral("Inv.Date"), Invoice80::dateTimeText(purchase.createdAt),
                                    QStringLiteral("تاريخ الفاتورة")),
                              field(isReturn ? QStringLiteral("Invoice Type") : QStringLiteral("Payment Method"),
                                    paymentLabel(purchase.type),
                                    isReturn ? QStringLiteral("نوع الفاتورة") : QStringLiteral("طريقة الدفع"))),
        InvoiceA4::halvedLine(field(QStringLiteral("Page"), InvoiceA4::pageText(page, pageCount), QStringLiteral("الصفحة")),
                              field(QStringLiteral("Seller"), purchase.userName, QStringLiteral("البائع"))),
    });
    // A supplier without a tax number gets an empty value, and its label is still printed.
    W supplier = infoBox({InvoiceA4::halvedLine(
        field(QStringLiteral("Vat No"), purchase.supplierTaxNo.value_or(QString()), QStringLiteral("رقم الضريبي")),
        field(QStringLiteral("Supplier"), purchase.supplierName, QStringLiteral("المورد")))});
    // Only the last page has totals; the flexible blank above them takes up the free height and
    // pushes them to the foot of the page. On the other pages both are null and the table is the
    // last part.
    return column({.cross = CrossAxis::Stretch},
                  {shopHeader(shop, logo), gap(4), title(isReturn, originalInvoiceNo), gap(4), info, gap(5), supplier, gap(5),
                   linesTable(lines, isReturn, firstIndex),
                   last ? flex(1, space(0, 0)) : nullptr, last ? totalsArea(purchase, shop) : nullptr});
}

}  // namespace buy

// ---- Voucher ----------------------------------------------------------------------------

namespace bond {

QString tr(const char* english, const char* arabic)
{
    // The language is asked at each call and not kept, so a voucher follows the language that is
    // active while it is built.
    return ActiveLanguage::isEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

W block(const Bond& voucher, const Device& shop, const QString& fromName, const std::optional<QByteArray>& logo,
        const QString& toName)
{
    // Values keep their own direction (a Latin name in an Arabic voucher), set apart from
    // the label and held at the label's side.
    const Align start = ActiveLanguage::isEnglish() ? Align::Left : Align::Right;
    // Labels follow the direction of the page through Align::Start. Values have a direction of
    // their own, so their side is fixed by `start` instead; with Align::Start a Latin name could
    // leave its label.
    const TextOpts plain{.size = 14, .bold = true, .align = Align::Start};
    const TextOpts value{.size = 14, .bold = true, .align = start, .dir = Dir::Auto};
    // With `wraps` the value gets flex instead of flexible. Only the note asks for it, being free
    // text that can run over several lines.
    const auto labelled = [&](const QString& label, const QString& text_, bool wraps = false) {
        return row({.cross = CrossAxis::Start, .spacing = 4},
                   {docText(label, plain), wraps ? flex(1, docText(text_, value)) : flexible(1, docText(text_, value))});
    };
    // Beside a logo the shop's lines are held at the side next to it; without one they are
    // centred.
    const TextOpts headerText{.size = 14, .bold = true, .align = logo ? start : Align::Center, .dir = Dir::Auto};
    // Logo, gap and address are each left out when missing, so the group stays centred as a whole.
    W header = row({.main = MainAxis::Center, .cross = CrossAxis::Center},
                   {logo ? image(*logo, {.height = 45}) : nullptr, logo ? hgap(10) : nullptr,
                    column({.cross = logo ? CrossAxis::Start : CrossAxis::Center, .shrink = true},
                           {docText(shop.shopName, headerText), shop.address ? docText(*shop.address, headerText) : nullptr})});
    // The outer box spans the line and centres; the inner one draws the frame, which is as wide as
    // the title and its side padding of 75.
    W title = box({.align = Align::Center, .expand = true},
                  box({.padding = {75, 3, 75, 3}, .border = Border::all(Side::solid(1)), .radius = 8},
                      docText(InvoiceA4::bondTitle(voucher.type),
                           {.size = 14, .bold = true, .align = Align::Center, .dir = Dir::Auto})));
    // The blank of 80 holds the start of the line. With the space shared out between the parts,
    // the code then stands between it and the signature instead of at the edge.
    W bottom = row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Start},
                   {space(80, 0), box({.padding = {0, 0, 0, 20}}, qrOrBlank(voucher.serialNo, 80)),
                    column({.shrink = true}, {docText(tr("Signature", "توقيع"), plain), docText(QStringLiteral("............"), plain)})});
    // The number at the start, the date at the end of one line.
    W numberAndDate = row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Start, .spacing = 12},
                          {labelled(tr("Voucher No :", "رقم السند :"), voucher.serialNo),
                           labelled(tr("Date :", "التاريخ :"), Invoice80::dateTimeText(voucher.createdAt))});
    // The order here is the order on the voucher. A missing note gives null and no row; one that
    // is there is first put into the language of the voucher.
    return column({.cross = CrossAxis::Stretch, .spacing = 6},
                  {header, title, numberAndDate, labelled(tr("From Account :", "من الحساب :"), fromName),
                   labelled(tr("To Account :", "إلى الحساب :"), toName),
                   labelled(tr("Amount :", "المبلغ :"), DoubleActions::formatCurrency(voucher.price)),
                   labelled(tr("User :", "المستخدم :"), voucher.userName),
                   // The program's own notes ("Purchase 0007 - Cash") in the voucher's language.
                   voucher.note ? labelled(tr("Note :  ", "ملحوظة :  "),
                                           printedPostingNote(*voucher.note, !ActiveLanguage::isEnglish()), true)
                                : nullptr,
                   bottom});
}

}  // namespace bond

}  // namespace

// ---- Texts ----------------------------------------------------------------------------------

QString InvoiceA4::saleTypeLabel(const QString& type)
{
    // The language is read once, when the lambda is made, so each label below is chosen by the
    // same setting.
    const auto label = [english = ActiveLanguage::isEnglish()](const char* inEnglish, const char* inArabic) {
        return QString::fromUtf8(english ? inEnglish : inArabic);
    };
    // Corrections are settled first; only a type that is none of them goes on to the payment kinds
    // below.
    if (const std::optional<DocumentType> correction = documentTypeOf(type)) {
        switch (*correction) {
        case DocumentType::Return: return label("Return", "مرتجع");
        case DocumentType::CreditNote: return label("Credit note", "إشعار دائن");
        case DocumentType::DebitNote: return label("Debit note", "إشعار مدين");
        }
    }
    // A type that is not recognised is labelled as cash, the same fallback as in the purchase
    // invoice's paymentLabel.
    switch (PaymentKind::fromStored(type).value_or(PaymentKind::Cash)) {
    case PaymentKind::EPayment: return label("Deposit", "دفع إلكتروني");
    case PaymentKind::Dual: return label("Dual", "مزدوج");
    case PaymentKind::Delayed: return label("Delayed", "مؤجل");
    case PaymentKind::Cash: break;
    }
    return label("Cash", "نقدي");
}

QString InvoiceA4::bondTitle(const QString& type)
{
    // Static, so the lists are built on the first call and then kept. The comparison is exact,
    // capitals included.
    static const QStringList incoming = {"incoming", "cash_in", "customer_payment"};
    static const QStringList outgoing = {"outgoing", "cash_out", "supplier_payment", "expense"};
    if (incoming.contains(type)) return bond::tr("Receive", "قبض");
    if (outgoing.contains(type)) return bond::tr("Pay", "صرف");
    // A transfer neither receives nor pays; its code is no title for a printed page.
    if (type == QLatin1String("cash_transfer")) return bond::tr("Transfer", "تحويل");
    // A type that is in neither list is printed as it stands, so a new type needs an entry above
    // to get a proper title.
    return type;
}

// In Qt's date patterns MM is the month and mm the minutes, so the capitals matter.
QString InvoiceA4::dateText(const DateTime& at) { return at.toQDateTime().toString(QStringLiteral("yyyy-MM-dd")); }

QString InvoiceA4::pageText(int page, int pageCount) { return QStringLiteral("%1  / %2").arg(page).arg(pageCount); }

// ---- Shared parts -------------------------------------------------------------------------

W InvoiceA4::moneyText(double amount) { return moneyText(DoubleActions::formatCurrency(amount)); }

// Takes the figure as text so that a price can be passed with its own formatting; the overload for
// numbers formats the amount and ends here too.
W InvoiceA4::moneyText(const QString& figure)
{
    // The mark at the left, the amount at the right with its sign ahead of its digits:
    // the two apart, a minus between them would read as the mark's.
    return row({.main = MainAxis::SpaceBetween, .spacing = 12, .dir = Dir::Ltr},
               {docText(kCurrencySign, {.size = 14, .bold = true, .dir = Dir::Rtl}),
                docText(figure, {.size = 14, .bold = true, .dir = Dir::Ltr})});
}

TableRow InvoiceA4::valPriceRow(const QString& label, double amount)
{
    // Cells are listed from the left: the money first, then the label. The money cell expands,
    // which lets its mark and figure stand at the two ends.
    return {{box({.padding = Insets::all(5), .expand = true}, moneyText(amount)),
             box({.padding = Insets::all(5)}, docText(label, {.size = 14, .bold = true, .align = Align::Right, .dir = Dir::Rtl}))},
            Side::solid(0.5)};
}

W InvoiceA4::halfBar()
{
    // Uses 21 points of a line's width: 1 for the bar itself and a margin of 10 on either side.
    return box({.width = 1, .height = 12, .margin = {10, 0, 10, 0}, .background = QColor(Qt::black)});
}

W InvoiceA4::halvedLine(W right, W left)
{
    // Without a left half there is nothing to set apart: a bar alone reads as a stray "|".
    if (!left) return row({.cross = CrossAxis::Center}, {flex(1, std::move(right))});
    // Both halves have the same weight, so the bar stands in the middle and lines set one under
    // another have their bars in one column.
    return row({.cross = CrossAxis::Center}, {flex(1, std::move(right)), halfBar(), flex(1, std::move(left))});
}

W InvoiceA4::labelAndValue(const QString& label, const QString& value, double size)
{
    // The label is printed whole; the value gives way and is clipped when the line is too short
    // for both.
    return row({.cross = CrossAxis::Center, .spacing = 10},
               {docText(label, {.size = size, .bold = true, .dir = Dir::Rtl}),
                flexible(1, docText(value, {.size = size, .bold = true, .dir = Dir::Auto, .clip = true}))});
}

W InvoiceA4::headerBox(std::vector<W> lines)
{
    return box({.padding = Insets::all(5), .border = Border::all(Side::solid(0.5)), .radius = 2, .expand = true},
               column({.cross = CrossAxis::Stretch, .spacing = 2}, std::move(lines)));
}

Page InvoiceA4::page(const Insets& margins, W body, bool clip)
{
    // Always laid out right to left. A page that depends on the language, such as the voucher,
    // calls Page::fixedPage itself.
    return Page::fixedPage(kA4, margins, std::move(body), Dir::Rtl, clip);
}

W a4::docText(const QString& content, TextOpts opts)
{
    // Replaces only a line height that was not set to a positive value. The options are a copy, so
    // the shared constants passed in are not changed.
    if (opts.lineHeight <= 0) opts.lineHeight = InvoiceA4::kLineHeight;
    return text(content, opts);
}

QString InvoiceA4::save(Document& document, const QString& fileName) { return Invoice80::save(document, fileName); }

// ---- Tax invoice ------------------------------------------------------------------------------

Document InvoiceA4::sellDocument(const Device& shop, const QByteArray& font, const std::optional<QByteArray>& logo,
                                 const Sell& sale, std::optional<int> orderNo, const std::optional<QString>& originalInvoiceNo)
{
    // Checked once here, so a bad picture is logged once and not once for every page.
    const std::optional<QByteArray> picture = readableLogo(logo);
    const QString qrPayload = taxQrPayload(taxQrFieldsOf(shop, sale));
    const bool refund = documentTypeOf(sale.type) == DocumentType::Return;
    Document doc(font, QStringLiteral("Invoice ") + sale.invoiceNo);

    // Every page is a whole sheet: the header, the title, the customer box, its lines,
    // the whole sale's totals and the QR code. A page takes 12 lines, fewer when the
    // totals (fees, a split payment) leave less room.
    const double contentWidth = kW - 20 - 60;
    // The 16 is the margin of 8 given to page() below, top and bottom. In the same way the line
    // above takes off the 20 by which the body is narrower than kW and the body's side padding of
    // 15 + 45. Measuring is only right while these match the page as built.
    const double pageHeight = kA4.height() - 16;
    // Builds the parts above the lines anew for each page, because the header shows the page
    // number. The title and customer box are the same each time.
    const auto top = [&](int page, int pageCount) {
        return std::vector<W>{sell::headerCard(shop, sale, orderNo, picture, page, pageCount),
                              sell::title(sale, originalInvoiceNo), sell::customerBox(sale)};
    };
    // The totals and QR code are alike on every page: built, encoded and measured once,
    // and the one part drawn on each page (each page lays it out in the same room).
    const W bottom = sell::bottomArea(shop, sale, qrPayload);
    // Adds up everything that is not the lines table, the foot first and then the parts above;
    // what remains of the page is the room for lines.
    double fixedHeight = doc.measure(bottom, contentWidth).height();
    // The first page's header, measured here, is the one printed when the page count it
    // shows (the count at a full page's lines) turns out right, as it mostly does.
    const std::size_t rowCount = sale.items.size() + sale.fees.size();
    // Division rounded up: with 12 lines a page, 25 rows give (25 + 11) / 12 = 3 pages. No rows at
    // all would give 0, so the count is held at 1 or more.
    const int likelyPageCount = static_cast<int>(std::max<std::size_t>(1, (rowCount + kSellLinesPerPage - 1) / kSellLinesPerPage));
    // Kept in a variable because these measured parts may become the real first page further down.
    std::vector<W> firstTop = top(1, likelyPageCount);
    for (const W& part : firstTop) fixedHeight += doc.measure(part, contentWidth).height();
    // The room under the heading row, with a point to spare: 12 rows of one line, fewer
    // when the totals need more or names take more lines.
    const double room = std::clamp(pageHeight - fixedHeight - 1 - sell::kRowHeight, sell::kRowHeight,
                                   static_cast<double>(kSellLinesPerPage) * sell::kRowHeight);
    // Items are added first and fees after them, which is also the order in which they are cut
    // into pages.
    std::vector<sell::LineRow> rows;
    int number = 0;
    for (const SellItem& line : sale.items) {
        const double qty = printedQty(line.qty, refund);
        // The line is priced from a copy that holds the printed quantity, so a return's amounts
        // follow its sign. The number runs on over all pages, since rows are numbered before they
        // are cut.
        rows.push_back({++number, line.name, qty, saleRow(line.copyWith(qty))});
    }
    for (const SellFee& fee : sale.fees) {
        // A discount is stored without its sign and is turned here. Negating zero gives -0.0,
        // which could print with a minus; adding 0.0 makes it a plain zero.
        const double amount = printedCents(fee.isDiscount ? -fee.amount : fee.amount) + 0.0;
        const double tax = printedCents(fee.isDiscount ? -fee.tax : fee.tax) + 0.0;
        // Added up from the figures already brought to cents, so the row agrees with its own tax
        // column: a discount of 10 with 1.50 tax gives -10 + -1.50 = -11.50. The sum goes through
        // printedCents again to shed binary residue.
        const double charged = printedCents(amount + tax) + 0.0;
        const QString name = fee.name + QStringLiteral(" / ") + (present(fee.nameEn) ? *fee.nameEn : fee.name);
        // The quantity is 1, so the unit price and the row's amount are the same figure, tax
        // included.
        rows.push_back({0, name, 1, PrintedRow{.price = {charged, 2}, .amount = charged, .tax = tax}});
    }
    // The height has to be known before the cutting below. The added 4 is the padding above and
    // below the text in nameCell, and a short name still gets the full row height.
    for (sell::LineRow& r : rows)
        r.height = std::max(sell::kRowHeight, doc.measure(a4::docText(r.name, sell::kNameText), sell::kNameWidth).height() + 4);
    // Starts with one empty page, so a sale without items or fees still gets its sheet.
    std::vector<std::vector<sell::LineRow>> chunks(1);
    // Height taken on the current page, compared with `room`, which was held between one row and
    // twelve. Even with very long totals each page can therefore take a line.
    double used = 0;
    for (sell::LineRow& r : rows) {
        // A new page is opened when the row does not fit or the page has its full count: with room
        // for 336 points and rows of 28, the 13th opens one. The test for an empty page comes
        // first, so a row taller than the room is put on the current page instead of leaving a
        // blank page before it.
        if (!chunks.back().empty() && (used + r.height > room || chunks.back().size() == kSellLinesPerPage)) {
            chunks.emplace_back();
            used = 0;
        }
        used += r.height;
        // The rows are moved out here, so the list above is spent once the loop ends.
        chunks.back().push_back(std::move(r));
    }
    // Puts back the heading row that was taken off when the room was worked out, as the table's
    // box holds both.
    const double linesRoom = room + sell::kRowHeight;
    const int pageCount = static_cast<int>(chunks.size());

    for (int i = 0; i < pageCount; ++i) {
        // The measured parts are used only if the guessed page count was right; otherwise the
        // first header would show a wrong count and is built again. They are moved out, which is
        // sound because it can happen only for i == 0.
        std::vector<W> parts = i == 0 && pageCount == likelyPageCount ? std::move(firstTop) : top(i + 1, pageCount);
        parts.push_back(sell::linesTable(chunks[static_cast<std::size_t>(i)], linesRoom));
        // Takes all the height left on the page and sets the totals at its lower edge, so they
        // stand at the foot of each sheet. The same block is added to every page.
        parts.push_back(flex(1, box({.valign = VAlign::Bottom, .expand = true}, bottom)));
        // The padding of 15 and 45 is part of contentWidth above; another padding here would make
        // the measured heights wrong.
        W body = box({.width = kW - 20, .padding = {15, 0, 45, 0}, .valign = VAlign::Fill},
                     column({.cross = CrossAxis::Stretch}, std::move(parts)));
        // Taller than the page only with totals too long for any page: drawn smaller
        // rather than cut.
        doc.addPage(page(Insets::all(8), fitHeight(body), true));
    }
    return doc;
}

QString InvoiceA4::createSell(const Device& shop, const QByteArray& font, const std::optional<QByteArray>& logo,
                              const Sell& sale, std::optional<int> orderNo, const std::optional<QString>& originalInvoiceNo)
{
    Document doc = sellDocument(shop, font, logo, sale, orderNo, originalInvoiceNo);
    return save(doc, QStringLiteral("invoice.pdf"));
}

// ---- Purchase invoice -------------------------------------------------------------------------

Document InvoiceA4::buyDocument(const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo,
                                const std::optional<QString>& originalInvoiceNo)
{
    const auto chunks = Subliting::chunkArray(purchase.items, kBuyLinesPerPage);
    // A last page holding more than kBuyLinesWithTotals lines has no room for the totals, so they
    // go to a page of their own.
    const bool totalsApart = chunks.back().size() > kBuyLinesWithTotals;
    // The page for the totals is counted before any page is built, as each header shows the count:
    // two pages of lines with the totals apart give 3.
    const int pageCount = static_cast<int>(chunks.size()) + (totalsApart ? 1 : 0);
    const std::optional<QByteArray> picture = readableLogo(logo);

    // The purchase invoice is set in the bundled bold font; only the tax invoice takes its font
    // from the caller.
    Document doc(bundledFont(BundledFont::Bold), QStringLiteral("Purchase ") + purchase.invoiceNo);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // When the totals stand apart, no page of this loop is the last one, and the totals are
        // not printed twice.
        const bool last = i + 1 == chunks.size() && !totalsApart;
        // Row numbers go on from i * kBuyLinesPerPage, which holds because each page before this
        // one is full.
        doc.addPage(page(Insets::all(30), buy::pageBody(purchase, shop, picture, originalInvoiceNo, chunks[i],
                                                        static_cast<int>(i) + 1, pageCount, i * kBuyLinesPerPage, last)));
    }
    // The extra page has no lines, so its table is only the heading row. It carries the same
    // header boxes, and as page number the full page count.
    if (totalsApart)
        doc.addPage(page(Insets::all(30), buy::pageBody(purchase, shop, picture, originalInvoiceNo, {}, pageCount, pageCount,
                                                        chunks.size() * kBuyLinesPerPage, true)));
    return doc;
}

QString InvoiceA4::createBuy(const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo,
                             const std::optional<QString>& originalInvoiceNo)
{
    Document doc = buyDocument(purchase, shop, logo, originalInvoiceNo);
    return save(doc, QStringLiteral("invoice.pdf"));
}

// ---- Voucher ----------------------------------------------------------------------------------

Document InvoiceA4::bondDocument(const Bond& voucher, const Device& shop, const QString& fromName,
                                 const std::optional<QByteArray>& logo, const QString& toName)
{
    // Checked before the two copies are built, so both show the same logo and a bad one is logged
    // once.
    const std::optional<QByteArray> picture = readableLogo(logo);
    // Builds a fresh block at each call. Both copies get the same weight, so each has half of the
    // height left beside the dashed rule.
    const auto copy = [&] {
        return flex(1, box({.margin = Insets::all(10), .padding = Insets::all(3), .expand = true},
                           bond::block(voucher, shop, fromName, picture, toName)));
    };
    // One sheet with the voucher above and below a dashed line; a change in bond::block therefore
    // shows in both halves.
    W body = column({.cross = CrossAxis::Stretch},
                    {copy(),
                     box({.margin = {5, 0, 0, 0}},
                         rule({.thickness = 1, .band = 3, .color = Qt::black, .style = LineStyle::Dashed})),
                     copy()});
    // Set in the bundled font like the purchase invoice, with the voucher's serial number in the
    // title.
    Document doc(bundledFont(BundledFont::Bold), QStringLiteral("Voucher ") + voucher.serialNo);
    // An English voucher reads left to right.
    doc.addPage(Page::fixedPage(kA4, Insets::all(10), body, ActiveLanguage::isEnglish() ? Dir::Ltr : Dir::Rtl));
    return doc;
}

QString InvoiceA4::createBond(const Bond& voucher, const Device& shop, const QString& fromName,
                              const std::optional<QByteArray>& logo, const QString& toName)
{
    // Building and saving are separate steps, so the same pages can be had from bondDocument
    // without writing bond.pdf.
    Document doc = bondDocument(voucher, shop, fromName, logo, toName);
    return save(doc, QStringLiteral("bond.pdf"));
}

}  // namespace korval
