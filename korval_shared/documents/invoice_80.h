#pragma once
// The 80 mm roll documents (sale and purchase receipts, the kitchen ticket, the shift
// report, purchase orders, price previews) and the barcode labels, with the parts that
// every roll layout shares (bilingual labels, information rows, money rows, rules and the
// page block). Layouts take everything they print as arguments; they never read the
// database, the settings or the app state. Failures (an unusable font, an unwritable
// folder) are thrown to the caller.
#include "korval_shared/models/buy.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/purchase_order.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/sell_item.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/session_utils.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace korval {

// One heading of a kitchen ticket with the lines under it.
struct KitchenGroup {
    QString heading;
    std::vector<SellItem> lines;
};

// What a barcode label shows; one page per copy, each the label's size.
struct BarcodeLabel {
    QString barcode;   // the sale unit's serial number
    QString shopName;
    int copies = 1;
    QString currency;  // only switches the "ج.س" sign after the price on
    double widthCm = 0;
    double heightCm = 0;
    double price = 0;  // 0 leaves the price out
    QString itemName;  // empty leaves the name out
    std::optional<QDate> productionDate;  // the dates print only together
    std::optional<QDate> expiryDate;
};

// A label too small for its barcode: the bars would need modules under 0.25 mm or quiet
// zones beyond the label's edges, or be lower than 5 mm. Carries the smallest label
// that takes the code; the message is in the active language.
class BarcodeLabelTooSmall : public std::invalid_argument {
public:
    BarcodeLabelTooSmall(double minWidthCm, double minHeightCm);
    double minWidthCm;
    double minHeightCm;
};

// One line of a roll item table, as printed: its price × its quantity is its total.
struct RollItemRow {
    QString total;
    QString price;
    QString qty;
    QString item;
};

class Invoice80 {
public:
    static constexpr double kRollWidth = 80 * pdf::kPointsPerMm;  // W
    static constexpr double kMargin = 5 * pdf::kPointsPerMm;
    // The roll's body size: information rows and every amount of a table, one size for
    // all (the page block leaves a 9-digit amount, 999,999,999.99, room at this size in
    // the item table's price and total columns).
    static constexpr double kBodySize = 12;

    // The sale receipt, written to "invoice.pdf" in the application-support folder
    // (replacing it); returns the path. `currency` only switches the "ج.س" sign on.
    // A return, credit note or debit note is titled as such and names the invoice it
    // corrects, `originalInvoiceNo`, which the caller looks up.
    static QString createSell(const QString& currency, const Device& shop, const QByteArray& font,
                              const std::optional<QByteArray>& logo, const Sell& sale,
                              std::optional<int> orderNo = std::nullopt,
                              const std::optional<QString>& originalInvoiceNo = std::nullopt);
    static pdf::Document sellDocument(const QString& currency, const Device& shop, const QByteArray& font,
                                      const std::optional<QByteArray>& logo, const Sell& sale,
                                      std::optional<int> orderNo = std::nullopt,
                                      const std::optional<QString>& originalInvoiceNo = std::nullopt);

    // The receipt of a sale printed without storing it ("Print Only"): marked "Not saved"
    // in both languages, with no invoice number and no QR code; written to "invoice.pdf".
    static QString createUnsavedSell(const QString& currency, const Device& shop, const QByteArray& font,
                                     const std::optional<QByteArray>& logo, const Sell& sale);
    static pdf::Document unsavedSellDocument(const QString& currency, const Device& shop, const QByteArray& font,
                                             const std::optional<QByteArray>& logo, const Sell& sale);

    // The kitchen ticket, written to a new "<record id>.pdf" in the temporary folder;
    // returns the path. The caller removes the file once it is printed.
    static QString createKitchenOrder(const std::optional<QString>& customerName, const Device& shop,
                                      const QByteArray& font, const std::vector<KitchenGroup>& groups,
                                      std::optional<int> orderNo);

    // The purchase receipt, written to "invoice.pdf" (replacing a sale receipt too). A
    // purchase return is titled as one, names the purchase it returns,
    // `originalInvoiceNo` (which the caller looks up), and prints its goods and amounts
    // going back with a minus; the QR code holds the number.
    static QString createBuy(const Buy& purchase, const QString& currency, const Device& shop, const QByteArray& font,
                             const std::optional<QByteArray>& logo,
                             const std::optional<QString>& originalInvoiceNo = std::nullopt);

    // The shift report, written to "session.pdf": the users' takings and the shift's totals.
    static QString createSession(const QString& currency, const Device& shop, const DateTime& finish,
                                 const QByteArray& font, const SessionUtils& summary, const DateTime& start);

    // The purchase order, written to "purchase_order.pdf"; not a tax invoice.
    static QString createPurchaseOrder(const QString& currency, const Device& shop, const QByteArray& font,
                                       const std::optional<QByteArray>& logo, const PurchaseOrder& order);

    // The price preview (quotation), written to "price_preview.pdf"; not a tax invoice.
    static QString createPricePreview(const QString& currency, const Device& shop, const QByteArray& font,
                                      const std::optional<QByteArray>& logo, const PricePreview& preview);

    // The barcode labels, written to "barcode.pdf". The bars are as wide as the label
    // less 25 pt (modules of at least 0.25 mm, quiet zones on the label) and a third of
    // its height; the texts are made smaller, then left out (shop name, dates, item name,
    // price, digits), to fit. Throws before anything is written: std::invalid_argument
    // for an empty barcode or no copies, BarcodeLabelTooSmall for a label too small.
    static QString createBarcode(const BarcodeLabel& label, const QByteArray& font);
    // The label as createBarcode prints it, drawn `pixelsPerPoint` pixels a point on
    // white: what a preview shows. Writes no file; throws as createBarcode.
    static QImage barcodePicture(const BarcodeLabel& label, const QByteArray& font, double pixelsPerPoint);

    // The two label maps; a key a map lacks yields the key itself.
    static QString arabicText(const QString& key);
    static QString englishText(const QString& key);
    // The label key of a sale's payment type ("cash" for anything unknown).
    static QString saleTypeKey(const QString& type);

    // The label key of a sale document's title: a correction says what it is, a sale is
    // a tax invoice when it has a customer tax number (even an empty one).
    static QString titleKey(const Sell& sale);
    // "Original invoice: #000000123" or "الفاتورة الأصلية: #000000123", set in `opts`.
    static pdf::W originalInvoiceLine(const QString& invoiceNo, bool arabic, pdf::TextOpts opts);
    // The two lines of it, English above Arabic, centred (roll documents).
    static pdf::W originalInvoiceBlock(const QString& invoiceNo);

    // 3 -> "3", 2.5 -> "2.5", 2.05 -> "2.05" (receipts).
    static QString quantityText(double qty);
    // 3 -> "3.0", 2.5 -> "2.5" (kitchen tickets, purchase orders, price previews).
    static QString plainQuantityText(double qty);
    // "yyyy/MM/dd hh:mm AM" with Western digits.
    static QString dateTimeText(const DateTime& at);

    // ---- Parts shared by the roll layouts ----
    // What the middle of a side-by-side row holds: a text (right to left when Arabic), a
    // figure (an amount or a time: one line, left to right, so that its sign leads,
    // made smaller when the row is short), or a sum of money (a figure that keeps its
    // size, the labels wrapping beside it).
    enum class Value { Text, Figure, Money };
    // English label at the left, the value in the middle, the Arabic label at the right.
    // A currency text, even an empty one, puts "ج.س" before the value.
    static pdf::W dualTextSideBySide(const QString& key, const QString& value, double size,
                                     const std::optional<QString>& currency = std::nullopt, Value kind = Value::Text);
    // A centred title: the English text, then the Arabic one a point smaller.
    static pdf::W dualTextRow(const QString& key, const QColor& color, double size);
    // A sum of money at its size on one line, "ج.س" before it when `withSign`.
    static pdf::W moneyFigure(double amount, bool withSign, double size);
    // A table heading cell: the key's two texts, boxed.
    static pdf::W headingCell(const QString& key, double size = 12, double sidePadding = 3);
    // The item table: each line's item text across the roll at `itemSize`, its total,
    // price and quantity under it at the body size, under the heading keys name, total,
    // price and invQty.
    static pdf::W itemTable(double headingSize, double itemSize, const std::vector<RollItemRow>& rows);
    // The item table's columns: total, price, quantity.
    static const std::vector<double>& figureColumns();
    // The money rows of a totals block; `fees` are the document's, for the fee rows. A
    // cart discount row is subtracted.
    static std::vector<pdf::TableRow> totalsRows(const DocumentTotals& totals, const QString& currency,
                                                 const std::vector<SellFee>& fees = {});
    // A totals table of money rows; none when it has no rows.
    static pdf::W totalsTable(std::vector<pdf::TableRow> rows);
    // A full-width information row with 1 pt above it; `numeric` as `amount` above.
    static pdf::W infoRow(const QString& key, const QString& value, bool numeric = false);
    // Totals rows with dotted frames: a labelled amount, and one with literal labels
    // ("ج.س" only when the currency text is not empty).
    static pdf::TableRow valPriceDualRow(const QString& key, const QString& currency, double amount);
    static pdf::TableRow valPriceLiteralRow(const QString& arabic, const QString& english, const QString& currency,
                                            double amount);
    static pdf::W rule(double thickness, double band, double length, const QColor& color = QColor(0x8c, 0x8c, 0x8c));
    // The shop logo, a third of the roll high; none without a readable picture.
    static pdf::W logoBlock(const std::optional<QByteArray>& logo);
    // The shop's contacts under their label, in a box 0.85 of the roll wide.
    static pdf::W contactsBlock(const Device& shop);
    // The e-payment and cash rows of a split payment, under the totals.
    static pdf::W paymentSplit(const QString& currency, double ePayment, double cash);
    // Under a return's or debit note's total: what the till paid out or took in and what
    // came off or stays owed on an account (correctionSettlement), each when not 0.
    static pdf::W settlementBlock(const QString& currency, const Sell& document);
    // "Owed by <name>" in either language.
    static QString owedByText(const QString& name, bool arabic);
    // Writes the document to this file of the application-support folder; returns the path.
    static QString save(pdf::Document& doc, const QString& fileName);
    // The centred, white page column of every roll layout.
    static pdf::W pageBlock(std::vector<pdf::W> children);
    static pdf::Page rollPage(pdf::W block);

private:
    static pdf::Document sellReceipt(const QString& currency, const Device& shop, const QByteArray& font,
                                     const std::optional<QByteArray>& logo, const Sell& sale,
                                     std::optional<int> orderNo, const std::optional<QString>& originalInvoiceNo,
                                     bool saved);
};

}  // namespace korval
