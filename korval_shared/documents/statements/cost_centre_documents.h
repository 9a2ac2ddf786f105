#pragma once
// The three A4 cost-centre documents, right to left, in Arabic: the summary against
// budgets, the detailed lines of each centre, and a performance card per centre. None
// drops a row: what does not fit on a page goes on to the next, a table's head row
// repeated above its continuation.
#include "korval_shared/documents/statements/cost_centre_figures.h"

#include <QByteArray>
#include <QString>

namespace korval {

class CostCentreDocuments {
public:
    // "summary", "detailed", anything else the performance cards. Throws
    // std::runtime_error when the font is not usable.
    static QByteArray build(const CostCentreFigures& figures, const QString& reportType, const QByteArray& font);
    static QByteArray summary(const CostCentreFigures& figures, const QByteArray& font);
    static QByteArray detailed(const CostCentreFigures& figures, const QByteArray& font);
    static QByteArray performance(const CostCentreFigures& figures, const QByteArray& font);
};

}  // namespace korval
