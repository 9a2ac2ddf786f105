#include "korval_pos/services/export_service.h"

namespace korval {

ExportService::ExportService(const Stores& stores) : m_stores(stores) {}

Outcome<ExportMetadata> ExportService::getExportPreview() const { return Refusal{RefusalCode::ShopRecordMissing}; }

Outcome<QString> ExportService::exportCatalog(const User&, const std::optional<QString>&, const QString&) const
{
    return Refusal{RefusalCode::ShopRecordMissing};
}

std::optional<QString> ExportService::targetPath(const std::optional<QString>&, const QString&) { return std::nullopt; }

bool ExportService::fileNameAllowed(const QString&) { return false; }

Outcome<QByteArray> ExportService::catalogueText() const { return Refusal{RefusalCode::ShopRecordMissing}; }

}  // namespace korval
