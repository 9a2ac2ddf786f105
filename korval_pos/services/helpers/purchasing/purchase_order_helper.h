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
    // and returns it as re-read. None on any failure, which is logged as
    // "Error creating purchase order: ..." and leaves nothing stored.
    std::optional<PurchaseOrder> createOrder(const PurchaseOrder& order);
    // Removes the lines, then the order. True also when there was no such order; false
    // on failure ("Error deleting purchase order: ..."), and then nothing is removed.
    bool deleteOrder(const QString& id);
};

}  // namespace korval
