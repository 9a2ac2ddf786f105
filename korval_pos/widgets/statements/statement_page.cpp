/*
 * Runs one statement pane from request to document. Showing the page, refreshing, picking a range
 * or switching the report all end in load(), which takes a ticket, waits one turn of the event
 * loop, and hands the worker a snapshot with the range and report type. The answer comes back to
 * apply(), which picks the document, the empty message or the error message, and showState() turns
 * the stack to it. A ticket that is no longer current stops a load before it starts and again
 * before its answer is applied.
 */
#include "korval_pos/widgets/statements/statement_page.h"
#include "korval_pos/widgets/bidi_text.h"

#include "korval_pos/l10n/statement_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/popup_place.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/widgets/theme.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// These are indexes into m_stack, so they must follow the order in which the constructor adds the
// pages: ring, message, then the view that PdfPane appends.
enum StackPage { RingPage, MessagePage, ViewerPage };

QToolButton* headerButton(const QString& glyph, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setStyleSheet(QStringLiteral("QToolButton { font-size: 20px; color: %1; background: transparent; border: none;"
                                    " border-radius: 20px; } QToolButton:hover { background: %2; }")
                         .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.12)));
    return b;
}

}  // namespace

StatementPage::StatementPage(AppContext& context, StatementPageSpec spec, QWidget* parent)
    : QWidget(parent), m_context(context), m_spec(std::move(spec)), m_range(StatementRange::opening(QDateTime::currentDateTime()))
{
    // Without report types the key stays empty, and the builder is called with that empty key.
    if (!m_spec.types.empty()) m_type = m_spec.types.front().key;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimary)));
    m_rangeButton = headerButton(QStringLiteral("🗓"), this);
    m_refresh = headerButton(QStringLiteral("⟳"), this);
    top->addWidget(m_title);
    top->addStretch(1);
    top->addWidget(m_rangeButton);
    top->addWidget(m_refresh);
    column->addLayout(top);

    auto* second = new QHBoxLayout();
    auto* calendar = new QLabel(QStringLiteral("🗓"), this);
    calendar->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kPrimary)));
    m_rangeText = new QLabel(this);
    m_rangeText->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(theme::css(theme::kPrimary)));
    second->addWidget(calendar);
    second->addWidget(m_rangeText);
    second->addStretch(1);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    for (const StatementReportType& type : m_spec.types) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        // The buttons are made in the order of m_spec.types, and retranslate() and typeButton()
        // rely on both lists sharing their indexes.
        b->setChecked(type.key == m_type);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(34);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 16px; border: 1px solid %1; border-radius: 0; color: %1;"
                                        " background: white; } QPushButton:checked { background: %1; color: white; }")
                             .arg(theme::css(theme::kPrimary)));
        m_types->addButton(b);
        m_typeButtons.push_back(b);
        second->addWidget(b);
        const QString key = type.key;
        connect(b, &QPushButton::clicked, this, [this, key] { setReportType(key); });
    }
    column->addLayout(second);

    m_worker = new StatementWorker(this);
    m_stack = new QStackedWidget(this);
    auto* ringHolder = new QWidget(m_stack);
    auto* ringLayout = new QVBoxLayout(ringHolder);
    m_ring = new ProgressRing(48, 4, theme::kPrimary, ringHolder);
    ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_message = new QLabel(m_stack);
    m_message->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(ringHolder);
    m_stack->addWidget(m_message);
    m_pdf = std::make_unique<PdfPane>(m_stack, this);
    column->addWidget(m_stack, 1);

    connect(m_rangeButton, &QToolButton::clicked, this, &StatementPage::openRangePicker);
    connect(m_refresh, &QToolButton::clicked, this, &StatementPage::reload);
    connect(&m_context.app, &AppProvider::localeChanged, this, &StatementPage::retranslate);
    retranslate();
    showState(Shown::NoData);
}

StatementPage::~StatementPage()
{
    // The picker was given no parent when it was made, so the page closes it itself. The QPointer
    // is null if the picker has already gone.
    if (m_picker) m_picker->close();
}

// Rewrites the texts in the current language and starts no load, so a document on show stays as it
// was written. Passing m_shown back to showState() renews the message text without changing the
// state.
void StatementPage::retranslate()
{
    const StatementTexts& s = StatementTexts::of();
    m_title->setText(m_spec.title ? m_spec.title() : QString());
    m_rangeButton->setToolTip(s.statementPickRange());
    m_refresh->setToolTip(s.statementRefresh());
    for (std::size_t i = 0; i < m_typeButtons.size(); ++i)
        m_typeButtons[i]->setText(m_spec.types[i].label ? m_spec.types[i].label() : m_spec.types[i].key);
    updateRangeText();
    showState(m_shown);
}

QPushButton* StatementPage::typeButton(const QString& key) const
{
    for (std::size_t i = 0; i < m_spec.types.size(); ++i)
        if (m_spec.types[i].key == key) return m_typeButtons[i];
    return nullptr;
}

DateRangePicker* StatementPage::picker() const { return m_picker; }

void StatementPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing loads. reload() and setReportType() set the same flag, so a page
    // already asked to load before it appears does not load twice.
    if (!m_started) {
        m_started = true;
        load(true);
    }
}

void StatementPage::reload()
{
    m_started = true;
    load(true);
}

// The key is not checked against the known types: an unknown one leaves the buttons alone but
// still reaches the builder.
void StatementPage::setReportType(const QString& key)
{
    m_type = key;
    if (QPushButton* b = typeButton(key)) b->setChecked(true);
    m_started = true;
    // The ring appears only when no document is on show. After a failure the switch shows the
    // ring; from Document it leaves the old pages visible until the answer arrives.
    load(m_shown != Shown::Document);
}

void StatementPage::setRange(const QDate& first, const QDate& last)
{
    m_range = StatementRange::picked(first, last);
    // Nothing sets this back, so from here on load() keeps the picked range instead of moving it
    // up to the present.
    m_picked = true;
    updateRangeText();
    reload();
}

void StatementPage::openRangePicker()
{
    // Closing the earlier picker first keeps a second tap on the button from leaving two open.
    if (m_picker) m_picker->close();
    const QDate today = QDate::currentDate();
    auto* picker = new DateRangePicker(DateRange{m_range.days.first, m_range.days.last},
                                       [this, guard = QPointer<StatementPage>(this)](const DateRange& r) {
                                           if (guard) setRange(r.start, r.end);
                                       });
    // A date edit clamps its date to its range, so a start more than 5475 days back appears as the
    // oldest day on offer.
    for (QDateEdit* edit : {picker->fromEdit(), picker->toEdit()}) edit->setDateRange(today.addDays(-kDaysBack), today);
    picker->fromEdit()->setDate(m_range.days.first);
    picker->toEdit()->setDate(m_range.days.last);
    m_picker = picker;
    placePopup(picker, m_rangeButton);
    picker->show();
}

void StatementPage::load(bool showProgress)
{
    if (showProgress) showState(Shown::Loading);
    const LatestQuestion::Ticket ticket = m_loads.ask();
    m_worker->drop();
    // Requests made within one event collapse into the last. If setRange() and setReportType() run
    // in a row, two timers fire, the first finds its ticket outdated and returns, and only the
    // second reaches the worker.
    QTimer::singleShot(0, this, [this, ticket] {
        if (!ticket.isCurrent()) return;
        if (!m_picked) {
            m_range = StatementRange::opening(QDateTime::currentDateTime());
            updateRangeText();
        }
        // A spec without a builder or ledger takes the same path as a failed load, so the page
        // shows the error message rather than keeping the ring.
        if (!m_spec.build || !m_spec.ledger) {
            apply({QByteArray(), true, QStringLiteral("no builder")});
            // The snapshot is taken here, before the worker starts, and the builder, range and
            // type are captured by value, so the job touches no member of the page.
            return;
        }
        // The worker gets values only: the page may be gone before it ends.
        m_worker->run(StatementSource::snapshotOf(*m_spec.ledger),
                      [build = m_spec.build, range = m_range.range, type = m_type](const StatementSource& source) {
                          return build(source, range, type);
                      },
                      [this, ticket](const StatementWorker::Answer& answer) {
                          // The ticket is checked again because a newer load may have been asked
                          // for while this one was being built.
                          if (ticket.isCurrent()) apply(answer);
                      });
    });
}

void StatementPage::apply(const StatementWorker::Answer& answer)
{
    ++m_applied;
    // A failure leaves m_bytes as they were, so documentBytes() can still return the previous
    // document while the error message shows. An empty answer is no failure: it clears the bytes
    // and means there is nothing to display.
    if (answer.failed) {
        qWarning().noquote() << "[statements] load failed:" << answer.error;
        showState(Shown::Failed);
        return;
    }
    if (answer.bytes.isEmpty()) {
        m_bytes.clear();
        showState(Shown::NoData);
        return;
    }
    showDocument(answer.bytes);
}

void StatementPage::showDocument(const QByteArray& bytes)
{
    m_bytes = bytes;
    // Bytes that do not open as a PDF end in the failed state, although m_bytes already holds
    // them.
    showState(m_pdf->show(m_bytes) ? Shown::Document : Shown::Failed);
}

void StatementPage::showState(Shown shown)
{
    m_shown = shown;
    const StatementTexts& s = StatementTexts::of();
    switch (shown) {
    case Shown::Loading: m_stack->setCurrentIndex(RingPage); break;
    case Shown::NoData:
    case Shown::Failed:
        // Both states share one label, so text and colour are set together each time, or one state
        // would keep the look of the other.
        m_message->setText(shown == Shown::NoData ? s.statementNoData() : s.statementLoadFailed());
        m_message->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;")
                                     .arg(shown == Shown::NoData ? QStringLiteral("#757575") : theme::css(theme::kError)));
        m_stack->setCurrentIndex(MessagePage);
        break;
    case Shown::Document: m_stack->setCurrentIndex(ViewerPage); break;
    }
}

void StatementPage::updateRangeText()
{
    // The range reads in Arabic in either language: its dates are isolated in both.
    m_rangeText->setText(StatementTexts::of().statementRangeFormat().arg(
        isolated(m_range.days.first.toString(QStringLiteral("yyyy-MM-dd")), true),
        isolated(m_range.days.last.toString(QStringLiteral("yyyy-MM-dd")), true)));
}

}  // namespace korval
