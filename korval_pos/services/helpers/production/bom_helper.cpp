#include "korval_pos/services/helpers/production/bom_helper.h"

namespace korval {

BomHelper::BomHelper(SqliteDatabase& database, DatabaseListener* listener) : DataAccessHelper(database, listener) {}

std::optional<BOM> BomHelper::findCurrentBomForItem(const QString&) const { return std::nullopt; }

std::optional<BOM> BomHelper::findBom(const QString&) const { return std::nullopt; }

Outcome<BOM> BomHelper::createBom(const User&, const BOM&) { return Refusal{RefusalCode::SaveFailed}; }

Outcome<BOM> BomHelper::updateBom(const User&, const BOM&) { return Refusal{RefusalCode::SaveFailed}; }

std::vector<ProductionLine> BomHelper::findProductionLines() const { return {}; }

}  // namespace korval
