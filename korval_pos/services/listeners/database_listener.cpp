/*
 * Turns announcements from data-access code into log lines and direct subscriber calls on the
 * caller's thread, where only the UI callbacks have their exceptions caught.
 */
#include "korval_pos/services/listeners/database_listener.h"

#include "korval_shared/models/item.h"
#include "korval_shared/utils/log.h"

#include <exception>

namespace korval {

void DatabaseListener::notifyValidationError(const QString& table, const QString& recordId,
                                             const QString& message) const
{
    // The three-argument arg fills all places in one pass, so a "%1" inside the message stays as
    // text.
    logLine(QStringLiteral("Validation Error - %1[%2]: %3").arg(table, recordId, message));
}

void DatabaseListener::notifyBusinessLogicError(const QString& message) const
{
    logLine(QStringLiteral("Business Logic Error: ") + message);
}

QString recordOpText(RecordOp op)
{
    switch (op) {
    case RecordOp::Create: return QStringLiteral("CREATE");
    case RecordOp::Update: return QStringLiteral("UPDATE");
    case RecordOp::Delete: return QStringLiteral("DELETE");
    }
    return QStringLiteral("UPDATE");
}

void DatabaseListener::notifyStockChanged(const Item& item, double quantity) const
{
    if (onStockChanged) onStockChanged(item, quantity);
    // An item without an id names no record, so only the stock slot hears of it.
    if (onRecordChanged && item.id)
        onRecordChanged(RecordChange{QStringLiteral("items"), *item.id, RecordOp::Update});
}

void DatabaseListener::notifyScalePriceChanged(const ItemUnit& unit) const
{
    if (onScalePriceChanged) onScalePriceChanged(unit);
}

void DatabaseListener::notifyUIUpdate(const QString& topic) const
{
    const auto it = uiCallbacks.find(topic);
    if (it == uiCallbacks.end()) return;
    // Walks the live list, so a callback must not add or remove callbacks of its own topic.
    for (const auto& callback : it->second) {
        try {
            // Calling an empty function would throw, so it is skipped without a log line.
            if (callback) callback();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("Error in UI update callback for ") + topic + QStringLiteral(": ") +
                    QString::fromUtf8(e.what()));
        } catch (...) {
            logLine(QStringLiteral("Error in UI update callback for ") + topic + QStringLiteral(": unknown error"));
        }
    }
}

}  // namespace korval
