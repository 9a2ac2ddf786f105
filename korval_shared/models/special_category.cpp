/*
 * Builds the first record of a system category; any kind other than Services gets the Adds record,
 * so a new enum value needs its own branch.
 */
#include "korval_shared/models/special_category.h"

namespace korval {

Category specialCategoryRecord(SpecialCategory kind)
{
    if (kind == SpecialCategory::Services)
        return Category{.name = QStringLiteral("الخدمات"), .nameEn = QStringLiteral("Services"),
                        .type = QStringLiteral("services")};
    return Category{.name = QStringLiteral("الإضافات"), .nameEn = QStringLiteral("Adds"), .type = QStringLiteral("adds")};
}

}  // namespace korval
