/*
 * Writes sales, purchases and vouchers as documents and hands them to the printer program,
 * reporting what goes wrong as values instead of exceptions. A print method checks what it needs,
 * lets a layout write the file, then sends that file to the primary printer through run().
 * Failures pass through fail(), which tells the sink and returns the same value for the outcome.
 * Only a sale goes further: once its invoice is printed, it may send kitchen tickets and work out
 * the next order number, which the caller receives in the outcome.
 */
#include "korval_pos/services/printing/document_printer.h"

#include "korval_pos/services/helpers/value_rules.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/printer_test_page.h"
#include "korval_shared/utils/log.h"

#include <QDir>
#include <QFile>

#include <exception>

namespace korval {

namespace {

// Translates a run that did not succeed. A missing or unstarted program names no printer, since
// none was reached; the exit code is passed on only for Failed. Printed falls through to an empty
// failure, so callers test ok() first.
PrintFailure runFailure(const PrintRun& run, const QString& printerName)
{
    using Code = PrintFailure::Code;
    switch (run.outcome) {
    case PrintRun::Outcome::Printed: break;
    case PrintRun::Outcome::Missing: return {.code = Code::ProgramMissing, .detail = run.output};
    case PrintRun::Outcome::NotStarted: return {.code = Code::ProgramNotStarted, .detail = run.output};
    case PrintRun::Outcome::TimedOut: return {.code = Code::PrinterTimedOut, .printer = printerName};
    case PrintRun::Outcome::Crashed: return {.code = Code::ProgramCrashed, .printer = printerName, .detail = run.output};
    case PrintRun::Outcome::Failed:
        return {.code = Code::PrinterFailed, .printer = printerName, .exitCode = run.exitCode, .detail = run.output};
    }
    return {};
}

const PrintFailure kNoShop{.code = PrintFailure::Code::NoShop};
const PrintFailure kNoPrimary{.code = PrintFailure::Code::NoPrimaryPrinter};
const PrintFailure kNoA4Layout{.code = PrintFailure::Code::NoA4Layout};

PrintFailure documentFailure(const std::exception& e)
{
    return {.code = PrintFailure::Code::DocumentNotWritten, .detail = QString::fromUtf8(e.what())};
}

// Categories in the order they first appear among the lines, each with its lines.
std::vector<std::pair<QString, std::vector<SellItem>>> linesByCategory(const Sell& sale)
{
    std::vector<std::pair<QString, std::vector<SellItem>>> groups;
    for (const SellItem& line : sale.items) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == line.category; });
        // Lines of categories A, B, A become two groups, A with the first and third line and B
        // with the second, so each category later gets a single ticket.
        if (it == groups.end()) groups.push_back({line.category, {line}});
        else it->second.push_back(line);
    }
    return groups;
}

void removeFile(const QString& path)
{
    if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace

// The program is held by reference and must outlive this object. The sink may be empty, as fail()
// tests it before calling.
DocumentPrinter::DocumentPrinter(PrinterProgram& program, FailureSink onFailure)
    : m_program(program),
      m_onFailure(std::move(onFailure)),
      m_a4SellLayout(InvoiceA4::createSell),
      m_a4BuyLayout([](const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo) {
          return InvoiceA4::createBuy(purchase, shop, logo);
      }),
      m_a4BondLayout(InvoiceA4::createBond)
{
}

// The first printer marked primary wins if several are; the result is a copy, independent of the
// list.
std::optional<PosPrinter> DocumentPrinter::primaryPrinter(const std::vector<PosPrinter>& printers)
{
    for (const PosPrinter& p : printers)
        if (p.isPrimary) return p;
    return std::nullopt;
}

PrintFailure DocumentPrinter::fail(PrintFailure failure)
{
    if (m_onFailure) m_onFailure(failure);
    return failure;
}

// Reports a failure through fail() itself, so callers only store what comes back; calling fail()
// on it again would tell the sink twice. The name serves the failure's text, while the address
// decides where the document goes.
std::optional<PrintFailure> DocumentPrinter::run(const QString& path, const QString& address, const QString& printerName)
{
    const PrintRun result = m_program.print(path, address);
    if (result.ok()) return std::nullopt;
    return fail(runFailure(result, printerName));
}

SellPrintOutcome DocumentPrinter::printSell(const Sell& sale, const PrintSetup& setup, const InvoiceOptionsDetails& options,
                                           const std::optional<QString>& originalInvoiceNo)
{
    SellPrintOutcome outcome;
    if (!setup.shop) {
        outcome.failure = fail(kNoShop);
        return outcome;
    }
    const std::optional<PosPrinter> primary = primaryPrinter(setup.printers);
    // With order numbers off the invoice carries none, and further down no kitchen tickets are
    // printed either.
    const std::optional<int> orderNo = options.orderNoEnabled ? std::optional<int>(options.orderNoCounter) : std::nullopt;

    try {
        // Any type other than "A4", and also having no primary printer at all, leads to the 80
        // layout, so a document exists in both cases.
        if (primary && primary->type == QLatin1String("A4")) {
            if (!m_a4SellLayout) {
                outcome.failure = fail(kNoA4Layout);
                return outcome;
            }
            outcome.documentPath = m_a4SellLayout(*setup.shop, setup.font, setup.logo, sale, orderNo, originalInvoiceNo);
        } else {
            outcome.documentPath =
                Invoice80::createSell(setup.currency, *setup.shop, setup.font, setup.logo, sale, orderNo, originalInvoiceNo);
        }
    } catch (const std::exception& e) {
        outcome.failure = fail(documentFailure(e));
        return outcome;
    }

    // The document stays written (it can be shown again); without a primary printer
    // nothing is printed and the counter stays.
    if (!primary) {
        outcome.failure = fail(kNoPrimary);
        return outcome;
    }
    if (const auto failure = run(outcome.documentPath, primary->address, primary->name)) {
        outcome.failure = failure;
        return outcome;
    }
    // Set before the kitchen tickets: a ticket that cannot be written leaves a failure beside
    // printed = true, and nextOptions stays unset.
    outcome.printed = true;

    if (options.orderNoEnabled) {
        try {
            // Uses the same counter value as the invoice, so the tickets and the customer's copy
            // show one number.
            outcome.kitchenTickets = printKitchenOrders(sale, setup, options.orderNoCounter);
        } catch (const std::exception& e) {
            outcome.failure = fail(documentFailure(e));
            return outcome;
        }
        InvoiceOptionsDetails next = options;
        // Nine digits, as the settings hold it: the last is followed by the first.
        next.orderNoCounter = options.orderNoCounter >= ValueRules::kMaxCounter ? 1 : options.orderNoCounter + 1;
        // Nothing is stored here; the caller has to save these options, or the next sale gets the
        // same number. With a counter of 41 the invoice shows 41 and this holds 42.
        outcome.nextOptions = next;
    }
    return outcome;
}

// Writes one ticket per category and sends it to every printer that lists the category. The result
// counts successful prints, not tickets: a grill category on two printers and a bar category on
// none give one ticket and a result of 2. The shop must be present, which printSell has checked
// before. An exception from the layout ends the loop, so later categories get no ticket.
int DocumentPrinter::printKitchenOrders(const Sell& sale, const PrintSetup& setup, int orderNo)
{
    int handedOver = 0;
    for (const auto& [category, lines] : linesByCategory(sale)) {
        // Lines without a category belong to no kitchen.
        if (category.isEmpty()) continue;
        std::vector<const PosPrinter*> kitchen;
        for (const PosPrinter& p : setup.printers)
            if (p.categories.contains(category)) kitchen.push_back(&p);
        if (kitchen.empty()) continue;

        // A category without a known name is printed under its own key.
        const KitchenGroup group{setup.categoryNames.value(category, category), lines};
        const QString ticket = Invoice80::createKitchenOrder(sale.customerName, *setup.shop, setup.font, {group}, orderNo);
        for (const PosPrinter* printer : kitchen) {
            const PrintRun result = m_program.print(ticket, printer->address);
            if (result.ok()) {
                ++handedOver;
                continue;
            }
            // A printer that fails does not stop the others. The failure goes to the log and the
            // sink but not into the sale's outcome, where it shows only as a lower count.
            const PrintFailure failure = runFailure(result, printer->name);
            logLine(QStringLiteral("Failed to print to printer ") + printer->name + QStringLiteral(": ") + failure.logText());
            fail(failure);
        }
        // Removed only after the last printer has had it, since they all print the same file;
        // print() must therefore be finished with the file when it returns.
        removeFile(ticket);
    }
    return handedOver;
}

// Expects documentPath to be filled in already, and sets either printed or failure, never both.
void DocumentPrinter::printOnPrimary(PrintOutcome& outcome, const std::optional<PosPrinter>& primary)
{
    if (!primary) {
        outcome.failure = fail(kNoPrimary);
        return;
    }
    if (const auto failure = run(outcome.documentPath, primary->address, primary->name)) outcome.failure = failure;
    else outcome.printed = true;
}

// Uses the 80 layout whatever the primary printer's type, and touches neither order numbers nor
// kitchen tickets. The document is written before the printer is looked up, so its path is
// returned even when there is no primary.
PrintOutcome DocumentPrinter::printUnsavedSell(const Sell& sale, const PrintSetup& setup)
{
    PrintOutcome outcome;
    if (!setup.shop) {
        outcome.failure = fail(kNoShop);
        return outcome;
    }
    try {
        outcome.documentPath = Invoice80::createUnsavedSell(setup.currency, *setup.shop, setup.font, setup.logo, sale);
    } catch (const std::exception& e) {
        outcome.failure = fail(documentFailure(e));
        return outcome;
    }
    printOnPrimary(outcome, primaryPrinter(setup.printers));
    return outcome;
}

PrintOutcome DocumentPrinter::printPurchases(const Buy& purchase, const PrintSetup& setup)
{
    PrintOutcome outcome;
    if (!setup.shop) {
        outcome.failure = fail(kNoShop);
        return outcome;
    }
    // Looked up before writing because its type picks the layout; a missing primary is reported
    // only after the 80 document is written.
    const std::optional<PosPrinter> primary = primaryPrinter(setup.printers);
    try {
        if (primary && primary->type == QLatin1String("A4")) {
            if (!m_a4BuyLayout) {
                outcome.failure = fail(kNoA4Layout);
                return outcome;
            }
            outcome.documentPath = m_a4BuyLayout(purchase, *setup.shop, setup.logo);
        } else {
            outcome.documentPath = Invoice80::createBuy(purchase, setup.currency, *setup.shop, setup.font, setup.logo);
        }
    } catch (const std::exception& e) {
        outcome.failure = fail(documentFailure(e));
        return outcome;
    }
    printOnPrimary(outcome, primary);
    return outcome;
}

PrintOutcome DocumentPrinter::printBond(const Bond& voucher, const PrintSetup& setup)
{
    PrintOutcome outcome;
    if (!setup.shop) {
        outcome.failure = fail(kNoShop);
        return outcome;
    }
    // Nothing is written without a printer to send it to; the user still learns why
    // the voucher did not come out.
    const std::optional<PosPrinter> primary = primaryPrinter(setup.printers);
    if (!primary) {
        outcome.failure = fail(kNoPrimary);
        return outcome;
    }
    // Vouchers have just this one layout, used for a primary printer of any type.
    if (!m_a4BondLayout) {
        outcome.failure = fail(kNoA4Layout);
        return outcome;
    }
    try {
        outcome.documentPath = m_a4BondLayout(voucher, *setup.shop, voucher.fromName, setup.logo, voucher.toName);
    } catch (const std::exception& e) {
        outcome.failure = fail(documentFailure(e));
        return outcome;
    }
    printOnPrimary(outcome, primary);
    return outcome;
}

// Sends a document that already exists, so no shop or layout is needed; the path is passed on
// unchecked.
PrintOutcome DocumentPrinter::printFile(const QString& path, const std::vector<PosPrinter>& printers)
{
    PrintOutcome outcome;
    outcome.documentPath = path;
    printOnPrimary(outcome, primaryPrinter(printers));
    return outcome;
}

// Goes to the given address instead of the primary printer. No printer name is known here, so the
// address stands in for it in a failure.
PrintOutcome DocumentPrinter::printBarcodeFile(const QString& path, const QString& address)
{
    PrintOutcome outcome;
    if (const auto failure = run(path, address, address)) outcome.failure = failure;
    else outcome.printed = true;
    return outcome;
}

bool DocumentPrinter::testPrinter(const PosPrinter& printer, const QByteArray& font)
{
    // The generated id keeps two tests from writing to the same file.
    const QString path = QDir::temp().filePath(QStringLiteral("printer-test-") + BsonId::generate() + QStringLiteral(".pdf"));
    try {
        writePrinterTestPage(printer, font, path);
    } catch (const std::exception& e) {
        fail(documentFailure(e));
        return false;
    }
    // The caller learns only yes or no; the reason reaches the sink through run(). The page is
    // deleted afterwards whether or not it printed.
    const bool ok = !run(path, printer.address, printer.name);
    removeFile(path);
    return ok;
}

}  // namespace korval
