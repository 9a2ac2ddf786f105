/*
 * Builds the connection and the helpers that the history reads use away from the UI thread. A
 * Reader holds only a path until its first read, then creates one Open: a read-only database with
 * the helpers wired over it. Reader::read calls helpers() with its mutex held, which is why the
 * lazy opening takes no lock itself.
 */
#include "korval_pos/services/helpers/history_reads.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/journal_list_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/sqlite_database.h"

#include <QCoreApplication>

namespace korval {

// The field order is the construction order: the database comes first and each helper follows
// those it takes, as sales follows ledger, counters, stock and journal. Moving a field up would
// hand out a reference to an object not yet built.
struct HistoryReads::Reader::Open {
    explicit Open(const QString& path)
        : database(SqliteDatabase::openReadOnly(path)),
          ledger(*database, nullptr),
          devices(*database, nullptr),
          counters(*database, devices),
          movements(*database, nullptr),
          stock(*database, nullptr, movements),
          journal(*database, nullptr, ledger, counters),
          bonds(*database, nullptr, ledger, counters),
          sales(*database, nullptr, ledger, counters, stock, journal),
          purchases(*database, nullptr, ledger, counters, stock, movements, bonds),
          sessions(*database, nullptr, sales),
          journalList(*database),
          helpers{sales, purchases, sessions, journalList, movements}
    {
    }
    std::unique_ptr<SqliteDatabase> database;
    Ledger ledger;
    DeviceHelper devices;
    DocumentCounters counters;
    StockMovementHelper movements;
    StockLedger stock;
    JournalEntryHelper journal;
    BondHelper bonds;
    SalesHelper sales;
    PurchaseHelper purchases;
    SessionHelper sessions;
    JournalListHelper journalList;
    // Refers to the fields above, so an Open must stay where it was built; the Reader keeps it
    // behind a unique_ptr.
    HistoryHelpers helpers;
};

HistoryReads::Reader::Reader(QString path) : m_path(std::move(path)) {}

// Defined here because destroying the unique_ptr needs the full definition of Open, which the
// header only declares.
HistoryReads::Reader::~Reader() = default;

HistoryHelpers& HistoryReads::Reader::helpers()
{
    // When opening throws, m_open stays empty and the next read tries again.
    if (!m_open) m_open = std::make_unique<Open>(m_path);
    return m_open->helpers;
}

HistoryReads::HistoryReads(const QString& path)
{
    // A second connection to ":memory:" would see a different, empty database, so such a path gets
    // no Reader and read() runs at once on the caller's thread.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && QCoreApplication::instance() != nullptr)
        m_reader = std::make_shared<Reader>(path);
}

std::shared_ptr<HistoryReads> HistoryReads::of(const DataAccessHelper& helper)
{
    // The constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<HistoryReads>(new HistoryReads(helper.database().path()));
}

}  // namespace korval
