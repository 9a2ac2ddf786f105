#pragma once
// Purchase orders (orders of goods from a supplier): stored and printed, never posted
// and never sent to the cloud.
#include "korval_pos/services/helpers/sales/daily_document_helper.h"
#include "korval_shared/models/purchase_order.h"

#include <optional>
#include <vector>

namespace korval {

class PurchaseOrderHelper : public DailyDocumentHelper {
public:
    explicit PurchaseOrderHelper(SqliteDatabase& database);

    // Matching orders, newest first ("createdAt DESC"), each with its lines.
    std::vector<PurchaseOrder> findOrders(const Filter& filter = {}) const;
    // The order with its lines, or none.
    std::optional<PurchaseOrder> findOrder(const QString& id) const;
    // "PO-yyyyMMdd-nnnn" for the next order of today.
    QString getNextOrderNumber() const;
    // Stores the order under a new number (whatever number it carried) with its lines,
    // and returns it as re-read. Both writes are refused (MissingRole "buy") unless the
    // acting user may buy. A failure is logged as "Error creating purchase order: ..."
    // and given back as DocumentNotPosted; it leaves nothing stored.
    Outcome<PurchaseOrder> createOrder(const User& actor, const PurchaseOrder& order);
    // Removes the lines, then the order. Done also when there was no such order;
    // DocumentNotPosted on failure ("Error deleting purchase order: ..."), and then
    // nothing is removed.
    Outcome<Done> deleteOrder(const User& actor, const QString& id);
};

}  // namespace korval
