#pragma once
// The one queue every printed document goes through: receipts, purchase documents,
// vouchers and files shown in a preview. Jobs run one at a time on a thread of their own (documents
// share their file names and the program one printer's queue), in the order queued, and
// never block the caller. Each job ends with `finished`, and every failure met on the
// way, kitchen tickets' included, is also announced by `failed`; both arrive on the
// service's thread. The service words nothing: the shell turns a failure into a card.
#include "korval_pos/services/printing/document_printer.h"
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/printing/system_printers.h"
#include "korval_shared/models/print_failure.h"

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace korval {

struct BarcodeLabel;
struct User;

struct PrintJobResult {
    enum class Kind { Sale, UnsavedSale, Purchase, Voucher, File, Test, Labels };
    int ticket = 0;  // as the queueing call returned it
    Kind kind = Kind::File;
    bool printed = false;  // the primary printer (a test: the printer tested) took the document
    QString documentPath;  // the document written, if any
    std::optional<PrintFailure> failure;  // the document's own; none when printed
    int kitchenTickets = 0;
    // A sale printed with order numbers on: the options with the counter one higher.
    std::optional<InvoiceOptionsDetails> nextOptions;
};

class PrintService : public QObject {
    Q_OBJECT
public:
    // The program must outlive the service.
    explicit PrintService(PrinterProgram& program, QObject* parent = nullptr);
    // Over a program of its own, kept until the last job has ended.
    explicit PrintService(std::unique_ptr<PrinterProgram> program, QObject* parent = nullptr);
    // Waits for the jobs still queued; their ends are no longer announced.
    ~PrintService() override;

    // Each queues one job and returns its ticket. The setup's font is registered here,
    // on the caller's thread, before any job lays a document out.
    int printSale(const Sell& sale, const PrintSetup& setup, const InvoiceOptionsDetails& options,
                  const std::optional<QString>& originalInvoiceNo = std::nullopt);
    int printUnsavedSale(const Sell& sale, const PrintSetup& setup);
    int printPurchase(const Buy& purchase, const PrintSetup& setup);
    // A voucher on A4; a stored entry's, so its failures leave the entry as it is.
    int printVoucher(const Bond& voucher, const PrintSetup& setup);
    int printFile(const QString& path, const std::vector<PosPrinter>& printers);
    // A test page on this printer, in its paper size. Its failure is only logged: the
    // asking screen says whether the printer took it.
    int testPrinter(const PosPrinter& printer, const QByteArray& font);
    // Barcode labels ("barcode.pdf") on the system printer with this address, for an
    // acting user holding "inventoryManage"; refused, nothing queued, without the role
    // (MissingRole), for a count outside 1 to 999 (LabelCountOutOfRange), a label
    // outside 2 to 10 cm wide or 1 to 5 cm high (LabelSizeOutOfRange) or an address
    // the system does not list (PrinterAddressNotListed). A label too small for its
    // barcode fails before any file is written. Failures are not shown as print failure
    // cards: the asking dialog says them.
    Outcome<int> printLabels(const User& actor, const BarcodeLabel& label, const QByteArray& font, const QString& address);

    static constexpr int kMaxLabels = 999;

    // The printers the system offers to print to.
    SystemPrinters& systemPrinters() { return m_systemPrinters; }

    // Jobs queued whose end has not been announced yet.
    int pendingJobs() const { return m_pending; }

signals:
    void finished(const PrintJobResult& result);
    void failed(const PrintFailure& failure);

private:
    using Work = std::function<PrintJobResult(DocumentPrinter&)>;
    int queue(PrintJobResult::Kind kind, const QByteArray& font, Work work);
    void announce(const PrintJobResult& result);

    PrinterProgram& m_program;
    std::unique_ptr<PrinterProgram> m_ownProgram;
    int m_pending = 0;
    int m_lastTicket = 0;
    QThreadPool m_queue;
    SystemPrinters m_systemPrinters;
};

}  // namespace korval
