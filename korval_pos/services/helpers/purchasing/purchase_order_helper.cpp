#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"

#include "korval_shared/utils/log.h"

namespace korval {

PurchaseOrderHelper::PurchaseOrderHelper(SqliteDatabase& database)
    : DailyDocumentHelper(database, Tables{
                                        .header = QStringLiteral("purchase_orders"),
                                        .numberColumn = QStringLiteral("orderNo"),
                                        .lines = QStringLiteral("purchase_order_items"),
                                        .parentColumn = QStringLiteral("orderId"),
                                        .prefix = QStringLiteral("PO-"),
                                    })
{
}

std::vector<PurchaseOrder> PurchaseOrderHelper::findOrders(const Filter& filter) const
{
    auto orders = toRecords<PurchaseOrder>(selectRows(tables().header, filter, Page{.orderBy = "createdAt DESC"}));
    attachLines(orders, tables().lines, tables().parentColumn, &PurchaseOrder::items, &PurchaseOrderItem::fromMap);
    return orders;
}

std::optional<PurchaseOrder> PurchaseOrderHelper::findOrder(const QString& id) const
{
    const auto row = selectById(tables().header, id);
    if (!row) return std::nullopt;
    std::vector<PurchaseOrder> one{PurchaseOrder::fromMap(*row)};
    attachLines(one, tables().lines, tables().parentColumn, &PurchaseOrder::items, &PurchaseOrderItem::fromMap);
    return one.front();
}

QString PurchaseOrderHelper::getNextOrderNumber() const { return nextNumber(); }

std::optional<PurchaseOrder> PurchaseOrderHelper::createOrder(const PurchaseOrder& order)
{
    try {
        std::vector<Json> lines;
        lines.reserve(order.items.size());
        for (const PurchaseOrderItem& line : order.items) lines.push_back(line.toMap());
        SqliteDatabase::Transaction tx(database());
        auto stored = findOrder(insertDocument(order.toMap(), lines));
        tx.commit();
        return stored;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error creating purchase order: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

bool PurchaseOrderHelper::deleteOrder(const QString& id)
{
    try {
        removeDocument(id);
        return true;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error deleting purchase order: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace korval
