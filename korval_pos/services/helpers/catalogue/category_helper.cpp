/*
 * Reads and writes the category rows and keeps the rules that tie them to items. Local changes by
 * a user check the role first, then do their checks and writes in one transaction; returning
 * before the commit undoes the work. Changes from the cloud skip the role and name checks and go
 * through their own write path. The system's two special categories are recognised by type, so the
 * lists offered to users filter on type, and their creation bypasses the form's save. Reads share
 * the same filter-based queries, which lets a list and its count agree.
 */
#include "korval_pos/services/helpers/catalogue/category_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/server_apply.h"

#include <stdexcept>

namespace korval {

namespace {
const QString kTable = QStringLiteral("categories");

// Every category but the system's own two.
Filter userCategories()
{
    return Filter{"type != ? AND type != ?", {jText(specialCategoryRecord(SpecialCategory::Services).type),
                                              jText(specialCategoryRecord(SpecialCategory::Adds).type)}};
}
}  // namespace

CategoryHelper::CategoryHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

std::vector<Category> CategoryHelper::findCategories(const Filter& filter, const Page& page) const
{
    return toRecords<Category>(selectRows(kTable, filter, page));
}

long long CategoryHelper::countCategories(const Filter& filter) const { return countRows(kTable, filter); }

std::optional<Category> CategoryHelper::findCategory(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return Category::fromMap(*row);
}

std::vector<Category> CategoryHelper::findSellCategories() const
{
    return findCategories(userCategories());
}

std::vector<Category> CategoryHelper::findDiscountCategories() const
{
    return findCategories(userCategories(), Page{.orderBy = SqlText("name ASC")});
}

bool CategoryHelper::categoryExists(const QString& name, const QString& exceptId) const
{
    return existsValue(kTable, QStringLiteral("name"), jText(name), exceptId);
}

// Stamps and writes the whole record, so start from a row just read: a field left at its default
// would replace the stored value.
std::optional<Category> CategoryHelper::updateCategory(const Category& category)
{
    Json row = category.toMap();
    stampWrite(row);
    return updateAndReread<Category>(kTable, row);
}

Outcome<int> CategoryHelper::deleteCategory(const User& actor, const Category& category)
{
    if (auto refused = missingRole(actor, {QStringLiteral("inventoryManage")})) return *refused;
    // A missing id is a caller's mistake and throws, unlike the refusals a user can run into.
    if (!category.id || category.id->isEmpty()) throw std::invalid_argument("deleting a category needs an id");
    const QString id = *category.id;
    // The usage count and the removal share one transaction, so the count that allowed the delete
    // belongs to the same step.
    SqliteDatabase::Transaction tx(database());
    const long long used = countRows(QStringLiteral("items"), Filter{"category = ?", {jText(id)}});
    if (used > 0) {
        reportValidationError(kTable, id,
                              QStringLiteral("Cannot delete category: it is being used by %1 items").arg(used));
        // This is a successful outcome holding 0, not a refusal, so callers must look at the
        // number as well. Nothing has been written at this point.
        return 0;
    }
    const int removed = markThenRemove(kTable, id);
    tx.commit();
    return removed;
}

Outcome<Category> CategoryHelper::ensureSpecialCategory(const User& actor, SpecialCategory kind)
{
    if (auto refused = missingRole(actor, {QStringLiteral("inventoryManage")})) return *refused;
    // The role is checked here only; specialCategory() itself does not ask who is acting.
    return specialCategory(kind);
}

std::optional<Category> CategoryHelper::findSpecialCategory(SpecialCategory kind) const
{
    // Ordering by rowid makes the choice stable: if several rows carry the type, the one with the
    // lowest rowid is found each time.
    const auto rows = selectRows(kTable, Filter{"type=?", {jText(specialCategoryRecord(kind).type)}},
                                 Page{.limit = 1, .orderBy = SqlText("rowid")});
    if (rows.empty()) return std::nullopt;
    return Category::fromMap(rows.front());
}

Category CategoryHelper::specialCategory(SpecialCategory kind)
{
    // Read and create in one step, so that two callers cannot both create it.
    SqliteDatabase::Transaction tx(database());
    std::optional<Category> found = findSpecialCategory(kind);
    if (!found) {
        // Written as built (no name check, no stamps): a user category may share the name.
        database().insert(kTable, specialCategoryRecord(kind).toMap());
        // Read back so that the caller and the announcement get the stored row and its id rather
        // than the built record. If it cannot be found, the throw leaves before the commit and the
        // insert is undone.
        found = findSpecialCategory(kind);
        if (!found) throw std::logic_error("the special category was not stored");
        announce(kTable, idText(found->id), RecordOp::Create);
    }
    tx.commit();
    return *found;
}

// --- cloud changes -----------------------------------------------------------------

void CategoryHelper::applyServerUpsert(const Json& document)
{
    const Category category = Category::fromServer(document);
    // A document without an id cannot be matched to a row and is ignored.
    if (!category.id || category.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = category.toMap();
        // Set for a row that is inserted. The column is absent from the update list below, so a
        // category already stored keeps its own value.
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        upsertServerRow(database(), kTable, row,
                        {"name", "nameEn", "type", "image", "globalDiscountEnabled", "reorderIndex", "lastModified"});
        // Announced only when the row can be read back, and before the commit.
        if (findCategory(*category.id)) announce(kTable, *category.id, RecordOp::Update);
        tx.commit();
    });
}

void CategoryHelper::applyServerDelete(const QString& id)
{
    // A category this till's items still file under stays, as a local delete refuses it.
    if (existsValue(QStringLiteral("items"), QStringLiteral("category"), jText(id))) return;
    // The announcement is passed along as a callback, leaving its moment to the removal.
    removeServerRow(kTable, id, [this, &id] { announce(kTable, id, RecordOp::Delete); });
}

// --- the categories screen and form -------------------------------------------------

ListPage<Category> CategoryHelper::listCategories(const ListQuery& query, const QString& type) const
{
    // The shape holds only fixed column names, so one static copy serves each call; the type
    // condition varies and is passed separately.
    static const ListShape shape{.searched = {likeOn("name"), likeOn("nameEn")}, .nameColumn = SqlText("name")};
    const ListSql sql = listSql(shape, query, type.isEmpty() ? Filter{} : Filter{"type = ?", {jText(type)}});
    // Page and count use the same filter, so the total covers the search and type but not the page
    // limits.
    return {findCategories(sql.filter, sql.page), countCategories(sql.filter)};
}

long long CategoryHelper::countItemsInCategory(const QString& id) const
{
    return countRows(QStringLiteral("items"), Filter{"category = ?", {jText(id)}});
}

Outcome<Category> CategoryHelper::saveCategoryDetails(const User& actor, const Category& given)
{
    if (auto refused = missingRole(actor, {QStringLiteral("inventoryManage")})) return *refused;
    // An empty id counts as no id, so such a record is saved as a new category.
    const bool editing = given.id && !given.id->isEmpty();
    SqliteDatabase::Transaction tx(database());
    // When editing, the category's own row is exempt, otherwise saving it with an unchanged name
    // would be refused.
    if (categoryExists(given.name, editing ? *given.id : QString())) {
        reportValidationError(kTable, idText(given.id), QStringLiteral("Category name already exists"));
        return Refusal{RefusalCode::CategoryNameTaken};
    }
    std::optional<Category> stored;
    if (editing) {
        std::optional<Category> current = findCategory(*given.id);
        // A category deleted while its form was open is refused, not created again.
        if (!current) return Refusal{RefusalCode::RecordMissing};
        // The form's values are laid over the row just read, so columns the form does not edit,
        // such as the discount switch, survive the full-row write.
        current->name = given.name;
        current->nameEn = given.nameEn;
        current->type = given.type;
        current->image = given.image;
        Json row = current->toMap();
        stampWrite(row);
        stored = updateAndReread<Category>(kTable, row);
    } else {
        // Only the form's four fields are taken; whatever else the given record carries is left
        // out of a new category.
        Category fresh{.name = given.name, .nameEn = given.nameEn, .type = given.type, .image = given.image};
        Json row = fresh.toMap();
        stampWrite(row);
        stored = insertAndReread<Category>(kTable, row);
    }
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    tx.commit();
    return *stored;
}

}  // namespace korval
