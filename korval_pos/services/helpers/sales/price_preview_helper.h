#pragma once
// Price previews (quotations for a customer): stored and printed, never posted and
// never sent to the cloud.
#include "korval_pos/services/helpers/sales/daily_document_helper.h"
#include "korval_shared/models/price_preview.h"

#include <optional>
#include <vector>

namespace korval {

class PricePreviewHelper : public DailyDocumentHelper {
public:
    explicit PricePreviewHelper(SqliteDatabase& database);

    // Matching previews, newest first ("createdAt DESC"), each with its lines.
    std::vector<PricePreview> findPreviews(const Filter& filter = {}) const;
    // The preview with its lines, or none.
    std::optional<PricePreview> findPreview(const QString& id) const;
    // "PV-yyyyMMdd-nnnn" for the next preview of today.
    QString getNextPreviewNumber() const;
    // Stores the preview under a new number (whatever number it carried) with its
    // lines, and returns it as re-read. None on any failure, which is logged as
    // "Error creating preview: ..." and leaves nothing stored.
    std::optional<PricePreview> createPreview(const PricePreview& preview);
    // Removes the lines, then the preview. True also when there was no such preview;
    // false on failure ("Error deleting preview: ..."), and then nothing is removed.
    bool deletePreview(const QString& id);
};

}  // namespace korval
