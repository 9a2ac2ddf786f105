/*
 * Builds the catalogue (categories, items and units) as one JSON document with a checksum, and
 * hands it out as bytes or writes it to a ".tpos" file. Both ways out take their text from
 * documentText, so they share one layout and one set of refusals. The preview fills the same
 * metadata from the store's counts, without building the document. Each of these paths that needs
 * the device row answers ShopRecordMissing when there is none.
 */
#include "korval_pos/services/export_service.h"

#include "korval_pos/services/catalogue_file_writer.h"
#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/catalogue_exchange_store.h"
#include "korval_pos/services/helpers/catalogue/catalogue_items_text.h"
#include "korval_pos/services/helpers/devices/device_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace korval {

namespace {

// Counted in QChar units and before the suffix is added: a name of 120 without ".tpos" passes and
// ends up 125 long.
constexpr int kExportServiceMaxNameLength = 120;

}  // namespace

ExportService::ExportService(const Stores& stores) : m_stores(stores) {}

Outcome<ExportMetadata> ExportService::getExportPreview() const
{
    const auto device = m_stores.devices.getDevice();
    if (!device) return Refusal{RefusalCode::ShopRecordMissing};
    const auto counts = CatalogueExchangeStore(m_stores.database, nullptr).counts();
    return ExportMetadata{
        .version = QStringLiteral("1.0"),
        .exportedAt = DateTime::now(),
        .deviceUuid = device->id.value_or(QString()),
        .shopName = device->shopName,
        .categoriesCount = counts.categories,
        .itemsCount = counts.items,
        .itemUnitsCount = counts.itemUnits,
        .unitsCount = counts.units,
    };
}

// Accepts a bare file name only. Refusing both kinds of slash on every platform keeps the joined
// path inside the chosen folder.
bool ExportService::fileNameAllowed(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.size() > kExportServiceMaxNameLength) return false;
    // Stays true until a character other than a dot or a blank turns up: ".." and ". ." are
    // refused, ".a" passes.
    bool onlyDotsOrBlanks = true;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
        if (c != QLatin1Char('.') && !c.isSpace()) onlyDotsOrBlanks = false;
    }
    return !onlyDotsOrBlanks;
}

// None when the name is refused. A missing and an empty directory both mean the user's documents
// folder.
std::optional<QString> ExportService::targetPath(const std::optional<QString>& directory, const QString& fileName)
{
    if (!fileNameAllowed(fileName)) return std::nullopt;
    const QString folder = directory && !directory->isEmpty()
                               ? *directory
                               : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The comparison is case-sensitive: "shop" becomes "shop.tpos", "shop.tpos" stays, "shop.TPOS"
    // becomes "shop.TPOS.tpos".
    const QString name = fileName.endsWith(QLatin1String(".tpos")) ? fileName : fileName + QStringLiteral(".tpos");
    return QDir(folder).absoluteFilePath(name);
}

Outcome<QByteArray> ExportService::catalogueText() const
{
    auto text = documentText();
    if (!text) return text.refusals();
    return QByteArray::fromStdString(*text);
}

// An std::invalid_argument raised while reading or writing out the rows becomes SaveFailed with
// its message; other exceptions reach the caller.
Outcome<std::string> ExportService::documentText() const
{
    const auto device = m_stores.devices.getDevice();
    if (!device) return Refusal{RefusalCode::ShopRecordMissing};
    const CatalogueExchangeStore store(m_stores.database, nullptr);
    // Taken once, so the items and the metadata carry the same time.
    const DateTime now = DateTime::now();
    try {
        // Items are most of the file: written straight from their rows, not through
        // records and a document.
        std::string items;
        // Runs before the metadata is built, because its counts come from the rows just written.
        const auto itemCounts = CatalogueItemsText(m_stores.database).append(items, ss(now.toIso()));
        Json categories = Json::array();
        for (Json& row : store.rowsByName(CatalogueTable::Categories)) categories.push_back(std::move(row));
        Json units = Json::array();
        for (Json& row : store.rowsByName(CatalogueTable::Units)) units.push_back(std::move(row));

        const ExportMetadata metadata{
            .version = QStringLiteral("1.0"),
            .exportedAt = now,
            // The record's id: its uuid is the device's credential towards the cloud.
            .deviceUuid = device->id.value_or(QString()),
            .shopName = device->shopName,
            .categoriesCount = int(categories.size()),
            .itemsCount = itemCounts.items,
            .itemUnitsCount = itemCounts.itemUnits,
            .unitsCount = int(units.size()),
        };
        // {"metadata":…,"tables":{"categories":…,"items":…,"units":…},"checksum":…}
        std::string out;
        out.reserve(items.size() + 4096);
        out += "{\"metadata\":";
        CatalogueFileWriter::append(out, metadata.toMap());
        out += ",\"tables\":{\"categories\":";
        CatalogueFileWriter::append(out, categories);
        out += ",\"items\":";
        out += items;
        out += ",\"units\":";
        CatalogueFileWriter::append(out, units);
        out += "}}";
        // Taken over the closed body, {"metadata":M,"tables":T}. The last brace is then removed
        // and put back after the sum, giving {"metadata":M,"tables":T,"checksum":"S"}. A change to
        // the order or spelling of the parts above changes the bytes that are summed.
        const std::string sum = CatalogueFileWriter::digest(out);
        out.pop_back();  // the body's closing brace
        out += ",\"checksum\":\"" + sum + "\"}";
        return out;
    } catch (const std::invalid_argument& e) {
        return Refusal{RefusalCode::SaveFailed, {QString::fromUtf8(e.what())}};
    }
}

// The role, the name and the whole text are settled before the disk is touched, so a refusal from
// any of them leaves no folder or file behind. Gives the absolute path written.
Outcome<QString> ExportService::exportCatalog(const User& actor, const std::optional<QString>& directory,
                                              const QString& fileName) const
{
    if (auto refusal = missingRole(actor, {QStringLiteral("settingsManage"), QStringLiteral("inventoryManage")}))
        return *refusal;
    const auto path = targetPath(directory, fileName);
    if (!path) return Refusal{RefusalCode::FileNameInvalid};
    auto text = documentText();
    if (!text) return text.refusals();

    const QFileInfo target(*path);
    // Creates missing parent folders too, and succeeds when the folder already exists.
    if (!QDir().mkpath(target.absolutePath()))
        return Refusal{RefusalCode::SaveFailed, {QStringLiteral("cannot create ") + target.absolutePath()}};
    // Written beside the target and renamed over it: a full disk or a crash leaves the old
    // file, never half a new one.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) return Refusal{RefusalCode::SaveFailed, {file.errorString()}};
    // A short write skips commit, and QSaveFile then discards its temporary file when it goes out
    // of scope; the target changes only through commit.
    if (file.write(text->data(), qint64(text->size())) != qint64(text->size()) || !file.commit())
        return Refusal{RefusalCode::SaveFailed, {file.errorString()}};
    return *path;
}

}  // namespace korval
