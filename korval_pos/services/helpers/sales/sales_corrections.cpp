// Returns, credit notes and debit notes of a stored sale.
#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/utils/extensions.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace korval {

namespace {

const QString kSales = QStringLiteral("sales");
// Amounts compared with a sale's total are sums of doubles; a hair above is not above.
constexpr double kCent = 0.005;

QString lineKey(const SellItem& line) { return line.item + QLatin1Char('_') + line.unit; }

// Shortest text that reads back to the number, whole numbers with ".0".
QString quantityText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

void addQuantityNotPositive(WriteProblems& problems, const SellItem& line)
{
    problems.add({RefusalCode::CorrectionQuantityNotPositive, {line.name}},
                 QStringLiteral("Item ") + line.name + QStringLiteral(" quantity must be positive"));
}

void addPriceNotPositive(WriteProblems& problems, const SellItem& line)
{
    problems.add({RefusalCode::PriceAdjustmentNotPositive, {line.name}},
                 QStringLiteral("Price adjustment for ") + line.name + QStringLiteral(" must be positive"));
}

const SellItem* sourceLineOfUnit(const Sell& source, const QString& unit)
{
    for (const SellItem& l : source.items)
        if (l.unit == unit) return &l;
    return nullptr;
}

}  // namespace

double SalesHelper::calculateSubtotal(const std::vector<SellItem>& lines) { return linesMoney(lines).grossNet; }

double SalesHelper::calculateTotalTax(const std::vector<SellItem>& lines) { return linesMoney(lines).tax; }

double SalesHelper::calculateTotalDiscount(const std::vector<SellItem>& lines)
{
    return linesMoney(lines).discountWithTax();
}

double SalesHelper::calculateTotalWithTax(const std::vector<SellItem>& lines) { return linesMoney(lines).total(); }

QHash<QString, double> SalesHelper::getReturnedQuantitiesForSale(const QString& saleId) const
{
    QHash<QString, double> returned;
    const auto returns =
        findSales(Filter("invoiceId = ? AND type = ?", {jText(saleId), jText(storedType(DocumentType::Return))}));
    for (const Sell& r : returns)
        for (const SellItem& line : r.items) returned[lineKey(line)] += -line.qty;
    return returned;
}

QHash<QString, double> SalesHelper::getReturnedQuantitiesByLine(const Sell& source) const
{
    QHash<QString, double> byLine;
    QHash<QString, double> unlinked;  // item_unit -> quantity of return lines naming no sale line
    QSet<QString> lineIds;
    for (const SellItem& l : source.items) lineIds.insert(idText(l.id));
    for (const Sell& r : findSales(
             Filter("invoiceId = ? AND type = ?", {jText(idText(source.id)), jText(storedType(DocumentType::Return))}))) {
        for (const SellItem& line : r.items) {
            if (line.sourceLineId && lineIds.contains(*line.sourceLineId)) byLine[*line.sourceLineId] += -line.qty;
            else unlinked[lineKey(line)] += -line.qty;
        }
    }
    // Older returns: fill the lines of their item and unit in order; what is left over
    // weighs on the last of them.
    for (auto it = unlinked.begin(); it != unlinked.end(); ++it) {
        double left = it.value();
        const SellItem* last = nullptr;
        for (const SellItem& l : source.items) {
            if (lineKey(l) != it.key()) continue;
            last = &l;
            const double room = l.qty - byLine.value(idText(l.id), 0);
            const double take = std::min(left, std::max(room, 0.0));
            if (take > 0) {
                byLine[idText(l.id)] += take;
                left -= take;
            }
        }
        if (last && left > 0) byLine[idText(last->id)] += left;
    }
    return byLine;
}

double SalesHelper::earlierCorrections(const QString& saleId) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT TOTAL(ABS(total)) AS t FROM sales WHERE invoiceId = ? AND type IN (?, ?)"),
        {jText(saleId), jText(storedType(DocumentType::Return)), jText(storedType(DocumentType::CreditNote))});
    return row ? (*row)["t"].get<double>() : 0.0;
}

SalesHelper::ReturnPlan SalesHelper::planReturn(const Sell& source, const std::vector<SellItem>& given,
                                                bool fullReturn) const
{
    ReturnPlan plan;
    WriteProblems& errors = plan.errors;
    if (documentTypeOf(source.type) == DocumentType::Return)
        errors.add({RefusalCode::ReturnOfReturn}, QStringLiteral("Cannot return a return transaction"));
    if (!fullReturn && given.empty())
        errors.add({RefusalCode::SaleReturnWithoutLines}, QStringLiteral("Return must have items for partial return"));
    const qint64 days = source.createdAt.toQDateTime().secsTo(DateTime::now().toQDateTime()) / 86400;
    if (days > kReturnWindowDays)
        errors.add({RefusalCode::ReturnPeriodExpired, {QString::number(kReturnWindowDays)}},
                   QStringLiteral("Return period expired (%1 days limit)").arg(kReturnWindowDays));

    const QHash<QString, double> returned = getReturnedQuantitiesByLine(source);
    const auto left = [&](const SellItem& l) { return l.qty - returned.value(idText(l.id), 0); };
    if (std::all_of(source.items.begin(), source.items.end(), [&](const SellItem& l) { return left(l) <= 0; })) {
        errors.add({RefusalCode::SaleFullyReturned}, QStringLiteral("This invoice has already been fully returned"));
        return plan;
    }

    // A stored return line: the sale line's figures, so a unit is refunded at what it
    // was sold for, under a new id naming the sale line.
    const auto takeBack = [&](const SellItem& saleLine, double qty) {
        SellItem copy = saleLine;
        copy.id.reset();
        copy.sourceLineId = saleLine.id;
        copy.qty = qty;
        plan.lines.push_back(copy);
    };

    WriteProblems lineErrors;
    if (fullReturn) {
        plan.wholeSale = returned.isEmpty();
        for (const SellItem& l : source.items)
            if (left(l) > 0) takeBack(l, left(l));
    }
    const auto lineWithId = [&](const QString& id) -> const SellItem* {
        for (const SellItem& l : source.items)
            if (idText(l.id) == id) return &l;
        return nullptr;
    };
    // Given lines are checked for a full return too, as the dialog may send them.
    QHash<QString, double> taken;  // by this return, per sale line
    for (const SellItem& line : given) {
        // The sale line it names; a line copied from the sale carries that line's id;
        // otherwise the first line of its unit with something left, else the first.
        const SellItem* saleLine = line.sourceLineId ? lineWithId(*line.sourceLineId)
                                   : line.id         ? lineWithId(*line.id)
                                                     : nullptr;
        if (!saleLine && !line.sourceLineId) {
            for (const SellItem& l : source.items) {
                if (l.unit == line.unit && left(l) - taken.value(idText(l.id), 0) > 0) {
                    saleLine = &l;
                    break;
                }
            }
            if (!saleLine) saleLine = sourceLineOfUnit(source, line.unit);
        }
        if (!saleLine) {
            lineErrors.add({RefusalCode::LineNotInSale, {line.name}},
                           QStringLiteral("Item ") + line.name + QStringLiteral(" not found in original sale"));
            continue;
        }
        const double remaining = left(*saleLine) - taken.value(idText(saleLine->id), 0);
        if (remaining <= 0)
            lineErrors.add({RefusalCode::LineFullyReturned, {line.name}},
                           QStringLiteral("Item ") + line.name + QStringLiteral(" has already been fully returned"));
        else if (line.qty > remaining)
            lineErrors.add({RefusalCode::ReturnQuantityAboveRemaining, {line.name, quantityText(remaining)}},
                           QStringLiteral("Return quantity for ") + line.name +
                               QStringLiteral(" exceeds remaining returnable quantity (") + quantityText(remaining) +
                               QLatin1Char(')'));
        else if (!(line.qty > 0))
            addQuantityNotPositive(lineErrors, line);
        else {
            taken[idText(saleLine->id)] += line.qty;
            if (!fullReturn) takeBack(*saleLine, line.qty);
        }
    }

    const double amount = saleMoney(plan.lines, plan.wholeSale ? source.fees : std::vector<SellFee>{}).total();
    // Returns and credit notes together never give back more than the sale took: beyond
    // the cent each line given back in parts may round up by.
    const double partsRounding = 0.01 * static_cast<double>(plan.lines.size());
    if (amount + earlierCorrections(idText(source.id)) > source.total + kCent + partsRounding)
        errors.add({RefusalCode::ReturnAboveSaleTotal}, QStringLiteral("Return amount cannot exceed original sale total"));
    errors.append(lineErrors);
    return plan;
}

WriteProblems SalesHelper::validateReturn(const Sell& source, const std::vector<SellItem>& lines, bool fullReturn) const
{
    return planReturn(source, lines, fullReturn).errors;
}

WriteProblems SalesHelper::validateCreditNote(const Sell& source, const std::vector<SellItem>& lines) const
{
    WriteProblems errors;
    if (isCorrection(source.type))
        errors.add({RefusalCode::CreditNoteNotAllowed}, QStringLiteral("Cannot create credit note for this transaction type"));
    if (lines.empty())
        errors.add({RefusalCode::CreditNoteWithoutLines}, QStringLiteral("Credit note must have price adjustments"));
    if (calculateTotalWithTax(lines) + earlierCorrections(idText(source.id)) > source.total + kCent)
        errors.add({RefusalCode::CreditAboveSaleTotal}, QStringLiteral("Credit amount cannot exceed original sale total"));
    for (const SellItem& line : lines) {
        if (!sourceLineOfUnit(source, line.unit))
            errors.add({RefusalCode::LineNotInSale, {line.name}},
                       QStringLiteral("Item ") + line.name + QStringLiteral(" not found in original sale"));
        else if (line.qty <= 0)
            addQuantityNotPositive(errors, line);
        else if (line.price <= 0)
            addPriceNotPositive(errors, line);
    }
    return errors;
}

WriteProblems SalesHelper::validateDebitNote(const Sell& source, const std::vector<SellItem>& lines) const
{
    WriteProblems errors;
    if (documentTypeOf(source.type) == DocumentType::Return)
        errors.add({RefusalCode::DebitNoteOfReturn}, QStringLiteral("Cannot create debit note for return transaction"));
    if (lines.empty())
        errors.add({RefusalCode::DebitNoteWithoutLines}, QStringLiteral("Debit note must have price adjustments"));
    for (const SellItem& line : lines) {
        if (line.qty <= 0) addQuantityNotPositive(errors, line);
        if (line.price <= 0) addPriceNotPositive(errors, line);
    }
    return errors;
}

Outcome<Sell> SalesHelper::processReturn(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                         const QString& reason, ReturnKind kind)
{
    return postCorrection(actor, DocumentType::Return, saleId, lines, reason, kind);
}

Outcome<Sell> SalesHelper::createCreditNote(const User& actor, const QString& saleId,
                                            const std::vector<SellItem>& lines, const QString& reason)
{
    return postCorrection(actor, DocumentType::CreditNote, saleId, lines, reason, ReturnKind::Lines);
}

Outcome<Sell> SalesHelper::createDebitNote(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                           const QString& reason)
{
    return postCorrection(actor, DocumentType::DebitNote, saleId, lines, reason, ReturnKind::Lines);
}

Outcome<Sell> SalesHelper::postCorrection(const User& actor, DocumentType kind, const QString& saleId,
                                          const std::vector<SellItem>& givenLines, const QString& reason,
                                          ReturnKind returnKind)
{
    const bool fullReturn = returnKind == ReturnKind::WholeDocument;
    // Returns and notes are made from the sales list; its role is the one that corrects.
    if (auto refused = missingRole(actor, {QStringLiteral("sales")})) return *refused;
    // The document is the acting user's.
    const QString userId = idText(actor.id);
    const QString& userName = actor.name;
    const bool isReturn = kind == DocumentType::Return;
    const QString failurePrefix = isReturn                              ? QStringLiteral("Error processing return: ")
                                  : kind == DocumentType::CreditNote ? QStringLiteral("Error creating credit note: ")
                                                                     : QStringLiteral("Error creating debit note: ");
    try {
        // The checks read what earlier documents took back; they and the write share one
        // transaction so that nothing can come between them.
        SqliteDatabase::Transaction tx(database());
        const std::optional<Sell> source = findSale(saleId);
        // An open table order is not a sale yet: there is nothing to correct.
        if (!source || source->status == QLatin1String("open")) {
            reportValidationError(kSales, QString(), QStringLiteral("Original sale not found"));
            return Refusal{RefusalCode::RecordMissing};
        }
        std::vector<SellItem> lines = givenLines;
        bool wholeSale = false;
        WriteProblems errors;
        if (isReturn) {
            ReturnPlan plan = planReturn(*source, givenLines, fullReturn);
            errors = std::move(plan.errors);
            lines = std::move(plan.lines);
            wholeSale = plan.wholeSale;
        } else {
            errors = kind == DocumentType::CreditNote ? validateCreditNote(*source, givenLines)
                                                      : validateDebitNote(*source, givenLines);
        }
        if (errors.empty()) errors = RecordValues::correctionLines(givenLines, isReturn);
        if (!errors.empty()) {
            reportValidationError(kSales, QString(), errors.logText());
            return errors.refusals();
        }

        // A whole sale not yet touched gives back its own figures, fees included; otherwise
        // each line what it was sold for per unit, in cents as the sale's lines are.
        const std::vector<SellFee> fees = wholeSale ? source->fees : std::vector<SellFee>{};
        const SaleMoney money = saleMoney(lines, fees);
        const double amount = money.total();
        const double tax = money.tax();
        const double discount = money.discount();

        using Counter = DocumentCounters::Counter;
        const DocumentCounters::Numbers numbers = m_counters.take({Counter::Sell, Counter::JournalEntry});
        Sell document;
        document.invoiceId = source->id;
        document.invoiceNo = numbers.sell;
        document.type = storedType(kind);
        document.total = isReturn ? -amount : amount;
        document.cash = isReturn ? -amount : 0;
        document.tax = isReturn ? -tax : tax;
        document.discount = isReturn ? -discount : 0;
        document.paid = isReturn ? -amount : kind == DocumentType::CreditNote ? amount : 0;
        document.customer = source->customer;
        document.customerName = source->customerName;
        document.customerTaxNo = source->customerTaxNo;
        document.address = source->address;
        document.user = userId;
        document.userName = userName;
        document.createdAt = DateTime::now();

        Json row = document.toMap();
        const QString id = rowId(row);
        document.id = id;
        stampWrite(row);
        database().insert(kSales, row);

        std::vector<SellItem> rows;
        rows.reserve(lines.size());
        for (const SellItem& line : lines) {
            SellItem stored = line;
            stored.extras = QStringList{reason};
            if (isReturn) stored.qty = -line.qty;
            rows.push_back(std::move(stored));
        }
        insertLines(id, rows);
        // The fees given back, negated as the return's lines are.
        for (SellFee fee : fees) {
            fee.id.reset();
            fee.amount = -roundMoney(fee.amount);
            fee.tax = -roundMoney(fee.tax);
            database().insert(QStringLiteral("sell_fees"), fee.toMap(id));
        }
        // Notes adjust prices only; returns bring the goods back.
        if (isReturn)
            moveLinesStock(
                stockedLines(lines), QStringLiteral("IN"), QStringLiteral("Return ") + document.invoiceNo,
                [](const SellItem&) { return QStringLiteral("Items returned by customer"); }, userId, document.createdAt,
                tx);

        postEntry(buildCorrectionEntry(kind, document, *source, money, fees, userId, userName, numbers.journalEntry),
                  tx);

        std::optional<Sell> storedDocument = findSale(id);
        if (!storedDocument) return Refusal{RefusalCode::RecordMissing};
        announce(kSales, idText(storedDocument->id), RecordOp::Create);
        tx.commit();
        return *storedDocument;
    } catch (const Refused& e) {
        reportValidationError(kSales, QString(), failurePrefix + QString::fromUtf8(e.what()));
        return e.refusal;
    } catch (const std::exception& e) {
        reportValidationError(kSales, QString(), failurePrefix + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

JournalEntry SalesHelper::buildCorrectionEntry(DocumentType kind, const Sell& document, const Sell& source,
                                               const SaleMoney& money, const std::vector<SellFee>& fees,
                                               const QString& userId, const QString& userName,
                                               const QString& serialNo) const
{
    const auto customerOr125 = [&]() -> std::optional<Account> {
        if (source.customer)
            if (auto a = accountById(*source.customer)) return a;
        return accountByNo(QString::fromLatin1(FixedAccountNo::customers));
    };
    const auto require = [&](const char* no) {
        auto a = accountByNo(QString::fromLatin1(no));
        if (!a) throw Refused::missingAccount((no));
        return *a;
    };
    const auto worth = [](double amount) { return amount >= kCent; };
    const double amount = money.total();

    JournalEntry entry;
    std::vector<JournalEntryLine> lines;
    if (kind == DocumentType::DebitNote) {
        const Account revenue = require(FixedAccountNo::salesRevenue);
        const auto customer = customerOr125();
        if (!customer) throw Refused::missingAccount((FixedAccountNo::customers));
        lines.push_back(entryLineFor(*customer, amount, true, QStringLiteral("AR raise")));
        lines.push_back(entryLineFor(revenue, money.lines.net, false, QStringLiteral("Additional revenue")));
        if (worth(money.lines.tax))
            lines.push_back(entryLineFor(require(FixedAccountNo::vat), money.lines.tax, false,
                                         QStringLiteral("Additional revenue VAT")));
        entry.type = QStringLiteral("debit_note");
        entry.sourceType = QStringLiteral("Sell");
        entry.note = QStringLiteral("Debit Note ") + document.invoiceNo;
    } else {
        const Account returns = require(FixedAccountNo::salesReturns);
        std::optional<Account> refundFrom;
        QString refundNote;
        const std::optional<PaymentKind> paid = PaymentKind::fromStored(source.type);
        if (paid && paid->paysNow()) {
            refundFrom = require(FixedAccountNo::cash);
            refundNote = QStringLiteral("Cash refund");
        } else if (paid) {
            refundFrom = customerOr125();
            if (!refundFrom) throw Refused::missingAccount((FixedAccountNo::customers));
            refundNote = QStringLiteral("AR reduction");
        } else {
            throw Refused("No refund account for a sale of type " + source.type.toStdString());
        }
        // The lines' refund before tax is a sales return, their VAT goes back through the
        // VAT account; a fee given back comes off its own account and its VAT off the VAT
        // account, as the sale posted it (a discount fee the other way round).
        lines.push_back(entryLineFor(returns, money.lines.net, true, QStringLiteral("Sales returns")));
        if (worth(money.lines.tax))
            lines.push_back(entryLineFor(require(FixedAccountNo::vat), money.lines.tax, true,
                                         QStringLiteral("Sales returns VAT")));
        for (const SellFee& fee : fees) {
            const bool debit = !fee.isDiscount;
            const double feeAmount = roundMoney(fee.amount), feeTax = roundMoney(fee.tax);
            if (worth(feeAmount)) {
                const auto account = accountById(fee.accountId);
                if (!account) throw Refused("The account of the fee " + fee.name.toStdString() + " is missing");
                lines.push_back(entryLineFor(*account, feeAmount, debit, fee.name));
            }
            if (worth(feeTax))
                lines.push_back(entryLineFor(require(FixedAccountNo::vat), feeTax, debit, fee.name + QStringLiteral(" VAT")));
        }
        lines.push_back(entryLineFor(*refundFrom, amount, false, refundNote));
        entry.type = QStringLiteral("sale_return");
        entry.sourceType = QStringLiteral("SellReturn");
        entry.note = (kind == DocumentType::Return ? QStringLiteral("Return ") : QStringLiteral("Credit Note ")) +
                     document.invoiceNo;
    }
    entry.serialNo = serialNo;
    entry.createdAt = document.createdAt;
    entry.date = document.createdAt;
    entry.sourceId = document.id;
    entry.user = userId;
    entry.userName = userName;
    entry.lines = std::move(lines);
    return entry;
}

}  // namespace korval
