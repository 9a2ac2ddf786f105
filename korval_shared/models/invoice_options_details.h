#pragma once
// The selling options of the app state, kept as JSON text in the settings store
// under "invoiceOptions".
#include "korval_shared/utils/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korval {

struct InvoiceOptionsDetails {
    bool addService = false;
    int orderNoCounter = 1;
    bool orderNoEnabled = false;
    bool fastSellMode = false;
    QList<double> quickPresets{};
    bool categorizedLayout = true;
    bool globalDiscountEnabled = false;
    double globalDiscountPercent = 0;
    QStringList globalDiscountCategoryIds{};
    bool kitchenPrintEnabled = true;

    // Throws ConversionError when a key holds a value of the wrong kind (or the
    // value is not an object); unknown keys are ignored.
    static InvoiceOptionsDetails fromMap(const Json& map);
    Json toMap() const;
    QString toString() const;  // the stored form
};

}  // namespace korval
