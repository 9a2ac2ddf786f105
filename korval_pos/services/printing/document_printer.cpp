#include "korval_pos/services/printing/document_printer.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThreadPool>

#include <exception>

namespace korval {

namespace {

// Alerts follow the active language: English before any view exists, Arabic in a view
// without localisation.
const S& texts()
{
    const UiLanguage lang = ActiveLanguage::current();
    return lang == UiLanguage::Arabic || lang == UiLanguage::NoLocalisation ? S::arabic() : S::english();
}

QString title() { return texts().printingFailed(); }

QString runFailure(const PrintRun& run, const QString& printerName)
{
    switch (run.outcome) {
    case PrintRun::Outcome::Printed: return {};
    case PrintRun::Outcome::Missing:
        return texts().printProgramMissing().arg(run.output);
    case PrintRun::Outcome::NotStarted:
        return texts().printProgramNotStarted().arg(run.output);
    case PrintRun::Outcome::TimedOut:
        return texts().printerTimedOut().arg(printerName);
    case PrintRun::Outcome::Crashed:
        return texts().printProgramCrashed().arg(printerName);
    case PrintRun::Outcome::Failed: {
        QString text = texts().printerFailedWithCode()
                           .arg(printerName)
                           .arg(run.exitCode);
        if (!run.output.isEmpty()) text += QLatin1Char(' ') + run.output;
        return text;
    }
    }
    return {};
}

QString noShop()
{
    return texts().printNoShop();
}

QString noPrimary()
{
    return texts().printNoPrimary();
}

QString documentFailure(const std::exception& e)
{
    return texts().printDocumentNotWritten().arg(QString::fromUtf8(e.what()));
}

// Categories in the order they first appear among the lines, each with its lines.
std::vector<std::pair<QString, std::vector<SellItem>>> linesByCategory(const Sell& sale)
{
    std::vector<std::pair<QString, std::vector<SellItem>>> groups;
    for (const SellItem& line : sale.items) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == line.category; });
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

DocumentPrinter::DocumentPrinter(PrinterProgram& program, AlertSink alert)
    : m_program(program),
      m_alert(std::move(alert)),
      m_a4SellLayout(InvoiceA4::createSell),
      m_a4BuyLayout([](const Buy& purchase, const Device& shop, const std::optional<QByteArray>& logo) {
          return InvoiceA4::createBuy(purchase, shop, logo);
      }),
      m_a4BondLayout(InvoiceA4::createBond)
{
    if (!m_alert) m_alert = [](const MessageData& m, bool isError) { AlertStack::instance().showAlert(m, isError); };
}

std::optional<PosPrinter> DocumentPrinter::primaryPrinter(const std::vector<PosPrinter>& printers)
{
    for (const PosPrinter& p : printers)
        if (p.isPrimary) return p;
    return std::nullopt;
}

QString DocumentPrinter::fail(const QString& message)
{
    m_alert(MessageData{title(), message}, true);
    return message;
}

std::optional<QString> DocumentPrinter::run(const QString& path, const QString& address, const QString& printerName)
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
        outcome.error = fail(noShop());
        return outcome;
    }
    const std::optional<PosPrinter> primary = primaryPrinter(setup.printers);
    const std::optional<int> orderNo = options.orderNoEnabled ? std::optional<int>(options.orderNoCounter) : std::nullopt;

    try {
        if (primary && primary->type == QLatin1String("A4")) {
            if (!m_a4SellLayout) {
                outcome.error = fail(missingLayout());
                return outcome;
            }
            outcome.documentPath = m_a4SellLayout(*setup.shop, setup.font, setup.logo, sale, orderNo, originalInvoiceNo);
        } else {
            outcome.documentPath =
                Invoice80::createSell(setup.currency, *setup.shop, setup.font, setup.logo, sale, orderNo, originalInvoiceNo);
        }
    } catch (const std::exception& e) {
        outcome.error = fail(documentFailure(e));
        return outcome;
    }

    // The document stays written (it can be shown again); without a primary printer
    // nothing is printed and the counter stays.
    if (!primary) {
        outcome.error = fail(noPrimary());
        return outcome;
    }
    if (const auto error = run(outcome.documentPath, primary->address, primary->name)) {
        outcome.error = *error;
        return outcome;
    }
    outcome.printed = true;

    if (options.orderNoEnabled) {
        try {
            outcome.kitchenTickets = printKitchenOrders(sale, setup, options.orderNoCounter);
        } catch (const std::exception& e) {
            outcome.error = fail(documentFailure(e));
            return outcome;
        }
        InvoiceOptionsDetails next = options;
        // Nine digits, as the settings hold it: the last is followed by the first.
        next.orderNoCounter = options.orderNoCounter >= ValueRules::kMaxCounter ? 1 : options.orderNoCounter + 1;
        outcome.nextOptions = next;
    }
    return outcome;
}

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

        const KitchenGroup group{setup.categoryNames.value(category, category), lines};
        const QString ticket = Invoice80::createKitchenOrder(sale.customerName, *setup.shop, setup.font, {group}, orderNo);
        for (const PosPrinter* printer : kitchen) {
            const PrintRun result = m_program.print(ticket, printer->address);
            if (result.ok()) {
                ++handedOver;
                continue;
            }
            const QString error = runFailure(result, printer->name);
            logLine(QStringLiteral("Failed to print to printer ") + printer->name + QStringLiteral(": ") + error);
            fail(error);
        }
        removeFile(ticket);
    }
    return handedOver;
}

QString DocumentPrinter::missingLayout()
{
    return texts().printNoA4Layout();
}

void DocumentPrinter::printOnPrimary(PrintOutcome& outcome, const std::optional<PosPrinter>& primary)
{
    if (!primary) {
        outcome.error = fail(noPrimary());
        return;
    }
    if (const auto error = run(outcome.documentPath, primary->address, primary->name)) outcome.error = *error;
    else outcome.printed = true;
}

PrintOutcome DocumentPrinter::printUnsavedSell(const Sell& sale, const PrintSetup& setup)
{
    PrintOutcome outcome;
    if (!setup.shop) {
        outcome.error = fail(noShop());
        return outcome;
    }
    try {
        outcome.documentPath = Invoice80::createUnsavedSell(setup.currency, *setup.shop, setup.font, setup.logo, sale);
    } catch (const std::exception& e) {
        outcome.error = fail(documentFailure(e));
        return outcome;
    }
    printOnPrimary(outcome, primaryPrinter(setup.printers));
    return outcome;
}

PrintOutcome DocumentPrinter::printPurchases(const Buy& purchase, const PrintSetup& setup)
{
    PrintOutcome outcome;
    if (!setup.shop) {
        outcome.error = fail(noShop());
        return outcome;
    }
    const std::optional<PosPrinter> primary = primaryPrinter(setup.printers);
    try {
        if (primary && primary->type == QLatin1String("A4")) {
            if (!m_a4BuyLayout) {
                outcome.error = fail(missingLayout());
                return outcome;
            }
            outcome.documentPath = m_a4BuyLayout(purchase, *setup.shop, setup.logo);
        } else {
            outcome.documentPath = Invoice80::createBuy(purchase, setup.currency, *setup.shop, setup.font, setup.logo);
        }
    } catch (const std::exception& e) {
        outcome.error = fail(documentFailure(e));
        return outcome;
    }
    printOnPrimary(outcome, primary);
    return outcome;
}

PrintOutcome DocumentPrinter::printBond(const Bond& voucher, const PrintSetup& setup)
{
    PrintOutcome outcome;
    if (!setup.shop) {
        outcome.error = fail(noShop());
        return outcome;
    }
    // Nothing is written without a printer to send it to; the user still learns why
    // the voucher did not come out.
    const std::optional<PosPrinter> primary = primaryPrinter(setup.printers);
    if (!primary) {
        outcome.error = fail(noPrimary());
        return outcome;
    }
    if (!m_a4BondLayout) {
        outcome.error = fail(missingLayout());
        return outcome;
    }
    try {
        outcome.documentPath = m_a4BondLayout(voucher, *setup.shop, voucher.fromName, setup.logo, voucher.toName);
    } catch (const std::exception& e) {
        outcome.error = fail(documentFailure(e));
        return outcome;
    }
    printOnPrimary(outcome, primary);
    return outcome;
}

PrintOutcome DocumentPrinter::printFile(const QString& path, const std::vector<PosPrinter>& printers)
{
    PrintOutcome outcome;
    outcome.documentPath = path;
    printOnPrimary(outcome, primaryPrinter(printers));
    return outcome;
}

void DocumentPrinter::printFileAside(PrinterProgram& program, std::vector<PosPrinter> printers, QString path)
{
    QThreadPool::globalInstance()->start([&program, printers = std::move(printers), path = std::move(path)] {
        const auto toApplication = [](const MessageData& message, bool isError) {
            QMetaObject::invokeMethod(
                qApp, [message, isError] { AlertStack::instance().showAlert(message, isError); }, Qt::QueuedConnection);
        };
        DocumentPrinter printer(program, toApplication);
        printer.printFile(path, printers);
    });
}

PrintOutcome DocumentPrinter::printBarcodeFile(const QString& path, const QString& address)
{
    PrintOutcome outcome;
    if (const auto error = run(path, address, address)) outcome.error = *error;
    else outcome.printed = true;
    return outcome;
}

bool DocumentPrinter::testPrinter(const PosPrinter& printer, const QByteArray& font)
{
    using namespace pdf;
    const QString path = QDir::temp().filePath(QStringLiteral("printer-test-") + BsonId::generate() + QStringLiteral(".pdf"));
    try {
        const TextOpts big{.size = 18, .bold = true, .align = Align::Center, .dir = Dir::Auto};
        const TextOpts small{.size = 12, .align = Align::Center, .dir = Dir::Auto};
        W content = column({.cross = CrossAxis::Center, .spacing = 4},
                           {text(QStringLiteral("Printer test"), big), text(QStringLiteral("اختبار الطابعة"), big),
                            text(printer.name, small), text(printer.address, small),
                            text(Invoice80::dateTimeText(DateTime::now()), small),
                            pdf::rule({.thickness = 1, .band = 8, .color = Qt::black})});
        Document doc(font, QStringLiteral("Printer test"));
        if (printer.type == QLatin1String("A4")) doc.addPage(Page::fixedPage(kA4, Insets::all(40), content, Dir::Ltr));
        else doc.addPage(Invoice80::rollPage(Invoice80::pageBlock({content})));
        doc.save(path);
    } catch (const std::exception& e) {
        fail(documentFailure(e));
        return false;
    }
    const bool ok = !run(path, printer.address, printer.name);
    removeFile(path);
    return ok;
}

}  // namespace korval
