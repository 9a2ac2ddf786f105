#include "korval_pos/services/import_service.h"

namespace korval {

struct CheckedCatalogue {};

ImportService::ImportService(const Stores& stores) : m_stores(stores), m_receiver(std::make_unique<QObject>()) {}

ImportService::~ImportService() = default;

void ImportService::getMetadata(const QString& path, std::function<void(MetadataReading)> done)
{
    done(readMetadataNow(path));
}

void ImportService::importCatalog(const User& actor, ConflictResolution resolution, const QString& path,
                                  std::function<void(ImportPhase)>, std::function<void(Outcome<ImportRun>)> done)
{
    done(importNow(actor, resolution, path));
}

MetadataReading ImportService::readMetadataNow(const QString&) const
{
    return {std::nullopt, CatalogueFault{CatalogueFault::Kind::FileMissing}};
}

Outcome<ImportRun> ImportService::importNow(const User& actor, ConflictResolution resolution, const QString&)
{
    CheckedCatalogue checked;
    return write(actor, resolution, checked);
}

Outcome<ImportRun> ImportService::write(const User&, ConflictResolution, CheckedCatalogue&)
{
    return ImportRun{ImportResult::failure(QString()), CatalogueFault{CatalogueFault::Kind::FileMissing}};
}

}  // namespace korval
