// The PLU list of the scale units (A4, Arabic), and the desktop viewer it opens in.
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/scale_export.h"

#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include <stdexcept>

namespace korval {

// Named, so that its use of the kit's names stays here in a batched build.
namespace plu_list_layout {

using namespace pdf;

// Thirty rows of these and the title, heading and footer fill an A4 page's 794 points.
constexpr double kPluListRowHeight = 22;
constexpr double kPluListLineHeight = 1.2;

ScaleExport::Viewer& pluListViewer()
{
    static ScaleExport::Viewer viewer;
    return viewer;
}

// A code on one line in the system's fixed-width face, centred in its room, made
// smaller when the room is narrower: barcodes line up digit under digit.
class PluListCodeText final : public Widget {
public:
    PluListCodeText(QString code, double size) : m_code(std::move(code)), m_pointSize(size) {}

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        painter.save();
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QRectF(topLeft, m_size), Qt::AlignCenter | Qt::TextSingleLine, m_code);
        painter.restore();
    }

protected:
    QSizeF doLayout(const LayoutContext&, double maxWidth, bool tight) override
    {
        // Metrics at 72 dots per inch, where a pixel is a point, as the page is painted.
        static QImage device = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.setDotsPerMeterX(2835);
            image.setDotsPerMeterY(2835);
            return image;
        }();
        double size = m_pointSize;
        double width = 0;
        for (;;) {
            m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            m_font.setPointSizeF(size);
            m_font.setHintingPreference(QFont::PreferNoHinting);
            width = QFontMetricsF(m_font, &device).horizontalAdvance(m_code);
            if (width <= maxWidth || size <= 4) break;
            size *= 0.9;
        }
        return {tight ? maxWidth : std::min(width, maxWidth), QFontMetricsF(m_font, &device).height()};
    }

private:
    QString m_code;
    double m_pointSize;
    QFont m_font;
};

W pluListCell(W content, Align align = Align::Center)
{
    return box({.height = kPluListRowHeight, .padding = {4, 0, 4, 0}, .align = align, .valign = VAlign::Center,
                .expand = true, .clip = true},
               std::move(content));
}

W pluListText(const QString& value, TextOpts opts)
{
    opts.lineHeight = kPluListLineHeight;
    opts.shrinkToFit = true;  // one line a row, so that thirty rows keep to a page
    return text(value, opts);
}

// Columns run left to right in the table; read from the right they are #, name, unit,
// PLU code and barcode.
const std::vector<double> kPluListColumns = {4, 2, 3, 5, 1};

TableRow pluListHeading()
{
    const auto heading = [](const QString& label, Align align) {
        return pluListCell(pluListText(label, {.size = 16, .color = Qt::white, .align = align}), align);
    };
    return {{heading(QStringLiteral("باركود الميزان"), Align::Center), heading(QStringLiteral("كود PLU"), Align::Center),
             heading(QStringLiteral("الوحدة"), Align::Center), heading(QStringLiteral("اسم الصنف"), Align::Right),
             heading(QStringLiteral("#"), Align::Center)},
            std::nullopt,
            QColor(0x37, 0x47, 0x4F)};
}

TableRow pluListRow(const ScaleUnitRecord& record, int index)
{
    const QString plu = record.unit.pluCode.value_or(QString());
    return {{pluListCell(std::make_shared<PluListCodeText>(ScaleExport::buildScaleBarcode(plu).value_or(QString()), 13)),
             pluListCell(pluListText(plu, {.size = 18, .bold = true, .align = Align::Center, .dir = Dir::Ltr})),
             pluListCell(pluListText(record.unit.name, {.size = 16, .color = QColor(0x61, 0x61, 0x61), .align = Align::Center,
                                                        .dir = Dir::Auto})),
             pluListCell(pluListText(record.itemName, {.size = 17, .align = Align::Right, .dir = Dir::Auto}), Align::Right),
             pluListCell(pluListText(QString::number(index + 1),
                                     {.size = 16, .color = QColor(0x75, 0x75, 0x75), .align = Align::Center, .dir = Dir::Ltr}))},
            std::nullopt,
            index % 2 == 1 ? QColor(0xF5, 0xF5, 0xF5) : QColor(Qt::white)};
}

W pluListPage(const std::vector<ScaleUnitRecord>& records, size_t first, int page, int pages)
{
    std::vector<TableRow> rows = {pluListHeading()};
    const size_t end = std::min(records.size(), first + ScaleExport::kPluListRowsPerPage);
    for (size_t i = first; i < end; ++i) rows.push_back(pluListRow(records[i], static_cast<int>(i)));
    const QString footer = QStringLiteral("الصفحة %1 / %2  —  إجمالي الأصناف: %3").arg(page).arg(pages).arg(records.size());
    return column({.cross = CrossAxis::Stretch},
                  {gap(10),
                   pluListText(QStringLiteral("قائمة أكواد PLU للميزان"), {.size = 25, .bold = true, .align = Align::Center}),
                   gap(10), rule({.thickness = 1.5, .band = 1.5, .color = QColor(0xBD, 0xBD, 0xBD)}), gap(12),
                   table({.columns = kPluListColumns, .valign = VAlign::Center}, std::move(rows)), flex(1, gap(0)),
                   rule({.thickness = 1, .band = 1, .color = QColor(0xE0, 0xE0, 0xE0)}), gap(8),
                   pluListText(footer, {.size = 14, .color = QColor(0x75, 0x75, 0x75), .align = Align::Center})});
}

}  // namespace plu_list_layout

ScaleExport::Written ScaleExport::exportToPdf(const std::vector<ScaleUnitRecord>& records, const QByteArray& font)
{
    const Selection selection = exportable(records);
    const std::vector<ScaleUnitRecord>& kept = selection.records;
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QDir(folder).exists()) throw std::runtime_error("no temporary folder");

    using namespace plu_list_layout;
    Document doc(font, QStringLiteral("قائمة أكواد PLU للميزان"));
    // A list left empty by the rules still gets its page, saying 0.
    const int pages = std::max<int>(1, static_cast<int>((kept.size() + kPluListRowsPerPage - 1) / kPluListRowsPerPage));
    for (int page = 0; page < pages; ++page)
        doc.addPage(Page::fixedPage(kA4, Insets::all(24),
                                    pluListPage(kept, static_cast<size_t>(page) * kPluListRowsPerPage, page + 1, pages)));
    const QString path = folder + QStringLiteral("/scale_plu_list.pdf");
    doc.save(path);
    return {{path}, selection.leftOut};
}

bool ScaleExport::openInViewer(const QString& path)
{
    if (const Viewer& viewer = plu_list_layout::pluListViewer()) return viewer(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ScaleExport::setViewer(Viewer viewer) { plu_list_layout::pluListViewer() = std::move(viewer); }

}  // namespace korval
