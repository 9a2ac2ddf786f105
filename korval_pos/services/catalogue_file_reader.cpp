#include "korval_pos/services/catalogue_file_reader.h"

#include "korval_pos/services/catalogue_file_writer.h"
#include "korval_pos/services/helpers/catalogue/plu_codes.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_shared/utils/extensions.h"

#include <QFile>
#include <QHash>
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

// Builds the document as the JSON library's own parser would, in the same single pass
// refusing nesting deeper than the limit and any member named twice in one object: the
// checksum covers the parsed document, so a second "tables" would otherwise pass
// unseen beside the one the digest was taken of. A catalogue's rows are alike, so each object and array starts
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
                if (member.first == name) return repeated();
        } else {
            if (index.empty())
                for (std::size_t i = 0; i < object.size(); ++i) index.emplace(object.begin()[i].first, i);
            if (index.contains(name)) return repeated();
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

    // The parse stopped at a member named twice.
    bool sawRepeatedMember() const { return m_repeated; }

private:
    bool repeated()
    {
        m_repeated = true;
        return false;
    }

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
    bool m_repeated = false;
};

QString catalogueReaderName(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return QStringLiteral("null");
    return QString::fromStdString(it->get<std::string>());
}

// A row's English name, for the list of rows left out; none when the file gives none.
QString importEnglishName(const Json& row)
{
    const auto it = row.find("nameEn");
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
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

// Why a row is left out: the log's English line and the result screen's reason.
struct CatalogueReaderProblem {
    QString text;
    Refusal reason;
};
using CatalogueReaderVerdict = std::optional<CatalogueReaderProblem>;

CatalogueReaderVerdict catalogueReaderUnfit(const QString& text, const QString& member)
{
    return CatalogueReaderProblem{text, Refusal{RefusalCode::ImportValueUnfit, {member}}};
}

CatalogueReaderVerdict catalogueReaderRuleProblem(const ValueRules& rules, const QString& text)
{
    if (rules.passed()) return std::nullopt;
    return CatalogueReaderProblem{text, rules.problems().refusals().front()};
}

// Why the row does not fit its table; none when it does. `skip` names a member checked
// elsewhere (an item's "units").
CatalogueReaderVerdict catalogueReaderRowProblem(const Json& row, CatalogueReaderColumns& columns,
                                                 const char* skip = nullptr)
{
    for (const auto& [key, value] : row.get_ref<const Json::object_t&>()) {
        if (skip && key == skip) continue;
        const CatalogueColumn* column = columns.find(key);
        const QString member = QString::fromStdString(key);
        if (!column) return catalogueReaderUnfit(QStringLiteral("\"%1\" is not a column").arg(member), member);
        if (value.is_null()) {
            if (column->notNull)
                return catalogueReaderUnfit(QStringLiteral("\"%1\" may not be empty").arg(column->name), column->name);
            continue;
        }
        if (!catalogueReaderKindFits(column->kind, value))
            return catalogueReaderUnfit(
                QStringLiteral("\"%1\" must be %2").arg(column->name, QString::fromLatin1(catalogueReaderKindName(column->kind))),
                column->name);
    }
    return std::nullopt;
}

// The name as the forms take it: given, and at most 200 characters once trimmed.
CatalogueReaderVerdict catalogueReaderNameProblem(const Json& row)
{
    const auto it = row.find("name");
    const QString name = it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    ValueRules rules;
    rules.name("name", name);
    return catalogueReaderRuleProblem(rules, QStringLiteral("\"name\" must hold 1 to 200 characters"));
}

CatalogueReaderVerdict catalogueReaderPriceProblem(const Json& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_number()) continue;
        ValueRules rules;
        rules.amount(key, it->get<double>());
        if (auto problem = catalogueReaderRuleProblem(
                rules, QStringLiteral("\"%1\" must be an amount from 0 to 999,999,999.99").arg(QLatin1String(key))))
            return problem;
        // A sale price is typed in whole cents on the forms.
        const double value = it->get<double>();
        if (std::string_view(key) == "price" && roundMoney(value) != value)
            return CatalogueReaderProblem{QStringLiteral("\"price\" must be in whole cents"),
                                          Refusal{RefusalCode::AmountNotWholeCents,
                                                  {QStringLiteral("price"), ValueRules::valueText(value)}}};
    }
    return std::nullopt;
}

// A scale unit as the scale screen saves one: a PLU code from 1 to 9999 and a unit the
// scale file knows.
CatalogueReaderVerdict catalogueReaderScaleProblem(const Json& unit)
{
    const auto flag = unit.find("isScaleItem");
    const bool scale = flag != unit.end() && ((flag->is_boolean() && flag->get<bool>()) ||
                                              (flag->is_number() && flag->get<double>() != 0));
    if (!scale) return std::nullopt;
    const auto code = unit.find("pluCode");
    if (code != unit.end() && code->is_string()) {
        const QString typed = PluCodes::typed(QString::fromStdString(code->get<std::string>()));
        if (!typed.isEmpty() && !PluCodes::number(typed))
            return CatalogueReaderProblem{QStringLiteral("\"pluCode\" must be a number from 1 to 9999"),
                                          Refusal{RefusalCode::PluCodeOutOfRange}};
    }
    // The scale screen gives every scale unit one of these; none at all is refused too.
    const auto scaleUnit = unit.find("scaleUnit");
    const QString given = scaleUnit != unit.end() && scaleUnit->is_string()
                              ? QString::fromStdString(scaleUnit->get<std::string>()).trimmed()
                              : QString();
    if (given != QLatin1String("kg") && given != QLatin1String("g") && given != QLatin1String("piece"))
        return CatalogueReaderProblem{QStringLiteral("\"scaleUnit\" must be kg, g or piece"),
                                      Refusal{RefusalCode::ScaleUnitInvalid, {given.left(40)}}};
    return std::nullopt;
}

CatalogueReaderVerdict catalogueReaderSaleUnitProblem(const Json& unit, CatalogueReaderColumns& columns)
{
    if (auto problem = catalogueReaderRowProblem(unit, columns)) return problem;
    const auto factor = unit.find("qty");
    if (factor == unit.end() || !factor->is_number())
        return catalogueReaderUnfit(QStringLiteral("\"qty\" must be above 0"), QStringLiteral("qty"));
    ValueRules rules;
    rules.factor("conversionFactor", factor->get<double>());
    if (auto problem = catalogueReaderRuleProblem(rules, QStringLiteral("\"qty\" must be from 0.001 to 1,000,000")))
        return problem;
    if (auto problem = catalogueReaderPriceProblem(unit, {"price", "purchasePrice", "minSellPrice"})) return problem;
    return catalogueReaderScaleProblem(unit);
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
    if (builder.sawRepeatedMember()) catalogueReaderFail(Kind::InvalidStructure, QStringLiteral("a member is named twice"));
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
    using Record = ImportProblem::Record;
    const auto take = [&](const char* table, const std::vector<CatalogueColumn>& tableColumns, const QString& label,
                          Record record, std::vector<Json>& into) {
        CatalogueReaderColumns cols(tableColumns);
        for (Json& row : tables[table]) {
            CatalogueReaderVerdict problem = catalogueReaderRowProblem(row, cols);
            if (!problem) problem = catalogueReaderNameProblem(row);
            if (!problem) {
                into.push_back(std::move(row));
                continue;
            }
            const QString name = catalogueReaderName(row, "name");
            out.leaveOut(record, name, problem->reason, label + QLatin1Char(' ') + name + QStringLiteral(": ") + problem->text,
                         importEnglishName(row));
        }
    };
    take("units", columns.units, QStringLiteral("Unit"), Record::Unit, out.units);
    take("categories", columns.categories, QStringLiteral("Category"), Record::Category, out.categories);

    CatalogueReaderColumns itemColumns(columns.items);
    CatalogueReaderColumns saleUnitColumns(columns.itemUnits);
    // The separate sale units first: an item may have its only units there.
    std::size_t separate = 0;
    // The separate units left out, by id: an item naming one as its base goes with it.
    QHash<QString, CatalogueReaderProblem> refusedSeparate;
    for (Json& unit : tables["item_units"]) {
        // A sale unit that also stands inside its item is that one.
        if (alsoNested[separate++]) continue;
        if (const CatalogueReaderVerdict problem = catalogueReaderSaleUnitProblem(unit, saleUnitColumns)) {
            const QString serial = catalogueReaderName(unit, "serialNo");
            out.leaveOut(Record::SaleUnit, serial, problem->reason,
                         QStringLiteral("ItemUnit ") + serial + QStringLiteral(": ") + problem->text);
            if (const auto id = unit.find("id"); id != unit.end() && id->is_string())
                refusedSeparate.insert(QString::fromStdString(id->get<std::string>()), *problem);
            continue;
        }
        if (const auto item = unit.find("item"); item != unit.end() && item->is_string())
            out.itemsWithSeparateUnits.insert(QString::fromStdString(item->get<std::string>()));
        out.itemUnits.push_back(std::move(unit));
    }

    out.items.reserve(tables["items"].size());
    for (Json& item : tables["items"]) {
        const QString itemName = catalogueReaderName(item, "name");
        const QString itemNameEn = importEnglishName(item);
        CatalogueReaderVerdict problem = catalogueReaderRowProblem(item, itemColumns, "units");
        if (!problem) problem = catalogueReaderNameProblem(item);
        // The item's own price is not on its form (its sale units' are): below 0 only.
        if (const auto price = item.find("price");
            !problem && price != item.end() && price->is_number() && price->get<double>() < 0)
            problem = CatalogueReaderProblem{QStringLiteral("\"price\" may not be below 0"),
                                             Refusal{RefusalCode::AmountOutOfRange,
                                                     {QStringLiteral("price"), ValueRules::valueText(price->get<double>())}}};
        if (problem) {
            out.leaveOut(Record::Item, itemName, problem->reason, QStringLiteral("Item ") + itemName + QStringLiteral(": ") + problem->text,
                         itemNameEn);
            continue;
        }
        // The sale units that pass stay where they are; the others leave with their reason.
        // The unit the item counts its stock in ("unit") cannot leave alone: the item
        // would be stored without it, so it leaves with it.
        const auto baseField = item.find("unit");
        const QString base = baseField != item.end() && baseField->is_string()
                                 ? QString::fromStdString(baseField->get<std::string>())
                                 : QString();
        CatalogueReaderVerdict baseProblem;
        if (const auto it = refusedSeparate.constFind(base); !base.isEmpty() && it != refusedSeparate.constEnd())
            baseProblem = *it;
        std::size_t kept = 0;
        if (auto units = item.find("units"); units != item.end() && units->is_array()) {
            Json::array_t& list = units->get_ref<Json::array_t&>();
            for (Json& unit : list) {
                const CatalogueReaderVerdict unitProblem = catalogueReaderSaleUnitProblem(unit, saleUnitColumns);
                if (!unitProblem) {
                    if (&list[kept] != &unit) list[kept] = std::move(unit);
                    ++kept;
                } else {
                    out.leaveOut(Record::SaleUnit, itemName, unitProblem->reason,
                                 QStringLiteral("ItemUnit in ") + itemName + QStringLiteral(": ") + unitProblem->text, itemNameEn);
                    if (const auto id = unit.find("id");
                        !base.isEmpty() && id != unit.end() && id->is_string() &&
                        QString::fromStdString(id->get<std::string>()) == base)
                        baseProblem = unitProblem;
                }
            }
            list.resize(kept);
        } else {
            item["units"] = Json::array();
        }

        // Nothing could sell it.
        const auto id = item.find("id");
        if (kept == 0 && !out.itemsWithSeparateUnits.contains(QString::fromStdString(id->get<std::string>()))) {
            out.leaveOut(Record::Item, itemName, Refusal{RefusalCode::ItemWithoutSaleUnit},
                         QStringLiteral("Item ") + itemName + QStringLiteral(": no sale unit passed"), itemNameEn);
            continue;
        }
        if (baseProblem) {
            out.leaveOut(Record::Item, itemName, baseProblem->reason,
                         QStringLiteral("Item ") + itemName + QStringLiteral(": its base unit was left out: ") +
                             baseProblem->text,
                         itemNameEn);
            continue;
        }
        out.items.push_back(std::move(item));
    }
    return out;
}

}  // namespace korval
