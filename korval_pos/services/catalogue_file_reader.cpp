#include "korval_pos/services/catalogue_file_reader.h"

#include "korval_pos/services/catalogue_file_writer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace korval {

namespace {

using Kind = CatalogueFault::Kind;

[[noreturn]] void catalogueReaderFail(Kind kind, const QString& detail = {})
{
    throw CatalogueFaultError(CatalogueFault{kind, detail});
}

// Builds the document as the JSON library's own parser would (a repeated member keeps
// its first place and takes the last value), in the same single pass refusing nesting
// deeper than the limit. A catalogue's rows are alike, so each object and array starts
// with the room its previous sibling needed: one allocation where growing took several.
// Objects grow by moving their members.
constexpr std::size_t kCatalogueReaderMostRoom = 256;
constexpr std::size_t kCatalogueReaderIndexFrom = 32;

class CatalogueReaderBuilder {
public:
    using Object = Json::object_t;
    using Array = Json::array_t;

    CatalogueReaderBuilder(Json& root, int maxDepth) : m_root(root), m_maxDepth(maxDepth) {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(v); }
    bool binary(Json::binary_t&) { return false; }  // not in a JSON text

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }

    bool key(std::string& name)
    {
        Object& object = m_open.back()->get_ref<Object&>();
        // A row's few members are searched in place; a long object keeps an index, so
        // that a hostile file's million members cost no million searches each.
        auto& index = m_namesAt[m_open.size() - 1];
        if (object.size() < kCatalogueReaderIndexFrom) {
            for (auto& member : object)
                if (member.first == name) {
                    m_member = &member.second;
                    return true;
                }
        } else {
            if (index.empty())
                for (std::size_t i = 0; i < object.size(); ++i) index.emplace(object.begin()[i].first, i);
            if (const auto it = index.find(name); it != index.end()) {
                m_member = &object.begin()[it->second].second;
                return true;
            }
        }
        if (object.size() == object.capacity()) {
            // The library's own growth copies every member, a nested table whole, as a
            // member's name is const and cannot be moved; here only the names are copied.
            Object larger;
            larger.reserve(std::max<std::size_t>(4, 2 * object.capacity()));
            for (auto& member : object) larger.emplace_back(member.first, std::move(member.second));
            object.swap(larger);
            index.clear();  // it saw the old names
        }
        object.emplace_back(name, nullptr);
        if (!index.empty()) index.emplace(object.back().first, object.size() - 1);
        m_member = &object.back().second;
        return true;
    }

    bool end_object() { return close(m_open.back()->get_ref<Object&>().size()); }
    bool end_array() { return close(m_open.back()->get_ref<Array&>().size()); }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    template <class Value>
    Json* place(Value&& v)
    {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(v));
            return &m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            Array& array = parent.get_ref<Array&>();
            array.emplace_back(std::forward<Value>(v));
            return &array.back();
        }
        *m_member = Json(std::forward<Value>(v));
        return m_member;
    }

    template <class Value>
    bool value(Value&& v)
    {
        place(std::forward<Value>(v));
        return true;
    }

    bool open(Json::value_t kind)
    {
        if (int(m_open.size()) >= m_maxDepth) return false;
        Json* container = place(kind);
        const std::size_t depth = m_open.size();
        if (depth < m_roomAt.size() && m_roomAt[depth] > 0) {
            if (kind == Json::value_t::object) container->get_ref<Object&>().reserve(m_roomAt[depth]);
            else container->get_ref<Array&>().reserve(m_roomAt[depth]);
        }
        m_open.push_back(container);
        if (m_namesAt.size() < m_open.size()) m_namesAt.resize(m_open.size());
        m_namesAt[m_open.size() - 1].clear();
        return true;
    }

    bool close(std::size_t size)
    {
        m_open.pop_back();
        const std::size_t depth = m_open.size();
        if (m_roomAt.size() <= depth) m_roomAt.resize(depth + 1, 0);
        // Bounded, so that a file of one long list and many short ones holds no more than
        // twice its own weight.
        m_roomAt[depth] = std::min<std::size_t>(size, kCatalogueReaderMostRoom);
        return true;
    }

    Json& m_root;
    int m_maxDepth;
    std::vector<Json*> m_open;  // the containers being filled, outermost first
    Json* m_member = nullptr;   // the object member the next value goes to
    std::vector<std::size_t> m_roomAt;  // by depth: the size of the last container closed there
    std::vector<std::unordered_map<std::string_view, std::size_t>> m_namesAt;  // by depth: a long object's names
};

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

// A table's columns by their names as the file spells members. Rows list their members
// in the columns' order as a rule, so the search starts after the last one found.
class CatalogueReaderColumns {
public:
    explicit CatalogueReaderColumns(const std::vector<CatalogueColumn>& columns)
    {
        for (const CatalogueColumn& c : columns) m_columns.push_back({c.name.toStdString(), &c});
    }

    const CatalogueColumn* find(const std::string& name)
    {
        const std::size_t count = m_columns.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = (m_next + i) % count;
            if (m_columns[at].first == name) {
                m_next = at + 1;
                return m_columns[at].second;
            }
        }
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, const CatalogueColumn*>> m_columns;
    std::size_t m_next = 0;
};

// Why the row does not fit its table; empty when it does. `skip` names a member checked
// elsewhere (an item's "units").
QString catalogueReaderRowProblem(const Json& row, CatalogueReaderColumns& columns, const char* skip = nullptr)
{
    for (const auto& [key, value] : row.get_ref<const Json::object_t&>()) {
        if (skip && key == skip) continue;
        const CatalogueColumn* column = columns.find(key);
        if (!column) return QStringLiteral("\"%1\" is not a column").arg(QString::fromStdString(key));
        if (value.is_null()) {
            if (column->notNull) return QStringLiteral("\"%1\" may not be empty").arg(column->name);
            continue;
        }
        if (!catalogueReaderKindFits(column->kind, value))
            return QStringLiteral("\"%1\" must be %2").arg(column->name, QString::fromLatin1(catalogueReaderKindName(column->kind)));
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

QString catalogueReaderSaleUnitProblem(const Json& unit, CatalogueReaderColumns& columns)
{
    QString problem = catalogueReaderRowProblem(unit, columns);
    if (!problem.isEmpty()) return problem;
    const auto factor = unit.find("qty");
    if (factor == unit.end() || !factor->is_number() || !(factor->get<double>() > 0))
        return QStringLiteral("\"qty\" must be above 0");
    return catalogueReaderPriceProblem(unit, {"price", "purchasePrice", "minSellPrice"});
}

// An array of objects, each with a string id no other element of `seen` has; else the
// first fault in file order.
void catalogueReaderRequireRows(const Json& table, const char* name, std::unordered_set<std::string_view>& seen)
{
    if (!table.is_array()) catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"%1\" is not a list").arg(QLatin1String(name)));
    for (const Json& row : table) {
        if (!row.is_object())
            catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"%1\" holds a value that is not a row").arg(QLatin1String(name)));
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string())
            catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("a row of \"%1\" has no text id").arg(QLatin1String(name)));
        if (!seen.insert(id->get_ref<const std::string&>()).second)
            catalogueReaderFail(Kind::InvalidStructure,
                                QStringLiteral("\"%1\" holds the id %2 twice")
                                    .arg(QLatin1String(name), QString::fromStdString(id->get<std::string>())));
    }
}

// The same rule without a set of its own: the ids gathered into `ids`, false at a fault.
// A sound file, the usual one, is then checked by one sort.
bool catalogueReaderRowsSound(const Json& table, std::vector<std::string_view>& ids)
{
    if (!table.is_array()) return false;
    for (const Json& row : table) {
        if (!row.is_object()) return false;
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string()) return false;
        ids.push_back(id->get_ref<const std::string&>());
    }
    return true;
}

bool catalogueReaderIdsUnique(std::vector<std::string_view>& ids)
{
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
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

    // A file in the writer's own form (nearly always) is its body, closed again after the
    // members but the last, then the checksum member. That body's digest is taken on
    // another core while the file is parsed; it counts once the parsed body is found to
    // write exactly that text.
    const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
    const std::size_t checksumTail = std::strlen(",\"checksum\":\"\"}") + 64;
    const bool writerForm = raw.size() > checksumTail && raw.ends_with("\"}") &&
                            raw.substr(raw.size() - checksumTail).starts_with(",\"checksum\":\"");
    const std::string_view rawBody = writerForm ? raw.substr(0, raw.size() - checksumTail) : std::string_view();
    std::future<std::string> rawDigest;
    if (writerForm) rawDigest = std::async(std::launch::async, [rawBody] { return CatalogueFileWriter::digest(rawBody, "}"); });

    Json document;
    CatalogueReaderBuilder builder(document, maxDepth);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
    } catch (const Json::exception&) {
        parsed = false;
    }
    if (!parsed || !document.is_object()) catalogueReaderFail(Kind::NotJson);

    const auto checksum = document.find("checksum");
    if (checksum == document.end() || checksum->is_null()) catalogueReaderFail(Kind::MissingChecksum);
    if (!checksum->is_string()) catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("\"checksum\" is not text"));
    const std::string expected = checksum->get<std::string>();

    // The members but "checksum", which comes last again; names are unique by now. Room
    // is made first: growing would copy the tables whole.
    Json body = Json::object();
    Json::object_t& members = body.get_ref<Json::object_t&>();
    members.reserve(document.size() + 1);
    for (auto& [key, value] : document.get_ref<Json::object_t&>())
        if (key != "checksum") members.emplace_back(key, std::move(value));
    std::string digest;
    try {
        digest = writerForm && CatalogueFileWriter::textIs(body, rawBody, "}") ? rawDigest.get()
                                                                             : CatalogueFileWriter::digestOf(body);
    } catch (const std::invalid_argument&) {
        catalogueReaderFail(Kind::NotJson);  // a number no JSON text can hold
    }
    if (digest != expected) catalogueReaderFail(Kind::ChecksumMismatch);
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

    // The shape first: a wrong one refuses the whole file, naming its first fault.
    std::vector<std::string_view> ids;
    for (const char* name : {"categories", "items", "units", "item_units"}) {
        ids.clear();
        if (!catalogueReaderRowsSound(tables[name], ids) || !catalogueReaderIdsUnique(ids)) {
            std::unordered_set<std::string_view> seen;
            catalogueReaderRequireRows(tables[name], name, seen);
        }
    }
    std::vector<std::string_view> nestedIds;
    bool nestedSound = true;
    for (const Json& item : tables["items"]) {
        const auto units = item.find("units");
        if (units == item.end() || units->is_null()) continue;
        if (!catalogueReaderRowsSound(*units, nestedIds)) nestedSound = false;
    }
    if (!nestedSound || !catalogueReaderIdsUnique(nestedIds)) {
        std::unordered_set<std::string_view> seen;
        for (const Json& item : tables["items"]) {
            const auto units = item.find("units");
            if (units != item.end() && !units->is_null()) catalogueReaderRequireRows(*units, "units", seen);
        }
    }
    // Settled while every id still stands where the views point.
    std::vector<bool> alsoNested;
    alsoNested.reserve(tables["item_units"].size());
    for (const Json& unit : tables["item_units"])
        alsoNested.push_back(
            std::binary_search(nestedIds.begin(), nestedIds.end(), std::string_view(unit["id"].get_ref<const std::string&>())));
    ids = {};
    nestedIds = {};

    CheckedCatalogue out;
    const auto take = [&](const char* table, const std::vector<CatalogueColumn>& tableColumns, const QString& label,
                          std::vector<Json>& into) {
        CatalogueReaderColumns cols(tableColumns);
        for (Json& row : tables[table]) {
            const QString problem = catalogueReaderRowProblem(row, cols);
            if (problem.isEmpty()) into.push_back(std::move(row));
            else out.errors << label + QLatin1Char(' ') + catalogueReaderName(row, "name") + QStringLiteral(": ") + problem;
        }
    };
    take("units", columns.units, QStringLiteral("Unit"), out.units);
    take("categories", columns.categories, QStringLiteral("Category"), out.categories);

    CatalogueReaderColumns itemColumns(columns.items);
    CatalogueReaderColumns saleUnitColumns(columns.itemUnits);
    out.items.reserve(tables["items"].size());
    for (Json& item : tables["items"]) {
        QString problem = catalogueReaderRowProblem(item, itemColumns, "units");
        if (problem.isEmpty()) problem = catalogueReaderPriceProblem(item, {"price"});
        if (!problem.isEmpty()) {
            out.errors << QStringLiteral("Item ") + catalogueReaderName(item, "name") + QStringLiteral(": ") + problem;
            continue;
        }
        // The sale units that pass stay where they are; the others leave with their reason.
        if (auto units = item.find("units"); units != item.end() && units->is_array()) {
            Json::array_t& list = units->get_ref<Json::array_t&>();
            std::size_t kept = 0;
            for (Json& unit : list) {
                const QString unitProblem = catalogueReaderSaleUnitProblem(unit, saleUnitColumns);
                if (unitProblem.isEmpty()) {
                    if (&list[kept] != &unit) list[kept] = std::move(unit);
                    ++kept;
                } else {
                    out.errors << QStringLiteral("ItemUnit in ") + catalogueReaderName(item, "name") + QStringLiteral(": ") +
                                      unitProblem;
                }
            }
            list.resize(kept);
        } else {
            item["units"] = Json::array();
        }
        out.items.push_back(std::move(item));
    }

    std::size_t separate = 0;
    for (Json& unit : tables["item_units"]) {
        // A sale unit that also stands inside its item is that one.
        if (alsoNested[separate++]) continue;
        const QString problem = catalogueReaderSaleUnitProblem(unit, saleUnitColumns);
        if (problem.isEmpty()) out.itemUnits.push_back(std::move(unit));
        else out.errors << QStringLiteral("ItemUnit ") + catalogueReaderName(unit, "serialNo") + QStringLiteral(": ") + problem;
    }
    return out;
}

}  // namespace korval
