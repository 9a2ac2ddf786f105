#pragma once
// What the sales and purchases figures have in common: a sale and a purchase carry the
// same amounts and lines, so one tally serves both reports.
#include <QLatin1String>

#include <vector>

namespace korval {

// The quantities of a document's lines, each in its line's own unit.
template <class Document>
double linesQty(const Document& doc)
{
    double qty = 0;
    for (const auto& line : doc.items) qty += line.qty;
    return qty;
}

// The quantities of every line of every document, returns with their sign.
template <class Document>
double linesQty(const std::vector<Document>& docs)
{
    double qty = 0;
    for (const Document& doc : docs)
        for (const auto& line : doc.items) qty += line.qty;
    return qty;
}

// Adds one document to `figures`: returns ("Return" exactly) apart, everything else into
// the sums.
template <class Figures, class Document>
void addToTradeFigures(Figures& figures, const Document& doc)
{
    if (doc.type == QLatin1String("Return")) {
        figures.returnsTotal += doc.total;
        ++figures.returnsCount;
        return;
    }
    figures.cash += doc.cash;
    figures.ePayment += doc.ePayment;
    figures.tax += doc.tax;
    figures.discount += doc.discount;
    figures.net += doc.total - doc.tax;
    figures.total += doc.total;
}

}  // namespace korval
