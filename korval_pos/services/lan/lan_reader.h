#pragma once
// The LAN server's read-only connection to the shop's file, with the helpers its reads
// use: peers' reads of the catalogue run on it beside the UI thread, so that a large
// menu or catalogue holds neither the primary's screen nor the other peers. Opened on
// first use; one caller at a time (read takes the lock). It sees what was committed.
#include <QString>

#include <memory>
#include <mutex>

namespace korval {

class CategoryHelper;
class FeeDefinitionHelper;
class ItemHelper;
class SqliteDatabase;
class UnitHelper;

class LanReader {
public:
    explicit LanReader(QString path);
    ~LanReader();
    LanReader(const LanReader&) = delete;
    LanReader& operator=(const LanReader&) = delete;

    struct Helpers;
    // Runs the read with the helpers over the reader connection. Throws when the file
    // cannot be opened.
    template <class Read>
    auto read(Read&& reading)
    {
        const std::lock_guard lock(m_use);
        return reading(helpers());
    }

private:
    Helpers& helpers();

    QString m_path;
    std::mutex m_use;
    std::shared_ptr<Helpers> m_helpers;  // the connection and helpers behind them
};

struct LanReader::Helpers {
    SqliteDatabase& database;
    ItemHelper& items;
    CategoryHelper& categories;
    UnitHelper& units;
    FeeDefinitionHelper& fees;
};

}  // namespace korval
