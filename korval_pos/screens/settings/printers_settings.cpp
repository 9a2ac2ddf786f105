/*
 * Shows the saved printers as cards and carries out what their buttons ask for. load() reads
 * printers and categories into members and rebuild() draws from them, so a successful write is
 * followed by load(), while a change of test state needs only rebuild(). A test has two stages: it
 * waits in m_pendingTests until the system's printer list has been read again, then stays in
 * m_testTickets under its job's ticket until the print service reports the end. Its card's test
 * button is disabled through both.
 */
#include "korval_pos/screens/settings/printers_settings.h"

#include "korval_pos/l10n/printers_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/printer_form.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/elided_label.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/settings/category_chips.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace korval {

namespace {

QPushButton* printersIconButton(const QString& icon, const QString& objectName, const QColor& colour, QWidget* parent)
{
    auto* button = new QPushButton(icon, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // Sizes in their own rules: the shared button rule's would win over a fixed size.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 0; font-size: 16px; min-width: 40px; max-width: 40px;"
                                         " min-height: 36px; max-height: 36px; }"
                                         "QPushButton:disabled { background: #EEEEEE; color: #9E9E9E; }")
                              .arg(theme::css(colour, 0.12), theme::css(colour)));
    return button;
}

QPushButton* printersAddButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    return button;
}

const QColor kPrintersTestBlue{0x19, 0x76, 0xD2};

}  // namespace

// Builds the parts that stay; only the list below the heading is replaced later. load() runs last
// because rebuild() fills in the heading's texts and needs the labels, the button and the scroll
// area to exist.
PrintersSettings::PrintersSettings(AppProvider& app, ModalHost& modals, PosPrinterHelper& printers,
                                   CategoryHelper& categories, PrintService& printing, QWidget* parent)
    : QWidget(parent), m_app(app), m_modals(modals), m_store(printers), m_categoryStore(categories), m_printing(printing)
{
    setObjectName(QStringLiteral("printersSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    m_icon = new QLabel(QStringLiteral("🖨"), this);
    m_icon->setFixedSize(48, 48);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setStyleSheet(QStringLiteral("font-size: 24px; color: %1; background: %2; border-radius: 12px;")
                              .arg(theme::css(theme::kBrand), theme::css(theme::kPrimary, 0.15)));
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    m_subtitle = new QLabel(this);
    m_subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    m_add = printersAddButton(this);
    m_add->setObjectName(QStringLiteral("addPrinter"));
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    top->addWidget(m_icon);
    top->addSpacing(8);
    top->addLayout(heading, 1);
    top->addWidget(m_add);
    column->addLayout(top);
    auto* listHolder = new QWidget(this);
    (new QVBoxLayout(listHolder))->setContentsMargins(0, 0, 0, 0);
    m_scroll = addScrollingBody(listHolder, new QWidget);
    column->addWidget(listHolder, 1);

    // The list may also be read for a printer form, and a finished job may be a document, so both
    // handlers first check that something of the page's own is waiting.
    connect(&m_printing.systemPrinters(), &SystemPrinters::answered, this, [this] { runPendingTests(); });
    connect(&m_printing, &PrintService::finished, this, [this](const PrintJobResult& result) { testEnded(result); });
    load();
}

// Replaces m_categories only when the read succeeds, since a throw leaves before the assignment.
// The error is logged and thrown on, so the caller decides what the user sees: load() stays
// silent, openForm() shows a message.
void PrintersSettings::readCategories()
{
    try {
        m_categories = m_categoryStore.findCategories({});
    } catch (const std::exception& e) {
        // The chips keep the names read before.
        logLine(QStringLiteral("[printers] Error loading categories: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// Reads printers and categories afresh and draws them. A failed category read doesn't keep the
// printers from being shown.
void PrintersSettings::load()
{
    m_printers = m_store.getAvailablePrinters();
    try {
        readCategories();
    } catch (const std::exception&) {
    }
    rebuild();
}

// Draws the page from the members without reading the store. The new list gets its first cards off
// to the side and is then swapped into the scroll area.
void PrintersSettings::rebuild()
{
    const PrintersTexts& s = PrintersTexts::of();
    m_title->setText(s.printersTitle());
    m_subtitle->setText(s.printersSubtitle());
    m_add->setText(QStringLiteral("+  ") + s.add());
    // These point into the list about to be replaced, so they are emptied first; card() and
    // emptyAddButton() then can't hand out a widget that is due for deletion.
    m_cards.clear();
    m_emptyView = nullptr;
    m_emptyAdd = nullptr;
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 20);
    rows->setSpacing(10);
    if (m_printers.empty()) {
        m_emptyView = new QWidget(list);
        m_emptyView->setObjectName(QStringLiteral("noPrinters"));
        m_emptyView->setAttribute(Qt::WA_StyledBackground);
        m_emptyView->setStyleSheet(QStringLiteral("#noPrinters { border: 1px dashed #BDBDBD; border-radius: 12px;"
                                                  " background: white; }"));
        auto* empty = new QVBoxLayout(m_emptyView);
        empty->setContentsMargins(32, 32, 32, 32);
        empty->setSpacing(8);
        auto* icon = new QLabel(QStringLiteral("🖨"), m_emptyView);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("font-size: 48px; color: #BDBDBD;"));
        auto* title = new QLabel(s.noPrinters(), m_emptyView);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #616161;"));
        auto* hint = new QLabel(s.addFirstPrinter(), m_emptyView);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        m_emptyAdd = printersAddButton(m_emptyView);
        m_emptyAdd->setObjectName(QStringLiteral("addFirstPrinter"));
        m_emptyAdd->setText(QStringLiteral("+  ") + s.add());
        connect(m_emptyAdd, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
        empty->addWidget(icon);
        empty->addWidget(title);
        empty->addWidget(hint);
        empty->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
        rows->addWidget(m_emptyView);
    }
    // Keeps a few cards at the top. addCards() counts on it being the last item, so it goes in
    // before the first card.
    rows->addStretch(1);
    m_cardList = list;
    m_cardRows = rows;
    // A shop with many printers sees its first cards at once; the rest follow unnoticed.
    addCards(0, ++m_cardsGeneration);
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();  // the button pressed may be what asked for the rebuild
    }
    setScrollingBody(m_scroll, list);
}

// Adds one batch of cards and books the next. With 14 printers the calls cover 0 to 5, 6 to 11 and
// 12 to 13, and the last books nothing because end equals the size. Each rebuild() raises
// m_cardsGeneration, so a batch booked before it carries an older number and returns before it
// reads m_printers, which may be shorter by now.
void PrintersSettings::addCards(std::size_t from, int generation)
{
    if (generation != m_cardsGeneration) return;  // a newer drawing took over
    const std::size_t end = std::min(m_printers.size(), from + kCardsAtOnce);
    for (std::size_t i = from; i < end; ++i) {
        QWidget* card = buildCard(m_printers[i], m_cardList);
        // With 3 cards in place the count is 4, stretch included, and index 3 puts the new card
        // after them and before the stretch.
        m_cardRows->insertWidget(m_cardRows->count() - 1, card);  // above the closing stretch
        m_cards.push_back(card);
    }
    // The timer has the page as its context object, so Qt drops the call if the page is destroyed
    // first.
    if (end < m_printers.size())
        QTimer::singleShot(0, this, [this, end, generation] { addCards(end, generation); });
}

// Builds one card. The buttons' handlers hold their own copy of the printer, because load() may
// replace m_printers while a handler is still running. The object names are what cardButton(),
// cardText() and chipTexts() search by.
QWidget* PrintersSettings::buildCard(const PosPrinter& printer, QWidget* parent)
{
    const PrintersTexts& s = PrintersTexts::of();
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("printerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(printer.isPrimary
                            ? QStringLiteral("#printerCard { background: %1; border: 2px solid %2; border-radius: 12px; }")
                                  .arg(theme::css(theme::kPrimary, 0.08), theme::css(theme::kPrimary))
                            : QStringLiteral("#printerCard { background: white; border: 1px solid #E0E0E0;"
                                             " border-radius: 12px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(8);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(12);
    const bool a4 = printer.type == QLatin1String("A4");
    auto* typeIcon = new QLabel(a4 ? QStringLiteral("🖹") : QStringLiteral("≣"), card);
    typeIcon->setFixedSize(44, 44);
    typeIcon->setAlignment(Qt::AlignCenter);
    typeIcon->setStyleSheet(QStringLiteral("font-size: 22px; border-radius: 10px; background: %1;")
                                .arg(printer.isPrimary ? theme::css(theme::kPrimary, 0.2) : QStringLiteral("#F5F5F5")));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    auto* name = new ElidedLabel(printer.name, card);
    name->setObjectName(QStringLiteral("printerName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    nameLine->addWidget(name);
    if (printer.isPrimary) {
        auto* badge = new QLabel(s.primaryBadge(), card);
        badge->setObjectName(QStringLiteral("primaryBadge"));
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 1px 8px;"
                                            " font-size: 11px; font-weight: bold;")
                                 .arg(theme::css(theme::kPrimary)));
        nameLine->addWidget(badge);
    }
    nameLine->addStretch(1);
    // Queue names and paper types keep their own order in an Arabic line.
    auto* address = new ElidedLabel(isolated(printer.address), card);
    address->setObjectName(QStringLiteral("printerAddress"));
    address->setStyleSheet(QStringLiteral("color: #616161;"));
    labelAtReadingSide(address);
    auto* type = new QLabel(s.paperTypeLabel() + QStringLiteral(": ") + isolated(printer.type), card);
    type->setObjectName(QStringLiteral("printerType"));
    type->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    texts->addLayout(nameLine);
    texts->addWidget(address);
    texts->addWidget(type);
    upper->addWidget(typeIcon, 0, Qt::AlignTop);
    upper->addLayout(texts, 1);
    column->addLayout(upper);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);
    QWidget* chips = categoryChips(printer.categories, m_categories, card);
    lower->addWidget(chips, 1);
    // A hidden chip row takes no room, and this stretch then keeps the buttons together at the end
    // of the line. isVisible() would not do as the test: it is false for a child of a card not yet
    // shown.
    if (chips->isHidden()) lower->addStretch(1);
    if (!printer.isPrimary) {
        auto* primary = new QPushButton(QStringLiteral("☆  ") + s.setPrimary(), card);
        primary->setObjectName(QStringLiteral("setPrimary"));
        primary->setCursor(Qt::PointingHandCursor);
        primary->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                              " border-radius: 8px; padding: 6px 12px; }")
                                   .arg(theme::css(theme::kBrand)));
        connect(primary, &QPushButton::clicked, this, [this, printer] { setPrimary(printer); });
        lower->addWidget(primary);
    }
    // The pencil is a thin outline: in the light teal it read as a disabled button.
    QPushButton* edit = printersIconButton(QStringLiteral("✎"), QStringLiteral("editPrinter"), theme::kBrand, card);
    edit->setToolTip(s.edit());
    QPushButton* test = printersIconButton(QStringLiteral("🖨"), QStringLiteral("testPrinter"), kPrintersTestBlue, card);
    test->setToolTip(s.testPrint());
    // The printer is in m_pendingTests from the click to the list's answer, and its id is in
    // m_testTickets from then to the job's end. The page keeps this state, not the button, so a
    // card drawn anew in between still comes out disabled.
    const QString id = printer.id.value_or(QString());
    const bool testing = std::any_of(m_pendingTests.begin(), m_pendingTests.end(),
                                     [&](const PosPrinter& p) { return p.id == printer.id; }) ||
                         std::find(m_testTickets.begin(), m_testTickets.end(), id) != m_testTickets.end();
    test->setEnabled(!testing);
    QPushButton* remove = printersIconButton(QStringLiteral("🗑"), QStringLiteral("deletePrinter"), theme::kError, card);
    remove->setToolTip(s.deleteLabel());
    connect(edit, &QPushButton::clicked, this, [this, printer] { openForm(printer); });
    connect(test, &QPushButton::clicked, this, [this, printer] { testPrinter(printer); });
    connect(remove, &QPushButton::clicked, this, [this, printer] { confirmDelete(printer); });
    lower->addWidget(edit);
    lower->addWidget(test);
    lower->addWidget(remove);
    column->addLayout(lower);
    return card;
}

// Counts the cards made so far, not the printers: just after rebuild() with 14 printers, index 6
// gives null until the next batch has run.
QWidget* PrintersSettings::card(int index) const
{
    return index >= 0 && index < static_cast<int>(m_cards.size()) ? m_cards[static_cast<std::size_t>(index)] : nullptr;
}

// Null when the card is not there or has no button of that name, as with "setPrimary" on the
// primary printer's card.
QPushButton* PrintersSettings::cardButton(int index, const char* objectName) const
{
    QWidget* c = card(index);
    return c ? c->findChild<QPushButton*>(QString::fromLatin1(objectName)) : nullptr;
}

// Empty both for a missing card and for a label the card doesn't have, such as "primaryBadge" on a
// printer that isn't primary.
QString PrintersSettings::cardText(int index, const char* objectName) const
{
    QWidget* c = card(index);
    const QLabel* label = c ? c->findChild<QLabel*>(QString::fromLatin1(objectName)) : nullptr;
    return label ? label->text() : QString();
}

QStringList PrintersSettings::chipTexts(int index) const
{
    QWidget* c = card(index);
    return c ? categoryChipTexts(c->findChild<QWidget*>(QStringLiteral("categoryChips"))) : QStringList();
}

// Adds a printer when given none, else edits the given one. If the categories can't be read, the
// form still opens, with those read before.
void PrintersSettings::openForm(std::optional<PosPrinter> printer)
{
    // The form offers the categories as they are now, not as the page first read them.
    try {
        readCategories();
    } catch (const std::exception&) {
        FloatingMessage::show(this, PrintersTexts::of().errorLoadingCategories(), FloatingMessage::Kind::Error);
    }
    // The form may close after this page is gone; the guarded pointer is then null and the
    // callback does nothing. A valid result means a printer was saved, so the list is read again.
    QPointer<PrintersSettings> self(this);
    m_modals.open(new PrinterForm(m_app, m_modals, m_store, m_printing, std::move(printer), m_categories),
                  [self](const QVariant& result) {
                      if (self && result.isValid()) self->load();
                  });
}

// Deletes in the dialog's callback, which holds its own copy of the printer since the card may be
// gone by the time of the answer.
void PrintersSettings::confirmDelete(const PosPrinter& printer)
{
    const PrintersTexts& s = PrintersTexts::of();
    QString question = s.deletePrinterQuestionFormat().arg(isolated(QStringLiteral("\"") + printer.name + QStringLiteral("\"")));
    if (printer.isPrimary) question += QStringLiteral("\n\n") + s.primaryDeleteWarning();
    auto* dialog = new ConfirmDialog(s.deletePrinterTitle(), question, s.deleteLabel());
    dialog->setObjectName(QStringLiteral("deletePrinterDialog"));
    QPointer<PrintersSettings> self(this);
    m_modals.open(dialog, [self, printer](const QVariant& answer) {
        if (!self || !answer.toBool()) return;
        const PrintersTexts& texts = PrintersTexts::of();
        try {
            // The user is looked up when the answer comes, not when the dialog opened. With nobody
            // signed in, a blank User is passed on.
            const Outcome<int> removed = self->m_store.deletePosPrinter(self->m_app.user().value_or(User{}), printer);
            if (!removed) {
                // A refusal is an ordinary outcome, not an exception: the user reads its reason
                // and the log gets it in English. Both values go into one arg() call, so a "%2" in
                // a printer's name isn't taken for the second marker.
                logLine(QStringLiteral("[printers] Deleting \"%1\" refused: %2")
                            .arg(printer.name, refusalText(removed.refusal(), RefusalTexts::english())));
                FloatingMessage::show(self, refusalText(removed.refusal()), FloatingMessage::Kind::Error);
                return;
            }
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[printers] Error deleting printer \"%1\": %2").arg(printer.name, QString::fromUtf8(e.what())));
            FloatingMessage::show(self, texts.errorDeletingPrinter(), FloatingMessage::Kind::Error);
            return;
        }
        FloatingMessage::show(self, texts.printerDeleted(), FloatingMessage::Kind::Success);
        self->load();
    });
}

// Makes the change at once, without a question. On success the whole list is read again, as the
// card of the former primary printer needs redrawing too.
void PrintersSettings::setPrimary(const PosPrinter& printer)
{
    const PrintersTexts& s = PrintersTexts::of();
    try {
        const Outcome<PosPrinter> primary = m_store.setPrimaryPrinter(m_app.user().value_or(User{}), printer.id.value_or(QString()));
        if (!primary) {
            logLine(QStringLiteral("[printers] Setting \"%1\" primary refused: %2")
                        .arg(printer.name, refusalText(primary.refusal(), RefusalTexts::english())));
            FloatingMessage::show(this, refusalText(primary.refusal()), FloatingMessage::Kind::Error);
            return;
        }
        FloatingMessage::show(this, s.setAsPrimaryFormat().arg(isolated(primary->name)), FloatingMessage::Kind::Success);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[printers] Error setting primary printer \"%1\": %2").arg(printer.name, QString::fromUtf8(e.what())));
        FloatingMessage::show(this, s.errorSettingPrimary(), FloatingMessage::Kind::Error);
        return;
    }
    load();
}

// Prints nothing yet: runPendingTests() goes on when the system's list has answered. The printer
// is queued before refresh(), so that answer can't find the queue empty, and rebuild() then
// disables the card's test button.
void PrintersSettings::testPrinter(const PosPrinter& printer)
{
    // Whether the queue is still there is the system's answer of now, not of the form's
    // last opening.
    m_pendingTests.push_back(printer);
    m_printing.systemPrinters().refresh();
    rebuild();
}

// Sends the waiting tests to their printers when the system's list answers. If another read is
// already under way, they stay queued for its answer. Two cards clicked before one answer are both
// handled on it.
void PrintersSettings::runPendingTests()
{
    const SystemPrinters& system = m_printing.systemPrinters();
    if (m_pendingTests.empty() || system.isReading()) return;
    // Empties the queue before the loop, so each test is handled once and rebuild() below no
    // longer counts it as waiting.
    const std::vector<PosPrinter> tests = std::exchange(m_pendingTests, {});
    for (const PosPrinter& printer : tests) {
        const Outcome<SystemPrinter> listed = system.listed(printer.address);
        // A queue that isn't listed gets a message and no ticket, so rebuild() enables its button
        // again. The loop goes on with the others.
        if (!listed) {
            FloatingMessage::show(this, refusalText(listed.refusal()), FloatingMessage::Kind::Error);
            continue;
        }
        // The ticket is known only once testPrinter() returns, so the finished signal has to come
        // later than that: testEnded() ignores a ticket it doesn't find here.
        m_testTickets.insert(m_printing.testPrinter(printer, pdf::bundledFont(pdf::BundledFont::Regular)),
                             printer.id.value_or(QString()));
    }
    rebuild();
}

// Ends a test started from a card. Other jobs are passed over by their kind, and a test started in
// a printer form by its ticket, which was not entered here.
void PrintersSettings::testEnded(const PrintJobResult& result)
{
    if (result.kind != PrintJobResult::Kind::Test || !m_testTickets.contains(result.ticket)) return;
    // Removed before rebuild(), which would otherwise draw the button disabled again.
    m_testTickets.remove(result.ticket);
    const PrintersTexts& s = PrintersTexts::of();
    FloatingMessage::show(this, result.printed ? s.testSucceeded() : s.testFailed(),
                          result.printed ? FloatingMessage::Kind::Success : FloatingMessage::Kind::Error);
    rebuild();
}

}  // namespace korval
