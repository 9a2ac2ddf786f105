#pragma once
// The preview of a written document whose action prints it on the primary printer.
// Printing goes through the shop's one print queue and is not waited for; a missing
// primary printer or a failed run comes back from the queue as an error card, never as
// a success.
#include <QString>

#include <functional>

namespace korval {

class AppProvider;
class ModalHost;
class PrintService;
class ViewInvoice;

// Queues `file` for the printer that is primary when this is called; returns the ticket.
int printOnPrimary(PrintService& printing, const AppProvider& app, const QString& file);

// Shows `file` with "Print"; `closed` runs when the view closes.
ViewInvoice* openPrintPreview(ModalHost& modals, const AppProvider& app, PrintService& printing, const QString& file,
                              std::function<void()> closed = {});

}  // namespace korval
