/*
 * Runs a caller's item query on a separate reader off the calling thread, or directly when there
 * is no reader, and hands the outcome to a callback as a result or a failure text. The constructor
 * chooses the route once from the database path, and both public entry points share one template
 * that follows that choice. A direct query calls back before the entry point returns, so callers
 * must cope with both timings.
 */
#include "korval_pos/services/helpers/catalogue/catalogue_reads.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/lan/lan_reader.h"
#include "korval_pos/services/off_thread_read.h"
#include "korval_pos/services/sqlite_database.h"

#include <QCoreApplication>

#include <exception>

namespace korval {

namespace {

template <class Result>
struct CatalogueAnswer {
    std::optional<Result> result;
    QString failure;
};

template <class Result, class Read>
CatalogueAnswer<Result> readingOf(const Read& read, const ItemHelper& items)
{
    try {
        return {read(items), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

// The read on the reader's connection off the UI thread, answered on it while the reads
// that asked still stand; without a reader, at once.
template <class Result, class Read, class Done>
void runCatalogueRead(const std::shared_ptr<LanReader>& reader, const std::weak_ptr<const void>& asker,
                      const ItemHelper& items, Read read, Done done)
{
    if (!reader) {
        CatalogueAnswer<Result> answer = readingOf<Result>(read, items);
        done(std::move(answer.result), answer.failure);
        return;
    }
    // The task holds its own share of the reader, so the connection outlives this object while a
    // read is still running.
    readOffUiThread<Result>(
        asker,
        [reader, read = std::move(read)] {
            // A failing open throws; a failing read too.
            return reader->read([&](LanReader::Helpers& helpers) { return read(helpers.items); });
        },
        std::move(done));
}

}  // namespace

CatalogueReads::CatalogueReads(const ItemHelper& items) : m_items(&items)
{
    const QString path = items.database().path();
    // A second connection to ":memory:" would open a different, empty database, so such a database
    // gets no reader.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && QCoreApplication::instance() != nullptr)
        m_reader = std::make_shared<LanReader>(path);
}

std::shared_ptr<CatalogueReads> CatalogueReads::of(const ItemHelper& items)
{
    // The constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<CatalogueReads>(new CatalogueReads(items));
}

void CatalogueReads::run(Read read, Done done) const
{
    runCatalogueRead<std::vector<Item>>(m_reader, m_alive, *m_items, std::move(read), std::move(done));
}

void CatalogueReads::runPage(PageRead read, PageDone done) const
{
    runCatalogueRead<ListPage<Item>>(m_reader, m_alive, *m_items, std::move(read), std::move(done));
}

}  // namespace korval
