#pragma once
// The system's printers are its print queues: each has a name to show and the queue name
// that the printing program hands to the spooler ("lp -d"), which is what a printer record
// stores as its address. Asking the system may take seconds (network queues), so the
// list is read off the caller's thread, when a form opens or the user asks again, never
// on a draw; the answer arrives by `answered` on this object's thread.
#include "korval_pos/services/outcome.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace korval {

struct SystemPrinter {
    QString name;
    QString address;

    bool operator==(const SystemPrinter&) const = default;
};

class SystemPrinters : public QObject {
    Q_OBJECT
public:
    // Asks the system; runs on a worker thread. A reader that throws answers an empty
    // list (and the log says why).
    using Reader = std::function<std::vector<SystemPrinter>()>;

    // Without a reader the system lists no printer.
    explicit SystemPrinters(Reader reader = {}, QObject* parent = nullptr);
    ~SystemPrinters() override;

    // Takes effect at the next read.
    void setReader(Reader reader);
    // A fixed list answered after `delayMs` (tests and benchmarks stand in for the system).
    static Reader fixed(std::vector<SystemPrinter> printers, int delayMs = 0);

    // Reads the list again. Asked during a read, it reads once more after that one, so
    // the last answer is never older than the last ask.
    void refresh();
    bool isReading() const { return m_reading; }
    // Whether any read has answered yet; before that the list is empty.
    bool isLoaded() const { return m_loaded; }
    // As the last read answered, in the system's order.
    const std::vector<SystemPrinter>& printers() const { return m_printers; }
    // The listed printer with exactly this address. PrinterAddressNotListed for an empty
    // address, a queue the system no longer lists, or while no read has answered: only a
    // listed queue is stored or printed to.
    Outcome<SystemPrinter> listed(const QString& address) const;

signals:
    void answered();

private:
    void startRead();
    void takeAnswer();

    Reader m_reader;
    std::vector<SystemPrinter> m_printers;
    QFutureWatcher<std::vector<SystemPrinter>>* m_watcher;
    bool m_reading = false;
    bool m_again = false;
    bool m_loaded = false;
};

}  // namespace korval
