#pragma once
// What the sales, purchases and shift figures have in common: a sale and a purchase
// carry the same amounts and lines, so one tally serves every report, and the totals of
// a report are the sums of the rows it prints.
#include <QLatin1String>
#include <QString>

#include <cmath>
#include <optional>
#include <vector>

namespace korval {

// Returns and credit notes give money back: they count against the sales whatever sign
// they were stored with (a return negative, a credit note positive). Types are compared
// exactly as stored.
inline bool lowersFigures(const QString& type)
{
    return type == QLatin1String("Return") || type == QLatin1String("CreditNote");
}

// An amount of a document as the reports add it up.
inline double signedFigure(const QString& type, double stored)
{
    return lowersFigures(type) ? -std::abs(stored) : stored;
}

// The quantities a document moves, each in its line's own unit: returned goods come
// off. Credit and debit notes adjust prices and move none.
template <class Document>
std::optional<double> documentQty(const Document& doc)
{
    if (doc.type == QLatin1String("CreditNote") || doc.type == QLatin1String("DebitNote")) return std::nullopt;
    double qty = 0;
    for (const auto& line : doc.items) qty += line.qty;
    return doc.type == QLatin1String("Return") ? -std::abs(qty) : qty;
}

template <class Document>
double linesQty(const std::vector<Document>& docs)
{
    double qty = 0;
    for (const Document& doc : docs) qty += documentQty(doc).value_or(0);
    return qty;
}

// Adds one document to `figures`, refunds with their sign; returns ("Return" exactly)
// are also counted apart.
template <class Figures, class Document>
void addToTradeFigures(Figures& figures, const Document& doc)
{
    if (doc.type == QLatin1String("Return")) {
        figures.returnsTotal += doc.total;
        ++figures.returnsCount;
    }
    const double total = signedFigure(doc.type, doc.total);
    const double tax = signedFigure(doc.type, doc.tax);
    figures.cash += signedFigure(doc.type, doc.cash);
    figures.ePayment += signedFigure(doc.type, doc.ePayment);
    figures.tax += tax;
    figures.discount += signedFigure(doc.type, doc.discount);
    figures.net += total - tax;
    figures.total += total;
}

}  // namespace korval
