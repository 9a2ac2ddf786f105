#pragma once
// What the sales, purchases and shift figures have in common: a sale and a purchase
// carry the same amounts and lines, so one tally serves every report, and the totals of
// a report are the sums of the rows it prints.
#include "korval_shared/models/payment_kind.h"

#include <QHash>
#include <QString>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace korval {

// Returns and credit notes give money back: they count against the sales whatever sign
// they were stored with (a return negative, a credit note positive). Types are compared
// exactly as stored.
inline bool lowersFigures(const QString& type) { return isRefund(type); }

// An amount of a document as the reports add it up.
inline double signedFigure(bool refund, double stored) { return refund ? -std::abs(stored) : stored; }
inline double signedFigure(const QString& type, double stored) { return signedFigure(lowersFigures(type), stored); }

// The factor of each sale or purchase unit to its item's primary unit, by unit id. A
// unit no longer stored, or one without a usable factor, counts 1.
struct UnitFactors {
    QHash<QString, double> byUnit;
    double of(const QString& unit) const
    {
        const double factor = byUnit.value(unit, 1);
        return factor > 0 ? factor : 1;
    }
};

// A report's documents as they are read, one at a time, each with the factors of (at
// least) its lines' units; a document and the factors are valid only during the call.
template <class Document>
using TradeDocumentSink = std::function<void(const Document&, const UnitFactors&)>;
// A source of a report's documents: each run hands every document to the sink, in the
// report's order, without keeping them, so that a year of documents is never held at
// once. A report runs it once for its figures and once more for its pages; failures of
// the read are thrown.
template <class Document>
using TradeDocuments = std::function<void(const TradeDocumentSink<Document>&)>;

// The quantities a document moves in primary units (2 boxes of 12 and 5 pieces are
// 29): returned goods come off. Credit and debit notes adjust prices and move none.
template <class Document>
std::optional<double> documentQty(const Document& doc, const UnitFactors& factors = {})
{
    const std::optional<DocumentType> correction = documentTypeOf(doc.type);
    if (correction == DocumentType::CreditNote || correction == DocumentType::DebitNote) return std::nullopt;
    double qty = 0;
    for (const auto& line : doc.items) qty += line.qty * factors.of(line.unit);
    return correction == DocumentType::Return ? -std::abs(qty) : qty;
}

// Adds one document to `figures`, refunds with their sign; returns ("Return" exactly)
// are also counted apart.
template <class Figures, class Document>
void addToTradeFigures(Figures& figures, const Document& doc)
{
    const std::optional<DocumentType> correction = documentTypeOf(doc.type);
    if (correction == DocumentType::Return) {
        figures.returnsTotal += doc.total;
        ++figures.returnsCount;
    }
    const bool refund = correction == DocumentType::Return || correction == DocumentType::CreditNote;
    const double total = signedFigure(refund, doc.total);
    const double tax = signedFigure(refund, doc.tax);
    figures.cash += signedFigure(refund, doc.cash);
    figures.ePayment += signedFigure(refund, doc.ePayment);
    figures.tax += tax;
    figures.discount += signedFigure(refund, doc.discount);
    figures.net += total - tax;
    figures.total += total;
}

// Adds one listed document to a report's figures: its amounts, its goods in primary
// units and its place in the count.
template <class Figures, class Document>
void addListedDocument(Figures& figures, const Document& doc, const UnitFactors& factors)
{
    addToTradeFigures(figures, doc);
    figures.qty += documentQty(doc, factors).value_or(0);
    ++figures.count;
}

}  // namespace korval
