// Returns, credit notes and debit notes of a stored sale.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/account_helper.h"
#include "korval_pos/services/helpers/journal_entry_helper.h"
#include "korval_pos/services/helpers/sales_helper.h"
#include "korval_pos/services/helpers/stock_movement_helper.h"

#include <QLocale>

#include <cmath>

namespace korval {

namespace {

// Turns a stored sale into a correction document: a return, a credit note or a debit note. The
// three public entry points all go through postCorrection, which loads the sale, runs the
// validator for the kind, then writes the document, its lines and a journal entry in one
// transaction; returns also move stock back in. Earlier corrections are read from the sales table
// each time, so the limits rest on the signs and types stored here. A refusal or a caught
// exception is reported as a validation error and yields no document.
const QString kSales = QStringLiteral("sales");
// Amounts compared with a sale's total are sums of doubles; a hair above is not above.
constexpr double kCent = 0.005;

// Text for the Refused exceptions of buildCorrectionEntry; it names the account number, so the
// reported error says which account has to be added.
std::string missingAccount(const char* accountNo)
{
    return std::string("Account ") + accountNo + " is missing from the chart of accounts";
}

// Identifies a line by item and unit together, so one item sold by two units is counted
// separately. Returned quantities are stored and looked up under this key, so both sides must
// build it here.
QString lineKey(const SellItem& line) { return line.item + QLatin1Char('_') + line.unit; }

// Shortest text that reads back to the number, whole numbers with ".0".
QString quantityText(double value)
{
    // The shortest form drops a zero fraction: 3 comes out as "3" and gets ".0", while 2.5 stays
    // as it is. Text with an exponent is left alone, since ".0" after it would not be a number.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

// Gives the first line sold in this unit, or null when there is none. The pointer refers into
// `source.items`, so it holds only while that sale is alive and its lines are unchanged.
const SellItem* sourceLineOfUnit(const Sell& source, const QString& unit)
{
    for (const SellItem& l : source.items)
        if (l.unit == unit) return &l;
    return nullptr;
}

}  // namespace

double SalesHelper::calculateSubtotal(const std::vector<SellItem>& lines)
{
    double sum = 0;
    for (const SellItem& l : lines) sum += l.qty * l.price;
    return sum;
}

// `tax` on a line is per unit, as `discount` is below, so both are multiplied by the quantity. A
// line cut down to a smaller quantity therefore carries the right share without being
// recalculated.
double SalesHelper::calculateTotalTax(const std::vector<SellItem>& lines)
{
    double sum = 0;
    for (const SellItem& l : lines) sum += l.tax * l.qty;
    return sum;
}

double SalesHelper::calculateTotalDiscount(const std::vector<SellItem>& lines)
{
    double sum = 0;
    for (const SellItem& l : lines) sum += l.discount * l.qty;
    return sum;
}

// Two units at price 10, tax 1.5 and discount 1 give 20 + 3 - 2 = 21. Only line figures enter
// here; amounts kept on the sale as a whole do not.
double SalesHelper::calculateTotalWithTax(const std::vector<SellItem>& lines)
{
    return calculateSubtotal(lines) + calculateTotalTax(lines) - calculateTotalDiscount(lines);
}

// Sums what earlier returns of the sale took, by lineKey. A sale without returns gives an empty
// hash, which validateReturn and postCorrection read as "nothing returned yet".
QHash<QString, double> SalesHelper::getReturnedQuantitiesForSale(const QString& saleId) const
{
    QHash<QString, double> returned;
    const auto returns = findSales(Filter("invoiceId = ? AND type = ?", {jText(saleId), "Return"}));
    // Return lines are stored with negative quantities, so the sign is flipped: two returns
    // holding -1 and -2 add up to 3.
    for (const Sell& r : returns)
        for (const SellItem& line : r.items) returned[lineKey(line)] += -line.qty;
    return returned;
}

double SalesHelper::earlierCorrections(const QString& saleId) const
{
    // ABS is needed because returns store negative totals and credit notes positive ones; a plain
    // sum would let them cancel out. TOTAL gives 0.0 when no row matches, where SUM would give
    // NULL and the read as a double would fail. Debit notes are left out, as they give nothing
    // back.
    const auto row = database().queryOne(
        QStringLiteral("SELECT TOTAL(ABS(total)) AS t FROM sales WHERE invoiceId = ? AND type IN ('Return', 'CreditNote')"),
        {jText(saleId)});
    return row ? (*row)["t"].get<double>() : 0.0;
}

namespace {

// What a full return takes back: each line of the sale less what earlier returns took.
std::vector<SellItem> remainingLines(const Sell& source, const QHash<QString, double>& returned)
{
    std::vector<SellItem> out;
    for (const SellItem& line : source.items) {
        // With 5 sold and 2 returned, 3 are left. A line with nothing left is dropped, so a full
        // return after partial ones holds only what is still with the customer.
        const double left = line.qty - returned.value(lineKey(line), 0);
        if (left <= 0) continue;
        SellItem copy = line;
        copy.qty = left;
        out.push_back(copy);
    }
    return out;
}

}  // namespace

// Collects the reasons against the return as messages; an empty list means it may be posted. Line
// checks are gathered rather than stopped at the first, so the user sees them together.
QStringList SalesHelper::validateReturn(const Sell& source, const std::vector<SellItem>& lines, bool fullReturn) const
{
    QStringList errors;
    if (source.type == QLatin1String("Return")) errors.append(QStringLiteral("Cannot return a return transaction"));
    if (!fullReturn && lines.empty()) errors.append(QStringLiteral("Return must have items for partial return"));
    // Integer division drops the part of a day: 30 days and 20 hours counts as 30, so a return is
    // refused only once a further whole day has passed.
    const qint64 days = source.createdAt.toQDateTime().secsTo(DateTime::now().toQDateTime()) / 86400;
    if (days > kReturnWindowDays) errors.append(QStringLiteral("Return period expired (30 days limit)"));

    const QHash<QString, double> returned = getReturnedQuantitiesForSale(idText(source.id));
    bool allReturned = true;
    for (const SellItem& l : source.items)
        if (returned.value(lineKey(l), 0) < l.qty) allReturned = false;
    // With every line used up, the amount and line checks below would only add messages that
    // follow from this one, so the list ends here.
    if (allReturned) {
        errors.append(QStringLiteral("This invoice has already been fully returned"));
        return errors;
    }

    // The amount must be worked out as postCorrection does it: the sale's own total for a first
    // full return, the remaining lines after a partial one, else the given lines. On a sale of 100
    // with a credit note of 30, a full return asks for 100 + 30 and is refused.
    const double amount = fullReturn ? (returned.isEmpty() ? source.total
                                                           : calculateTotalWithTax(remainingLines(source, returned)))
                                     : calculateTotalWithTax(lines);
    // Returns and credit notes together never give back more than the sale took.
    if (amount + earlierCorrections(idText(source.id)) > source.total + kCent)
        errors.append(QStringLiteral("Return amount cannot exceed original sale total"));

    for (const SellItem& line : lines) {
        const SellItem* original = sourceLineOfUnit(source, line.unit);
        if (!original) {
            errors.append(QStringLiteral("Item ") + line.name + QStringLiteral(" not found in original sale"));
            continue;
        }
        // If 5 were sold and 2 returned, a request for 4 fails with "(3.0)" in the message. The
        // order of the tests matters: a used-up line is reported as such whatever quantity is
        // asked for.
        const double remaining = original->qty - returned.value(lineKey(line), 0);
        if (remaining <= 0)
            errors.append(QStringLiteral("Item ") + line.name + QStringLiteral(" has already been fully returned"));
        else if (line.qty > remaining)
            errors.append(QStringLiteral("Return quantity for ") + line.name +
                          QStringLiteral(" exceeds remaining returnable quantity (") + quantityText(remaining) +
                          QLatin1Char(')'));
        else if (line.qty <= 0)
            errors.append(QStringLiteral("Item ") + line.name + QStringLiteral(" quantity must be positive"));
    }
    return errors;
}

// A line's `price` here is the reduction per unit, not the new price: 2 units with price 5 credit
// 10 before tax and discount.
QStringList SalesHelper::validateCreditNote(const Sell& source, const std::vector<SellItem>& lines) const
{
    QStringList errors;
    if (source.type == QLatin1String("Return") || source.type == QLatin1String("CreditNote") ||
        source.type == QLatin1String("DebitNote"))
        errors.append(QStringLiteral("Cannot create credit note for this transaction type"));
    if (lines.empty()) errors.append(QStringLiteral("Credit note must have price adjustments"));
    // Credits share one limit with earlier returns. On a sale of 100 with 80 already returned, a
    // credit of 20 passes and one of 21 does not.
    if (calculateTotalWithTax(lines) + earlierCorrections(idText(source.id)) > source.total + kCent)
        errors.append(QStringLiteral("Credit amount cannot exceed original sale total"));
    for (const SellItem& line : lines) {
        if (!sourceLineOfUnit(source, line.unit))
            errors.append(QStringLiteral("Item ") + line.name + QStringLiteral(" not found in original sale"));
        else if (line.qty <= 0)
            errors.append(QStringLiteral("Item ") + line.name + QStringLiteral(" quantity must be positive"));
        else if (line.price <= 0)
            errors.append(QStringLiteral("Price adjustment for ") + line.name + QStringLiteral(" must be positive"));
    }
    return errors;
}

// A debit note adds to the sale, so its amount has no upper limit and earlier corrections are not
// looked up.
QStringList SalesHelper::validateDebitNote(const Sell& source, const std::vector<SellItem>& lines) const
{
    QStringList errors;
    if (source.type == QLatin1String("Return"))
        errors.append(QStringLiteral("Cannot create debit note for return transaction"));
    if (lines.empty()) errors.append(QStringLiteral("Debit note must have price adjustments"));
    for (const SellItem& line : lines) {
        // Two separate tests, so a line with both a bad quantity and a bad price gives two
        // messages; validateCreditNote reports just the first fault of a line.
        if (line.qty <= 0) errors.append(QStringLiteral("Item ") + line.name + QStringLiteral(" quantity must be positive"));
        if (line.price <= 0)
            errors.append(QStringLiteral("Price adjustment for ") + line.name + QStringLiteral(" must be positive"));
    }
    return errors;
}

// With `fullReturn` the posted lines are worked out from the stored sale, and `lines` may be
// empty; a partial return posts the lines as given.
std::optional<Sell> SalesHelper::processReturn(bool fullReturn, const QString& saleId, const QString& reason,
                                               const std::vector<SellItem>& lines, const QString& userId,
                                               const QString& userName)
{
    return postCorrection(DocumentKind::Return, fullReturn, saleId, reason, lines, userId, userName);
}

std::optional<Sell> SalesHelper::createCreditNote(const std::vector<SellItem>& lines, const QString& saleId,
                                                  const QString& reason, const QString& userId, const QString& userName)
{
    return postCorrection(DocumentKind::CreditNote, false, saleId, reason, lines, userId, userName);
}

std::optional<Sell> SalesHelper::createDebitNote(const std::vector<SellItem>& lines, const QString& saleId,
                                                 const QString& reason, const QString& userId, const QString& userName)
{
    return postCorrection(DocumentKind::DebitNote, false, saleId, reason, lines, userId, userName);
}

// Shared path of the three kinds. Amounts stay positive while they are calculated and for the
// journal entry; the signs are applied only when the document and its lines are filled in.
std::optional<Sell> SalesHelper::postCorrection(DocumentKind kind, bool fullReturn, const QString& saleId,
                                                const QString& reason, const std::vector<SellItem>& givenLines,
                                                const QString& userId, const QString& userName)
{
    const bool isReturn = kind == DocumentKind::Return;
    const QString failurePrefix = isReturn                              ? QStringLiteral("Error processing return: ")
                                  : kind == DocumentKind::CreditNote ? QStringLiteral("Error creating credit note: ")
                                                                     : QStringLiteral("Error creating debit note: ");
    try {
        const std::optional<Sell> source = findSale(saleId);
        if (!source) {
            reportValidationError(kSales, QString(), QStringLiteral("Original sale not found"));
            return std::nullopt;
        }
        const QStringList errors = isReturn ? validateReturn(*source, givenLines, fullReturn)
                                   : kind == DocumentKind::CreditNote ? validateCreditNote(*source, givenLines)
                                                                      : validateDebitNote(*source, givenLines);
        if (!errors.isEmpty()) {
            reportValidationError(kSales, QString(), errors.join(QStringLiteral(", ")));
            return std::nullopt;
        }

        SqliteDatabase::Transaction tx(database());
        std::vector<SellItem> lines = givenLines;
        bool wholeSale = false;
        if (isReturn && fullReturn) {
            const auto returned = getReturnedQuantitiesForSale(saleId);
            lines = remainingLines(*source, returned);
            // These are copies of the sale's lines and still carry the ids of its rows, which the
            // new lines must not be stored under.
            for (SellItem& l : lines) l.id.reset();
            // Nothing returned yet: the sale's own figures, fees and cart discount included.
            wholeSale = returned.isEmpty();
        }
        // For a sale of 2 x 10 with a fee of 3, total 23, a first full return gives back 23. Had
        // one unit been returned before, the rest is calculated from its line and gives 10.
        const double amount = wholeSale ? source->total : calculateTotalWithTax(lines);
        const double tax = wholeSale ? source->tax : calculateTotalTax(lines);
        const double discount = wholeSale ? source->discount : calculateTotalDiscount(lines);

        Sell document;
        document.invoiceId = source->id;
        document.invoiceNo = service().getCurrentSellNo();
        document.type = isReturn ? QStringLiteral("Return")
                        : kind == DocumentKind::CreditNote ? QStringLiteral("CreditNote") : QStringLiteral("DebitNote");
        // A return of 115 with tax 15 is stored as total -115 and tax -15, so it offsets the sale
        // when documents are summed. Notes keep positive totals, and `type` tells their direction.
        document.total = isReturn ? -amount : amount;
        document.cash = isReturn ? -amount : 0;
        document.tax = isReturn ? -tax : tax;
        document.discount = isReturn ? -discount : 0;
        // A credit note counts as paid in full though its cash is 0; a debit note starts with
        // nothing paid.
        document.paid = isReturn ? -amount : kind == DocumentKind::CreditNote ? amount : 0;
        document.customer = source->customer;
        document.customerName = source->customerName;
        document.customerTaxNo = source->customerTaxNo;
        document.address = source->address;
        document.user = userId;
        document.userName = userName;
        document.createdAt = DateTime::now();

        Json row = document.toMap();
        // The id is taken from the row and put back on the document, because the lines and the
        // journal entry's `sourceId` must refer to the row that is stored.
        const QString id = rowId(row);
        document.id = id;
        stampWrite(row);
        database().insert(kSales, row);
        // Moves the number on after the document has taken it, so that the next document does not
        // read the same one.
        service().increaseSell();

        for (const SellItem& line : lines) {
            SellItem stored = line;
            // The reason replaces whatever extras the line carried, in the stored copy only.
            stored.extras = QStringList{reason};
            // The negative quantity is what getReturnedQuantitiesForSale relies on; stored as
            // positive, it would raise the returnable quantity instead of lowering it.
            if (isReturn) stored.qty = -line.qty;
            database().insert(QStringLiteral("sales_items"), stored.toMap(id));
            // Notes adjust prices only; returns bring the goods back.
            if (!isReturn) continue;
            // An item without a primary unit gets no stock movement, but its line is already
            // stored and still counts as returned.
            const auto primary = primaryUnitId(line.item);
            if (!primary) continue;
            // Takes `line`, not `stored`: the direction is given by "IN", so the quantity has to
            // be the positive one.
            moveLineStock(line, QStringLiteral("IN"), lineFactor(line, primary),
                          QStringLiteral("Return ") + document.invoiceNo, QStringLiteral("Items returned by customer"),
                          userId, document.createdAt);
        }

        // Posted before the commit, so a missing account that throws here leaves the document, its
        // lines and the stock movements uncommitted too.
        postEntry(buildCorrectionEntry(kind, document, *source, amount, tax, userId, userName), tx);

        std::optional<Sell> storedDocument = findSale(id);
        if (!storedDocument) return std::nullopt;
        // The listener gets the document as read back from the database, and runs while the
        // transaction is still open.
        if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onSaleCreated, *storedDocument);
        tx.commit();
        return storedDocument;
    } catch (const std::exception& e) {
        reportValidationError(kSales, QString(), failurePrefix + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Builds the entry without saving it. `amount` and `tax` are the positive figures, not the
// document's signed ones; the flag passed to entryLineFor sets the side. Throws Refused when a
// needed account is missing.
JournalEntry SalesHelper::buildCorrectionEntry(DocumentKind kind, const Sell& document, const Sell& source,
                                               double amount, double tax, const QString& userId,
                                               const QString& userName) const
{
    // Prefers the sale's own customer account and falls back to the general customers account when
    // the sale names none or its id finds nothing.
    const auto customerOr125 = [&]() -> std::optional<Account> {
        if (source.customer)
            if (auto a = accountById(*source.customer)) return a;
        return accountByNo(QString::fromLatin1(FixedAccountNo::customers));
    };
    const auto require = [&](const char* no) {
        auto a = accountByNo(QString::fromLatin1(no));
        if (!a) throw Refused(missingAccount(no));
        return *a;
    };
    // Below half a cent no VAT line is written and the full amount goes to the revenue or returns
    // line, so the two sides stay equal.
    const bool hasTax = tax >= kCent;

    JournalEntry entry;
    std::vector<JournalEntryLine> lines;
    if (kind == DocumentKind::DebitNote) {
        const Account revenue = require(FixedAccountNo::salesRevenue);
        const auto customer = customerOr125();
        if (!customer) throw Refused(missingAccount(FixedAccountNo::customers));
        lines.push_back(entryLineFor(*customer, amount, true, QStringLiteral("AR raise")));
        // For an amount of 115 with tax 15, the customer line takes 115 on one side, with 100
        // revenue and 15 VAT on the other.
        lines.push_back(entryLineFor(revenue, hasTax ? amount - tax : amount, false, QStringLiteral("Additional revenue")));
        if (hasTax) lines.push_back(entryLineFor(require(FixedAccountNo::vat), tax, false, QStringLiteral("Additional revenue VAT")));
        entry.type = QStringLiteral("debit_note");
        entry.sourceType = QStringLiteral("Sell");
        entry.note = QStringLiteral("Debit Note ") + document.invoiceNo;
    } else {
        // Credit notes share this branch with returns: both are booked as sales returns, and the
        // original sale's type decides which account gives the money back.
        const Account returns = require(FixedAccountNo::salesReturns);
        std::optional<Account> refundFrom;
        QString refundNote;
        if (source.type == QLatin1String("Cash") || source.type == QLatin1String("E-Payment") ||
            source.type == QLatin1String("Dual")) {
            refundFrom = require(FixedAccountNo::cash);
            refundNote = QStringLiteral("Cash refund");
        } else if (source.type == QLatin1String("Delayed")) {
            // A sale on account is corrected by lowering what the customer owes, so no cash moves
            // in the books.
            refundFrom = customerOr125();
            if (!refundFrom) throw Refused(missingAccount(FixedAccountNo::customers));
            refundNote = QStringLiteral("AR reduction");
        } else {
            // Any other source type stops the posting here, since a guessed account would put the
            // refund in the wrong place.
            throw Refused("No refund account for a sale of type " + source.type.toStdString());
        }
        // The refund's VAT goes back through the VAT account; the rest is a sales return.
        lines.push_back(entryLineFor(returns, hasTax ? amount - tax : amount, true, QStringLiteral("Sales returns")));
        if (hasTax) lines.push_back(entryLineFor(require(FixedAccountNo::vat), tax, true, QStringLiteral("Sales returns VAT")));
        lines.push_back(entryLineFor(*refundFrom, amount, false, refundNote));
        // Returns and credit notes carry the same type and source type; only the note text tells
        // them apart in the journal.
        entry.type = QStringLiteral("sale_return");
        entry.sourceType = QStringLiteral("SellReturn");
        entry.note = (kind == DocumentKind::Return ? QStringLiteral("Return ") : QStringLiteral("Credit Note ")) +
                     document.invoiceNo;
    }
    entry.serialNo = service().getCurrentJournalEntryNo();
    // Both dates come from the document, so the entry and its correction fall on the same moment
    // even if posting runs past midnight.
    entry.createdAt = document.createdAt;
    entry.date = document.createdAt;
    // Points to the correction document, not to the original sale, which is reached through the
    // document's `invoiceId`.
    entry.sourceId = document.id;
    entry.user = userId;
    entry.userName = userName;
    entry.lines = std::move(lines);
    return entry;
}

}  // namespace korval
