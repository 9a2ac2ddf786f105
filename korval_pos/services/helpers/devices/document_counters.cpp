/*
 * Gives out document numbers by reading the stored device row, advancing counters on a copy and
 * writing them back through DeviceHelper::saveCounters. The getters only preview the next number,
 * while take stores what it hands out. No counter is cached here, so a rolled-back document also
 * gives its number back. raiseTo moves counters the other way round, up to a known floor, without
 * handing out a number.
 */
#include "korval_pos/services/helpers/devices/document_counters.h"

#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/device.h"

#include <optional>
#include <stdexcept>

namespace korval {

DocumentCounters::DocumentCounters(SqliteDatabase& database, DeviceHelper& devices)
    : m_database(database), m_devices(devices)
{
}

Device DocumentCounters::current() const
{
    // Counters advanced earlier in this transaction are in the stored row alone.
    if (auto stored = m_devices.getDevice()) return *stored;
    throw std::logic_error("no device record: document numbers are not available");
}

QString DocumentCounters::getCurrentSellNo() const { return nextDocumentNumber(current().currentSell); }
QString DocumentCounters::getCurrentBuyNo() const { return nextDocumentNumber(current().currentBuy); }
QString DocumentCounters::getCurrentBondNo() const { return nextDocumentNumber(current().currentBond); }
QString DocumentCounters::getCurrentJournalEntryNo() const
{
    const Device d = current();
    return nextJournalEntryNumber(d.currentJournalEntry, d.currentBond);
}

DocumentCounters::Numbers DocumentCounters::take(std::initializer_list<Counter> counters)
{
    Device next = current();
    Numbers taken;
    // Each step works on `next`, so order matters: with Bond listed before JournalEntry, the
    // journal step sees the voucher counter already advanced.
    for (const Counter counter : counters) {
        switch (counter) {
        case Counter::Sell:
            next.currentSell = taken.sell = nextDocumentNumber(next.currentSell);
            break;
        case Counter::Buy:
            next.currentBuy = taken.buy = nextDocumentNumber(next.currentBuy);
            break;
        case Counter::Bond:
            next.currentBond = taken.bond = nextDocumentNumber(next.currentBond);
            break;
        case Counter::JournalEntry:
            next.currentJournalEntry = taken.journalEntry =
                nextJournalEntryNumber(next.currentJournalEntry, next.currentBond);
            break;
        }
    }
    m_devices.saveCounters(next);
    return taken;
}

bool DocumentCounters::raiseTo(const Numbers& least)
{
    SqliteDatabase::Transaction tx(m_database);
    const std::optional<Device> stored = m_devices.getDevice();
    if (!stored) return false;
    Device next = *stored;
    bool raised = false;
    // Raises one counter if the floor is a positive number above it. With "000000041" held, a
    // floor of "57" stores "000000057", while a floor of "41" changes nothing. A held text that is
    // not a number gives way to the floor.
    const auto raise = [&raised](QString& counter, const QString& floor) {
        bool known = false;
        const qint64 wanted = floor.toLongLong(&known);
        if (!known || wanted <= 0) return;
        bool ok = false;
        const qint64 held = counter.toLongLong(&ok);
        if (ok && held >= wanted) return;
        counter = QStringLiteral("%1").arg(wanted, 9, 10, QLatin1Char('0'));
        raised = true;
    };
    raise(next.currentSell, least.sell);
    raise(next.currentBuy, least.buy);
    raise(next.currentBond, least.bond);
    raise(next.currentJournalEntry, least.journalEntry);
    // Skipping the write here also avoids a needless stamp and onDeviceUpdated.
    if (!raised) return false;
    m_devices.saveCounters(next);
    tx.commit();
    return true;
}

void DocumentCounters::increase(Counter counter)
{
    // Checked first because take throws when there is no device record, whereas this call must
    // quietly do nothing.
    if (!m_devices.getDevice()) return;
    SqliteDatabase::Transaction tx(m_database);
    take({counter});
    tx.commit();
}

}  // namespace korval
