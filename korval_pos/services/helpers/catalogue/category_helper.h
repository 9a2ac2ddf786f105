#pragma once
// Item categories (table "categories"), including the two the system keeps for itself:
// the "services" category and the "adds" (add-ons) category, created on first use and
// found by their type only.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/special_category.h"
#include "korval_shared/utils/list_query.h"

#include <optional>
#include <vector>

namespace korval {

struct User;

class CategoryHelper : public DataAccessHelper {
public:
    CategoryHelper(SqliteDatabase& database, DatabaseListener* listener);

    std::vector<Category> findCategories(const Filter& filter, const Page& page = {}) const;
    long long countCategories(const Filter& filter) const;
    std::optional<Category> findCategory(const QString& id) const;
    // Every category but the system's "services" and "adds", in stored order: what the
    // sell screen and the item form offer. One without a type is not offered either
    // (NULL compares as unknown).
    std::vector<Category> findSellCategories() const;
    // The same categories by Arabic name: those the global discount can cover.
    std::vector<Category> findDiscountCategories() const;
    // Another category than `exceptId` (when given) has this Arabic name.
    bool categoryExists(const QString& name, const QString& exceptId = {}) const;

    // Refused (MissingRole "inventoryManage") unless the acting user manages the
    // inventory. Rows removed; 0, with the reason reported, while items use the
    // category. Needs the category's id.
    Outcome<int> deleteCategory(const User& actor, const Category& category);

    // The special category as stored, created first when it is missing (one step, so
    // that two callers cannot both create it; no name check, no stamps: a user category
    // may share the name). Refused (MissingRole "inventoryManage") unless the acting
    // user manages the inventory, even when it exists: only its managers ask for it.
    Outcome<Category> ensureSpecialCategory(const User& actor, SpecialCategory kind);
    // The stored one, created by nobody.
    std::optional<Category> findSpecialCategory(SpecialCategory kind) const;

    // Cloud changes, queued for nothing and without the name check. A stored category
    // takes the cloud's columns but keeps its "syncStatus"; an update is announced after an
    // insert too. A delete is the cloud's decision: items still naming the category keep
    // its id.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

    // --- the categories screen and form ---------------------------------------------
    // A page of the categories screen: the text searched literally in both names; only
    // categories of `type` unless it is empty.
    ListPage<Category> listCategories(const ListQuery& query, const QString& type = {}) const;
    // How many items, of any type, name the category.
    long long countItemsInCategory(const QString& id) const;
    // Writes what the category form edits (names, type, picture): a new category, or
    // those columns of a stored one, which keeps the rest. Refused: MissingRole
    // ("inventoryManage"); CategoryNameTaken when another category has the Arabic name,
    // on a rename too; RecordMissing when the edited row is gone.
    Outcome<Category> saveCategoryDetails(const User& actor, const Category& category);

private:
    // The global discount's switches are written with the device record.
    friend class DeviceHelper;

    // Every column as given, with no name check. None when the row is gone.
    std::optional<Category> updateCategory(const Category& category);
    Category specialCategory(SpecialCategory kind);
};

}  // namespace korval
