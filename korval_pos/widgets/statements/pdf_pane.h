#pragma once
// A statement page's document: the view of the bytes it last showed, one place in the
// page's stack. Each document gets a view of its own: a view keeps the pages it drew and
// would go on showing them over the next document of the same shape.
#include <QByteArray>

class QBuffer;
class QObject;
class QPdfDocument;
class QPdfView;
class QStackedWidget;

namespace korval {

class PdfPane {
public:
    // Adds its view at the end of `stack`; the document and its bytes belong to `owner`.
    PdfPane(QStackedWidget* stack, QObject* owner);
    ~PdfPane();
    PdfPane(const PdfPane&) = delete;
    PdfPane& operator=(const PdfPane&) = delete;

    // Shows `bytes` in the view's place; false when they are not a document.
    bool show(const QByteArray& bytes);

    QPdfView* view() const { return m_view; }
    QPdfDocument* document() const { return m_document; }

private:
    QStackedWidget* m_stack;
    QObject* m_owner;
    QBuffer* m_buffer = nullptr;
    QPdfDocument* m_document;
    QPdfView* m_view;
};

}  // namespace korval
