#pragma once
// What the inventory engine reads of a period's trade: the sale and purchase documents
// (as stored, returns included) and their lines, flat, each document's lines together.
// The reader fills it with one query per side; tests may build it from records.
#include "korval_shared/models/buy.h"
#include "korval_shared/models/sell.h"

#include <QString>

#include <vector>

namespace korval {

struct InventoryDocument {
    QString createdAt;  // ISO text as stored
    QString type;
    double total = 0;
};

struct InventoryLine {
    int document = 0;  // index into its side's documents
    QString item;
    // Read only for lines without an item id: the name rules place those.
    QString name;
    QString nameEn;
    QString unit;
    double qty = 0;  // as stored: a sale return's lines are negative, a purchase return's positive
    double price = 0;
    double tax = 0;  // per unit
};

struct InventoryMovements {
    std::vector<InventoryDocument> sales;
    std::vector<InventoryLine> saleLines;
    std::vector<InventoryDocument> purchases;
    std::vector<InventoryLine> purchaseLines;

    static InventoryMovements of(const std::vector<Sell>& sales, const std::vector<Buy>& purchases);
};

}  // namespace korval
