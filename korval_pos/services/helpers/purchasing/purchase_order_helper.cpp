/*
 * Stores purchase orders as a header row with line rows, leaving the numbering, inserting and
 * removing to the base class, which the constructor gives its tables, number prefix and role.
 * Reads build the records from header rows and then attach the lines. Writes check the role first;
 * an exception thrown while writing is logged and given back as a refusal, while a failing read
 * reaches the caller.
 */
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
                                        .role = QStringLiteral("buy"),
                                    })
{
}

std::vector<PurchaseOrder> PurchaseOrderHelper::findOrders(const Filter& filter) const
{
    auto orders = toRecords<PurchaseOrder>(selectRows(tables().header, filter, Page{.orderBy = "createdAt DESC"}));
    // The lines are attached to the whole list in one call, after the headers are in their final
    // order.
    attachLines(orders, tables().lines, tables().parentColumn, &PurchaseOrder::items, &PurchaseOrderItem::fromMap);
    return orders;
}

std::optional<PurchaseOrder> PurchaseOrderHelper::findOrder(const QString& id) const
{
    const auto row = selectById(tables().header, id);
    if (!row) return std::nullopt;
    // attachLines works on a vector, so a single order is wrapped in one of exactly one element,
    // which is why front() is valid below.
    std::vector<PurchaseOrder> one{PurchaseOrder::fromMap(*row)};
    attachLines(one, tables().lines, tables().parentColumn, &PurchaseOrder::items, &PurchaseOrderItem::fromMap);
    return one.front();
}

QString PurchaseOrderHelper::getNextOrderNumber() const { return nextNumber(); }

Outcome<PurchaseOrder> PurchaseOrderHelper::createOrder(const User& actor, const PurchaseOrder& order)
{
    if (auto refused = refusedFor(actor)) return *refused;
    try {
        std::vector<Json> lines;
        lines.reserve(order.items.size());
        for (const PurchaseOrderItem& line : order.items) lines.push_back(line.toMap());
        // The lines are turned into maps before this, so the transaction covers only the insert
        // and the re-read. A throw in either skips the commit, and nothing stays stored.
        SqliteDatabase::Transaction tx(database());
        std::optional<PurchaseOrder> stored = findOrder(insertDocument(order.toMap(), lines));
        tx.commit();
        if (!stored) return Refusal{RefusalCode::RecordMissing};
        return *stored;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error creating purchase order: ") + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

Outcome<Done> PurchaseOrderHelper::deleteOrder(const User& actor, const QString& id)
{
    if (auto refused = refusedFor(actor)) return *refused;
    try {
        removeDocument(id);
        return Done{};
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error deleting purchase order: ") + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

}  // namespace korval
