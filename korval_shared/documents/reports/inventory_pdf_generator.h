#pragma once
// The inventory report's documents: one 80 mm roll page (the summary and the first 20
// items) or A4 pages, right to left (a summary box, the category table and every item,
// tables of 15 rows, each starting with its head row; header and footer on every page).
// Everything printed comes from the arguments; failures are thrown.
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/inventory_report_data.h"

#include <QByteArray>
#include <QString>

namespace korval {

class InventoryPdfGenerator {
public:
    static constexpr std::size_t kRollItems = 20;
    static constexpr std::size_t kTableRows = 15;

    // "A4" writes the A4 document, anything else the roll; into the application-support
    // folder as "inventory_report_<ms>.pdf" or "inventory_report_80mm_<ms>.pdf". Returns
    // the path.
    static QString generate(const Device& shop, const QByteArray& font, const QString& format,
                            const InventoryReportData& data, const QString& userName);

    // A font that cannot be read leaves the shipped document font in its place.
    static pdf::Document rollDocument(const Device& shop, const QByteArray& font, const InventoryReportData& data,
                                      const QString& userName, const DateTime& now);
    static pdf::Document a4Document(const Device& shop, const QByteArray& font, const InventoryReportData& data,
                                    const QString& userName);

    static QString fileName(bool a4, qint64 msSinceEpoch);
};

}  // namespace korval
