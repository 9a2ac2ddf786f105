#include "korval_pos/services/catalogue_file_reader.h"

#include "korval_pos/services/catalogue_file_writer.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <set>

namespace korval {

namespace {

using Kind = CatalogueFault::Kind;

[[noreturn]] void catalogueReaderFail(Kind kind, const QString& detail = {})
{
    throw CatalogueFaultError(CatalogueFault{kind, detail});
}

// Deepest nesting of arrays and objects, counted over the raw text before parsing.
int catalogueReaderDepth(const QByteArray& bytes)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}

QString catalogueReaderName(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return QStringLiteral("null");
    return QString::fromStdString(it->get<std::string>());
}

bool catalogueReaderKindFits(CatalogueColumn::Kind kind, const Json& v)
{
    switch (kind) {
    case CatalogueColumn::Kind::Text: return v.is_string();
    case CatalogueColumn::Kind::Integer:
        return v.is_number_integer() &&
               (!v.is_number_unsigned() || v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()));
    case CatalogueColumn::Kind::Real: return v.is_number() && std::isfinite(v.get<double>());
    case CatalogueColumn::Kind::Any: return v.is_primitive() && !(v.is_number_float() && !std::isfinite(v.get<double>()));
    }
    return false;
}

const char* catalogueReaderKindName(CatalogueColumn::Kind kind)
{
    switch (kind) {
    case CatalogueColumn::Kind::Text: return "text";
    case CatalogueColumn::Kind::Integer: return "an integer";
    case CatalogueColumn::Kind::Real: return "a number";
    case CatalogueColumn::Kind::Any: return "a plain value";
    }
    return "";
}

// Why the row does not fit its table; empty when it does. `skip` names a member checked
// elsewhere (an item's "units").
QString catalogueReaderRowProblem(const Json& row, const std::vector<CatalogueColumn>& columns, const char* skip = nullptr)
{
    for (const auto& [key, value] : row.items()) {
        if (skip && key == skip) continue;
        const QString name = QString::fromStdString(key);
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const CatalogueColumn& c) { return c.name == name; });
        if (column == columns.end()) return QStringLiteral("\"%1\" is not a column").arg(name);
        if (value.is_null()) {
            if (column->notNull) return QStringLiteral("\"%1\" may not be empty").arg(name);
            continue;
        }
        if (!catalogueReaderKindFits(column->kind, value))
            return QStringLiteral("\"%1\" must be %2").arg(name, QString::fromLatin1(catalogueReaderKindName(column->kind)));
    }
    return {};
}

QString catalogueReaderPriceProblem(const Json& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it != row.end() && it->is_number() && it->get<double>() < 0)
            return QStringLiteral("\"%1\" may not be below 0").arg(QLatin1String(key));
    }
    return {};
}

QString catalogueReaderSaleUnitProblem(const Json& unit, const std::vector<CatalogueColumn>& columns)
{
    QString problem = catalogueReaderRowProblem(unit, columns);
    if (!problem.isEmpty()) return problem;
    const auto factor = unit.find("qty");
    if (factor == unit.end() || !factor->is_number() || !(factor->get<double>() > 0))
        return QStringLiteral("\"qty\" must be above 0");
    return catalogueReaderPriceProblem(unit, {"price", "purchasePrice", "minSellPrice"});
}

// An array of objects, each with a string id no other element of `seen` has.
void catalogueReaderRequireRows(const Json& table, const char* name, std::set<std::string>& seen)
{
    if (!table.is_array()) catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"%1\" is not a list").arg(QLatin1String(name)));
    for (const Json& row : table) {
        if (!row.is_object())
            catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"%1\" holds a value that is not a row").arg(QLatin1String(name)));
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string())
            catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("a row of \"%1\" has no text id").arg(QLatin1String(name)));
        if (!seen.insert(id->get<std::string>()).second)
            catalogueReaderFail(Kind::InvalidStructure,
                                QStringLiteral("\"%1\" holds the id %2 twice")
                                    .arg(QLatin1String(name), QString::fromStdString(id->get<std::string>())));
    }
}

}  // namespace

Json CatalogueFileReader::readDocument(const QString& path, qint64 maxBytes, int maxDepth)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) catalogueReaderFail(Kind::FileMissing);
    if (info.size() > maxBytes) catalogueReaderFail(Kind::FileTooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) catalogueReaderFail(Kind::FileUnreadable, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) catalogueReaderFail(Kind::FileUnreadable, file.errorString());
    if (bytes.size() > maxBytes) catalogueReaderFail(Kind::FileTooLarge);
    if (!bytes.isValidUtf8()) catalogueReaderFail(Kind::NotUtf8, path);
    if (catalogueReaderDepth(bytes) > maxDepth) catalogueReaderFail(Kind::NotJson);

    Json document;
    try {
        document = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception&) {
        catalogueReaderFail(Kind::NotJson);
    }
    if (!document.is_object()) catalogueReaderFail(Kind::NotJson);

    const auto checksum = document.find("checksum");
    if (checksum == document.end() || checksum->is_null()) catalogueReaderFail(Kind::MissingChecksum);
    if (!checksum->is_string()) catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"checksum\" is not text"));
    const std::string expected = checksum->get<std::string>();

    Json body = Json::object();
    for (auto& [key, value] : document.items())
        if (key != "checksum") body[key] = std::move(value);
    std::string text;
    try {
        text = CatalogueFileWriter::text(body);
    } catch (const std::invalid_argument&) {
        catalogueReaderFail(Kind::NotJson);  // a number no JSON text can hold
    }
    if (CatalogueFileWriter::digest(text) != expected) catalogueReaderFail(Kind::ChecksumMismatch);
    if (!body.contains("metadata") || !body.contains("tables")) catalogueReaderFail(Kind::InvalidStructure);
    body["checksum"] = expected;
    return body;
}

CheckedCatalogue CatalogueFileReader::check(Json& document, const CatalogueColumns& columns)
{
    Json& tables = document["tables"];
    if (!tables.is_object()) catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"tables\" is not an object"));
    for (const char* name : {"categories", "items", "units"})
        if (!tables.contains(name))
            catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"%1\" is missing").arg(QLatin1String(name)));
    if (!tables.contains("item_units")) tables["item_units"] = Json::array();

    // The shape first: a wrong one refuses the whole file.
    std::set<std::string> ids;
    for (const char* name : {"categories", "items", "units", "item_units"}) {
        ids.clear();
        catalogueReaderRequireRows(tables[name], name, ids);
    }
    std::set<std::string> nestedIds;
    for (const Json& item : tables["items"]) {
        const auto units = item.find("units");
        if (units == item.end() || units->is_null()) continue;
        catalogueReaderRequireRows(*units, "units", nestedIds);
    }

    CheckedCatalogue out;
    const auto take = [&](const char* table, const std::vector<CatalogueColumn>& cols, const QString& label,
                          std::vector<Json>& into) {
        for (Json& row : tables[table]) {
            const QString problem = catalogueReaderRowProblem(row, cols);
            if (problem.isEmpty()) into.push_back(std::move(row));
            else out.errors << label + QLatin1Char(' ') + catalogueReaderName(row, "name") + QStringLiteral(": ") + problem;
        }
    };
    take("units", columns.units, QStringLiteral("Unit"), out.units);
    take("categories", columns.categories, QStringLiteral("Category"), out.categories);

    for (Json& item : tables["items"]) {
        const QString name = catalogueReaderName(item, "name");
        QString problem = catalogueReaderRowProblem(item, columns.items, "units");
        if (problem.isEmpty()) problem = catalogueReaderPriceProblem(item, {"price"});
        if (!problem.isEmpty()) {
            out.errors << QStringLiteral("Item ") + name + QStringLiteral(": ") + problem;
            continue;
        }
        Json accepted = Json::array();
        if (auto units = item.find("units"); units != item.end() && units->is_array()) {
            for (Json& unit : *units) {
                const QString unitProblem = catalogueReaderSaleUnitProblem(unit, columns.itemUnits);
                if (unitProblem.isEmpty()) accepted.push_back(std::move(unit));
                else out.errors << QStringLiteral("ItemUnit in ") + name + QStringLiteral(": ") + unitProblem;
            }
        }
        item["units"] = std::move(accepted);
        out.items.push_back(std::move(item));
    }

    for (Json& unit : tables["item_units"]) {
        // A sale unit that also stands inside its item is that one.
        if (nestedIds.count(unit["id"].get<std::string>())) continue;
        const QString problem = catalogueReaderSaleUnitProblem(unit, columns.itemUnits);
        if (problem.isEmpty()) out.itemUnits.push_back(std::move(unit));
        else out.errors << QStringLiteral("ItemUnit ") + catalogueReaderName(unit, "serialNo") + QStringLiteral(": ") + problem;
    }
    return out;
}

}  // namespace korval
