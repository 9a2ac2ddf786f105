#pragma once
// How the lists of saved documents name and mark the stored types (sales and
// purchases share them), and the type filters' keys.
#include "korval_shared/models/payment_kind.h"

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

// A payment kind's name on its button, in the key legend and on its pill, in the
// active language.
QString paymentLabel(PaymentKind kind);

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
// The purchases' filter: the sales' without the notes, which purchases do not have.
std::vector<SaleTypeFilter> purchaseTypeFilters();

}  // namespace korval
