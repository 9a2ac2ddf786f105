/*
 * Reads journal entries from rows or cloud documents, writes them as rows and checks that their
 * two sides agree. A row holds no lines, so fromMap takes them from the caller, while fromServer
 * builds them from the nested list and stamps each with the entry's id. The totals are summed from
 * the lines on each call, so they follow any change to them.
 */
#include "korval_shared/models/journal_entry.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

#include <cmath>

namespace korval {

namespace {

// The type given to both readers as the fallback for an entry that names none.
const QString kManual = QStringLiteral("manual");

// A present "date" is read on its own (unreadable text gives now, not createdAt);
// without one the entry is dated when it was created.
DateTime entryDate(const Json& map, const DateTime& createdAt)
{
    return Read::at(map, "date").is_null() ? createdAt : Read::lenientDateTime(map, "date");
}

}  // namespace

JournalEntry JournalEntry::fromMap(const Json& row, const std::vector<JournalEntryLine>& lines)
{
    // Read once and used for both dates. When the reader falls back to now, two separate reads
    // could give an entry whose date differs slightly from its creation time.
    const DateTime createdAt = Read::lenientDateTime(row, "createdAt");
    return JournalEntry{
        .id = Read::optionalText(row, "id"),
        .serialNo = Read::lenientText(row, "serialNo"),
        .createdAt = createdAt,
        .date = entryDate(row, createdAt),
        .type = Read::lenientText(row, "type", kManual),
        .sourceType = Read::optionalText(row, "sourceType"),
        .sourceId = Read::optionalText(row, "sourceId"),
        .user = Read::lenientText(row, "user"),
        .userName = Read::lenientText(row, "userName"),
        .note = Read::optionalText(row, "note"),
        .lines = lines,
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
    };
}

Json JournalEntry::toMap() const
{
    // The lines are left out, so a caller saving an entry has to write them separately.
    Json m = Json::object();
    // An id generated here reaches neither the entry nor its lines' journalEntryId. Whoever stores
    // the lines must take the id from this row.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["serialNo"] = jText(serialNo);
    m["date"] = ss(date.toIso());
    m["type"] = jText(type);
    m["sourceType"] = jText(sourceType);
    m["sourceId"] = jText(sourceId);
    m["user"] = jText(user);
    m["userName"] = jText(userName);
    m["note"] = jText(note);
    m["createdAt"] = ss(createdAt.toIso());
    m["syncStatus"] = syncStatus;
    m["lastModified"] = ss(lastModified.toIso());
    return m;
}

JournalEntry JournalEntry::fromServer(const Json& doc)
{
    const Json& idValue = Read::at(doc, "_id");
    // Without an "_id" the entry has no id, and its lines below get an empty journalEntryId.
    const std::optional<QString> entryId =
        idValue.is_null() ? std::nullopt : std::optional<QString>(Read::textForm(idValue));

    std::vector<JournalEntryLine> lines;
    const Json& lineDocs = Read::at(doc, "lines");
    // A null list means an entry without lines. A wrong shape throws instead of skipping the line,
    // since an entry missing one line would show false totals.
    if (!lineDocs.is_null()) {
        if (!lineDocs.is_array()) throw ConversionError("field \"lines\": expected a list");
        lines.reserve(lineDocs.size());
        for (const Json& lineDoc : lineDocs) {
            if (!lineDoc.is_object()) throw ConversionError("field \"lines\": every line must be a map");
            lines.push_back(JournalEntryLine::fromServerSubdoc(lineDoc, entryId.value_or(QString())));
        }
    }

    const DateTime createdAt = Read::lenientDateTime(doc, "createdAt");
    // The syncStatus is fixed at 1 here and not read from the document, unlike in fromMap.
    return JournalEntry{
        .id = entryId,
        .serialNo = Read::lenientText(doc, "serialNo"),
        .createdAt = createdAt,
        .date = entryDate(doc, createdAt),
        .type = Read::lenientText(doc, "type", kManual),
        .sourceType = Read::optionalText(doc, "sourceType"),
        .sourceId = Read::optionalText(doc, "sourceId"),
        .user = Read::lenientText(doc, "user"),
        .userName = Read::lenientText(doc, "userName"),
        .note = Read::optionalText(doc, "note"),
        .lines = std::move(lines),
        .syncStatus = 1,
        .lastModified = Read::lenientDateTime(doc, "lastModified"),
    };
}

// No lines give 0 on both sides, so an empty entry counts as balanced.
double JournalEntry::totalDebit() const
{
    double sum = 0.0;
    for (const auto& line : lines) sum += line.debit;
    return sum;
}

double JournalEntry::totalCredit() const
{
    double sum = 0.0;
    for (const auto& line : lines) sum += line.credit;
    return sum;
}

bool JournalEntry::isBalanced() const
{
    // Amounts are cents held in binary: 10.01 - 10 comes out as 0.0099999999999998,
    // so a plain "< 0.01" would pass an entry that is one cent off. A difference
    // within binary noise of a cent counts as a cent. NaN is never balanced.
    constexpr double kCent = 0.01;
    constexpr double kNoise = 1e-6;
    const double difference = std::fabs(totalDebit() - totalCredit());
    // The limit works out at 0.009999. Debits of 100.00 against credits of 99.995 differ by 0.005
    // and pass; against 99.99 they differ by about 0.01 and fail.
    return difference < kCent - kNoise;
}

}  // namespace korval
