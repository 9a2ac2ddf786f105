#pragma once
// The document counters of the device record: sales (with returns and notes),
// purchases (with returns), vouchers and journal entries take their nine-digit numbers
// from them. Each counter holds the last number used; the next one follows it and
// "999999999" is followed by "000000001".
//
// The numbers come from the stored device row, so that one transaction can number
// several documents. A counter moves only when the document that took its number commits.
#include <QString>

#include <initializer_list>

namespace korval {

class DeviceHelper;
class SqliteDatabase;
struct Device;

class DocumentCounters {
public:
    enum class Counter { Sell, Buy, Bond, JournalEntry };

    DocumentCounters(SqliteDatabase& database, DeviceHelper& devices);

    // The next number as nine digits; nothing is stored. A getter needs the device
    // record, and a sale, purchase or voucher counter that is not a decimal number
    // throws; the journal counter reads such a text as 0 and follows the voucher
    // counter while it is empty.
    QString getCurrentSellNo() const;
    QString getCurrentBuyNo() const;
    QString getCurrentBondNo() const;
    QString getCurrentJournalEntryNo() const;

    // The numbers one document takes, one per counter it asked for.
    struct Numbers {
        QString sell;
        QString buy;
        QString bond;
        QString journalEntry;
    };

    // The last numbers known to have been given (the file's record, kept beside it): each
    // stored counter below its own is raised to it, in one transaction, so that a file put
    // back from an older copy never gives a number twice. Counters left empty or not a
    // number in `least` are left alone. True when one was raised; false without a device
    // record.
    bool raiseTo(const Numbers& least);

private:
    // Numbers are given only to the document writers, which checked their user.
    friend class BondHelper;
    friend class JournalEntryHelper;
    friend class ProductionHelper;
    friend class PurchaseHelper;
    friend class SalesHelper;
    friend struct DocumentCounterRawWrites;  // its own tests

    // Store the next number of one counter; without a device record nothing happens.
    void increaseSell() { increase(Counter::Sell); }
    void increaseBuy() { increase(Counter::Buy); }
    void increaseBond() { increase(Counter::Bond); }
    void increaseJournalEntry() { increase(Counter::JournalEntry); }

    // The numbers a document takes: for each counter asked, in order, its next number,
    // all stored with one write of the device row (announced through onDeviceUpdated).
    // Call it inside the document's transaction. Throws, storing nothing, without a
    // device record or on a counter that cannot be read.
    Numbers take(std::initializer_list<Counter> counters);

    void increase(Counter counter);
    // The stored row; a programming error before pairing.
    Device current() const;

    SqliteDatabase& m_database;
    DeviceHelper& m_devices;
};

}  // namespace korval
