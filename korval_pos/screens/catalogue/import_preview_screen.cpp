/*
 * Shows what the pending catalogue file holds, lets the user choose how clashes with existing
 * records are settled, runs the import and reports its outcome. All four pages are built once, and
 * view() picks the one on show from m_loading, m_errorText and m_result. The methods change those
 * fields first and then call refreshView(), which copies the state into the widgets. Control runs
 * from loadFileMetadata() to the preview, through startImport() and its phases to finish(), and
 * leaves for "/home" through leave(). The file's path stays with the app provider and is asked for
 * again when the import starts.
 */
#include "korval_pos/screens/catalogue/import_preview_screen.h"

#include "korval_pos/l10n/exchange_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/error_box.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/log.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>

namespace korval {

namespace {

// The position in this array is the option's identity on the page: it is the button's id in the
// group, the suffix of the object names, and the index of the titles and notes in retranslate().
// Reordering it means reordering those texts too, or a button would carry another option's
// wording.
constexpr ConflictResolution kImportPreviewOptions[3] = {ConflictResolution::Skip, ConflictResolution::Replace,
                                                         ConflictResolution::KeepBoth};

QWidget* importPreviewCard(QWidget* parent, const QString& name)
{
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    theme::styleAsCard(card);
    return card;
}

// With an empty style the label gets no style sheet of its own and takes what its parents give it.
QLabel* importPreviewLabel(QWidget* parent, const QString& name, const QString& style = {})
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QFrame* importPreviewDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    return line;
}

// A column of at most `width`, centred in the page.
QWidget* importPreviewColumn(QWidget* page, int width, QVBoxLayout** column)
{
    auto* holder = new QWidget(page);
    auto* row = new QHBoxLayout(holder);
    row->addStretch(1);
    auto* inner = new QWidget(holder);
    inner->setMaximumWidth(width);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The inner column has stretch 100 against 1 on each side, so it takes nearly the whole width
    // until it reaches its maximum; only then do the sides grow. With a width of 800 in 1000 free
    // pixels, about 100 are left on each side.
    row->addWidget(inner, 100);
    row->addStretch(1);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(24, 24, 24, 24);
    (*column)->setSpacing(16);
    return holder;
}

}  // namespace

// Turns a fault into a sentence in the current language. Kinds that carry a detail put it into the
// sentence isolated, so that its writing direction does not disturb the text around it.
QString ImportPreviewScreen::faultText(const CatalogueFault& fault)
{
    const ExchangeTexts& t = ExchangeTexts::of();
    using Kind = CatalogueFault::Kind;
    // There is no default case, which lets the compiler warn when a kind is added without a text
    // here.
    switch (fault.kind) {
    case Kind::FileMissing: return t.faultFileMissing();
    case Kind::FileTooLarge: return t.faultFileTooLarge();
    case Kind::FileUnreadable: return t.faultFileUnreadable().arg(isolated(fault.detail));
    case Kind::NotUtf8: return t.faultNotUtf8().arg(isolated(fault.detail));
    case Kind::NotJson: return t.faultNotJson();
    case Kind::MissingChecksum: return t.faultMissingChecksum();
    case Kind::ChecksumMismatch: return t.faultChecksumMismatch();
    case Kind::InvalidStructure:
    case Kind::InvalidMetadata: return t.faultInvalidStructure();
    case Kind::NoFileGiven: return t.faultNoFile();
    case Kind::WriteFailed: return t.faultWriteFailed().arg(isolated(fault.detail));
    }
    // Reached only by a value outside the listed kinds. An empty text matters to the caller:
    // view() recognises a failed reading by a text that is not empty, so each kind needs a
    // sentence of its own.
    return {};
}

// Builds the pages, then fills them, then asks for the file's header. The chooser is a member
// function object and not a direct call, so the file dialog can be replaced without touching
// saveProblems().
ImportPreviewScreen::ImportPreviewScreen(AppContext& context, const Stores& stores)
    : RoutePage(context), m_service(std::make_unique<ImportService>(stores)), m_chooser([](QWidget* parent, const QString& name) {
          const QString path = QFileDialog::getSaveFileName(parent, ExchangeTexts::of().saveErrors(), name,
                                                            QStringLiteral("Text (*.txt)"));
          // The dialog returns an empty path when it is dismissed; this becomes nullopt, which
          // saveProblems() takes as a wish to do nothing.
          return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
      })
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_titleBar = new TitleBar(context, ExchangeTexts::of().importPreviewHeading(),
                              TitleBar::Options{.showBack = false, .showUserBar = true, .showLogout = true}, this);
    page->addWidget(m_titleBar);

    m_views = new QStackedWidget(this);
    m_views->setObjectName(QStringLiteral("importViews"));
    page->addWidget(m_views, 1);

    auto* loading = new QWidget(m_views);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // A range of 0 to 0 makes Qt show a busy bar without a percentage, as the reading reports no
    // progress.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(240);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    // The pages go in as loading, error, preview, result. refreshView() uses the View value itself
    // as the page index, so this order and the order of the enumeration must stay the same.
    m_views->addWidget(loading);
    m_views->addWidget(buildError());
    m_views->addWidget(buildPreview());
    m_views->addWidget(buildResult());

    // This must follow the building of all pages, since it writes to labels on each of them. The
    // reading comes last, so that its answer finds a complete screen whenever it arrives.
    retranslate();
    refreshView();
    loadFileMetadata();
}

ImportPreviewScreen::~ImportPreviewScreen() = default;

// Lays out the preview as one scrolling column: header card, counts, conflict options, and then
// the buttons and the progress card. Most labels stay empty here; retranslate() gives them their
// fixed texts and refreshView() the values from the file.
QWidget* ImportPreviewScreen::buildPreview()
{
    auto* scroll = new QWidget(m_views);
    auto* scrollLayout = new QVBoxLayout(scroll);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* c = nullptr;
    QWidget* body = importPreviewColumn(scroll, 800, &c);
    addScrollingBody(scroll, body);

    const QString muted = QStringLiteral("color: #555;");
    auto* header = importPreviewCard(body, QStringLiteral("importHeaderCard"));
    auto* h = new QVBoxLayout(header);
    h->setContentsMargins(24, 20, 24, 20);
    auto* icon = importPreviewLabel(header, QStringLiteral("importIcon"),
                                    QStringLiteral("font-size: 40px; color: %1;").arg(theme::css(theme::kPrimary)));
    icon->setText(QStringLiteral("↓"));
    icon->setAlignment(Qt::AlignCenter);
    h->addWidget(icon);
    m_heading = importPreviewLabel(header, QStringLiteral("importHeading"), QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_heading->setAlignment(Qt::AlignCenter);
    h->addWidget(m_heading);
    m_from = importPreviewLabel(header, QStringLiteral("importFrom"), muted);
    h->addWidget(m_from);
    h->addWidget(importPreviewDivider(header));
    m_on = importPreviewLabel(header, QStringLiteral("importOn"), muted);
    h->addWidget(m_on);
    c->addWidget(header);

    auto* data = importPreviewCard(body, QStringLiteral("importDataCard"));
    auto* d = new QVBoxLayout(data);
    d->setContentsMargins(24, 20, 24, 20);
    m_dataHeading = importPreviewLabel(data, QStringLiteral("importDataHeading"), QStringLiteral("font-size: 17px; font-weight: bold;"));
    labelAtReadingSide(m_dataHeading);  // English in both languages
    d->addWidget(m_dataHeading);
    auto* grid = new QGridLayout();
    grid->setSpacing(12);
    const char* icons[4] = {"▦", "▣", "⚖", "◫"};
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QWidget(data);
        tile->setObjectName(QStringLiteral("importTile%1").arg(i));
        // The selector names this one tile, so the tinted background and the round corners are not
        // inherited by the labels inside it.
        tile->setStyleSheet(QStringLiteral("#importTile%1 { background: %2; border-radius: 12px; }")
                                .arg(i)
                                .arg(theme::css(theme::kPrimary, 0.08)));
        auto* t = new QVBoxLayout(tile);
        auto* tileIcon = importPreviewLabel(tile, QString(), QStringLiteral("font-size: 22px; color: %1;").arg(theme::css(theme::kPrimary)));
        tileIcon->setText(QString::fromUtf8(icons[i]));
        tileIcon->setAlignment(Qt::AlignCenter);
        m_countValues[i] = importPreviewLabel(tile, QStringLiteral("importCount%1").arg(i), QStringLiteral("font-size: 28px; font-weight: bold;"));
        m_countValues[i]->setAlignment(Qt::AlignCenter);
        m_countLabels[i] = importPreviewLabel(tile, QStringLiteral("importCountLabel%1").arg(i), muted);
        m_countLabels[i]->setAlignment(Qt::AlignCenter);
        t->addWidget(tileIcon);
        t->addWidget(m_countValues[i]);
        t->addWidget(m_countLabels[i]);
        // Fills the grid two to a row: tiles 0 and 1 form the first row, and tile 3 lands in row
        // 1, column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }
    d->addLayout(grid);
    c->addWidget(data);

    auto* conflict = importPreviewCard(body, QStringLiteral("importConflictCard"));
    auto* k = new QVBoxLayout(conflict);
    k->setContentsMargins(24, 20, 24, 20);
    m_conflictHeading = importPreviewLabel(conflict, QStringLiteral("importConflictHeading"), QStringLiteral("font-size: 17px; font-weight: bold;"));
    k->addWidget(m_conflictHeading);
    // Each radio button sits in a frame of its own, and Qt makes radio buttons exclusive by
    // themselves only among siblings. The group is what lets just one of the three be chosen.
    m_options = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QWidget(conflict);
        frame->setObjectName(QStringLiteral("importOption%1").arg(i));
        auto* f = new QVBoxLayout(frame);
        m_optionButtons[i] = new QRadioButton(frame);
        m_optionButtons[i]->setObjectName(QStringLiteral("importOptionButton%1").arg(i));
        m_optionButtons[i]->setStyleSheet(QStringLiteral("font-weight: bold;"));
        m_optionNotes[i] = importPreviewLabel(frame, QStringLiteral("importOptionNote%1").arg(i), muted);
        f->addWidget(m_optionButtons[i]);
        f->addWidget(m_optionNotes[i]);
        m_options->addButton(m_optionButtons[i], i);
        m_optionFrames[i] = frame;
        k->addWidget(frame);
    }
    m_optionButtons[0]->setChecked(true);
    // idClicked comes from a user's click and not from setChecked(), so refreshView() can set the
    // buttons again without coming back here. The id is the index given to addButton(), hence
    // valid for the options array.
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        m_resolution = kImportPreviewOptions[id];
        refreshView();
    });
    c->addWidget(conflict);

    // The buttons row and the progress card both stay in the column, but refreshView() shows one
    // or the other depending on m_importing. Cancel and Start are therefore out of reach while an
    // import runs.
    m_buttonsRow = new QWidget(body);
    auto* b = new QHBoxLayout(m_buttonsRow);
    b->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(m_buttonsRow);
    m_cancel->setObjectName(QStringLiteral("importCancel"));
    m_start = new QPushButton(m_buttonsRow);
    m_start->setObjectName(QStringLiteral("importStart"));
    m_start->setDefault(true);
    m_start->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 10px 24px; border-radius: 8px;")
                               .arg(theme::css(theme::kPrimary)));
    m_cancel->setStyleSheet(QStringLiteral("padding: 10px 24px;"));
    b->addWidget(m_cancel, 1);
    b->addWidget(m_start, 1);
    c->addWidget(m_buttonsRow);
    connect(m_cancel, &QPushButton::clicked, this, [this] { leave(true); });
    connect(m_start, &QPushButton::clicked, this, [this] { startImport(); });

    m_progressCard = importPreviewCard(body, QStringLiteral("importProgressCard"));
    auto* p = new QVBoxLayout(m_progressCard);
    p->setContentsMargins(24, 20, 24, 20);
    m_progressBar = new QProgressBar(m_progressCard);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressLabel = importPreviewLabel(m_progressCard, QStringLiteral("importProgressText"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_percentLabel = importPreviewLabel(m_progressCard, QStringLiteral("importPercent"),
                                        QStringLiteral("font-weight: bold; color: %1;").arg(theme::css(theme::kPrimary)));
    m_percentLabel->setAlignment(Qt::AlignCenter);
    p->addWidget(m_progressBar);
    p->addWidget(m_progressLabel);
    p->addWidget(m_percentLabel);
    c->addWidget(m_progressCard);
    c->addStretch(1);
    return scroll;
}

// Builds only the frame of the result page. What depends on the outcome (mark, heading, rows,
// error box) is set by fillResult() each time the page is refreshed.
QWidget* ImportPreviewScreen::buildResult()
{
    auto* view = new QWidget(m_views);
    auto* outer = new QVBoxLayout(view);
    QVBoxLayout* c = nullptr;
    outer->addStretch(1);
    outer->addWidget(importPreviewColumn(view, 600, &c));
    outer->addStretch(1);
    // The card is created under the view, but adding it to the column's layout below gives it the
    // column as its parent, so its width is held to 600.
    m_resultCard = importPreviewCard(view, QStringLiteral("importResultCard"));
    auto* r = new QVBoxLayout(m_resultCard);
    r->setContentsMargins(32, 28, 32, 28);
    m_resultMark = importPreviewLabel(m_resultCard, QStringLiteral("importResultMark"));
    m_resultMark->setAlignment(Qt::AlignCenter);
    m_resultHeading = importPreviewLabel(m_resultCard, QStringLiteral("importResultHeading"),
                                         QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_resultHeading->setAlignment(Qt::AlignCenter);
    r->addWidget(m_resultMark);
    r->addWidget(m_resultHeading);
    // An empty layout that holds the place between the heading and the error box; fillResult()
    // empties and refills it.
    m_resultLines = new QVBoxLayout();
    r->addLayout(m_resultLines);
    m_resultError = new ErrorBox(m_resultCard);
    m_resultError->setObjectName(QStringLiteral("importResultError"));
    r->addWidget(m_resultError);
    m_done = new QPushButton(m_resultCard);
    m_done->setObjectName(QStringLiteral("importDone"));
    m_done->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 10px; border-radius: 8px;")
                              .arg(theme::css(theme::kPrimary)));
    r->addSpacing(12);
    r->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, [this] { leave(false); });
    c->addWidget(m_resultCard);
    return view;
}

QWidget* ImportPreviewScreen::buildError()
{
    auto* view = new QWidget(m_views);
    auto* outer = new QVBoxLayout(view);
    QVBoxLayout* c = nullptr;
    outer->addStretch(1);
    outer->addWidget(importPreviewColumn(view, 500, &c));
    outer->addStretch(1);
    auto* mark = importPreviewLabel(view, QString(), QStringLiteral("font-size: 48px; color: %1;").arg(theme::css(theme::kError)));
    mark->setText(QStringLiteral("⨂"));
    mark->setAlignment(Qt::AlignCenter);
    m_errorHeading = importPreviewLabel(view, QStringLiteral("importErrorHeading"), QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_errorHeading->setAlignment(Qt::AlignCenter);
    m_errorLabel = importPreviewLabel(view, QStringLiteral("importErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_close = new QPushButton(view);
    m_close->setObjectName(QStringLiteral("importClose"));
    c->addWidget(mark);
    c->addWidget(m_errorHeading);
    c->addWidget(m_errorLabel);
    c->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, [this] { leave(true); });
    return view;
}

// Sets the fixed texts again and ends with refreshView(), because the lines joined from a label
// and a value, and the rows of the result, are put together there.
void ImportPreviewScreen::retranslate()
{
    const ExchangeTexts& t = ExchangeTexts::of();
    m_titleBar->setTitle(t.importPreviewHeading());
    m_heading->setText(t.importPreviewHeading());
    m_dataHeading->setText(t.dataToImport());
    // The order is categories, items, item units, units, the same as the counts in refreshView().
    // The two arrays meet only by index, so a change in one needs the same change in the other.
    const QString counts[4] = {t.exchangeCategories(), t.exchangeItems(), t.exchangeItemUnits(), t.exchangeUnits()};
    for (int i = 0; i < 4; ++i) m_countLabels[i]->setText(counts[i]);
    m_conflictHeading->setText(t.conflictResolution());
    const QString titles[3] = {t.skipDuplicates(), t.replaceExisting(), t.keepBoth()};
    const QString notes[3] = {t.skipDuplicatesNote(), t.replaceExistingNote(), t.keepBothNote()};
    for (int i = 0; i < 3; ++i) {
        m_optionButtons[i]->setText(titles[i]);
        m_optionNotes[i]->setText(notes[i]);
    }
    m_cancel->setText(t.cancel());
    m_start->setText(t.startImport());
    m_done->setText(t.importDone());
    m_close->setText(t.importClose());
    m_errorHeading->setText(t.importFailed());
    refreshView();
}

// The order of the tests decides. A failed import sets both m_errorText and m_result and must show
// the result page, so the error page asks for a text without a result: that is the case where the
// file could not even be read. Loading comes before everything else.
ImportPreviewScreen::View ImportPreviewScreen::view() const
{
    if (m_loading) return View::Loading;
    if (!m_errorText.isEmpty() && !m_result) return View::Error;
    if (!m_result) return View::Preview;
    return View::Result;
}

// Finds the button by the option's position in the array, and returns null for a resolution that
// the page does not offer.
QRadioButton* ImportPreviewScreen::option(ConflictResolution resolution) const
{
    for (int i = 0; i < 3; ++i)
        if (kImportPreviewOptions[i] == resolution) return m_optionButtons[i];
    return nullptr;
}

// Asks the service for the file's header and ends the loading state either way. Without a pending
// file the error page appears at once and the service is not asked.
void ImportPreviewScreen::loadFileMetadata()
{
    const auto& path = app().pendingImportFile();
    if (!path) {
        m_errorText = faultText(CatalogueFault{CatalogueFault::Kind::NoFileGiven});
        m_loading = false;
        refreshView();
        return;
    }
    // The service answers only while it (and so this screen) exists.
    m_service->getMetadata(*path, [this](MetadataReading reading) {
        m_loading = false;
        // A reading without metadata must carry a fault, as it is dereferenced without a test.
        // When metadata did arrive, m_errorText stays empty and view() moves on to the preview.
        if (reading.metadata) m_metadata = std::move(reading.metadata);
        else m_errorText = faultText(*reading.fault);
        refreshView();
    });
}

// Takes progress as a fraction from 0 to 1. The signal goes out after the refresh, so a listener
// already finds the new values in the widgets.
void ImportPreviewScreen::setPhase(double progress, const QString& text)
{
    m_progress = progress;
    m_progressText = text;
    refreshView();
    emit progressed();
}

// Starts the import with the chosen resolution and follows it through two callbacks, one for the
// phases and one for the end. Every way out after the flag is set goes through finish(), which
// clears it again.
void ImportPreviewScreen::startImport()
{
    // Only one import runs at a time; a second call during a run does nothing.
    if (m_importing) return;
    const ExchangeTexts& t = ExchangeTexts::of();
    // Set before the first setPhase(), whose refresh reads the flag to swap the buttons for the
    // progress card and to lock the options.
    m_importing = true;
    setPhase(0, t.importingNow());
    const auto& path = app().pendingImportFile();
    if (!path) {
        const CatalogueFault fault{CatalogueFault::Kind::NoFileGiven};
        return finish(ImportResult::failure(fault.message()), fault);
    }
    // With nobody signed in, a default User is passed on; this method does not check the actor
    // itself.
    const User actor = app().user().value_or(User{});
    m_service->importCatalog(
        actor, m_resolution, *path,
        [this](ImportPhase phase) {
            // The texts are fetched at each phase and not captured at the start, so the wording is
            // the one current when the phase arrives.
            const ExchangeTexts& texts = ExchangeTexts::of();
            switch (phase) {
            case ImportPhase::Reading: return setPhase(0.25, texts.phaseReading());
            case ImportPhase::Validating: return setPhase(0.5, texts.phaseValidating());
            case ImportPhase::Importing: return setPhase(0.75, texts.phaseImporting());
            }
        },
        [this](Outcome<ImportRun> run) {
            // An outcome without a value is a refusal: there is no run and no result, so a failed
            // result is made from the refusal's text. A run that did take place brings its own
            // result, which may still be a failure, with the fault beside it.
            if (!run) {
                const QString text = refusalText(run.refusal());
                return finish(ImportResult::failure(text), std::nullopt);
            }
            finish(std::move(run->result), run->fault);
            // Reached when a run came back, whether it succeeded or not; the refusal above returns
            // before it.
            app().clearPendingImportFile();
        });
}

// Ends the import: a file fault is worded by faultText(), and any other failure keeps the message
// from the result.
void ImportPreviewScreen::finish(ImportResult result, const std::optional<CatalogueFault>& fault)
{
    m_progress = 1;
    m_importing = false;
    m_resultFault = fault;
    // This must come before the result is moved away on the next line but one, since it still
    // reads from it. It must also come before the refresh, as fillResult() shows m_errorText.
    if (!result.succeeded) m_errorText = fault ? faultText(*fault) : result.errorMessage.value_or(QString());
    m_result = std::move(result);
    refreshView();
}

// Cancel and Close pass true and drop the pending file. Done passes false and leaves it as the
// import left it. The start page replaces this screen, so going back does not return here.
void ImportPreviewScreen::leave(bool forgetFile)
{
    if (forgetFile) app().clearPendingImportFile();
    navigator().replace(QStringLiteral("/home"));
}

// Builds the result page anew from m_result. It runs at each refresh while the result is on show,
// so it has to remove its earlier rows before adding new ones.
void ImportPreviewScreen::fillResult()
{
    const ExchangeTexts& t = ExchangeTexts::of();
    // takeAt() only takes the item out of the layout, so the widget and the item are deleted
    // separately. The widgets go at once and not later, so the click handler of the save button,
    // which is one of them, must not lead to a refresh.
    while (QLayoutItem* item = m_resultLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The button was among the rows just deleted, so the old pointer must not survive. It stays
    // null unless there are errors to list below.
    m_saveProblems = nullptr;
    if (!m_result) return;
    const bool ok = m_result->succeeded;
    m_resultMark->setText(ok ? QStringLiteral("✔") : QStringLiteral("✖"));
    m_resultMark->setStyleSheet(QStringLiteral("font-size: 48px; color: %1;")
                                    .arg(ok ? theme::css(theme::kPrimary) : theme::css(theme::kError)));
    m_resultHeading->setText(ok ? t.importSuccessful() : t.importFailed());
    m_resultError->setVisible(!ok);
    m_resultError->setText(m_errorText.isEmpty() ? t.importUnknownError() : m_errorText);
    if (!ok) return;

    // Adds one row with a coloured dot, a label and a number. The stretch on the label pushes the
    // number to the far end, which lines the numbers up from row to row.
    const auto line = [&](const QString& name, const QString& label, int value, const QColor& dot) {
        auto* row = new QWidget(m_resultCard);
        row->setObjectName(name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto* mark = new QLabel(QStringLiteral("●"), row);
        mark->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(dot)));
        auto* text = new QLabel(label, row);
        auto* number = new QLabel(QString::number(value), row);
        number->setObjectName(name + QStringLiteral("Value"));
        number->setStyleSheet(QStringLiteral("font-weight: bold;"));
        h->addWidget(mark);
        h->addWidget(text, 1);
        h->addWidget(number);
        m_resultLines->addWidget(row);
    };
    line(QStringLiteral("resultCategories"), t.exchangeCategories(), m_result->categoriesImported, theme::kPrimary);
    line(QStringLiteral("resultItems"), t.exchangeItems(), m_result->itemsImported, theme::kBrand);
    line(QStringLiteral("resultItemUnits"), t.exchangeItemUnits(), m_result->itemUnitsImported, theme::kDeepOrange);
    line(QStringLiteral("resultUnits"), t.exchangeUnits(), m_result->unitsImported, theme::kPrimaryDark);
    const auto divider = [&] { m_resultLines->addWidget(importPreviewDivider(m_resultCard)); };
    // The sections from here on appear only when they have something to tell, each with its own
    // divider. With 0 replaced, 3 skipped and 2 errors, the page shows two dividers: one above the
    // skipped row and one above the errors.
    if (m_result->replaced > 0) {
        divider();
        line(QStringLiteral("resultReplaced"), t.rowsReplaced(), m_result->replaced, theme::kBrand);
    }
    if (m_result->duplicatesSkipped > 0) {
        divider();
        line(QStringLiteral("resultSkipped"), t.duplicatesSkipped(), m_result->duplicatesSkipped, theme::kDeepOrange);
    }
    if (!m_result->errors.isEmpty()) {
        divider();
        // The number comes from errors while the list under it is written from problems, so the
        // two agree only if the result fills both together.
        auto* errors = new QLabel(t.importErrors() + QStringLiteral(": ") + QString::number(m_result->errors.size()),
                                  m_resultCard);
        errors->setObjectName(QStringLiteral("resultErrors"));
        errors->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
        m_resultLines->addWidget(errors);
        // Each row left out with its reason, to read here or to keep.
        auto* list = new QPlainTextEdit(problemsText(), m_resultCard);
        list->setObjectName(QStringLiteral("resultErrorList"));
        list->setReadOnly(true);
        list->setMaximumHeight(180);
        list->setLayoutDirection(layoutDirection());
        followReadingSide(list);
        m_resultLines->addWidget(list);
        m_saveProblems = new QPushButton(t.saveErrors(), m_resultCard);
        m_saveProblems->setObjectName(QStringLiteral("saveErrors"));
        connect(m_saveProblems, &QPushButton::clicked, this, [this] { saveProblems(); });
        m_resultLines->addWidget(m_saveProblems);
    }
}

// Writes one problem as a line with the kind of record, its name and the reason it was refused, in
// the current language.
QString ImportPreviewScreen::problemText(const ImportProblem& problem)
{
    const ExchangeTexts& t = ExchangeTexts::of();
    QString kind;
    switch (problem.record) {
    case ImportProblem::Record::Unit: kind = t.recordUnit(); break;
    case ImportProblem::Record::Category: kind = t.recordCategory(); break;
    case ImportProblem::Record::Item: kind = t.recordItem(); break;
    case ImportProblem::Record::SaleUnit: kind = t.recordSaleUnit(); break;
    }
    // A name a file can make as long as it likes: the line shows its start.
    const QString stored = displayNameOf(problem.name, problem.nameEn.isEmpty() ? std::nullopt : std::optional(problem.nameEn),
                                         t.isEnglish() ? UiLanguage::English : UiLanguage::Arabic);
    // A blank name, or one that is literally the word null, is replaced by the text for a missing
    // name, so the line still reads as a sentence.
    QString name = stored.trimmed().isEmpty() || stored == QLatin1String("null") ? t.noName() : stored;
    // A name of 75 characters becomes its first 60 and an ellipsis, 61 in all; one of exactly 60
    // is left whole.
    if (name.size() > 60) name = name.left(60) + QStringLiteral("…");
    // The three values are passed in a single arg() call, which replaces them in one pass. With
    // chained calls, a name from the file containing "%3" would itself be taken for a placeholder.
    return t.problemLineFormat().arg(kind, isolated(name, !t.isEnglish()), refusalText(problem.reason));
}

QString ImportPreviewScreen::problemsText() const
{
    if (!m_result) return {};
    QStringList lines;
    for (const ImportProblem& problem : m_result->problems) lines << problemText(problem);
    return lines.join(QLatin1Char('\n'));
}

// Asks for a place and writes the same lines that the page shows, as UTF-8 with a line break at
// the end. A dismissed dialog ends it without a message.
void ImportPreviewScreen::saveProblems()
{
    const ExchangeTexts& t = ExchangeTexts::of();
    const std::optional<QString> path = m_chooser(this, QStringLiteral("import_errors.txt"));
    if (!path) return;
    QSaveFile file(*path);
    const QByteArray bytes = problemsText().toUtf8() + '\n';
    // The steps run in order and stop at the first failure. QSaveFile writes to a temporary file
    // and puts it in place only at commit(), so after a failed or short write an existing file at
    // the path keeps its contents.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved) logLine(QStringLiteral("[import] The errors could not be saved: ") + file.errorString());
    FloatingMessage::show(this, saved ? t.errorsSavedFormat().arg(*path) : t.errorsNotSaved(),
                          saved ? FloatingMessage::Kind::Success : FloatingMessage::Kind::Error);
}

// The one place where state reaches the widgets. It may be called at any time once the pages are
// built: before the header has arrived the metadata lines are simply left alone.
void ImportPreviewScreen::refreshView()
{
    const ExchangeTexts& t = ExchangeTexts::of();
    const View v = view();
    m_views->setCurrentIndex(int(v));
    if (m_metadata) {
        m_from->setText(t.exportedFrom() + QStringLiteral(": ") + m_metadata->shopName);
        m_on->setText(t.exportedOn() + QStringLiteral(": ") +
                      m_metadata->exportedAt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        const int counts[4] = {m_metadata->categoriesCount, m_metadata->itemsCount, m_metadata->itemUnitsCount,
                               m_metadata->unitsCount};
        for (int i = 0; i < 4; ++i) m_countValues[i]->setText(QString::number(counts[i]));
    }
    for (int i = 0; i < 3; ++i) {
        const bool selected = kImportPreviewOptions[i] == m_resolution;
        m_optionButtons[i]->setChecked(selected);
        // The options are locked during a run, since the resolution was already handed to the
        // service and a later choice would have no effect on it.
        m_optionButtons[i]->setEnabled(!m_importing);
        m_optionFrames[i]->setStyleSheet(QStringLiteral("#importOption%1 { border: 2px solid %2; border-radius: 12px; }")
                                             .arg(i)
                                             .arg(selected ? theme::css(theme::kPrimary) : QStringLiteral("#e0e0e0")));
    }
    m_buttonsRow->setVisible(!m_importing);
    m_progressCard->setVisible(m_importing);
    // The fraction becomes a whole percentage: the validating phase sets 0.5, so the bar stands at
    // 50 and the label reads 50%.
    m_progressBar->setValue(int(m_progress * 100));
    m_progressLabel->setText(m_progressText);
    m_percentLabel->setText(QString::number(int(m_progress * 100)) + QStringLiteral("%"));
    m_errorLabel->setText(m_errorText);
    // Comes last and only for the result page, because fillResult() rebuilds its rows every time
    // it is called.
    if (v == View::Result) fillResult();
}

}  // namespace korval
