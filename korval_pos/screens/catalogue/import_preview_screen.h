#pragma once
// Route "/import-preview": the pending catalogue file's origin and counts, the choice of
// what happens to duplicates, the import with its real phases, and its result. Every
// way out replaces the screen with "/home".
#include "korval_pos/services/import_service.h"
#include "korval_pos/widgets/shell/page.h"

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace korval {

struct Stores;
class ErrorBox;
class TitleBar;

class ImportPreviewScreen : public RoutePage {
    Q_OBJECT
public:
    ImportPreviewScreen(AppContext& context, const Stores& stores);
    ~ImportPreviewScreen() override;
    void retranslate() override;

    enum class View { Loading, Error, Preview, Result };
    View view() const;
    bool importing() const { return m_importing; }
    ConflictResolution resolution() const { return m_resolution; }
    const std::optional<ImportResult>& result() const { return m_result; }
    QString errorText() const { return m_errorText; }
    QString progressText() const { return m_progressText; }
    double progress() const { return m_progress; }

    // The words of a fault, in the active language.
    static QString faultText(const CatalogueFault& fault);
    // A row the import left out, in the active language: its kind, its name, the reason.
    static QString problemText(const ImportProblem& problem);
    // Every row left out, one line each, in the active language.
    QString problemsText() const;

    // Asks where to save the errors; none when the user cancels.
    using SavePathChooser = std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName)>;
    void setSavePathChooser(SavePathChooser chooser) { m_chooser = std::move(chooser); }
    // Writes problemsText() as UTF-8 text to the chosen path; says whether it was written.
    void saveProblems();
    QPushButton* saveProblemsButton() const { return m_saveProblems; }

    QRadioButton* option(ConflictResolution resolution) const;
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* closeButton() const { return m_close; }
    QWidget* progressCard() const { return m_progressCard; }
    QWidget* resultCard() const { return m_resultCard; }

signals:
    // The progress card shows a new step.
    void progressed();

private:
    void loadFileMetadata();
    void startImport();
    void setPhase(double progress, const QString& text);
    void finish(ImportResult result, const std::optional<CatalogueFault>& fault);
    void leave(bool forgetFile);
    void refreshView();
    void fillResult();
    QWidget* buildPreview();
    QWidget* buildResult();
    QWidget* buildError();

    std::unique_ptr<ImportService> m_service;
    std::optional<ExportMetadata> m_metadata;
    ConflictResolution m_resolution = ConflictResolution::Skip;
    bool m_loading = true;
    bool m_importing = false;
    std::optional<ImportResult> m_result;
    std::optional<CatalogueFault> m_resultFault;
    QString m_errorText;
    double m_progress = 0;
    QString m_progressText;

    TitleBar* m_titleBar;
    QStackedWidget* m_views;
    QLabel* m_heading = nullptr;
    QLabel* m_from = nullptr;
    QLabel* m_on = nullptr;
    QLabel* m_dataHeading = nullptr;
    QLabel* m_countLabels[4] = {};
    QLabel* m_countValues[4] = {};
    QLabel* m_conflictHeading = nullptr;
    QButtonGroup* m_options = nullptr;
    QRadioButton* m_optionButtons[3] = {};
    QLabel* m_optionNotes[3] = {};
    QWidget* m_optionFrames[3] = {};
    QWidget* m_buttonsRow = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_start = nullptr;
    QWidget* m_progressCard = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QLabel* m_percentLabel = nullptr;
    QWidget* m_resultCard = nullptr;
    QLabel* m_resultMark = nullptr;
    QLabel* m_resultHeading = nullptr;
    QVBoxLayout* m_resultLines = nullptr;
    ErrorBox* m_resultError = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_saveProblems = nullptr;
    SavePathChooser m_chooser;
    QLabel* m_errorHeading = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace korval
