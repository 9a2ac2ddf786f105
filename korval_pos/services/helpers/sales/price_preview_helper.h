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
    // lines, and returns it as re-read. Both writes are refused (MissingRole "sell")
    // unless the acting user may sell. A failure is logged as "Error creating preview:
    // ..." and given back as DocumentNotPosted; it leaves nothing stored.
    Outcome<PricePreview> createPreview(const User& actor, const PricePreview& preview);
    // Removes the lines, then the preview. Done also when there was no such preview;
    // DocumentNotPosted on failure ("Error deleting preview: ..."), and then nothing is
    // removed.
    Outcome<Done> deletePreview(const User& actor, const QString& id);
};

}  // namespace korval
