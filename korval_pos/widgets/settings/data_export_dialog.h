#pragma once
// The catalogue's export: how much it holds now, the file's name and folder, then the
// file written whole. A name that cannot be a file's is refused; an existing file is
// replaced only when the user says so. Closes with the written file's path.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/export_metadata.h"

#include <QDate>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace korval {

class ModalHost;

// The export as the dialog uses it; each answers once, on the UI thread, with the value
// or the text that says why there is none.
struct CatalogueExport {
    template <typename T>
    struct Answer {
        std::optional<T> value;
        QString error;
    };
    std::function<void(std::function<void(Answer<ExportMetadata>)> done)> preview;
    // folder: where the file goes (none: the Documents folder); name: as typed.
    std::function<void(const std::optional<QString>& folder, const QString& name, std::function<void(Answer<QString>)> done)>
        write;
    // The file a name gives in the folder; none for a name that cannot be a file's.
    std::function<std::optional<QString>(const std::optional<QString>& folder, const QString& name)> target;
};

// The system's pickers and file manager; tests put their own.
struct DataFilePickers {
    // The chosen ".tpos" file, or empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title)> catalogueFile;
    // The chosen folder, or empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& from)> folder;
    // Shows the folder of the file in the file manager; nothing waits for it.
    std::function<void(const QString& file)> showInFolder;

    static DataFilePickers system();
};

class DataExportDialog : public DialogCard {
    Q_OBJECT
public:
    DataExportDialog(ModalHost& modals, CatalogueExport exporter, DataFilePickers pickers, QDate today,
                     QWidget* parent = nullptr);
    void retranslate() override;

    // "catalog_" and the date as yyyyMMdd.
    static QString defaultName(QDate today);

    void exportCatalogue();
    void chooseFolder();
    // 550 wide on a window wider than 600, else 90 % of it; at most 80 % of its height.
    void fitTo(const QSize& window);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* locationButton() const { return m_location; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* nameHint() const { return m_nameHint; }
    QLabel* count(int index) const { return m_counts[index]; }
    bool isLoading() const { return m_loading; }
    bool isExporting() const { return m_exporting; }
    // None: the user's Documents folder.
    const std::optional<QString>& folder() const { return m_folder; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void write();
    void refresh();

    ModalHost& m_modals;
    CatalogueExport m_exporter;
    DataFilePickers m_pickers;
    std::optional<ExportMetadata> m_preview;
    std::optional<QString> m_folder;
    std::function<QString()> m_error;
    bool m_loading = true;
    bool m_exporting = false;
    bool m_askedPreview = false;

    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_errorBox;
    QLabel* m_errorText;
    QStackedWidget* m_body;  // progress, preview and form
    QLabel* m_previewTitle;
    QLabel* m_counts[4];
    QLabel* m_countLabels[4];
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameHint;
    QLabel* m_locationLabel;
    QPushButton* m_location;
    QPushButton* m_cancel;
    QPushButton* m_export;
};

}  // namespace korval
