#pragma once
// Reads a catalogue file, checks it whole and copies its units, categories, items and
// sale units into the database. Reading and checking run on a worker thread and touch no
// database; the rows that pass are then written on the caller's thread in one
// transaction, each with its upload-queue row, or nothing is written.
#include "korval_pos/services/catalogue_file_fault.h"
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/export_metadata.h"
#include "korval_shared/models/import_result.h"
#include "korval_shared/models/user.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace korval {

struct CheckedCatalogue;
struct CatalogueColumns;

enum class ConflictResolution { Skip, Replace, KeepBoth };

// What the progress card shows, in this order.
enum class ImportPhase { Reading, Validating, Importing };

// A header read: the metadata, or why the file cannot be used.
struct MetadataReading {
    std::optional<ExportMetadata> metadata;
    std::optional<CatalogueFault> fault;
};

// An import's end: the result; when it failed as a whole, why.
struct ImportRun {
    ImportResult result;
    std::optional<CatalogueFault> fault;
};

class ImportService {
public:
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    explicit ImportService(const Stores& stores);
    ~ImportService();
    ImportService(const ImportService&) = delete;
    ImportService& operator=(const ImportService&) = delete;

    // Reads and checks the file on a worker thread; `done` runs on this thread's event
    // loop, and never once this service is gone.
    void getMetadata(const QString& path, std::function<void(MetadataReading)> done);

    // The import. `phase` reports each phase as it starts; `done` runs once, on this
    // thread, never after this service is gone. Refusals: MissingRole (an administrator
    // only), before anything is read.
    void importCatalog(const User& actor, ConflictResolution resolution, const QString& path,
                       std::function<void(ImportPhase)> phase, std::function<void(Outcome<ImportRun>)> done);

    // The same steps on the caller's thread, for tests and the bench.
    MetadataReading readMetadataNow(const QString& path) const;
    Outcome<ImportRun> importNow(const User& actor, ConflictResolution resolution, const QString& path);

private:
    Outcome<ImportRun> write(const User& actor, ConflictResolution resolution, CheckedCatalogue& checked);

    Stores m_stores;  // references, copied: the caller's list may go first
    std::unique_ptr<QObject> m_receiver;  // answers come back through it; gone with the service
};

}  // namespace korval
