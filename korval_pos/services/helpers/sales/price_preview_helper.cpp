#include "korval_pos/services/helpers/sales/price_preview_helper.h"

#include "korval_shared/utils/log.h"

namespace korval {

PricePreviewHelper::PricePreviewHelper(SqliteDatabase& database)
    : DailyDocumentHelper(database, Tables{
                                        .header = QStringLiteral("price_previews"),
                                        .numberColumn = QStringLiteral("previewNo"),
                                        .lines = QStringLiteral("price_preview_items"),
                                        .parentColumn = QStringLiteral("previewId"),
                                        .prefix = QStringLiteral("PV-"),
                                    })
{
}

std::vector<PricePreview> PricePreviewHelper::findPreviews(const Filter& filter) const
{
    auto previews = toRecords<PricePreview>(selectRows(tables().header, filter, Page{.orderBy = "createdAt DESC"}));
    attachLines(previews, tables().lines, tables().parentColumn, &PricePreview::items, &PricePreviewItem::fromMap);
    return previews;
}

std::optional<PricePreview> PricePreviewHelper::findPreview(const QString& id) const
{
    const auto row = selectById(tables().header, id);
    if (!row) return std::nullopt;
    std::vector<PricePreview> one{PricePreview::fromMap(*row)};
    attachLines(one, tables().lines, tables().parentColumn, &PricePreview::items, &PricePreviewItem::fromMap);
    return one.front();
}

QString PricePreviewHelper::getNextPreviewNumber() const { return nextNumber(); }

std::optional<PricePreview> PricePreviewHelper::createPreview(const PricePreview& preview)
{
    try {
        std::vector<Json> lines;
        lines.reserve(preview.items.size());
        for (const PricePreviewItem& line : preview.items) lines.push_back(line.toMap());
        SqliteDatabase::Transaction tx(database());
        auto stored = findPreview(insertDocument(preview.toMap(), lines));
        tx.commit();
        return stored;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error creating preview: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

bool PricePreviewHelper::deletePreview(const QString& id)
{
    try {
        removeDocument(id);
        return true;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error deleting preview: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace korval
