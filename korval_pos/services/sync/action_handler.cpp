#include "korval_pos/services/sync/action_handler.h"

#include "korval_pos/services/database_service.h"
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
#include "korval_shared/utils/log.h"

#include <QStringList>

#include <stdexcept>

namespace korval {

namespace {

}  // namespace

template <class Helper>
void ActionHandler::add(const QString& type, Helper* helper)
{
    if (helper == nullptr) return;
    m_appliers.insert(type, Appliers{[helper](const Json& doc) { helper->applyServerUpsert(doc); },
                                     [helper](const QString& id) { helper->applyServerDelete(id); }});
}

ActionHandler::ActionHandler(DatabaseService& service) : m_service(service)
{
    add(QStringLiteral("account"), m_service.accountHelper.get());
    add(QStringLiteral("fee_definition"), m_service.feeDefinitionHelper.get());
    add(QStringLiteral("financial_period"), m_service.financialPeriodHelper.get());
    add(QStringLiteral("item"), m_service.itemHelper.get());
    add(QStringLiteral("service"), m_service.itemHelper.get());
    add(QStringLiteral("add"), m_service.itemHelper.get());
    add(QStringLiteral("category"), m_service.categoryHelper.get());
    add(QStringLiteral("unit"), m_service.unitHelper.get());
    add(QStringLiteral("user"), m_service.userHelper.get());
    add(QStringLiteral("bond"), m_service.bondHelper.get());
    add(QStringLiteral("journal_entry"), m_service.journalEntryHelper.get());
    add(QStringLiteral("fixed_asset"), m_service.fixedAssetHelper.get());
    add(QStringLiteral("depreciation_run"), m_service.depreciationRunHelper.get());
    add(QStringLiteral("purchase"), m_service.purchaseHelper.get());
    add(QStringLiteral("restaurant_table"), m_service.restaurantTableHelper.get());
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
    if (!CloudDocumentValidator(m_service.database()).admit(CloudDocumentValidator::tableOfAction(type), data)) return;
    const Json copy = data;
    it->upsert(copy);
}

}  // namespace korval
