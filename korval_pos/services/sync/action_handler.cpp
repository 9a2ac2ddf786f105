/*
 * Routes one pushed change to the record type that owns it. The registry supplies the type's
 * entry, the operation chooses between removing and storing, and a document must pass the
 * validator before its applier sees it. Unknown types and operations the family does not take end
 * in a log line, while malformed data throws to the caller. The handler keeps only a reference to
 * the stores, so they must outlive it.
 */
#include "korval_pos/services/sync/action_handler.h"

#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/utils/log.h"

#include <stdexcept>

namespace korval {

ActionHandler::ActionHandler(const Stores& stores) : m_stores(stores) {}

// An "_id" that is not text is passed over for "id": {"_id": 7, "id": "a1"} gives "a1". When
// neither is text the result is empty, which `apply` refuses.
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
    const RecordType* family = recordTypeOfCloudType(type);
    if (!family) {
        logLine(QStringLiteral("[action.unknown] type=") + type + QStringLiteral(" op=") + operation);
        return;
    }
    const bool remove = operation == QLatin1String("delete");
    if (!(remove ? family->pushedDeletes() : family->pushedUpserts())) {
        logLine(QStringLiteral("[action.") + type + QStringLiteral(".unhandled] op=") + operation +
                QStringLiteral(" body=") + qs(dumpJson(data)));
        return;
    }
    if (remove) {
        const QString id = recordIdOf(data);
        // Without an id there is nothing to remove.
        if (id.isEmpty()) throw std::invalid_argument("a delete action without a record id");
        family->applyDelete(m_stores, id);
        return;
    }
    if (!data.is_object()) throw std::invalid_argument("an action's data is not a record document");
    // A refused document ends here without an exception, as `admit` has already logged it.
    if (!CloudDocumentValidator(m_stores.database).admit(family->table, data)) return;
    const Json copy = data;
    family->applyUpsert(m_stores, copy);
}

}  // namespace korval
