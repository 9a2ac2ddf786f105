#pragma once
// The print operations behind the app state: the choice of printer and layout, the run
// of the printing program, the kitchen tickets of a sale and the order-number counter.
// The app state passes what it holds (printers cache, shop record, document font,
// currency sign, logo, selling options, category names); this service keeps nothing
// between calls. Every failure is reported back as a value and handed to the failure
// sink as it happens (the view words it and shows the card); nothing is thrown.
#include "korval_pos/services/printing/printer_program.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/invoice_options_details.h"
#include "korval_shared/models/pos_printer.h"
#include "korval_shared/models/print_failure.h"
#include "korval_shared/models/sell.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

struct PrintSetup {
    std::vector<PosPrinter> printers;  // the printers cache, in its order
    std::optional<Device> shop;
    QByteArray font;
    QString currency;  // only switches the currency sign of the roll receipt on
    std::optional<QByteArray> logo;
    QHash<QString, QString> categoryNames;  // category id -> display name, for ticket headings
};

struct PrintOutcome {
    bool printed = false;
    std::optional<PrintFailure> failure;  // why not, when not printed
    QString documentPath;  // the document written for it, if any
};

struct SellPrintOutcome {
    bool printed = false;  // the receipt reached the primary printer
    std::optional<PrintFailure> failure;  // why not; a kitchen ticket's failure only reaches the sink
    QString documentPath;  // the receipt or invoice written, if any
    int kitchenTickets = 0;  // tickets handed over, counting each printer
    // The options to store once everything was handed over with order numbers on: the
    // counter one higher. None when the counter must stay.
    std::optional<InvoiceOptionsDetails> nextOptions;
};

class DocumentPrinter {
public:
    // Called on the printing thread for each failure, kitchen tickets' included.
    using FailureSink = std::function<void(const PrintFailure&)>;
    // The A4 tax invoice (InvoiceA4::createSell unless replaced): writes the file and
    // returns its path; throws on failure.
    using A4SellLayout = std::function<QString(const Device& shop, const QByteArray& font,
                                               const std::optional<QByteArray>& logo, const Sell& sale,
                                               std::optional<int> orderNo,
                                               const std::optional<QString>& originalInvoiceNo)>;

    explicit DocumentPrinter(PrinterProgram& program, FailureSink onFailure = {});

    // The A4 purchase invoice and the voucher (InvoiceA4's unless replaced): write the
    // file and return its path; throw on failure. Both load their own font.
    using A4BuyLayout = std::function<QString(const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo)>;
    using A4BondLayout = std::function<QString(const Bond& voucher, const Device& shop, const QString& fromName,
                                               const std::optional<QByteArray>& logo, const QString& toName)>;

    void setA4SellLayout(A4SellLayout layout) { m_a4SellLayout = std::move(layout); }
    void setA4BuyLayout(A4BuyLayout layout) { m_a4BuyLayout = std::move(layout); }
    void setA4BondLayout(A4BondLayout layout) { m_a4BondLayout = std::move(layout); }

    // The first printer marked primary, in the given order.
    static std::optional<PosPrinter> primaryPrinter(const std::vector<PosPrinter>& printers);

    // A saved sale on the primary printer (the A4 invoice for an "A4" printer, the roll
    // receipt otherwise); with order numbers on, then its kitchen tickets, one per
    // category, on every printer listing that category. A return or note names the
    // invoice it corrects, `originalInvoiceNo`, which the caller looks up.
    SellPrintOutcome printSell(const Sell& sale, const PrintSetup& setup, const InvoiceOptionsDetails& options,
                               const std::optional<QString>& originalInvoiceNo = std::nullopt);
    // A sale printed without storing it ("Print Only") on the primary printer: always the
    // roll receipt marked "Not saved", with no number, no order number and no tickets.
    PrintOutcome printUnsavedSell(const Sell& sale, const PrintSetup& setup);
    // A saved purchase or purchase return on the primary printer: the A4 purchase invoice
    // for an "A4" printer, the roll receipt otherwise. Without a primary printer the
    // receipt is still written (it can be shown) and the user is told.
    PrintOutcome printPurchases(const Buy& purchase, const PrintSetup& setup);
    // A voucher on the primary printer, always on A4; nothing is written without one.
    PrintOutcome printBond(const Bond& voucher, const PrintSetup& setup);
    // An existing PDF on the primary printer.
    PrintOutcome printFile(const QString& path, const std::vector<PosPrinter>& printers);
    // An existing PDF on the printer with this address (barcode labels).
    PrintOutcome printBarcodeFile(const QString& path, const QString& address);
    // A small test page on the printer, in its paper size; true when the printer took it.
    bool testPrinter(const PosPrinter& printer, const QByteArray& font);

private:
    int printKitchenOrders(const Sell& sale, const PrintSetup& setup, int orderNo);
    // Runs the program; on failure reports it and returns it.
    std::optional<PrintFailure> run(const QString& path, const QString& address, const QString& printerName);
    // Runs the program on the primary printer when there is one; fills the outcome.
    void printOnPrimary(PrintOutcome& outcome, const std::optional<PosPrinter>& primary);
    PrintFailure fail(PrintFailure failure);

    PrinterProgram& m_program;
    FailureSink m_onFailure;
    A4SellLayout m_a4SellLayout;
    A4BuyLayout m_a4BuyLayout;
    A4BondLayout m_a4BondLayout;
};

}  // namespace korval
