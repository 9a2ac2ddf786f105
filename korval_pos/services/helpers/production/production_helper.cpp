#include "korval_pos/services/helpers/production/production_helper.h"

namespace korval {

ProductionHelper::ProductionHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                                   DocumentCounters& counters, StockLedger& stock, JournalEntryHelper& journal,
                                   ItemHelper& items, BomHelper& boms, DeviceHelper& devices)
    : DataAccessHelper(database, listener),
      m_ledger(ledger),
      m_counters(counters),
      m_stock(stock),
      m_journal(journal),
      m_items(items),
      m_boms(boms),
      m_devices(devices)
{
}

double ProductionHelper::calculateProductionCost(const QString&) const { return 0; }

ProductionCost ProductionHelper::unitCost(const QString&) const { return {}; }

ProductionCost ProductionHelper::unitCostOf(const BOM&) const { return {}; }

std::vector<ProductionCost> ProductionHelper::unitCosts(const std::vector<ProductionLine>& lines) const
{
    return std::vector<ProductionCost>(lines.size());
}

std::vector<ProductionCostLine> ProductionHelper::costBreakdown(const BOM&) const { return {}; }

Outcome<ProductionRun> ProductionHelper::postProduceN(const User&, const Item&, double)
{
    return Refusal{RefusalCode::ProductionQtyInvalid};
}

}  // namespace korval
