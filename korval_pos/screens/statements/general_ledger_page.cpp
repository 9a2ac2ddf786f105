/*
 * Keeps the chosen period, report, filter and part offset on the page and turns changes of them
 * into requests to a worker. request takes a ticket and posts the question; apply stores the
 * figures and the part that come back, then shows the document or a message. Three flags steer
 * this: m_loadAsked while a load of the accounts is unanswered, m_loaded once one has succeeded,
 * m_failed when the last one did not. A filter or report chosen before the first load is only
 * stored, and that load picks it up.
 */
#include "korval_pos/screens/statements/general_ledger_page.h"

#include "korval_pos/l10n/general_ledger_texts.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/popup_place.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/l10n/active_language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// The order is shared with the names in updateTexts, which sets the shown texts by index, while
// the keys travel as item data into m_filter.accountType. Moving an entry here without its name
// would filter by another type than the one shown.
const char* const kTypes[] = {"all", "assets", "liabilities", "equity", "revenue", "expenses"};

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QToolButton* iconButton(const QString& glyph, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setStyleSheet(QStringLiteral("QToolButton { font-size: 20px; color: %1; border: 1px solid %2; border-radius: 20px;"
                                    " background: white; }"
                                    "QToolButton:hover { background: %3; }")
                         .arg(theme::css(theme::kPrimaryDark), theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.15)));
    return b;
}

// Indexes into m_stack in the order the constructor fills it: the ring page, the message, then the
// PDF pane, which is made only after the other two have been added.
enum StackPage { RingPage, MessagePage, ViewerPage };

}  // namespace

GeneralLedgerPage::GeneralLedgerPage(const Ledger& ledger, Reader reader, QWidget* parent)
    : QWidget(parent), m_ledger(ledger), m_reader(std::move(reader)), m_period(defaultPeriod(QDate::currentDate())),
      m_worker(new StatementWorker(this))
{
    m_typing.setSingleShot(true);
    m_typing.setInterval(kTypingPauseMs);
    // Each change of the text starts this single-shot timer again, so the field is read once,
    // after the pause. Three keys typed 100 ms apart give one narrowing, 300 ms after the third.
    connect(&m_typing, &QTimer::timeout, this, [this] {
        m_filter.search = m_search->text();
        narrow();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* head = new QHBoxLayout();
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_rangeButton = iconButton(QStringLiteral("▦"), this);
    m_refresh = iconButton(QStringLiteral("↻"), this);
    connect(m_rangeButton, &QToolButton::clicked, this, &GeneralLedgerPage::openPicker);
    connect(m_refresh, &QToolButton::clicked, this, &GeneralLedgerPage::load);
    head->addWidget(m_title);
    head->addStretch(1);
    head->addWidget(m_rangeButton);
    head->addWidget(m_refresh);
    column->addLayout(head);

    auto* second = new QHBoxLayout();
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setStyleSheet(QStringLiteral("font-size: 14px;"));
    second->addWidget(m_rangeLabel);
    second->addStretch(1);
    m_reports = new QButtonGroup(this);
    m_reports->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(36);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 16px; border: 1px solid %1; border-radius: 6px;"
                                        " background: white; color: %2; font-size: 14px; }"
                                        "QPushButton:checked { background: %1; color: white; font-weight: bold; }")
                             .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimaryDark)));
        m_reports->addButton(b, i);
        second->addWidget(b);
    }
    m_reports->button(0)->setChecked(true);
    // idClicked comes from the user's clicks only, so the setChecked inside setReport does not
    // lead back here.
    connect(m_reports, &QButtonGroup::idClicked, this, [this](int id) { setReport(static_cast<Report>(id)); });
    column->addLayout(second);

    auto* third = new QHBoxLayout();
    m_search = new AppSearchField(QString(), [this](const QString&) { m_typing.start(); }, QStringLiteral("⌕"), 44, this);
    m_type = new QComboBox(this);
    m_type->setMinimumHeight(44);
    // The items start without a text. updateTexts gives them one, and again after a change of
    // language, while the key in the item data stays the same.
    for (const char* key : kTypes) m_type->addItem(QString(), QString::fromLatin1(key));
    // activated reports only a choice made by the user; toggled on the box below also fires when
    // code changes the tick.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_filter.accountType = m_type->itemData(index).toString();
        narrow();
    });
    m_movements = new QCheckBox(this);
    connect(m_movements, &QCheckBox::toggled, this, [this](bool on) {
        m_filter.onlyWithMovements = on;
        narrow();
    });
    third->addWidget(m_search, 3);
    third->addWidget(m_type, 2);
    third->addWidget(m_movements);
    column->addLayout(third);

    m_partBar = new QWidget(this);
    auto* partRow = new QHBoxLayout(m_partBar);
    partRow->setContentsMargins(0, 0, 0, 0);
    m_previous = new QPushButton(m_partBar);
    m_next = new QPushButton(m_partBar);
    m_partLabel = new QLabel(m_partBar);
    for (QPushButton* b : {m_previous, m_next}) b->setCursor(Qt::PointingHandCursor);
    // m_offset counts lines from 0, so one step is a whole part back or forward. showPart turns
    // away a step past either end.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPart(m_offset - GeneralLedgerPart::kLinesPerPart); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPart(m_offset + GeneralLedgerPart::kLinesPerPart); });
    partRow->addStretch(1);
    partRow->addWidget(m_previous);
    partRow->addWidget(m_partLabel);
    partRow->addWidget(m_next);
    partRow->addStretch(1);
    m_partBar->hide();
    column->addWidget(m_partBar);

    m_stack = new QStackedWidget(this);
    m_ringPage = new QWidget(m_stack);
    auto* ringColumn = new QVBoxLayout(m_ringPage);
    ringColumn->addStretch(1);
    m_ring = new ProgressRing(48, 4, theme::kPrimary, m_ringPage);
    ringColumn->addWidget(m_ring, 0, Qt::AlignCenter);
    m_loadingText = new QLabel(m_ringPage);
    m_loadingText->setAlignment(Qt::AlignCenter);
    m_loadingText->setStyleSheet(QStringLiteral("font-size: 15px; color: rgba(0,0,0,138);"));
    ringColumn->addWidget(m_loadingText);
    ringColumn->addStretch(1);
    m_message = new QLabel(m_stack);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("font-size: 18px; color: rgba(0,0,0,138);"));
    m_stack->addWidget(m_ringPage);
    m_stack->addWidget(m_message);
    m_pdf = std::make_unique<PdfPane>(m_stack, this);
    column->addWidget(m_stack, 1);

    updateTexts();
    showState(Shown::NoData);
}

GeneralLedgerPage::~GeneralLedgerPage()
{
    // openPicker gives the picker no parent, so Qt would not delete it along with the page.
    if (m_picker) m_picker->deleteLater();
}

GeneralLedgerPeriod GeneralLedgerPage::defaultPeriod(const QDate& today)
{
    // On 15 March 2024 the day 91 days back is 15 December 2023, so the range starts on 1 January
    // 2023 and still covers the whole year before. On 10 June 2024 it is 11 March 2024, and the
    // range starts on 1 January 2024.
    return {QDate(today.addDays(-91).year(), 1, 1), today};
}

QPushButton* GeneralLedgerPage::reportButton(Report report) const
{
    return qobject_cast<QPushButton*>(m_reports->button(static_cast<int>(report)));
}

void GeneralLedgerPage::retranslate() { updateTexts(); }

void GeneralLedgerPage::updateTexts()
{
    const GeneralLedgerTexts& s = GeneralLedgerTexts::of();
    const bool rtl = !ActiveLanguage::isEnglish();
    m_title->setText(s.entryGeneralLedger());
    m_rangeButton->setToolTip(s.ledgerPickRange());
    m_refresh->setToolTip(s.ledgerRefresh());
    // Each date is isolated so that its digits and dashes keep their order inside a right-to-left
    // line.
    m_rangeLabel->setText(s.ledgerRange().arg(isolated(dayText(m_period.first), rtl), isolated(dayText(m_period.last), rtl)));
    m_reports->button(0)->setText(s.ledgerDetailed());
    m_reports->button(1)->setText(s.ledgerSummary());
    m_reports->button(2)->setText(s.ledgerTrial());
    m_search->setHint(s.ledgerSearchHint());
    const QString names[] = {s.ledgerAllAccounts(), s.ledgerAssets(), s.ledgerLiabilities(),
                             s.ledgerEquity(),      s.ledgerRevenue(), s.ledgerExpenses()};
    for (int i = 0; i < 6; ++i) m_type->setItemText(i, names[i]);
    m_movements->setText(s.ledgerOnlyWithMovements());
    // The arrows follow the reading direction: back points right in a right-to-left language and
    // left in English.
    m_previous->setText(rtl ? QStringLiteral("→  ") + s.ledgerPrevious() : QStringLiteral("←  ") + s.ledgerPrevious());
    m_next->setText(rtl ? s.ledgerNext() + QStringLiteral("  ←") : s.ledgerNext() + QStringLiteral("  →"));
    m_partLabel->setText(s.ledgerLinesOf().arg(isolated(QString::number(m_part.first), rtl),
                                               isolated(QString::number(m_part.last), rtl),
                                               isolated(QString::number(m_part.total), rtl)));
    m_loadingText->setText(s.ledgerLoading());
    m_message->setText(m_shown == Shown::Failed ? s.ledgerLoadError() : s.ledgerNoData());
}

void GeneralLedgerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // load sets m_started, so hiding the page and showing it again keeps what it holds, and a load
    // asked for before the first show is not repeated.
    if (!m_started) load();
}

void GeneralLedgerPage::load()
{
    m_started = true;
    request(true, true);
}

void GeneralLedgerPage::request(bool readAccounts, bool ring)
{
    // A load still unanswered is not given up for a narrower request: that reads too.
    readAccounts = readAccounts || m_loadAsked;
    // Stays set until apply handles the answer of a load. If the user picks another report while
    // the first load is under way, the new request makes the old ticket stale; without this flag
    // it would go out with an empty m_all and the accounts would never be read.
    m_loadAsked = readAccounts;
    if (ring || readAccounts) showState(Shown::Loading);
    m_waiting = true;
    const LatestQuestion::Ticket ticket = m_reads.ask();
    m_worker->drop();
    // After this turn, so that the page first draws what it is doing.
    QTimer::singleShot(0, this, [this, ticket, readAccounts] {
        // Of several requests made in one turn only the last gets past here. Its question is put
        // together now, from the fields as they stand at this moment.
        if (!ticket.isCurrent()) return;
        // Accounts left empty tell the reader to read them; a narrower request hands over a copy
        // of m_all instead.
        GeneralLedgerAsk ask{.period = m_period, .report = m_report, .filter = m_filter, .offset = m_offset, .accounts = std::nullopt};
        if (!readAccounts) ask.accounts = m_all;
        // The worker gets values only: the page may be gone before it ends.
        StatementSource::Snapshot snapshot = StatementSource::snapshotOf(m_ledger);
        snapshot.keepsCaches = true;
        m_worker->read<GeneralLedgerAnswer>(
            std::move(snapshot),
            [reader = m_reader, ask = std::move(ask)](StatementSource& source) { return reader(source, ask); },
            [this, ticket, readAccounts](GeneralLedgerAnswer* answer, const QString& error) {
                if (ticket.isCurrent()) apply(answer, error, readAccounts);
            });
    });
}

// Called only for a current ticket, with a null answer when the read failed. A failed narrower
// request leaves m_failed as it was, so the accounts of the last good load can be narrowed again
// at once.
void GeneralLedgerPage::apply(GeneralLedgerAnswer* answer, const QString& error, bool readAccounts)
{
    m_waiting = false;
    if (readAccounts) {
        m_loadAsked = false;
        ++m_loadsDone;
    }
    if (!answer) {
        qWarning().noquote() << "Error loading general ledger data:" << error;
        // A failed load leaves nothing to narrow until the next one.
        if (readAccounts) m_failed = true;
        m_partBar->hide();
        showState(Shown::Failed);
        return;
    }
    if (readAccounts) {
        m_all = std::move(answer->accounts);
        m_loaded = true;
        m_failed = false;
    }
    m_listed = std::move(answer->listed);
    m_part = std::move(answer->part);
    // A summary has no part: the detailed one read last is kept to go back to.
    if (m_report == Report::Detailed) m_offset = m_part.first > 0 ? m_part.first - 1 : 0;
    m_partBar->setVisible(m_report == Report::Detailed && m_part.total > GeneralLedgerPart::kLinesPerPart);
    m_previous->setEnabled(m_part.first > 1);
    m_next->setEnabled(m_part.last < m_part.total);
    // Comes after m_part is stored, because the label between the buttons is written from it.
    updateTexts();
    if (answer->bytes.isEmpty()) {
        m_bytes.clear();
        showState(Shown::NoData);
        return;
    }
    showDocument(answer->bytes);
}

void GeneralLedgerPage::setPeriod(const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid()) return;
    // Days given in reverse are swapped: 31 March to 1 March becomes 1 March to 31 March.
    m_period = first <= last ? GeneralLedgerPeriod{first, last} : GeneralLedgerPeriod{last, first};
    updateTexts();
    load();
}

// The choice is stored even when nothing is loaded, for the coming load to use. The ring is asked
// for only when no document is up to stay in view meanwhile.
void GeneralLedgerPage::setReport(Report report)
{
    m_report = report;
    m_reports->button(static_cast<int>(report))->setChecked(true);
    // A load still unanswered is asked again with the choice.
    if (m_loadAsked || (m_loaded && !m_failed)) request(false, m_shown != Shown::Document);
}

void GeneralLedgerPage::showPart(qint64 offset)
{
    // An offset equal to the total is already past the last line: with 2,000 lines, 2,000 is
    // refused. With no lines at all every offset is.
    if (offset < 0 || offset >= m_part.total) return;
    m_offset = offset;
    request(false, true);
}

void GeneralLedgerPage::narrow()
{
    // Without a good load, or one on its way, there is nothing to narrow. The caller has already
    // put its change into m_filter, so the next load applies it.
    if (!m_loadAsked && (!m_loaded || m_failed)) return;
    // The account list is narrowed here at once and always from the whole of m_all, so that a
    // wider filter brings accounts back; the document follows from the worker. The offset returns
    // to 0 because the old one may lie past the end of a shorter ledger.
    m_listed = GeneralLedgerBook::narrowed(m_all, m_filter);
    m_offset = 0;
    request(false, m_shown != Shown::Document);
}

void GeneralLedgerPage::showDocument(const QByteArray& bytes)
{
    m_bytes = bytes;
    // If the pane does not take the bytes, the error message is shown, yet m_failed stays false:
    // the accounts are loaded, and another report or filter can still be asked for.
    showState(m_pdf->show(m_bytes) ? Shown::Document : Shown::Failed);
}

void GeneralLedgerPage::showState(Shown shown)
{
    // Set before the switch, since updateTexts looks at m_shown to choose between the error and
    // the no-data message.
    m_shown = shown;
    switch (shown) {
    case Shown::Loading: m_stack->setCurrentIndex(RingPage); break;
    case Shown::NoData:
    case Shown::Failed:
        updateTexts();
        m_stack->setCurrentIndex(MessagePage);
        break;
    case Shown::Document: m_stack->setCurrentIndex(ViewerPage); break;
    }
}

void GeneralLedgerPage::openPicker()
{
    // One picker at a time: a second click does nothing until the first picker is destroyed, which
    // clears m_picker through the connection below.
    if (m_picker) return;
    auto* picker = new DateRangePicker(DateRange{m_period.first, m_period.last},
                                       [this](const DateRange& r) { setPeriod(r.start, r.end); });
    m_picker = picker;
    connect(picker, &QObject::destroyed, this, [this] { m_picker = nullptr; });
    placePopup(picker, m_rangeButton);
    picker->show();
}

}  // namespace korval
