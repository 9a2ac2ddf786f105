#include "korval_shared/documents/pdf_kit/pdf_kit_internal.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <stdexcept>

namespace korval::pdf {

Document::Document(const QByteArray& fontBytes, const QString& title) : m_family(registerFont(fontBytes)), m_title(title) {}

void Document::addPage(Page page)
{
    if (!page.body) page.body = space(0, 0);
    m_pages.push_back(std::move(page));
}

QSizeF Document::measure(const W& widget, double width, Dir dir) const
{
    if (!widget) return {};
    return widget->layout({dir == Dir::Rtl ? Qt::RightToLeft : Qt::LeftToRight, m_family}, width, true);
}

QByteArray Document::toPdf()
{
    if (m_pages.empty()) throw std::logic_error("a document needs at least one page");

    // Measure: every page's size is known before the first one is painted.
    m_sizes.clear();
    for (Page& page : m_pages) {
        const LayoutContext context{page.dir == Dir::Rtl ? Qt::RightToLeft : Qt::LeftToRight, m_family};
        const double contentWidth = std::max(0.0, page.size.width() - page.margins.horizontal());
        const QSizeF body = page.body->layout(context, contentWidth, true);
        double height = page.size.height();
        if (page.roll) height = page.margins.vertical() + body.height();
        else page.body->stretchTo(std::max(0.0, height - page.margins.vertical()));
        // Page sizes are whole points in the file; a roll is rounded up so that nothing
        // is cut, a fixed size to the nearest point.
        if (page.roll) m_sizes.emplace_back(std::ceil(page.size.width() - 0.01), std::ceil(height - 0.01));
        else m_sizes.emplace_back(std::round(page.size.width()), std::round(height));
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Korval Vendra"));
        if (!m_title.isEmpty()) writer.setTitle(m_title);
        QPainter painter;
        for (std::size_t i = 0; i < m_pages.size(); ++i) {
            const QSizeF size = m_sizes[i];
            const QPageLayout layout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
            writer.setPageLayout(layout);
            if (i == 0) {
                if (!painter.begin(&writer)) throw std::runtime_error("the PDF writer could not start");
            } else if (!writer.newPage()) {
                throw std::runtime_error("the PDF writer could not add a page");
            }
            const Page& page = m_pages[i];
            painter.save();
            if (page.clip)
                painter.setClipRect(QRectF(page.margins.left, page.margins.top, size.width() - page.margins.horizontal(),
                                           size.height() - page.margins.vertical()));
            page.body->paint(painter, QPointF(page.margins.left, page.margins.top));
            painter.restore();
        }
        painter.end();
    }
    return buffer.data();
}

void Document::save(const QString& path)
{
    const QByteArray bytes = toPdf();
    OwnerOnlySaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace korval::pdf
