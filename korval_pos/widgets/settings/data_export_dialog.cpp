/*
 * Builds the catalogue export dialog and drives it from preview to written file. The first showing
 * asks the exporter for the counts, and the answer unlocks the form or leaves an error in its
 * place. Exporting then checks the name, resolves the target, asks before replacing an existing
 * file and hands the writing to the exporter. Handlers change the state members and then call
 * refresh(), which derives pages, texts and enabled controls from them. The exporter's and the
 * question's answers may come after the dialog is gone, so their callbacks hold a QPointer and
 * check it first.
 */
#include "korval_pos/widgets/settings/data_export_dialog.h"

#include "korval_pos/l10n/data_management_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/error_box.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korval {

namespace {

QLabel* exportDialogLabel(QWidget* parent, const QString& style)
{
    auto* l = new QLabel(parent);
    l->setStyleSheet(style);
    return l;
}

}  // namespace

DataFilePickers DataFilePickers::system()
{
    return {.catalogueFile =
                [](QWidget* parent, const QString& title) {
                    // With no start folder given, Qt picks the directory itself. Cancelling gives
                    // a null string, which callers see as empty.
                    return QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("*.tpos"));
                },
            .folder = [](QWidget* parent, const QString& title,
                         const QString& from) { return QFileDialog::getExistingDirectory(parent, title, from); },
            .showInFolder =
                [](const QString& file) {
                    // absolutePath() drops the file name, so the folder is opened and not the file
                    // itself. The result of openUrl is ignored.
                    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
                }};
}

QString DataExportDialog::defaultName(QDate today)
{
    // 5 March 2025 gives "catalog_20250305". The ".tpos" ending is not part of it; the form shows
    // that in a label beside the field.
    return QStringLiteral("catalog_") + today.toString(QStringLiteral("yyyyMMdd"));
}

// The widgets are built without translated texts; retranslate() at the end fills those in. It has
// to come last, because it and refresh() touch nearly every label, button and page made here.
DataExportDialog::DataExportDialog(ModalHost& modals, CatalogueExport exporter, DataFilePickers pickers, QDate today,
                                   QWidget* parent)
    : DialogCard(parent), m_modals(modals), m_exporter(std::move(exporter)), m_pickers(std::move(pickers))
{
    setObjectName(QStringLiteral("dataExportDialog"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The sheet
    // selects by object name, so the white card style does not spread to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#dataExportDialog { background: white; border-radius: 20px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 20, 16, 12);
    auto* icon = exportDialogLabel(header, QStringLiteral("font-size: 22px; color: %1; background: %2; border-radius: 12px;")
                                               .arg(theme::css(theme::kBrand), theme::css(theme::kBrand, 0.1)));
    icon->setText(QStringLiteral("⭱"));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    auto* titles = new QVBoxLayout();
    m_title = exportDialogLabel(header, QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_subtitle = exportDialogLabel(header, QStringLiteral("font-size: 12px; color: rgba(0,0,0,138);"));
    labelAtReadingSide(m_subtitle);  // English in both languages
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto* close = new QToolButton(header);
    close->setText(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("exportCloseButton"));
    close->setStyleSheet(theme::closeButtonStyle());
    close->setCursor(Qt::PointingHandCursor);
    // Closes without a value, as Cancel does. A write already under way is not stopped by this.
    connect(close, &QToolButton::clicked, this, [this] { done(); });
    headerRow->addWidget(icon);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("exportContent"));
    content->setStyleSheet(QStringLiteral("#exportContent { background: white; }"));
    scroll->setWidget(content);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(24, 8, 24, 8);
    c->setSpacing(12);
    column->addWidget(scroll, 1);

    auto* errorBox = new ErrorBox(content);
    m_errorBox = errorBox;
    m_errorText = errorBox->text();
    c->addWidget(m_errorBox);

    // The order in which pages are added is their index, and refresh() relies on it: 0 is the
    // progress ring, 1 the blank page, 2 the form. A page inserted between them would shift those
    // numbers.
    m_body = new QStackedWidget(content);
    auto* loading = new QWidget(m_body);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addWidget(new ProgressRing(36, 3.5, theme::kBrand, loading), 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    m_body->addWidget(new QWidget(m_body));  // a failed preview: the error box alone

    auto* form = new QWidget(m_body);
    auto* f = new QVBoxLayout(form);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(10);
    auto* preview = new QWidget(form);
    preview->setObjectName(QStringLiteral("exportPreviewBox"));
    preview->setAttribute(Qt::WA_StyledBackground);
    preview->setStyleSheet(QStringLiteral("#exportPreviewBox { background: #F5F7FA; border-radius: 12px; }"));
    auto* grid = new QGridLayout(preview);
    m_previewTitle = exportDialogLabel(preview, QStringLiteral("font-weight: bold;"));
    labelAtReadingSide(m_previewTitle);
    grid->addWidget(m_previewTitle, 0, 0, 1, 2);
    // Colours and icons are matched by position with the values and labels in refresh():
    // categories, items, item units, units. A change of order here must be made in both arrays
    // there too.
    const QColor colours[4] = {QColor(0x1E, 0x88, 0xE5), theme::kBrand, QColor(0xFB, 0x8C, 0x00), QColor(0x8E, 0x24, 0xAA)};
    const char* icons[4] = {"▦", "◫", "⚖", "◧"};
    for (int i = 0; i < 4; ++i) {
        auto* cell = new QWidget(preview);
        auto* row = new QHBoxLayout(cell);
        auto* mark = exportDialogLabel(cell, QStringLiteral("font-size: 18px; color: %1; background: %2; border-radius: 8px;")
                                                 .arg(theme::css(colours[i]), theme::css(colours[i], 0.12)));
        mark->setText(QString::fromUtf8(icons[i]));
        mark->setFixedSize(34, 34);
        mark->setAlignment(Qt::AlignCenter);
        auto* texts = new QVBoxLayout();
        m_counts[i] = exportDialogLabel(cell, QStringLiteral("font-size: 18px; font-weight: 800;"));
        m_countLabels[i] = exportDialogLabel(cell, QStringLiteral("font-size: 12px; color: rgba(0,0,0,138);"));
        texts->addWidget(m_counts[i]);
        texts->addWidget(m_countLabels[i]);
        row->addWidget(mark);
        row->addLayout(texts, 1);
        // Two cells to a row below the title, which takes row 0 across both columns: i = 0 lands
        // at row 1, column 0, and i = 3 at row 2, column 1.
        grid->addWidget(cell, 1 + i / 2, i % 2);
    }
    f->addWidget(preview);

    const QString fieldLabel = QStringLiteral("font-size: 12px; font-weight: bold; color: #424242;");
    m_nameLabel = exportDialogLabel(form, fieldLabel);
    labelAtReadingSide(m_nameLabel);
    f->addWidget(m_nameLabel);
    auto* nameRow = new QHBoxLayout();
    m_name = new QLineEdit(defaultName(today), form);
    m_name->setObjectName(QStringLiteral("exportNameField"));
    followTextDirection(m_name);
    auto* suffix = exportDialogLabel(form, QStringLiteral("color: rgba(0,0,0,138);"));
    suffix->setText(QStringLiteral(".tpos"));
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(suffix);
    f->addLayout(nameRow);
    m_nameHint = exportDialogLabel(form, QStringLiteral("color: white; background: #EF6C00; border-radius: 8px; padding: 6px 10px;"));
    m_nameHint->hide();
    f->addWidget(m_nameHint);
    // textEdited fires for the user's typing and not for setText, so the hint about a missing name
    // goes away at the first keystroke.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameHint->hide(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        // Return in the field obeys the same lock as the button. m_export is created further down,
        // which is fine because this runs on a key press and not during construction.
        if (m_export->isEnabled()) exportCatalogue();
    });

    m_locationLabel = exportDialogLabel(form, fieldLabel);
    labelAtReadingSide(m_locationLabel);
    f->addWidget(m_locationLabel);
    m_location = new QPushButton(form);
    m_location->setObjectName(QStringLiteral("exportLocationButton"));
    m_location->setCursor(Qt::PointingHandCursor);
    m_location->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: #37474F; background: #F5F7FA; "
                                             "border: 1px solid #E0E0E0; border-radius: 10px; padding: 10px; }"));
    connect(m_location, &QPushButton::clicked, this, &DataExportDialog::chooseFolder);
    f->addWidget(m_location);
    m_body->addWidget(form);
    c->addWidget(m_body);
    c->addStretch(1);

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(24, 12, 24, 20);
    m_cancel = new QPushButton(this);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    for (QPushButton* b : {m_cancel, m_export}) b->setMinimumHeight(44);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F5F5F5; color: #37474F; border: 1px solid #BDBDBD;"
                                           " border-radius: 12px; padding: 0 20px; }"));
    m_export->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                           " font-weight: 600; padding: 0 24px; } QPushButton:disabled { background: #BDBDBD; }")
                                .arg(theme::css(theme::kBrand)));
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_export, &QPushButton::clicked, this, &DataExportDialog::exportCatalogue);
    footer->addStretch(1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_export);
    column->addLayout(footer);

    setMinimumHeight(360);
    retranslate();
}

void DataExportDialog::fitTo(const QSize& window)
{
    // A window of 1000 by 700 gives a width of 550 and a height of at most 560; one 500 wide gives
    // 450. The step is at 600 itself, which still takes the 90 % branch and gives 540.
    setFixedWidth(window.width() > 600 ? 550 : static_cast<int>(window.width() * 0.9));
    setMaximumHeight(static_cast<int>(window.height() * 0.8));
}

void DataExportDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // A dialog can be shown more than once, after being hidden for instance. The entrance
    // animation and the preview request belong to the first showing, so later ones stop here.
    if (m_askedPreview) return;
    m_askedPreview = true;
    playCardEntrance(this, 300);
    const QPointer<DataExportDialog> self(this);
    m_exporter.preview([self](CatalogueExport::Answer<ExportMetadata> answer) {
        if (!self) return;
        self->m_preview = std::move(answer.value);
        // Without a value m_preview stays empty, which keeps the export locked for the life of
        // this dialog, since the preview is not asked for again. The error text is captured as
        // received, so a change of language does not translate it.
        if (!self->m_preview) self->m_error = [text = answer.error] { return text; };
        self->m_loading = false;
        self->refresh();
    });
}

void DataExportDialog::chooseFolder()
{
    // The location button is disabled during a write, but this method is public and can be called
    // without it.
    if (m_exporting) return;
    // The picker starts in the folder chosen before, or in Documents while none has been chosen.
    const QString chosen = m_pickers.folder(this, DataManagementTexts::of().selectExportLocation(),
                                            m_folder.value_or(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    // A cancelled picker leaves the earlier choice as it was; it does not fall back to Documents.
    if (chosen.isEmpty()) return;
    m_folder = chosen;
    refresh();
}

// Runs the checks that come before a write, in order: no write running and a preview present, a
// name typed, a target the exporter accepts, and consent if the file exists. The steps that fail
// return with the form still open, so the user can correct the name and try again.
void DataExportDialog::exportCatalogue()
{
    if (m_exporting || !m_preview) return;
    const QString name = m_name->text();
    // A missing name gets the hint under the field and not the error box. Only a name without any
    // characters stops here; one made of blanks goes on to the exporter's target().
    if (name.isEmpty()) {
        m_nameHint->setText(DataManagementTexts::of().enterFileName());
        m_nameHint->show();
        return;
    }
    const std::optional<QString> file = m_exporter.target(m_folder, name);
    if (!file) {
        // m_error holds a function and not a string: refresh() calls it each time, so the refusal
        // is worded anew when the language changes.
        m_error = [] { return refusalText(Refusal{RefusalCode::FileNameInvalid}); };
        refresh();
        return;
    }
    // A new file needs no question, so the writing starts at once.
    if (!QFileInfo::exists(*file)) {
        write();
        return;
    }
    const DataManagementTexts& s = DataManagementTexts::of();
    auto* question = new ConfirmDialog(s.exportCatalogTitle(), s.fileExists(isolated(QFileInfo(*file).fileName())),
                                       s.replaceFile());
    question->setObjectName(QStringLiteral("replaceFileQuestion"));
    const QPointer<DataExportDialog> self(this);
    // The question answers later, through this callback. An answer without a value, as from a
    // cancelled question, converts to false and nothing is written.
    m_modals.open(question, [self](const QVariant& answer) {
        if (self && answer.toBool()) self->write();
    });
}

// Starts the write without checking name or target, so it is to be reached through
// exportCatalogue(). The flag is set and shown before the exporter is called, which locks name,
// folder and buttons until the answer comes.
void DataExportDialog::write()
{
    m_exporting = true;
    // An empty function means no error, so the message of an earlier attempt disappears while the
    // new one runs.
    m_error = nullptr;
    refresh();
    const QPointer<DataExportDialog> self(this);
    m_exporter.write(m_folder, m_name->text(), [self](CatalogueExport::Answer<QString> answer) {
        // Closed meanwhile: the file is written all the same, and nobody is told.
        if (!self) return;
        // Cleared on both outcomes. After a failure the refresh below unlocks the form again, with
        // its name and folder kept for another attempt.
        self->m_exporting = false;
        if (answer.value) {
            self->done(*answer.value);
            return;
        }
        self->m_error = [text = answer.error] { return text; };
        self->refresh();
    });
}

// Brings the widgets in line with the state members and changes none of those, so it can be called
// at any time after construction. Whoever changes m_error, m_loading, m_preview, m_folder or
// m_exporting must call it for the change to show.
void DataExportDialog::refresh()
{
    const DataManagementTexts& s = DataManagementTexts::of();
    m_errorBox->setVisible(static_cast<bool>(m_error));
    m_errorText->setText(m_error ? m_error() : QString());
    // Loading wins over the rest: 0 while waiting, then 2 with a preview and 1 without. A failed
    // write leaves m_preview set, so the form stays visible with the error above it.
    m_body->setCurrentIndex(m_loading ? 0 : m_preview ? 2 : 1);
    if (m_preview) {
        const int values[4] = {m_preview->categoriesCount, m_preview->itemsCount, m_preview->itemUnitsCount,
                               m_preview->unitsCount};
        for (int i = 0; i < 4; ++i) m_counts[i]->setText(QString::number(values[i]));
    }
    const QString labels[4] = {s.catalogueCategories(), s.catalogueItems(), s.catalogueItemUnits(), s.catalogueUnits()};
    for (int i = 0; i < 4; ++i) m_countLabels[i]->setText(labels[i]);
    // The path is isolated so that its direction does not disturb the text around it. Without a
    // chosen folder the button names Documents and invites a click.
    m_location->setText(QStringLiteral("▤  ") + (m_folder ? isolated(*m_folder) : s.documentsClickToChange()));
    m_cancel->setEnabled(!m_exporting);
    // Needs a preview as well as an idle dialog, the same two conditions exportCatalogue() tests
    // at its start.
    m_export->setEnabled(!m_exporting && m_preview.has_value());
    m_export->setText(m_exporting ? QStringLiteral("…") : s.exportButton());
    m_name->setEnabled(!m_exporting);
    m_location->setEnabled(!m_exporting);
}

void DataExportDialog::retranslate()
{
    const DataManagementTexts& s = DataManagementTexts::of();
    m_title->setText(s.exportCatalogTitle());
    m_subtitle->setText(s.exportSubtitle());
    m_previewTitle->setText(s.exportPreview());
    m_nameLabel->setText(s.fileName());
    m_locationLabel->setText(s.exportLocation());
    m_cancel->setText(s.cancel());
    // A hidden hint can keep its old text, because exportCatalogue() sets it afresh before showing
    // it.
    if (m_nameHint->isVisible()) m_nameHint->setText(s.enterFileName());
    // The remaining translated texts depend on state, such as the folder button and the export
    // button, so refresh() words those.
    refresh();
}

}  // namespace korval
