/*
 * Offers the catalogue's export and import as two cards. Export opens a DataExportDialog working
 * through the functions in m_exporter, which exportOver() can build on an ExportService; when the
 * dialog closes with a file path, showExported() keeps it in m_exported and reveals the result
 * bar. Import asks the picker for a file, leaves it with AppProvider and moves on to "/import".
 * The constructor builds the widgets once, and rebuild() writes their texts, both at the start and
 * after an export.
 */
#include "korval_pos/screens/settings/data_management_page.h"

#include "korval_pos/l10n/data_management_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/export_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korval {

DataManagementPage::DataManagementPage(AppContext& context, CatalogueExport exporter, DataFilePickers pickers,
                                       QWidget* parent)
    : QWidget(parent), m_context(context), m_exporter(std::move(exporter)), m_pickers(std::move(pickers))
{
    setObjectName(QStringLiteral("dataManagementPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, so long descriptions wrap instead of
    // running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);
    auto* area = new QWidget(scroll);
    area->setObjectName(QStringLiteral("dataManagementArea"));
    // Tied to the object name, so the transparent background stays off the cards inside.
    area->setStyleSheet(QStringLiteral("#dataManagementArea { background: transparent; }"));
    scroll->setWidget(area);
    auto* areaRow = new QHBoxLayout(area);
    auto* cards = new QWidget(area);
    cards->setMaximumWidth(800);
    areaRow->addWidget(cards, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    // Index 0 is export and 1 is import in these arrays as well as in m_titles and m_descriptions;
    // rebuild() relies on the same order.
    const QColor colours[2] = {QColor(0x2E, 0x7D, 0x32), QColor(0x15, 0x65, 0xC0)};
    const char* icons[2] = {"⭱", "⭳"};
    // Addresses of the members, so the loop can store each new button in its own field.
    QPushButton** buttons[2] = {&m_exportButton, &m_importButton};
    for (int i = 0; i < 2; ++i) {
        auto* card = new QWidget(cards);
        card->setObjectName(i == 0 ? QStringLiteral("exportCard") : QStringLiteral("importCard"));
        theme::styleAsCard(card);
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(24, 24, 24, 24);
        c->setSpacing(10);
        auto* head = new QHBoxLayout();
        auto* icon = new QLabel(QString::fromUtf8(icons[i]), card);
        icon->setFixedSize(52, 52);
        icon->setAlignment(Qt::AlignCenter);
        // The same colour twice: in full for the glyph, at 0.12 opacity for the tile behind it.
        icon->setStyleSheet(QStringLiteral("font-size: 26px; color: %1; background: %2; border-radius: 14px;")
                                .arg(theme::css(colours[i]), theme::css(colours[i], 0.12)));
        auto* texts = new QVBoxLayout();
        m_titles[i] = new QLabel(card);
        m_titles[i]->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        m_descriptions[i] = new QLabel(card);
        m_descriptions[i]->setWordWrap(true);
        m_descriptions[i]->setStyleSheet(QStringLiteral("font-size: 13px; color: rgba(0,0,0,138);"));
        texts->addWidget(m_titles[i]);
        texts->addWidget(m_descriptions[i]);
        head->addWidget(icon, 0, Qt::AlignTop);
        head->addLayout(texts, 1);
        c->addLayout(head);
        auto* button = new QPushButton(card);
        button->setObjectName(i == 0 ? QStringLiteral("exportDataButton") : QStringLiteral("importDataButton"));
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
                                             "font-weight: 600; }")
                                  .arg(theme::css(colours[i])));
        c->addWidget(button);
        *buttons[i] = button;
        column->addWidget(card);
    }
    // Only possible after the loop, which is what sets the two button members.
    connect(m_exportButton, &QPushButton::clicked, this, &DataManagementPage::openExport);
    connect(m_importButton, &QPushButton::clicked, this, &DataManagementPage::startImport);

    m_result = new QWidget(cards);
    m_result->setObjectName(QStringLiteral("exportResult"));
    m_result->setAttribute(Qt::WA_StyledBackground);
    // The QLabel rule reaches only labels inside the result bar, as the style sheet is set on the
    // bar itself.
    m_result->setStyleSheet(QStringLiteral("#exportResult { background: #2E7D32; border-radius: 12px; } QLabel { color: white; }"));
    auto* resultRow = new QHBoxLayout(m_result);
    resultRow->setContentsMargins(16, 10, 10, 10);
    m_resultText = new QLabel(m_result);
    m_resultText->setWordWrap(true);
    // Lets the user mark and copy the file path.
    m_resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openFolder = new QPushButton(m_result);
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    m_openFolder->setCursor(Qt::PointingHandCursor);
    m_openFolder->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #2E7D32; border: none; "
                                               "border-radius: 8px; padding: 6px 14px; font-weight: bold; }"));
    // Reads m_exported at the moment of the click, so after several exports it is the latest file
    // that is shown. Without a showInFolder function the click does nothing.
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        if (m_pickers.showInFolder) m_pickers.showInFolder(m_exported);
    });
    resultRow->addWidget(m_resultText, 1);
    resultRow->addWidget(m_openFolder, 0, Qt::AlignVCenter);
    // Stays hidden until the first export succeeds, as there is no path to show before that.
    m_result->hide();
    column->addWidget(m_result);
    column->addStretch(1);
    // Must come last: it writes into the labels and buttons created above.
    rebuild();
}

// Adapts the service to the dialog's callbacks. Both functions call done before they return, so a
// caller must be ready for the answer at once. The application provider is held by reference and
// has to outlive the returned object.
CatalogueExport DataManagementPage::exportOver(const Stores& stores, AppProvider& app)
{
    // Shared by the preview and write functions, so the service lives as long as either of them or
    // a copy does.
    auto service = std::make_shared<ExportService>(stores);
    // Only the first refusal becomes text: of two, the second is not shown. An empty list gives an
    // empty text, so failure is told by the missing value, not by the text.
    const auto failure = [](const Refusals& refusals) {
        return refusals.empty() ? QString() : refusalText(refusals.front());
    };
    return {.preview =
                [service, failure](std::function<void(CatalogueExport::Answer<ExportMetadata>)> done) {
                    const Outcome<ExportMetadata> preview = service->getExportPreview();
                    done(preview ? CatalogueExport::Answer<ExportMetadata>{*preview, {}}
                                 : CatalogueExport::Answer<ExportMetadata>{std::nullopt, failure(preview.refusals())});
                },
            .write =
                [service, failure, &app](const std::optional<QString>& folder, const QString& name,
                                         std::function<void(CatalogueExport::Answer<QString>)> done) {
                    // Nobody signed in holds no role: the service refuses.
                    const Outcome<QString> file = service->exportCatalog(app.user().value_or(User{}), folder, name);
                    // An answer is either the file with an empty text, or no file with the
                    // refusal's text.
                    done(file ? CatalogueExport::Answer<QString>{*file, {}}
                              : CatalogueExport::Answer<QString>{std::nullopt, failure(file.refusals())});
                },
            .target = &ExportService::targetPath};
}

// Builds a new dialog each time, so each export starts with the date of that day.
void DataManagementPage::openExport()
{
    auto* dialog = new DataExportDialog(m_context.modals, m_exporter, m_pickers, QDate::currentDate());
    dialog->fitTo(window()->size());
    // The dialog's result may arrive after the page is gone; the callback then finds a null
    // pointer and does nothing.
    const QPointer<DataManagementPage> self(this);
    m_context.modals.open(dialog, [self](const QVariant& result) {
        // Only a string counts as an exported file. A dialog closed with any other result changes
        // nothing, and the bar of an earlier export stays as it was.
        if (self && result.typeId() == QMetaType::QString) self->showExported(result.toString());
    });
}

// The path is stored before rebuild(), which writes it into the bar. A later export replaces it.
void DataManagementPage::showExported(const QString& file)
{
    m_exported = file;
    m_result->show();
    rebuild();
}

// Only chooses the file and hands it on; nothing is read or imported on this page. An empty path
// from the picker leaves everything as it was.
void DataManagementPage::startImport()
{
    const QPointer<DataManagementPage> self(this);
    const QString file = m_pickers.catalogueFile(this, DataManagementTexts::of().selectTposFile());
    // The picker may outlive the page (a window closed under it).
    if (!self || file.isEmpty()) return;
    // Set before the push, because the route is opened by name alone and carries no file with it.
    m_context.app.setPendingImportFile(file);
    m_context.navigator.push(QStringLiteral("/import"));
}

// Writes texts only and leaves visibility alone, so it can be called again at any time, whether or
// not an export has been made.
void DataManagementPage::rebuild()
{
    const DataManagementTexts& s = DataManagementTexts::of();
    m_titles[0]->setText(s.exportCatalogTitle());
    m_descriptions[0]->setText(s.exportCatalogDescription());
    m_exportButton->setText(QStringLiteral("⭱  ") + s.exportData());
    m_titles[1]->setText(s.importCatalogTitle());
    m_descriptions[1]->setText(s.importCatalogDescription());
    m_importButton->setText(QStringLiteral("⭳  ") + s.importData());
    // The path gets a line of its own and is isolated, so a right-to-left sentence above can't
    // reorder its parts. Before the first export it is empty, but the bar is hidden then.
    m_resultText->setText(QStringLiteral("✔  ") + s.exportSuccessful() + u'\n' + isolated(m_exported));
    m_openFolder->setText(s.openFolder());
}

}  // namespace korval
