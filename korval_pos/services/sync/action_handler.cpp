#include "korval_pos/services/sync/action_handler.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/accounting/depreciation_run_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/fixed_asset_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/sync/sync_stores.h"
#include "korval_shared/utils/log.h"

#include <QStringList>

#include <stdexcept>

namespace korval {

namespace {

}  // namespace

template <class Helper>
void ActionHandler::add(const QString& type, Helper& helper)
{
    m_appliers.insert(type, Appliers{[&helper](const Json& doc) { helper.applyServerUpsert(doc); },
                                     [&helper](const QString& id) { helper.applyServerDelete(id); }});
}

ActionHandler::ActionHandler(const SyncStores& stores) : m_stores(stores)
{
    add(QStringLiteral("account"), m_stores.accounts);
    add(QStringLiteral("fee_definition"), m_stores.feeDefinitions);
    add(QStringLiteral("financial_period"), m_stores.financialPeriods);
    add(QStringLiteral("item"), m_stores.items);
    add(QStringLiteral("service"), m_stores.items);
    add(QStringLiteral("add"), m_stores.items);
    add(QStringLiteral("category"), m_stores.categories);
    add(QStringLiteral("unit"), m_stores.units);
    add(QStringLiteral("user"), m_stores.users);
    add(QStringLiteral("bond"), m_stores.bonds);
    add(QStringLiteral("journal_entry"), m_stores.journalEntries);
    add(QStringLiteral("fixed_asset"), m_stores.fixedAssets);
    add(QStringLiteral("depreciation_run"), m_stores.depreciationRuns);
    add(QStringLiteral("purchase"), m_stores.purchases);
    add(QStringLiteral("restaurant_table"), m_stores.restaurantTables);
}

QString ActionHandler::recordIdOf(const Json& data)
{
    if (data.is_string()) return qs(data.get<std::string>());
    if (data.is_object()) {
        for (const char* key : {"_id", "id"}) {
            const auto it = data.find(key);
            if (it != data.end() && it->is_string()) return qs(it->get<std::string>());
        }
    }
    return QString();
}

void ActionHandler::apply(const QString& type, const QString& operation, const Json& data)
{
    if (type == QLatin1String("device")) {
        logLine(QStringLiteral("[action.device.unhandled] op=") + operation + QStringLiteral(" body=") +
                qs(dumpJson(data)));
        return;
    }
    const auto it = m_appliers.constFind(type);
    if (it == m_appliers.constEnd()) {
        logLine(QStringLiteral("[action.unknown] type=") + type + QStringLiteral(" op=") + operation);
        return;
    }
    if (operation == QLatin1String("delete")) {
        const QString id = recordIdOf(data);
        // Without an id there is nothing to remove.
        if (id.isEmpty()) throw std::invalid_argument("a delete action without a record id");
        it->remove(id);
        return;
    }
    if (!data.is_object()) throw std::invalid_argument("an action's data is not a record document");
    if (!CloudDocumentValidator(m_stores.database).admit(CloudDocumentValidator::tableOfAction(type), data)) return;
    const Json copy = data;
    it->upsert(copy);
}

}  // namespace korval
