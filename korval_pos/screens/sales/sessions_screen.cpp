/*
 * Shows a paged, searchable list of shifts with counts of open and finished ones, and writes a
 * shift's report for the print preview. Typed text passes through a single-shot timer before it
 * becomes a search. A read brings one page of rows and the count of open shifts together; showing
 * it stores both, and the list's loaded signal redraws the figures. While a report is being
 * written, m_generating turns further requests away and disables the view buttons.
 */
#include "korval_pos/screens/sales/sessions_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/history_reads.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_pos/widgets/sales/shift_figures.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace korval {

namespace {

const QColor kOpen{0x2E, 0x7D, 0x32};
const QColor kFinished{0x15, 0x65, 0xC0};
const QColor kGrey{0x75, 0x75, 0x75};

// Paired by position with the cells that buildRow returns, so a change of order must be made in
// both.
std::vector<ListColumn> shiftColumns()
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    return {{s.user(), 4, Qt::AlignLeading, CellKind::Avatar},
            {s.shiftsStartedColumn(), 3, Qt::AlignLeading},
            {s.shiftsEndedColumn(), 3, Qt::AlignLeading},
            {kit.actionsLabel(), 1, Qt::AlignCenter, CellKind::Actions}};
}

// English month names and AM/PM in both languages.
QString dayText(const DateTime& at) { return QLocale(QLocale::English).toString(at.toQDateTime(), QStringLiteral("MMM dd, yyyy")); }
QString timeText(const DateTime& at) { return QLocale(QLocale::English).toString(at.toQDateTime(), QStringLiteral("hh:mm AP")); }

// A page of shifts with how many of all that match are still open.
struct ShiftsPage {
    ListPage<Session> page;
    long long open = 0;
};

}  // namespace

SessionsScreen::SessionsScreen(AppContext& context, SessionHelper& sessions, PrintService& printing, QWidget* parent)
    : RoutePage(context, parent), m_sessions(sessions), m_printing(printing)
{
    const KitTexts& s = KitTexts::of();
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSearchSettleMs);
    // Sends m_typed as it stands when the timer fires, so the letters typed in between cause no
    // searches of their own.
    connect(m_settle, &QTimer::timeout, this, [this] { m_list->setText(m_typed); });
    m_search = new AppSearchField(s.searchHint(), [this](const QString& text) { typed(text); });
    m_figures = new ShiftFigures();
    auto* bar = new ListFilterBar(m_search, {m_figures}, nullptr, 1);
    // Left without text here; retranslate fills it in at the end of the constructor.
    m_empty = new ListEmptyState(QStringLiteral("◷"), QString());
    m_model = new RecordTableModel<Session>(shiftColumns(), [this](const Session& shift, int) { return buildRow(shift); }, this);
    m_table = new ListTable(m_empty);
    m_table->setModel(m_model);
    m_table->setRowHeight(60);
    m_shell = new ListPageShell(context, s.reports(), bar, m_table);
    m_list = new PagedListState(
        m_shell, kPageSize,
        PagedListState::FetchLater([this, reads = HistoryReads::of(sessions)](const ListQuery& query,
                                                                              PagedListState::Answer answer) {
            // The figures are the whole list's, as the total is: not the page's.
            reads->read<ShiftsPage>(
                [this, query] { return ShiftsPage{m_sessions.listSessions(query), m_sessions.countOpenSessions(query)}; },
                [query](HistoryHelpers& on) {
                    // Must stay the same pair of reads as the one above, with one query for both,
                    // so that the open count belongs to the same search as the rows.
                    return ShiftsPage{on.sessions.listSessions(query), on.sessions.countOpenSessions(query)};
                },
                [this, answer = std::move(answer)](std::optional<ShiftsPage> read, const QString& failure) {
                    // On failure neither the rows nor m_open change.
                    if (!read) return answer(std::nullopt, failure);
                    auto page = std::make_shared<ShiftsPage>(std::move(*read));
                    answer(PagedListState::Loaded{page->page.total, [this, page] {
                                                      // Set together with the rows and not when the read
                                                      // arrives, so the count and the list on screen come
                                                      // from the same answer. The rows are moved out of
                                                      // the shared page, so this runs once per answer.
                                                      m_open = page->open;
                                                      m_model->setRecords(std::move(page->page.rows));
                                                  }},
                           {});
                });
        }),
        {}, this);
    connect(m_list, &PagedListState::loaded, this, [this] { showFigures(); });
    m_showing = new QLabel();
    m_showing->setAlignment(Qt::AlignCenter);
    m_showing->setStyleSheet(QStringLiteral("color: #555; padding: 4px;"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch gives the spare height to the table's shell, while the line below it keeps its
    // own height.
    column->addWidget(m_shell, 1);
    column->addWidget(m_showing);
    // Comes after the list, the figures and the line below the table exist, since it ends in
    // showFigures, which uses all three.
    retranslate();
    m_list->load();
}

void SessionsScreen::retranslate()
{
    const KitTexts& s = KitTexts::of();
    m_shell->setTitle(s.reports());
    m_search->setHint(s.searchHint());
    m_figures->retranslate();
    m_empty->setMessage(emptyMessage());
    m_model->setColumns(shiftColumns());
    m_model->rebuildRows();
    showFigures();
}

void SessionsScreen::typed(const QString& text)
{
    m_typed = text;
    // The clear button: at once. Typing: once it has settled.
    if (text.isEmpty()) {
        // Without the stop, a timer still running from earlier typing would send the now empty
        // text a second time.
        m_settle->stop();
        m_list->setText(text);
        return;
    }
    // Starting a running timer begins its wait again, so typing "a" and then "ab" within the
    // interval searches once, for "ab".
    m_settle->start();
}

QString SessionsScreen::emptyMessage() const
{
    const SalesTexts& s = SalesTexts::of();
    // Goes by the text the list was last asked for, not by what is still being typed, so the
    // message fits the result shown. The null check covers a call before the list exists.
    if (m_list && !m_list->query().text.isEmpty()) return s.shiftsNoneFound() + QLatin1Char('\n') + s.shiftsNoneFoundHint();
    return s.shiftsNoneYet() + QLatin1Char('\n') + s.shiftsNoneYetHint();
}

void SessionsScreen::showFigures()
{
    // Finished shifts are the rest of the total: 30 shifts with 2 open give 28. The two counts
    // come from separate reads, so the difference is kept from going below zero.
    m_figures->setFigures(total(), m_open, std::max<long long>(total() - m_open, 0), currentPage());
    m_empty->setMessage(emptyMessage());
    const int pages = Paginator::pageCount(static_cast<int>(total()), kPageSize);
    // With a page size of 10 and 25 shifts, page 3 would run from 21 to 25: the last number is cut
    // at the total. The cast makes the multiplication run in long long.
    const long long first = static_cast<long long>(currentPage() - 1) * kPageSize + 1;
    const long long last = std::min<long long>(static_cast<long long>(currentPage()) * kPageSize, total());
    // Hidden when everything fits on one page, which also hides the odd "1 to 0" that an empty
    // list would give.
    m_showing->setVisible(pages > 1);
    m_showing->setText(SalesTexts::of().shiftsShowingFormat().arg(first).arg(last).arg(total()));
}

void SessionsScreen::setGenerating(bool on)
{
    m_generating = on;
    // The icon, colour and enabled state of the view buttons are fixed when a row is built, so
    // they follow the flag through a rebuild.
    m_model->rebuildRows();
}

ListTableRow SessionsScreen::buildRow(const Session& shift)
{
    const SalesTexts& s = SalesTexts::of();
    const bool open = !shift.finished;
    const QString name = shownUserName(shift.userName);
    // A user without a name gets a question mark in the avatar.
    const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    ListCell ended;
    if (open) {
        // Counted at the moment the row is built, so it advances with the next rebuild. After 7500
        // seconds that is 125 minutes, shown as 2 and 5. A start later than the computer's clock
        // counts as 0.
        const qint64 minutes = std::max<qint64>(0, shift.started.toQDateTime().secsTo(QDateTime::currentDateTime()) / 60);
        ended = {.text = s.shiftInProgress(), .detail = s.shiftElapsedFormat().arg(minutes / 60).arg(minutes % 60), .color = kOpen};
    } else {
        // The end time may be read here because this branch is for shifts that have one.
        ended = {.text = isolated(dayText(*shift.finished)), .detail = isolated(timeText(*shift.finished))};
    }
    return {{
        {.text = isolated(name), .detail = open ? s.shiftActive() : s.shiftCompleted(), .icon = initial,
         .color = open ? kOpen : kFinished},
        {.text = isolated(dayText(shift.started)), .detail = isolated(timeText(shift.started))},
        ended,
        {.actions = {{.name = QStringLiteral("view"), .icon = m_generating ? QStringLiteral("◌") : QStringLiteral("👁"),
                      .color = m_generating ? kGrey : theme::kPrimary,
                      .onPressed = [this, shift] { viewReport(shift); }, .tooltip = s.shiftsViewReport(),
                      .enabled = !m_generating}}},
    }};
}

void SessionsScreen::viewReport(const Session& shift)
{
    if (m_generating) return;
    setGenerating(true);
    // An open shift is reported up to now. The moment is taken once, so the report and
    // m_lastReportEnd name the same end.
    const DateTime end = shift.finished.value_or(DateTime::now());
    try {
        // If writing throws, both this and m_lastReportEnd keep their earlier values and still
        // belong together.
        m_lastReport = writeShiftReport(m_sessions, app().device(), shift, end, m_summary);
        m_lastReportEnd = end;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[shifts] Writing a shift report failed: ") + QString::fromUtf8(e.what()));
        // The flag has to be cleared on this path too, or the buttons would stay disabled and
        // later requests would be turned away at the top.
        setGenerating(false);
        FloatingMessage::show(this, SalesTexts::of().errorGenerating(), FloatingMessage::Kind::Error);
        return;
    }
    // Cleared before the preview opens, so the rows behind it are already usable again.
    setGenerating(false);
    openPrintPreview(context().modals, app(), m_printing, m_lastReport);
}

}  // namespace korval
