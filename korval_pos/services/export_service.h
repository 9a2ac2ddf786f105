#pragma once
// Writes the catalogue (units, categories, items with their sale units) to one
// checksummed ".tpos" file, and says what an export would hold. It reads the database
// and changes nothing in it; the file is written whole or not at all (a temporary file
// beside it, renamed over the target).
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/export_metadata.h"
#include "korval_shared/models/user.h"

#include <QString>

#include <optional>
#include <string>

namespace korval {

class ExportService {
public:
    explicit ExportService(const Stores& stores);

    // The header an export would carry now, its counts those of the tables' rows.
    // Refusals: ShopRecordMissing. Database errors throw.
    Outcome<ExportMetadata> getExportPreview() const;

    // Writes the file into `directory` (the documents folder when none; created with its
    // parents) as `fileName`, ".tpos" appended unless it ends so, replacing a file of that
    // name. Returns the file's full path. Refusals: MissingRole ("settingsManage" or
    // "inventoryManage"), FileNameInvalid, ShopRecordMissing, SaveFailed {detail}.
    // Database errors throw; nothing is written then.
    Outcome<QString> exportCatalog(const User& actor, const std::optional<QString>& directory,
                                   const QString& fileName) const;

    // The path exportCatalog would write (for the overwrite question); none for a name
    // it refuses.
    static std::optional<QString> targetPath(const std::optional<QString>& directory, const QString& fileName);
    // No "/", "\", control character, not only dots or blanks, at most 120 characters.
    static bool fileNameAllowed(const QString& fileName);

    // The whole file's text, as exportCatalog writes it (for tests and the bench).
    Outcome<QByteArray> catalogueText() const;

private:
    Outcome<std::string> documentText() const;

    Stores m_stores;  // references, copied: the caller's list may go first
};

}  // namespace korval
