#pragma once
// The settings page "Data Management": the catalogue written to a ".tpos" file (the
// export dialog) and a ".tpos" file taken in (the import authorisation screen, over
// this screen). After an export it says where the file went and can open its folder.
#include "korval_pos/widgets/settings/data_export_dialog.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace korval {

class AppProvider;
struct AppContext;
struct Stores;

class DataManagementPage : public QWidget {
    Q_OBJECT
public:
    DataManagementPage(AppContext& context, CatalogueExport exporter, DataFilePickers pickers = DataFilePickers::system(),
                       QWidget* parent = nullptr);
    void rebuild();

    // The export service over the stores, as the signed-in user of `app`.
    static CatalogueExport exportOver(const Stores& stores, AppProvider& app);

    void setPickers(DataFilePickers pickers) { m_pickers = std::move(pickers); }

    void openExport();
    void startImport();

    QPushButton* exportButton() const { return m_exportButton; }
    QPushButton* importButton() const { return m_importButton; }
    QWidget* exportResult() const { return m_result; }
    QLabel* exportResultText() const { return m_resultText; }
    QPushButton* openFolderButton() const { return m_openFolder; }

private:
    void showExported(const QString& file);

    AppContext& m_context;
    CatalogueExport m_exporter;
    DataFilePickers m_pickers;
    QString m_exported;

    QLabel* m_titles[2];
    QLabel* m_descriptions[2];
    QPushButton* m_exportButton;
    QPushButton* m_importButton;
    QWidget* m_result;
    QLabel* m_resultText;
    QPushButton* m_openFolder;
};

}  // namespace korval
