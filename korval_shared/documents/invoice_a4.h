#pragma once
// The A4 documents: tax invoice, purchase invoice, voucher, account statement and the
// sales and purchases reports. Pages run right to left (tables keep their first column
// at the left). Layouts take everything they print as arguments; they never read the
// database, the settings or the app state, except the active language for the few
// texts that follow it. Failures (an unusable font, an unwritable folder) are thrown.
//
// Each document has a builder (`...Document`) and a `create...` that writes it to its
// file in the application-support folder, replacing it, and returns the path; the
// reports, which may run to thousands of pages, are written page by page instead.
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/purchases_utils.h"
#include "korval_shared/utils/sales_utils.h"
#include "korval_shared/utils/statement_utils.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

class InvoiceA4 {
public:
    static constexpr double kPageWidth = 595.28;  // W, of which the tax invoice's widths are fractions
    static constexpr std::size_t kSellLinesPerPage = 12;
    static constexpr std::size_t kBuyLinesPerPage = 21;
    // A last purchase page with more lines than this leaves the totals to a page of their own.
    static constexpr std::size_t kBuyLinesWithTotals = 13;
    static constexpr std::size_t kStatementRowsPerPage = 14;
    static constexpr std::size_t kReportRowsPerPage = 11;
    // Line spacing of every text, as a multiple of its size: the document font's own
    // spacing is loose enough to push the pages' content off the page.
    static constexpr double kLineHeight = 1.2;

    // The tax invoice of a sale, every page a whole sheet: the header, the page's rows
    // (the lines, then the fees with their VAT), the whole sale's totals, QR code (the
    // simplified-invoice TLV) and note; "invoice.pdf". 12 rows a page, fewer when the
    // totals (fees, a split payment) need more room or long names more lines. A sale without lines still gets one page. A return, credit note or
    // debit note is titled as such and names `originalInvoiceNo`, the invoice it
    // corrects.
    static QString createSell(const Device& shop, const QByteArray& font, const std::optional<QByteArray>& logo,
                              const Sell& sale, std::optional<int> orderNo = std::nullopt,
                              const std::optional<QString>& originalInvoiceNo = std::nullopt);
    static pdf::Document sellDocument(const Device& shop, const QByteArray& font, const std::optional<QByteArray>& logo,
                                      const Sell& sale, std::optional<int> orderNo = std::nullopt,
                                      const std::optional<QString>& originalInvoiceNo = std::nullopt);

    // The purchase invoice, 21 lines a page, totals on the last page (a page of their
    // own when the last page holds more than 13 lines); "invoice.pdf". Set in the
    // shipped bold document font. A purchase return is titled as one, names the purchase
    // it returns, `originalInvoiceNo` (which the caller looks up), and prints its goods
    // and amounts going back with a minus.
    static QString createBuy(const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo,
                             const std::optional<QString>& originalInvoiceNo = std::nullopt);
    static pdf::Document buyDocument(const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo,
                                     const std::optional<QString>& originalInvoiceNo = std::nullopt);

    // The voucher: one page holding the voucher twice; labels in the active language,
    // left to right when it is English. "bond.pdf".
    static QString createBond(const Bond& bond, const Device& shop, const QString& fromName,
                              const std::optional<QByteArray>& logo, const QString& toName);
    static pdf::Document bondDocument(const Bond& bond, const Device& shop, const QString& fromName,
                                      const std::optional<QByteArray>& logo, const QString& toName);

    // One account's statement, 14 rows a page, opening row on the first page and
    // closing row on the last; "sheet_1.pdf".
    static QString createAccountStatement(const Device& shop, const DateTime& end, const QByteArray& font,
                                          const DateTime& start, const StatementUtils& statement,
                                          const QString& userName);
    static pdf::Document accountStatementDocument(const Device& shop, const DateTime& end, const QByteArray& font,
                                                  const DateTime& start, const StatementUtils& statement,
                                                  const QString& userName);

    // The sales and purchases reports, 11 documents a page, the totals row on the last
    // page; "sheet_1.pdf". The pages are written as `documents` (run once) hands the
    // documents on, so that a year of them is never held: `report` gives the filters and
    // the number of documents that numbers the pages, and the rows printed make the
    // totals row. A source handing on another number of documents than the report
    // counted throws std::runtime_error and leaves the previous file. Without a source,
    // the documents `report` holds as a list.
    static QString createSalesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                     const SalesUtils& report, const DateTime& start, const TradeDocuments<Sell>& documents);
    static QString createSalesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                     const SalesUtils& report, const DateTime& start);
    static QString createPurchasesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                         const PurchasesUtils& report, const DateTime& start,
                                         const TradeDocuments<Buy>& documents);
    static QString createPurchasesReport(const Device& shop, const DateTime& end, const QByteArray& font,
                                         const PurchasesUtils& report, const DateTime& start);

    // ---- Texts ----
    // The payment type of a sale in the active language (Arabic unless it is English).
    static QString saleTypeLabel(const QString& type);
    // The voucher's title in the active language: "Receive" for money coming in, "Pay"
    // for money going out, the stored type for anything else.
    static QString bondTitle(const QString& type);
    // "yyyy-MM-dd" with Western digits (statements and reports).
    static QString dateText(const DateTime& at);
    // "p  / n", as the purchase invoice, statement and reports print it.
    static QString pageText(int page, int pageCount);

    // ---- Shared parts ----
    // An amount with its currency mark: the mark at the left, the amount at the right,
    // its sign ahead of its digits, the two apart.
    static pdf::W moneyText(double amount);
    static pdf::W moneyText(const QString& figure);  // a figure already written, e.g. a unit price
    // A money row framed by a 0.5 pt black rule: the amount with its mark in the left
    // cell, the label in the right one.
    static pdf::TableRow valPriceRow(const QString& label, double amount);
    // The thin vertical bar that splits the lines of the header boxes, with 10 pt clear
    // on each side.
    static pdf::W halfBar();
    // A line of a header box: two halves split by the bar; a missing left half leaves
    // the right one the whole width, without a bar.
    static pdf::W halvedLine(pdf::W right, pdf::W left);
    // A label and its value, 10 pt apart, from the start of their half.
    static pdf::W labelAndValue(const QString& label, const QString& value, double size = 14);
    // The framed box of the purchase invoice, statement and reports.
    static pdf::W headerBox(std::vector<pdf::W> lines);
    // An A4 page in the documents' direction.
    static pdf::Page page(const pdf::Insets& margins, pdf::W body, bool clip = false);

    // Writes the document to `fileName` in the application-support folder.
    static QString save(pdf::Document& document, const QString& fileName);
};

namespace a4 {
// Every text of the A4 documents is set with the documents' line spacing
// (InvoiceA4::kLineHeight) unless the options give their own.
pdf::W docText(const QString& content, pdf::TextOpts opts = {});
}  // namespace a4

}  // namespace korval
