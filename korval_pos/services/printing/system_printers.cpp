/*
 * Reads the list of printers on a worker thread and keeps the last answer for lookups. refresh()
 * starts a read, the watcher brings its end back to this object's thread, and takeAnswer() stores
 * the list and emits `answered`. The flags have no lock, so refresh() must be called on that same
 * thread.
 */
#include "korval_pos/services/printing/system_printers.h"

#include "korval_shared/utils/log.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace korval {

SystemPrinters::SystemPrinters(Reader reader, QObject* parent)
    : QObject(parent), m_reader(std::move(reader)), m_watcher(new QFutureWatcher<std::vector<SystemPrinter>>(this))
{
    connect(m_watcher, &QFutureWatcherBase::finished, this, &SystemPrinters::takeAnswer);
}

// A read still running finishes on its own thread; its answer goes nowhere.
SystemPrinters::~SystemPrinters() = default;

void SystemPrinters::setReader(Reader reader) { m_reader = std::move(reader); }

SystemPrinters::Reader SystemPrinters::fixed(std::vector<SystemPrinter> printers, int delayMs)
{
    return [printers = std::move(printers), delayMs] {
        if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
        return printers;
    };
}

void SystemPrinters::refresh()
{
    // However many calls arrive during a read, one flag stands for them: three calls lead to one
    // further read.
    if (m_reading) {
        m_again = true;
        return;
    }
    startRead();
}

void SystemPrinters::startRead()
{
    m_reading = true;
    m_again = false;
    // The worker gets its own copy of the reader, so setReader() during a read cannot disturb it.
    m_watcher->setFuture(QtConcurrent::run([reader = m_reader]() -> std::vector<SystemPrinter> {
        if (!reader) return {};
        try {
            return reader();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[printers] Reading the system's printers failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            logLine(QStringLiteral("[printers] Reading the system's printers failed"));
        }
        return {};
    }));
}

void SystemPrinters::takeAnswer()
{
    m_printers = m_watcher->result();
    m_loaded = true;
    m_reading = false;
    // The result is taken above before this replaces the watched future. `answered` then goes out
    // with isReading() still true if another read has begun.
    if (m_again) startRead();
    emit answered();
}

Outcome<SystemPrinter> SystemPrinters::listed(const QString& address) const
{
    if (!address.isEmpty())
        for (const SystemPrinter& printer : m_printers)
            if (printer.address == address) return printer;
    return Refusal{RefusalCode::PrinterAddressNotListed};
}

}  // namespace korval
