#pragma once
// The preview of a finished PDF document: shows the file, saves a copy where the user
// chooses and offers one action of the caller's choosing (printing, in practice).
// It knows nothing of the document's content.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QToolButton;

namespace korval {

class ViewInvoice : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kOpeningMs = 400;
    // Asks where to save; none when the user cancels. Given the suggested file name.
    using SavePathChooser = std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName)>;

    // The action's word, asked again at each change of language; none: "Print".
    using Label = std::function<QString()>;

    ViewInvoice(QString file, std::function<void()> onAction, Label actionLabel = {}, QWidget* parent = nullptr);
    // A long report's pages and their pictures are let go with the preview, and the freed
    // memory goes back to the system.
    ~ViewInvoice() override;

    // "invoice_<milliseconds since 1970>.pdf".
    static QString suggestedFileName(qint64 msSinceEpoch);
    // The platform's save-file dialog (the default chooser).
    static std::optional<QString> askSavePath(QWidget* parent, const QString& suggestedName);
    void setSavePathChooser(SavePathChooser chooser) { m_chooser = std::move(chooser); }

    // Copies the shown file to the chosen path; a failure is shown, never as a success.
    void save();

    const QString& file() const { return m_file; }
    QPdfDocument* document() const { return m_document; }
    QPdfView* pdfView() const { return m_view; }
    QToolButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* actionButton() const { return m_action; }

    void retranslate() override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_file;
    std::function<void()> m_onAction;
    Label m_actionLabel;
    SavePathChooser m_chooser;
    QPdfDocument* m_document;
    QPdfView* m_view;
    QToolButton* m_close;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QPushButton* m_action;
    QLabel* m_title;
    bool m_animated = false;
};

}  // namespace korval
