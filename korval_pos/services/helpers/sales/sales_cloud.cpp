// Sales the cloud pushes or removes. Applied as the cloud states them and never queued
// back; stock and balances only ever move by what this device itself posted.
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/server_apply.h"

namespace korval {

namespace {

// Both the SQL table and the UI topic for sales.
const QString kSales = QStringLiteral("sales");

// The reference a document's stock movements carry, before its number.
QString movementReferenceHead(const QString& type)
{
    // A type that names no correction matches none of the cases below and falls through to "Sale
    // ". The texts must equal those written when the movements were posted, trailing space
    // included, since applyServerDelete finds the movements by them: a return numbered 17 is
    // looked up as "Return 17".
    const std::optional<DocumentType> correction = documentTypeOf(type);
    if (correction == DocumentType::Return) return QStringLiteral("Return ");
    if (correction == DocumentType::CreditNote) return QStringLiteral("Credit Note ");
    if (correction == DocumentType::DebitNote) return QStringLiteral("Debit Note ");
    return QStringLiteral("Sale ");
}

}  // namespace

void SalesHelper::applyServerUpsert(const Json& document)
{
    // The document carries its lines and fees.
    const Sell sale = Sell::fromServer(document);
    // The id ties fees and lines to the sale, so a document without one is ignored.
    if (!sale.id || sale.id->isEmpty()) return;
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        Json row = sale.toMap();
        row["syncStatus"] = 1;
        // True when the sale was new here. For a sale already stored, the listed header columns
        // are what is taken over.
        const bool inserted =
            upsertServerRow(database(), kSales, row,
                            {"invoiceId", "invoiceNo", "customer", "customerName", "customerTaxNo", "customerPhone", "user",
                             "userName", "type", "cash", "ePayment", "tax", "discount", "total", "paid", "address",
                             "tableId", "tableName", "waiter", "waiterName", "orderType", "status", "createdAt",
                             "lastModified"});
        // Fees and lines are written only along with a new sale. An existing sale keeps the ones
        // it has, so a document that arrives twice does not double them.
        if (inserted) {
            for (const SellFee& fee : sale.fees) database().insert(QStringLiteral("sell_fees"), fee.toMap(*sale.id));
            for (const SellItem& line : sale.items) {
                Json lineRow = line.toMap(*sale.id);
                lineRow["syncStatus"] = 1;
                database().insert(QStringLiteral("sales_items"), lineRow);
            }
        }
        if (DatabaseListener* l = listener()) l->notifyUIUpdate(kSales);
        tx.commit();
    });
}

// Undoes what the sale posted on this device before deleting its rows, because the journal entries
// and movements are found through the sale's id, number, type and time. All of it shares one
// transaction, so a failure halfway does not leave stock reversed with the sale still there.
void SalesHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        const auto row = selectById(kSales, id);
        // An unknown sale ends here with nothing changed and no screen told.
        if (!row) return;
        const Sell sale = Sell::fromMap(*row);

        // An open order skips the reversal; only its fees, lines and header are removed.
        if (sale.status != QLatin1String("open")) {
            // Its journal entries, reversed line by line as they were posted.
            for (const Json& entry : database().query(QStringLiteral("SELECT id FROM journal_entries WHERE sourceId = ?"),
                                                      {jText(id)}))
                m_journal.applyServerDelete(qs(entry["id"].get<std::string>()));
            // Its stock movements: written with the document's number and time.
            const Json createdAt = (*row).contains("createdAt") ? (*row)["createdAt"] : Json();
            // The number alone could also match another document's movements, so the time must
            // agree as well. With no createdAt the comparison is against NULL, which is never true
            // in SQL, and no movement is undone.
            for (const Json& m : database().query(
                     QStringLiteral("SELECT id, itemUnit, type, quantity FROM stock_movements "
                                    "WHERE reference = ? AND createdAt = ?"),
                     {jText(movementReferenceHead(sale.type) + sale.invoiceNo), createdAt})) {
                const QString itemId = qs(m["itemUnit"].get<std::string>());
                // A quantity that is not a number counts as 0, so the stock does not move for it.
                const double quantity = m["quantity"].is_number() ? m["quantity"].get<double>() : 0;
                // The opposite of what was posted: an OUT of 3 gives +3 and puts the goods back,
                // while any other type with 3 gives -3.
                const double change = m["type"] == "OUT" ? quantity : -quantity;
                m_stock.undoMovement(m["id"], itemId, change);
            }
        }
        // Fees and lines go before the sale they refer to, so none is left without its header.
        database().remove(QStringLiteral("sell_fees"), QStringLiteral("saleId = ?"), {jText(id)});
        database().remove(QStringLiteral("sales_items"), QStringLiteral("invoiceId = ?"), {jText(id)});
        database().remove(kSales, QStringLiteral("id = ?"), {jText(id)});
        if (DatabaseListener* l = listener()) l->notifyUIUpdate(kSales);
        tx.commit();
    });
}

}  // namespace korval
