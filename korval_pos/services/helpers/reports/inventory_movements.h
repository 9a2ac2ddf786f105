#pragma once
// What the inventory engine reads of a period's trade: the sale and purchase documents
// (as stored, returns included) and their lines, flat, each document's lines together.
// Item and unit ids repeat on many lines: each is kept once and a line names it by
// index. Built from records (tests); the engine feeds it to its tally a document at a
// time, as the reader feeds the rows it reads.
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
    int item = -1;     // index into InventoryMovements::itemIds; -1: the line has none
    int unit = -1;     // index into InventoryMovements::unitIds; -1: none
    // Read only for lines without an item id: the name rules place those.
    QString name;
    QString nameEn;
    double qty = 0;  // as stored: a sale return's lines are negative, a purchase return's positive
    double price = 0;
    double tax = 0;  // per unit
};

struct InventoryMovements {
    std::vector<QString> itemIds;  // each once, never empty
    std::vector<QString> unitIds;
    std::vector<InventoryDocument> sales;
    std::vector<InventoryLine> saleLines;
    std::vector<InventoryDocument> purchases;
    std::vector<InventoryLine> purchaseLines;

    static InventoryMovements of(const std::vector<Sell>& sales, const std::vector<Buy>& purchases);
};

}  // namespace korval
