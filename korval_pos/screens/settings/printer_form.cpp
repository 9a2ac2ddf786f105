/*
 * Builds and runs the form that adds or edits one printer: name, system queue, paper type, primary
 * switch and categories. The constructor lays out the widgets, fills them from the stored printer
 * if one was given, asks the system for its queues and lets retranslate() write the texts. After
 * that the user's choices live in members such as m_storedAddress, m_type and
 * m_selectedCategories, and the show methods redraw from them. Both test() and save() take their
 * printer from build(), which reads the form as it stands. Test results and the queue list arrive
 * later through signals.
 */
#include "korval_pos/screens/settings/printer_form.h"

#include "korval_pos/l10n/printers_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/settings/category_chips.h"
#include "korval_pos/widgets/settings/category_selection_dialog.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

// The order is shared: position i here belongs to m_typeTiles[i] and to row i of the tile texts in
// retranslate(), so a change of order has to be made in both. The strings themselves are what goes
// into the printer's type, and the first is the default for a new printer.
const QStringList PrinterForm::kPaperTypes{QStringLiteral("80mm"), QStringLiteral("A4")};

namespace {

// The label starts without text; retranslate() writes it, so a change of language needs no new
// widgets.
QLabel* printerFormHeading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242; font-size: 14px;"));
    return label;
}

// The disabled colours matter for the test button, which is switched off while a test ticket is
// running.
QPushButton* printerFormSmallButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 6px 12px; font-weight: 600; }"
                                         "QPushButton:disabled { color: #9E9E9E; background: #EEEEEE; }")
                              .arg(theme::css(theme::kPrimary, 0.14), theme::css(theme::kBrand)));
    return button;
}

// A tile of the form: a rounded box, highlighted in the theme's colour when chosen.
QString printerFormTileStyle(const QString& selector)
{
    // The three values are filled in by one arg() call. With "QPushButton#paperTypeTile" as
    // selector, the second rule becomes "QPushButton#paperTypeTile:checked", so the highlight
    // follows the button's checked state without further code.
    return QStringLiteral("%1 { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"
                          "%1:checked { background: %2; border: 2px solid %3; }")
        .arg(selector, theme::css(theme::kPrimary, 0.1), theme::css(theme::kPrimary));
}

}  // namespace

// An empty printer means adding, a filled one editing. The base class is initialised before the
// members, so the icon is chosen while the parameter still holds its value; only then is it moved
// into m_printer.
PrinterForm::PrinterForm(AppProvider& app, ModalHost& modals, PosPrinterHelper& printers, PrintService& printing,
                         std::optional<PosPrinter> printer, std::vector<Category> categories, QWidget* parent)
    : FormFrame(QStringLiteral("printerForm"),
                {.icon = printer ? QStringLiteral("✎") : QStringLiteral("+"), .scrolls = true}, parent),
      m_app(app), m_modals(modals), m_printers(printers), m_printing(printing), m_printer(std::move(printer)),
      m_categories(std::move(categories))
{
    setMinimumWidth(500);
    setMaximumWidth(600);
    setMaximumHeight(700);
    QWidget* box = contentWidget();
    content()->setSpacing(6);

    m_nameLabel = printerFormHeading(box);
    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("printerName"));
    m_name->setMinimumHeight(40);
    followTextDirection(m_name);
    m_nameError = makeFieldError(box);
    content()->addWidget(m_nameLabel);
    content()->addWidget(m_name);
    content()->addWidget(m_nameError);

    auto* addressRow = new QHBoxLayout;
    m_addressHeading = printerFormHeading(box);
    m_refresh = printerFormSmallButton(QStringLiteral("refreshSystemPrinters"), box);
    m_test = printerFormSmallButton(QStringLiteral("testPrinter"), box);
    addressRow->addWidget(m_addressHeading, 1);
    addressRow->addWidget(m_refresh);
    addressRow->addWidget(m_test);
    content()->addSpacing(6);
    content()->addLayout(addressRow);
    // The field holds addresses as values and names as labels. Its validator ignores the value
    // passed in and looks up m_storedAddress among the system's current printers, so a printer
    // saved earlier but no longer listed gets a refusal text until another is chosen.
    m_address = new AppDropdownField(
        QString(), {},
        [this](const QVariant& chosen) {
            // The choice is kept outside the field because showSystemPrinters() replaces the
            // field's items whenever the system answers and then sets the value again from this
            // member.
            m_storedAddress = chosen.toString();
            m_address->setValue(chosen);
        },
        QStringLiteral("🖥"),
        [this](const QVariant&) -> std::optional<QString> {
            const Outcome<SystemPrinter> listed = m_printing.systemPrinters().listed(m_storedAddress);
            if (listed) return std::nullopt;
            return refusalText(listed.refusal());
        },
        56, box);
    m_address->setObjectName(QStringLiteral("systemPrinter"));
    m_listNotice = new QLabel(box);
    m_listNotice->setObjectName(QStringLiteral("systemPrintersNotice"));
    m_listNotice->setWordWrap(true);
    m_listNotice->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    content()->addWidget(m_address);
    content()->addWidget(m_listNotice);

    m_typeHeading = printerFormHeading(box);
    content()->addSpacing(6);
    content()->addWidget(m_typeHeading);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (int i = 0; i < 2; ++i) {
        m_typeTiles[i] = new QPushButton(box);
        m_typeTiles[i]->setObjectName(QStringLiteral("paperTypeTile"));
        m_typeTiles[i]->setCheckable(true);
        m_typeTiles[i]->setCursor(Qt::PointingHandCursor);
        m_typeTiles[i]->setMinimumHeight(72);
        m_typeTiles[i]->setStyleSheet(printerFormTileStyle(QStringLiteral("QPushButton#paperTypeTile")) +
                                      QStringLiteral("QPushButton#paperTypeTile { color: #212121; text-align: left;"
                                                     " padding: 8px 12px; }"));
        // A checkable button flips itself when clicked, so a click on the chosen tile would leave
        // neither checked. With m_type at "80mm", clicking tile 0 unchecks it, and showType()
        // checks it again from m_type.
        connect(m_typeTiles[i], &QPushButton::clicked, this, [this, i] {
            m_type = kPaperTypes[i];
            showType();
        });
        tiles->addWidget(m_typeTiles[i], 1);
    }
    content()->addLayout(tiles);

    auto* primaryTile = new QWidget(box);
    primaryTile->setObjectName(QStringLiteral("primaryTile"));
    primaryTile->setAttribute(Qt::WA_StyledBackground);
    primaryTile->setStyleSheet(QStringLiteral("#primaryTile { background: #FFF8E1; border: 1px solid #FFE082;"
                                              " border-radius: 12px; }"));
    auto* primaryRow = new QHBoxLayout(primaryTile);
    primaryRow->setContentsMargins(12, 8, 12, 8);
    auto* star = new QLabel(QStringLiteral("★"), primaryTile);
    star->setStyleSheet(QStringLiteral("color: #FFA000; font-size: 22px; background: transparent;"));
    auto* primaryTexts = new QVBoxLayout;
    primaryTexts->setSpacing(2);
    m_primaryTitle = new QLabel(primaryTile);
    m_primaryTitle->setStyleSheet(QStringLiteral("font-weight: bold; background: transparent;"));
    m_primaryDescription = new QLabel(primaryTile);
    m_primaryDescription->setWordWrap(true);
    m_primaryDescription->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; background: transparent;"));
    primaryTexts->addWidget(m_primaryTitle);
    primaryTexts->addWidget(m_primaryDescription);
    m_primary = new SettingsSwitch(primaryTile);
    m_primary->setObjectName(QStringLiteral("primarySwitch"));
    primaryRow->addWidget(star);
    primaryRow->addLayout(primaryTexts, 1);
    primaryRow->addWidget(m_primary);
    content()->addSpacing(6);
    content()->addWidget(primaryTile);

    // Shown for every printer: a primary printer receives the kitchen orders it lists too.
    m_categoriesSection = new QWidget(box);
    m_categoriesSection->setObjectName(QStringLiteral("categoriesSection"));
    auto* categoriesColumn = new QVBoxLayout(m_categoriesSection);
    categoriesColumn->setContentsMargins(0, 6, 0, 0);
    categoriesColumn->setSpacing(6);
    m_categoriesHeading = printerFormHeading(m_categoriesSection);
    auto* categoriesTile = new QWidget(m_categoriesSection);
    categoriesTile->setObjectName(QStringLiteral("categoriesTile"));
    categoriesTile->setAttribute(Qt::WA_StyledBackground);
    categoriesTile->setStyleSheet(QStringLiteral("#categoriesTile { background: #FAFAFA; border: 1px solid #E0E0E0;"
                                                 " border-radius: 12px; }"));
    auto* tileRow = new QHBoxLayout(categoriesTile);
    tileRow->setContentsMargins(12, 8, 12, 8);
    auto* tileTexts = new QVBoxLayout;
    tileTexts->setSpacing(6);
    m_categoriesSummary = new QLabel(categoriesTile);
    m_categoriesSummary->setObjectName(QStringLiteral("categoriesSummary"));
    m_categoriesSummary->setStyleSheet(QStringLiteral("background: transparent;"));
    m_chips = new QWidget(categoriesTile);
    // showCategories() reaches this layout through m_chips->layout(), so it has to exist before
    // the first retranslate().
    auto* chipsHolder = new QVBoxLayout(m_chips);
    chipsHolder->setContentsMargins(0, 0, 0, 0);
    tileTexts->addWidget(m_categoriesSummary);
    tileTexts->addWidget(m_chips);
    m_selectCategories = printerFormSmallButton(QStringLiteral("selectCategories"), categoriesTile);
    tileRow->addLayout(tileTexts, 1);
    tileRow->addWidget(m_selectCategories, 0, Qt::AlignVCenter);
    categoriesColumn->addWidget(m_categoriesHeading);
    categoriesColumn->addWidget(categoriesTile);
    content()->addWidget(m_categoriesSection);
    content()->addStretch(1);

    // The stored address is taken over as it is, even if the system does not list it; address()
    // and the field's validator do that check later.
    if (m_printer) {
        m_name->setText(m_printer->name);
        m_storedAddress = m_printer->address;
        m_type = m_printer->type;
        m_primary->setChecked(m_printer->isPrimary);
        m_selectedCategories = m_printer->categories;
        m_selectedCategories.removeAll(QString());  // a printer stored without categories reads as one empty id
    } else {
        m_type = kPaperTypes.front();
    }
    m_address->setValue(m_storedAddress);

    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The list is redrawn right after the request so that the notice can tell of a running
        // read; the printers themselves are drawn when answered arrives.
        m_printing.systemPrinters().refresh();
        showSystemPrinters();
    });
    connect(m_test, &QPushButton::clicked, this, [this] { test(); });
    connect(m_selectCategories, &QPushButton::clicked, this, [this] { openCategories(); });
    connect(&m_printing.systemPrinters(), &SystemPrinters::answered, this, [this] { showSystemPrinters(); });
    // The service reports its finished jobs here, not just this form's test; testEnded() picks out
    // its own. With this as the context object, Qt drops the connection when the form is
    // destroyed.
    connect(&m_printing, &PrintService::finished, this, [this](const PrintJobResult& result) { testEnded(result); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });
    setFocusProxy(m_name);

    // Read as the form opens, never on a draw: the form is usable while the system answers.
    m_printing.systemPrinters().refresh();
    // Comes last because it writes to the widgets made above and calls the three show methods,
    // which need the address, type and categories already set.
    retranslate();
}

QString PrinterForm::nameError() const { return fieldErrorText(m_nameError); }
QString PrinterForm::addressError() const { return m_address->errorText(); }
// Finds the current chips by object name, which works because showCategories() takes that name
// away from the old row.
QStringList PrinterForm::chipTexts() const { return categoryChipTexts(m_chips->findChild<QWidget*>(QStringLiteral("categoryChips"))); }

// Gives the address from the system's own entry, or an empty text when m_storedAddress is not
// listed, so build() never carries an unlisted address.
QString PrinterForm::address() const
{
    const Outcome<SystemPrinter> listed = m_printing.systemPrinters().listed(m_storedAddress);
    return listed ? listed->address : QString();
}

// Can be run again at any time: it rewrites texts and redraws from the members, leaving the typed
// name and the primary switch alone. test() and testEnded() call it to change the wording of the
// test button.
void PrinterForm::retranslate()
{
    const PrintersTexts& s = PrintersTexts::of();
    setFrameTexts(m_printer ? s.editPrinter() : s.addPrinter(), m_printer ? s.update() : s.save());
    m_nameLabel->setText(s.nameLabel() + QStringLiteral(" *"));
    m_addressHeading->setText(s.printerAddress() + QStringLiteral(" *"));
    m_refresh->setText(QStringLiteral("⟳  ") + s.refresh());
    m_test->setText(QStringLiteral("🖨  ") + (isTesting() ? s.testing() : s.test()));
    m_address->setLabel(s.selectSystemPrinter());
    m_typeHeading->setText(s.printerType());
    // Rows follow the order of kPaperTypes; each holds a sign, a title and a description, the last
    // on its own line.
    const QString tileTexts[2][3] = {{QStringLiteral("≣"), s.receipt80(), s.receipt80Description()},
                                     {QStringLiteral("🖹"), s.a4Document(), s.a4Description()}};
    for (int i = 0; i < 2; ++i)
        m_typeTiles[i]->setText(tileTexts[i][0] + QStringLiteral("  ") + tileTexts[i][1] + QLatin1Char('\n') +
                                tileTexts[i][2]);
    m_primaryTitle->setText(s.primaryPrinter());
    m_primaryDescription->setText(s.primaryDescription());
    m_categoriesHeading->setText(s.categories());
    m_selectCategories->setText(s.select());
    showSystemPrinters();
    showType();
    showCategories();
}

void PrinterForm::showSystemPrinters()
{
    const PrintersTexts& s = PrintersTexts::of();
    const SystemPrinters& system = m_printing.systemPrinters();
    std::vector<AppDropdownField::Entry> entries;
    for (const SystemPrinter& printer : system.printers()) {
        // Two queues may describe themselves alike; their names tell them apart.
        const bool shared = std::count_if(system.printers().begin(), system.printers().end(),
                                          [&](const SystemPrinter& other) { return other.name == printer.name; }) > 1;
        // The count includes the printer itself, so above 1 means another has the same name. Two
        // queues both named "Office" at addresses "A" and "B" are listed as "Office — A" and
        // "Office — B", while a name used once stays short.
        entries.push_back({printer.address, shared ? printer.name + QStringLiteral(" — ") + printer.address : printer.name});
    }
    m_address->setItems(std::move(entries));
    m_address->setValue(m_storedAddress);
    QString notice;
    // A running read comes first, so "no printers" is not shown while an answer is awaited. When
    // nothing is being read or loaded yet, the notice stays empty and is hidden.
    if (system.isReading()) notice = s.readingSystemPrinters();
    else if (system.isLoaded() && system.printers().empty()) notice = s.noSystemPrinters();
    m_listNotice->setText(notice);
    m_listNotice->setVisible(!notice.isEmpty());
}

void PrinterForm::showType()
{
    // Sets both tiles each time, so at most one is checked. A stored type that is neither of the
    // two leaves both unchecked, and m_type keeps it until a tile is clicked.
    for (int i = 0; i < 2; ++i) m_typeTiles[i]->setChecked(m_type == kPaperTypes[i]);
}

void PrinterForm::showCategories()
{
    const PrintersTexts& s = PrintersTexts::of();
    m_categoriesSummary->setText(m_selectedCategories.isEmpty()
                                     ? s.noCategoriesSelected()
                                     : s.categoriesSelectedFormat().arg(s.countDigits(m_selectedCategories.size())));
    // deleteLater() leaves the old row in place until the event loop runs, so it is hidden at once
    // and loses its name. Otherwise the next findChild() could return the old row instead of the
    // new one.
    if (QWidget* old = m_chips->findChild<QWidget*>(QStringLiteral("categoryChips"))) {
        old->hide();
        old->deleteLater();
        old->setObjectName(QString());
    }
    m_chips->layout()->addWidget(categoryChips(m_selectedCategories, m_categories, m_chips));
}

void PrinterForm::openCategories()
{
    // The answer comes after this method has returned, when the form may be gone; the QPointer is
    // then null and the answer is dropped.
    QPointer<PrinterForm> self(this);
    m_modals.open(new CategorySelectionDialog(m_categories, m_selectedCategories), [self](const QVariant& result) {
        // An invalid result leaves the selection as it was, whereas a valid but empty list clears
        // it.
        if (!self || !result.isValid()) return;
        self->m_selectedCategories = result.toStringList();
        self->showCategories();
    });
}

// The id and kind have no field in the form and are carried over from the stored printer. For a
// new printer both stay empty, and the missing id is what makes save() create instead of update.
PosPrinter PrinterForm::build() const
{
    return PosPrinter{.id = m_printer ? m_printer->id : std::nullopt,
                      .name = m_name->text().trimmed(),
                      .address = address(),
                      .type = m_type,
                      .isPrimary = m_primary->isChecked(),
                      .categories = m_selectedCategories,
                      .kind = m_printer ? m_printer->kind : std::nullopt};
}

// Prints with what the form shows now, saved or not. The address is checked first, so the printer
// from build() has a listed address; a refusal is shown as a message and no job starts.
void PrinterForm::test()
{
    if (isTesting()) return;
    const Outcome<SystemPrinter> listed = m_printing.systemPrinters().listed(m_storedAddress);
    if (!listed) {
        FloatingMessage::show(this, refusalText(listed.refusal()), FloatingMessage::Kind::Error);
        return;
    }
    PosPrinter printer = build();
    // A test needs no name: the system's name stands in, but only in this copy, so the field stays
    // empty and save() still asks for one.
    if (printer.name.isEmpty()) printer.name = listed->name;
    // The ticket ties the later result to this form; testEnded() compares against it before it
    // enables the button again.
    m_testTicket = m_printing.testPrinter(printer, pdf::bundledFont(pdf::BundledFont::Regular));
    m_test->setEnabled(false);
    retranslate();
}

void PrinterForm::testEnded(const PrintJobResult& result)
{
    // Results of other kinds of job, and of tests started elsewhere, pass by here without touching
    // the button or showing a message.
    if (result.kind != PrintJobResult::Kind::Test || result.ticket != m_testTicket) return;
    // Cleared before retranslate(), which words the button from isTesting().
    m_testTicket = 0;
    m_test->setEnabled(true);
    retranslate();
    const PrintersTexts& s = PrintersTexts::of();
    FloatingMessage::show(this, result.printed ? s.testSucceeded() : s.testFailed(),
                          result.printed ? FloatingMessage::Kind::Success : FloatingMessage::Kind::Error);
}

// Checks the fields, writes through the helper and closes only when a stored printer came back.
// After a refusal or an exception the form stays open with its input, ready for another try.
void PrinterForm::save()
{
    if (isSaving()) return;
    const PrintersTexts& s = PrintersTexts::of();
    // The name is trimmed before the check just as in build(), so a name of three spaces counts as
    // missing.
    const QString nameProblem = m_name->text().trimmed().isEmpty() ? s.fieldRequired() : QString();
    showFieldError(m_nameError, nameProblem);
    // Run before the combined test below, not inside it: a short circuit there would skip the
    // address check when the name is missing, and the user would see one error at a time.
    const bool addressListed = m_address->validate();
    if (!nameProblem.isEmpty() || !addressListed) return;

    beginSaving();
    // Three endings are told apart: stored is filled on success, refused on a refusal, and both
    // stay empty when an exception was caught.
    std::optional<PosPrinter> stored;
    std::optional<Refusal> refused;
    try {
        const PosPrinter printer = build();
        // With no current user a default User is passed on, and the helper decides on the write
        // with that actor.
        const User actor = m_app.user().value_or(User{});
        Outcome<PosPrinter> saved =
            printer.id ? m_printers.updatePosPrinter(actor, printer) : m_printers.createPosPrinter(actor, printer);
        if (saved) stored = *saved;
        else refused = saved.refusal();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[printers] Error saving data: ") + QString::fromUtf8(e.what()));
    }
    // Stands after the catch so that success, refusal and a caught exception all end the saving
    // state begun above.
    endSaving();
    if (!stored) {
        // The log gets the refusal in English whatever the language of the screen; the user gets
        // the same refusal in the current one.
        if (refused)
            logLine(QStringLiteral("[printers] Saving refused: ") + refusalText(*refused, RefusalTexts::english()));
        // A refusal has its own fixed text; anything else is "Error saving data".
        showSaveFailed(refused ? refusalText(*refused) : QString());
        return;
    }
    // Hands the stored printer's id to the closing step, or an empty text if the stored printer
    // has none.
    closeSaved(stored->id.value_or(QString()));
}

}  // namespace korval
