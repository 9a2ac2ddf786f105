/*
 * Turns each print request into a job on one worker thread and reports its end on the service's
 * own thread. The print calls capture their arguments by value in a closure and give it to
 * queue(), which hands out the ticket, registers the font and starts the job; the closure drives a
 * DocumentPrinter there and fills a PrintJobResult. Failures and results travel back as queued
 * calls, and announce() closes the job. The ticket and pending counters have no lock, so requests
 * must come from the service's thread, where announce() also runs.
 */
#include "korval_pos/services/printing/print_service.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/log.h"

#include <QMetaObject>

#include <exception>

namespace korval {

namespace {

// A template because the sale outcome and the plain one are unrelated types sharing these three
// field names. Ticket and kind keep their defaults here; queue() sets them after the work returns.
template <class Outcome>
void take(PrintJobResult& result, const Outcome& outcome)
{
    result.printed = outcome.printed;
    result.failure = outcome.failure;
    result.documentPath = outcome.documentPath;
}

// Jobs whose failure the asking screen says itself, rather than a print failure card.
bool printServiceAskerSays(PrintJobResult::Kind kind)
{
    return kind == PrintJobResult::Kind::Test || kind == PrintJobResult::Kind::Labels;
}

PrintFailure notWritten(const std::exception& e)
{
    return {.code = PrintFailure::Code::DocumentNotWritten, .detail = QString::fromUtf8(e.what())};
}

}  // namespace

PrintService::PrintService(PrinterProgram& program, QObject* parent) : QObject(parent), m_program(program)
{
    // One thread is what keeps the jobs in order; with two, a later job could overwrite a document
    // still being printed.
    m_queue.setMaxThreadCount(1);
}

// The delegated constructor binds m_program before ownership moves; moving a unique_ptr leaves the
// object where it is, so the reference stays good. The pointer must not be null, as it is
// dereferenced first.
PrintService::PrintService(std::unique_ptr<PrinterProgram> program, QObject* parent) : PrintService(*program, parent)
{
    m_ownProgram = std::move(program);
}

// Jobs use `this` and m_program, so the wait must come before any member is destroyed.
PrintService::~PrintService() { m_queue.waitForDone(); }

int PrintService::printSale(const Sell& sale, const PrintSetup& setup, const InvoiceOptionsDetails& options,
                            const std::optional<QString>& originalInvoiceNo)
{
    return queue(PrintJobResult::Kind::Sale, setup.font, [sale, setup, options, originalInvoiceNo](DocumentPrinter& printer) {
        const SellPrintOutcome outcome = printer.printSell(sale, setup, options, originalInvoiceNo);
        PrintJobResult result;
        take(result, outcome);
        result.kitchenTickets = outcome.kitchenTickets;
        result.nextOptions = outcome.nextOptions;
        return result;
    });
}

int PrintService::printUnsavedSale(const Sell& sale, const PrintSetup& setup)
{
    return queue(PrintJobResult::Kind::UnsavedSale, setup.font, [sale, setup](DocumentPrinter& printer) {
        PrintJobResult result;
        take(result, printer.printUnsavedSell(sale, setup));
        return result;
    });
}

int PrintService::printPurchase(const Buy& purchase, const PrintSetup& setup)
{
    return queue(PrintJobResult::Kind::Purchase, setup.font, [purchase, setup](DocumentPrinter& printer) {
        PrintJobResult result;
        take(result, printer.printPurchases(purchase, setup));
        return result;
    });
}

int PrintService::printVoucher(const Bond& voucher, const PrintSetup& setup)
{
    return queue(PrintJobResult::Kind::Voucher, setup.font, [voucher, setup](DocumentPrinter& printer) {
        PrintJobResult result;
        take(result, printer.printBond(voucher, setup));
        return result;
    });
}

int PrintService::printFile(const QString& path, const std::vector<PosPrinter>& printers)
{
    return queue(PrintJobResult::Kind::File, {}, [path, printers](DocumentPrinter& printer) {
        PrintJobResult result;
        take(result, printer.printFile(path, printers));
        return result;
    });
}

int PrintService::testPrinter(const PosPrinter& printer, const QByteArray& font)
{
    return queue(PrintJobResult::Kind::Test, font, [printer, font](DocumentPrinter& printing) {
        PrintJobResult result;
        result.printed = printing.testPrinter(printer, font);
        return result;
    });
}

Outcome<int> PrintService::printLabels(const User& actor, const BarcodeLabel& label, const QByteArray& font,
                                       const QString& address)
{
    // All checks run before queue(), so a refusal uses up no ticket and emits no signal.
    if (auto refused = missingRole(actor, {QStringLiteral("inventoryManage")})) return *refused;
    if (label.copies < 1 || label.copies > kMaxLabels) return Refusal{RefusalCode::LabelCountOutOfRange};
    // The dialog's sliders: 2 to 10 cm wide, 1 to 5 cm high (the negation keeps NaN out).
    if (!(label.widthCm >= 2 && label.widthCm <= 10 && label.heightCm >= 1 && label.heightCm <= 5))
        return Refusal{RefusalCode::LabelSizeOutOfRange};
    // Judged by the last list read, so before the first answer every address is refused.
    if (const Outcome<SystemPrinter> printer = m_systemPrinters.listed(address); !printer) return printer.refusal();
    return queue(PrintJobResult::Kind::Labels, font, [label, font, address](DocumentPrinter& printer) {
        const QString path = Invoice80::createBarcode(label, font);
        PrintJobResult result;
        take(result, printer.printBarcodeFile(path, address));
        result.documentPath = path;
        return result;
    });
}

int PrintService::queue(PrintJobResult::Kind kind, const QByteArray& font, Work work)
{
    const int ticket = ++m_lastTicket;
    ++m_pending;
    try {
        // The font registry is not shared between threads safely: the font is known
        // before the queue's thread lays anything out.
        if (!font.isEmpty()) pdf::registerFont(font);
    } catch (const std::exception& e) {
        const PrintJobResult result{.ticket = ticket, .kind = kind, .failure = notWritten(e)};
        // Announced as any other end: after the caller has its ticket.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                if (!printServiceAskerSays(result.kind)) emit failed(*result.failure);
                announce(result);
            },
            Qt::QueuedConnection);
        return ticket;
    }
    m_queue.start([this, ticket, kind, work = std::move(work)] {
        const auto toHere = [this, kind](const PrintFailure& failure) {
            // testPrinter() answers only true or false, so the reason a test failed is known here
            // alone and is logged at once.
            if (kind == PrintJobResult::Kind::Test) {
                logLine(QStringLiteral("[print] Printer test failed: ") + failure.logText());
                return;
            }
            if (printServiceAskerSays(kind)) return;  // logged with the job's end
            QMetaObject::invokeMethod(this, [this, failure] { emit failed(failure); }, Qt::QueuedConnection);
        };
        PrintJobResult result;
        try {
            // Without the guard, a program that throws would land in the catch below and be
            // reported as a document that was not written.
            GuardedPrinterProgram guarded(m_program);
            DocumentPrinter printer(guarded, toHere);
            result = work(printer);
        } catch (const std::exception& e) {
            result.printed = false;
            result.failure = notWritten(e);
            // This exception did not pass through the printer's failure sink, so it is handed on
            // here. Being posted before announce(), `failed` arrives ahead of `finished`.
            toHere(*result.failure);
        }
        // Set last, because the work returned a fresh result whose ticket is 0 and kind is File.
        result.ticket = ticket;
        result.kind = kind;
        QMetaObject::invokeMethod(this, [this, result] { announce(result); }, Qt::QueuedConnection);
    });
    return ticket;
}

void PrintService::announce(const PrintJobResult& result)
{
    // Lowered before the signal, so a slot directly connected to `finished` that asks
    // pendingJobs() after the last job reads 0.
    --m_pending;
    if (result.failure) logLine(QStringLiteral("[print] Printing failed: ") + result.failure->logText());
    emit finished(result);
}

}  // namespace korval
