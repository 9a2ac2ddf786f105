/*
 * Shows PDF bytes by building a fresh buffer, document and view for each call and then dropping
 * the previous three. The buffer must live as long as its document, which reads from it.
 */
#include "korval_pos/widgets/statements/pdf_pane.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedWidget>

namespace korval {

namespace {

QPdfView* newView(QWidget* parent)
{
    auto* view = new QPdfView(parent);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    return view;
}

}  // namespace

PdfPane::PdfPane(QStackedWidget* stack, QObject* owner)
    : m_stack(stack), m_owner(owner), m_document(new QPdfDocument(owner)), m_view(newView(stack))
{
    m_view->setDocument(m_document);
    m_stack->addWidget(m_view);
}

// The document is a child of the owner, so the pane has to be destroyed before the owner deletes
// its children.
PdfPane::~PdfPane() { m_document->close(); }

bool PdfPane::show(const QByteArray& bytes)
{
    QBuffer* oldBuffer = m_buffer;
    QPdfDocument* oldDocument = m_document;
    QPdfView* oldView = m_view;
    m_buffer = new QBuffer(m_owner);
    m_buffer->setData(bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(m_owner);
    m_document->load(m_buffer);
    m_view = newView(m_stack);
    m_view->setDocument(m_document);
    // Taking the old view's index keeps the stack's page numbers valid for the page that switches
    // by them.
    m_stack->insertWidget(m_stack->indexOf(oldView), m_view);
    m_stack->removeWidget(oldView);
    // The order matters: the view uses the document, and the document uses the buffer. On the
    // first call the old buffer is null, which delete accepts.
    delete oldView;
    oldDocument->close();
    delete oldDocument;
    delete oldBuffer;
    return m_document->status() == QPdfDocument::Status::Ready;
}

}  // namespace korval
