#pragma once
// The pages of the lists that grow with the shop's history (sales, purchases, sessions,
// journal entries, stock movements) with the count of all that match, read off the UI
// thread: over a long history a search's first letters count for longer than a frame.
// The reads run one at a time on a read-only connection of their own to the shop's file
// (they see what was committed) and answer on the UI thread; a read a newer one has
// overtaken before it began reads nothing, and no answer comes once the reads are let
// go. A database without a file (in memory) is read on the UI thread at once.
#include "korval_pos/services/off_thread_read.h"

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace korval {

class DataAccessHelper;
class JournalEntryHelper;
class JournalListHelper;
class PurchaseHelper;
class SalesHelper;
class SessionHelper;
class StockMovementHelper;

// The helpers over the reads' connection; they only read there, so they announce nothing.
// A list's page keys stay with its helper from one page to the next.
struct HistoryHelpers {
    SalesHelper& sales;
    PurchaseHelper& purchases;
    SessionHelper& sessions;
    JournalListHelper& journal;
    StockMovementHelper& movements;
};

class HistoryReads {
public:
    template <class Page>
    using Done = std::function<void(std::optional<Page> page, const QString& failure)>;

    // Over the file the helper's database is open on.
    static std::shared_ptr<HistoryReads> of(const DataAccessHelper& helper);

    // `there` reads with the reads' helpers on a worker thread; `here` is the same read
    // through the caller's own helpers, for a database without a file.
    template <class Page, class Here, class There>
    void read(Here here, There there, Done<Page> done) const
    {
        if (!m_reader) {
            std::optional<Page> page;
            QString failure;
            try {
                page.emplace(here());
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            done(std::move(page), failure);
            return;
        }
        const quint64 mine = ++*m_asked;
        readOffUiThread<Page>(
            m_alive,
            [reader = m_reader, asked = m_asked, mine, there = std::move(there)] {
                // Overtaken before it began, or while it waited for the one before: the
                // list shows only the newest answer.
                return reader->read([&](HistoryHelpers& on) { return asked->load() == mine ? there(on) : Page{}; });
            },
            std::move(done));
    }

private:
    explicit HistoryReads(const QString& path);

    class Reader {
    public:
        explicit Reader(QString path);
        ~Reader();
        // Opened on first use; one read at a time. Throws when the file cannot be opened.
        template <class Read>
        auto read(Read&& reading)
        {
            const std::lock_guard lock(m_use);
            return reading(helpers());
        }

    private:
        HistoryHelpers& helpers();
        struct Open;
        QString m_path;
        std::mutex m_use;
        std::unique_ptr<Open> m_open;
    };

    std::shared_ptr<Reader> m_reader;  // none: read on the caller's thread
    std::shared_ptr<std::atomic<quint64>> m_asked = std::make_shared<std::atomic<quint64>>(0);
    // Held only here: a read's answer is dropped once it is gone.
    std::shared_ptr<const void> m_alive = std::make_shared<char>();
};

}  // namespace korval
