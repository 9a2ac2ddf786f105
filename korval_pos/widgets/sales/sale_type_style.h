#pragma once
// How the sales list names and marks the stored sale types, and the type filter's keys.
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct SaleTypeStyle {
    QString label;  // in the active language
    QString icon;
    QColor color;
};

// The pill of a stored type; an unknown type reads "Cash" in grey.
SaleTypeStyle saleTypeStyle(const QString& storedType);

// True for the documents that correct a sale (returns, credit and debit notes): they
// are not corrected in turn.
bool isSaleCorrection(const QString& storedType);

struct SaleTypeFilter {
    QString key;  // "all", "cash", "ePayment", ...
    QString label;
    std::optional<QString> storedType;  // none: every type
};

// The filter's keys in menu order, labels in the active language.
std::vector<SaleTypeFilter> saleTypeFilters();

}  // namespace korval
