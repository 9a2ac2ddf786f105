/*
 * Stores, reads and deletes price previews on top of the per-day numbering and header-with-lines
 * writes of the base class. The constructor names the tables, the number prefix and the role, and
 * the other methods take them from there. Reads load the header rows first and then attach their
 * lines. Writes check the role, then turn exceptions into a logged refusal, so a database error
 * does not reach the caller.
 */
#include "korval_pos/services/helpers/sales/price_preview_helper.h"

#include "korval_shared/utils/log.h"

namespace korval {

// The base class puts these names into its SQL, so they must match the schema; "sell" is the role
// that refusedFor asks for in both writes.
PricePreviewHelper::PricePreviewHelper(SqliteDatabase& database)
    : DailyDocumentHelper(database, Tables{
                                        .header = QStringLiteral("price_previews"),
                                        .numberColumn = QStringLiteral("previewNo"),
                                        .lines = QStringLiteral("price_preview_items"),
                                        .parentColumn = QStringLiteral("previewId"),
                                        .prefix = QStringLiteral("PV-"),
                                        .role = QStringLiteral("sell"),
                                    })
{
}

std::vector<PricePreview> PricePreviewHelper::findPreviews(const Filter& filter) const
{
    auto previews = toRecords<PricePreview>(selectRows(tables().header, filter, Page{.orderBy = "createdAt DESC"}));
    // Fills the items of all the previews found, matching each line to its preview through the
    // parent column.
    attachLines(previews, tables().lines, tables().parentColumn, &PricePreview::items, &PricePreviewItem::fromMap);
    return previews;
}

std::optional<PricePreview> PricePreviewHelper::findPreview(const QString& id) const
{
    const auto row = selectById(tables().header, id);
    if (!row) return std::nullopt;
    // attachLines works on a list, so the single preview is wrapped in one and taken out again.
    std::vector<PricePreview> one{PricePreview::fromMap(*row)};
    attachLines(one, tables().lines, tables().parentColumn, &PricePreview::items, &PricePreviewItem::fromMap);
    return one.front();
}

// A forecast for display that reserves nothing: createPreview draws its number afresh, so two
// screens may show the same one until a preview is stored.
QString PricePreviewHelper::getNextPreviewNumber() const { return nextNumber(); }

Outcome<PricePreview> PricePreviewHelper::createPreview(const User& actor, const PricePreview& preview)
{
    if (auto refused = refusedFor(actor)) return *refused;
    try {
        std::vector<Json> lines;
        lines.reserve(preview.items.size());
        for (const PricePreviewItem& line : preview.items) lines.push_back(line.toMap());
        // Spans the insert and the re-read, so what is returned is the state this write produced.
        SqliteDatabase::Transaction tx(database());
        std::optional<PricePreview> stored = findPreview(insertDocument(preview.toMap(), lines));
        tx.commit();
        if (!stored) return Refusal{RefusalCode::RecordMissing};
        return *stored;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error creating preview: ") + QString::fromUtf8(e.what()));
        // An exception leaves the block before tx.commit(), so neither header nor lines are kept,
        // and the error text goes into the refusal.
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

Outcome<Done> PricePreviewHelper::deletePreview(const User& actor, const QString& id)
{
    if (auto refused = refusedFor(actor)) return *refused;
    try {
        removeDocument(id);
        return Done{};
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error deleting preview: ") + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

}  // namespace korval
