/*
 * Turns pages of widgets into PDF output, with one painter unit equal to one point. Measuring a
 * page lays out its widget tree, and painting then uses the positions stored there. Document
 * collects pages, measures them all and paints them into memory before saving; PageStream measures
 * and paints a page as it is added, and finish() commits its file.
 */
#include "korval_shared/documents/pdf_kit/pdf_kit_internal.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <stdexcept>

namespace korval::pdf {

namespace {

// Lays the page out at its size; returns the size it is written at: whole points, a roll
// rounded up so that nothing is cut, a fixed size to the nearest point.
QSizeF measurePage(Page& page, const QString& family)
{
    const LayoutContext context{page.dir == Dir::Rtl ? Qt::RightToLeft : Qt::LeftToRight, family};
    const double contentWidth = std::max(0.0, page.size.width() - page.margins.horizontal());
    const QSizeF body = page.body->layout(context, contentWidth, true);
    double height = page.size.height();
    // A fixed page offers its inner height to the body: 800 with margins of 20 and 20 gives 760,
    // which flex children can fill or a FitWidget body can shrink to.
    if (page.roll) height = page.margins.vertical() + body.height();
    else page.body->stretchTo(std::max(0.0, height - page.margins.vertical()));
    // The 0.01 absorbs tiny arithmetic excess: 200.005 becomes 200, while 200.3 becomes 201.
    if (page.roll) return {std::ceil(page.size.width() - 0.01), std::ceil(height - 0.01)};
    return {std::round(page.size.width()), std::round(height)};
}

void startWriter(QPdfWriter& writer, const QString& title)
{
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Korval Vendra"));
    if (!title.isEmpty()) writer.setTitle(title);
}

// Paints a measured page as the document's page `index` (from 0).
void paintPage(QPdfWriter& writer, QPainter& painter, const Page& page, QSizeF size, std::size_t index)
{
    // ExactMatch keeps Qt from taking a near standard size instead. The layout must be set before
    // begin() or newPage(), as it applies to the page they start.
    const QPageLayout layout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                             QMarginsF(), QPageLayout::Point);
    writer.setPageLayout(layout);
    if (index == 0) {
        if (!painter.begin(&writer)) throw std::runtime_error("the PDF writer could not start");
    } else if (!writer.newPage()) {
        throw std::runtime_error("the PDF writer could not add a page");
    }
    painter.save();
    if (page.clip)
        painter.setClipRect(QRectF(page.margins.left, page.margins.top, size.width() - page.margins.horizontal(),
                                   size.height() - page.margins.vertical()));
    page.body->paint(painter, QPointF(page.margins.left, page.margins.top));
    painter.restore();
}

}  // namespace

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
    // Layout results live in the widgets, so a body shared by two pages would be painted with its
    // last layout.
    for (Page& page : m_pages) m_sizes.push_back(measurePage(page, m_family));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        startWriter(writer, m_title);
        QPainter painter;
        for (std::size_t i = 0; i < m_pages.size(); ++i) paintPage(writer, painter, m_pages[i], m_sizes[i], i);
        // Completes the PDF in the buffer, so it must come before the data is read.
        painter.end();
    }
    return buffer.data();
}

void Document::save(const QString& path)
{
    // Built before the file is opened, so a failure in layout or painting does not touch the path.
    const QByteArray bytes = toPdf();
    OwnerOnlySaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// Member order matters: writer is built on file, and destruction runs in reverse, so painter goes
// first and file last.
struct PageStream::Output {
    explicit Output(const QString& path) : file(path), writer(&file) {}
    OwnerOnlySaveFile file;
    QPdfWriter writer;
    QPainter painter;
};

PageStream::PageStream(const QByteArray& fontBytes, const QString& path, const QString& title)
    : m_family(registerFont(fontBytes)), m_path(path), m_out(std::make_unique<Output>(path))
{
    if (!m_out->file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + m_out->file.errorString().toStdString());
    startWriter(m_out->writer, title);
}

PageStream::~PageStream()
{
    // Unfinished: the painter lets go of the writer before the file is dropped unwritten.
    if (m_out && m_out->painter.isActive()) m_out->painter.end();
}

void PageStream::addPage(Page page)
{
    if (!m_out) throw std::logic_error("pages after the end of a document");
    if (!page.body) page.body = space(0, 0);
    const QSizeF size = measurePage(page, m_family);
    paintPage(m_out->writer, m_out->painter, page, size, std::size_t(m_pageCount));
    // Counted only after painting succeeds, since index 0 is what makes paintPage() start the
    // painter.
    ++m_pageCount;
}

// Ending the painter writes the rest of the PDF, so it comes before commit(). Dropping m_out marks
// the stream as closed; a later addPage() or finish() throws.
void PageStream::finish()
{
    if (m_pageCount == 0) throw std::logic_error("a document needs at least one page");
    if (!m_out) throw std::logic_error("a document finished twice");
    m_out->painter.end();
    if (!m_out->file.commit())
        throw std::runtime_error("cannot write " + m_path.toStdString() + ": " + m_out->file.errorString().toStdString());
    m_out.reset();
}

}  // namespace korval::pdf
