#pragma once
// The item search of the sell screen done bare: the first `limit` items (in stored order)
// whose Arabic or English name or one of whose barcodes holds the text in any letter
// case, then those items and their units read whole. The matching is the item search
// index's, as the application's: the trigram index for three characters and more, the
// index's stored text for fewer; each read stops at the last item it needs, and the
// units are read by the ids of the items read.
#include "bench/bench_support.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace korval::bench {

class RawItemSearch {
public:
    static constexpr int kMostShown = 20;

    explicit RawItemSearch(sqlite3* db)
        : m_short(db, "SELECT itemRow FROM item_search_text WHERE name LIKE ?1 ESCAPE '\\' OR nameEn LIKE ?1 ESCAPE '\\' "
                      "OR barcodes LIKE ?1 ESCAPE '\\' ORDER BY itemRow LIMIT ?2"),
          m_long(db, "SELECT rowid FROM item_search WHERE item_search MATCH ?1 ORDER BY rowid LIMIT ?2"),
          m_items(db, "SELECT * FROM items WHERE rowid IN (" + placeholders(kMostShown) + ") ORDER BY rowid"),
          m_units(db, "SELECT * FROM item_units WHERE item IN (" + placeholders(kMostShown) + ") ORDER BY rowid"),
          m_id(m_items.column("id"))
    {
    }

    // The items and units read; returns how many items.
    int search(const QString& text, int limit = kMostShown)
    {
        if (limit > kMostShown) throw std::invalid_argument("at most 20 items");
        const bool trigrams = text.toUcs4().size() >= 3;
        Statement& match = trigrams ? m_long : m_short;
        QString pattern = text;
        if (trigrams) {
            pattern.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            pattern = QLatin1Char('"') + pattern + QLatin1Char('"');
        } else {
            pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
        }
        const QByteArray bytes = pattern.toUtf8();
        sqlite3_bind_text(match.stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(match.stmt, 2, limit);
        rows.clear();
        while (sqlite3_step(match.stmt) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(match.stmt, 0));
        sqlite3_reset(match.stmt);
        for (int i = 0; i < kMostShown; ++i) {
            if (i < int(rows.size())) sqlite3_bind_int64(m_items.stmt, i + 1, rows[std::size_t(i)]);
            else sqlite3_bind_null(m_items.stmt, i + 1);
        }
        // The units of the items read, by their ids.
        const std::vector<std::string> ids = m_items.drainKeeping(m_id);
        m_units.bindAll(ids, kMostShown);
        unitsRead = m_units.drain();
        return int(ids.size());
    }

    std::vector<long long> rows;  // of the items found, in order
    int unitsRead = 0;

private:
    Statement m_short, m_long, m_items, m_units;
    int m_id;
};

}  // namespace korval::bench
