/*
 * Lists the financial periods as cards under status filters and opens one over the window when it
 * is clicked. load runs the reader given to the constructor and fills m_periods; filteredPeriods
 * picks from these by m_filter, rebuildCards makes the cards, and showState chooses between the
 * ring, the empty text and the list. showDetails puts one period on a details card, whose close
 * button leads to the callback the page was given. The read runs on the page's own thread, one
 * turn of the event loop after it is asked for.
 */
#include "korval_pos/screens/statements/previous_financial_periods_page.h"

#include "korval_pos/l10n/period_texts.h"
#include "korval_pos/widgets/statements/period_card_button.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QButtonGroup>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

const QColor kPeriodsBlue{0x3B, 0x82, 0xF6};
const QColor kPeriodsGreen{0x10, 0xB9, 0x81};
const QColor kPeriodsRed{0xEF, 0x44, 0x44};
const QColor kPeriodsPurple{0x8B, 0x5C, 0xF6};

// The two icons differ only for a status that periodLook does not know: the chip then shows a
// question mark and the tile a calendar.
struct PeriodLook {
    QColor colour;
    QString chipIcon;
    QString tileIcon;
};

// The status is compared in lower case, so "Open" and "open" look the same. Any other value, an
// empty one included, falls through to the amber look at the end, so a card can be drawn whatever
// the status holds.
PeriodLook periodLook(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("open")) return {kPeriodsGreen, QStringLiteral("🔓"), QStringLiteral("🔓")};
    if (s == QLatin1String("closed")) return {kPeriodsBlue, QStringLiteral("🔒"), QStringLiteral("🔒")};
    if (s == QLatin1String("locked")) return {QColor(0x64, 0x74, 0x8B), QStringLiteral("🔒"), QStringLiteral("🔒")};
    return {QColor(0xF5, 0x9E, 0x0B), QStringLiteral("?"), QStringLiteral("🗓")};
}

// The time is turned into local time before its date is taken, so the day shown is the user's own.
// An end stored as 22:30 UTC on 31 March reads 1/4/2024 three hours east of it, in 2024.
QString periodDay(const DateTime& t) { return t.toLocal().date().toString(QStringLiteral("d/M/yyyy")); }
QString periodDates(const FinancialPeriod& p) { return rangeText(periodDay(p.startDate), periodDay(p.endDate)); }
// A negative amount keeps its sign before its digits in Arabic lines too.
QString periodAmount(double v) { return signedNumbersIsolated(DoubleActions::formatCurrency(v), QGuiApplication::layoutDirection()); }

QLabel* periodsLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

// The colour and icon come from periodLook, the words from the texts for the status. The object
// name is the same on each chip, so look it up within one card or dialog, not across the page.
QLabel* statusChip(const FinancialPeriod& p, QWidget* parent)
{
    const PeriodLook look = periodLook(p.status);
    auto* chip = periodsLabel(look.chipIcon + QLatin1Char(' ') + PeriodTexts::of().statusLabel(p.status),
                              QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 3px 10px;"
                                             " font-weight: 600;")
                                  .arg(theme::css(look.colour)),
                              parent);
    chip->setObjectName(QStringLiteral("status"));
    return chip;
}

// Uses the status colour at 0.18 opacity as a backdrop, so the icon stays readable, and a fixed
// square that keeps the titles beside it in line from card to card.
QLabel* periodTile(const FinancialPeriod& p, QWidget* parent)
{
    const PeriodLook look = periodLook(p.status);
    auto* tile = periodsLabel(look.tileIcon,
                              QStringLiteral("font-size: 22px; background: %1; border-radius: 10px; padding: 6px;")
                                  .arg(theme::css(look.colour, 0.18)),
                              parent);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(48, 48);
    return tile;
}

// A net income of exactly 0 counts with the gains: green with an upward arrow. At -250 the band is
// red with a downward arrow, and the amount still carries its minus sign, so the meaning does not
// hang on colour alone.
QWidget* netBand(const FinancialPeriod& p, QWidget* parent)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("netBand"));
    // The style names the band by its object name, because a bare background rule would also reach
    // the labels inside it.
    band->setStyleSheet(QStringLiteral("#netBand { background: %1; border-radius: 10px; }")
                            .arg(theme::css(p.netIncome >= 0 ? kPeriodsGreen : kPeriodsRed)));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 6, 12, 6);
    auto* text = periodsLabel((p.netIncome >= 0 ? QStringLiteral("▲  ") : QStringLiteral("▼  ")) +
                                  PeriodTexts::of().netIncome() + QStringLiteral(": ") + periodAmount(p.netIncome),
                              QStringLiteral("color: white; font-weight: bold; font-size: 14px;"), band);
    text->setObjectName(QStringLiteral("net"));
    row->addWidget(text);
    row->addWidget(new CurrencyText(QColor(Qt::white), 12, QFont::Bold, band));
    row->addStretch(1);
    return band;
}

// The details of one period over the window.
class PeriodDetails : public DialogCard {
public:
    // Builds the whole card once from the period it is given: a header, a scrolling body of
    // sections and, for an open period, the close button. Nothing is read again later, so a reload
    // of the page does not change a card that is already up.
    PeriodDetails(const FinancialPeriod& p, const QString& closedByName, const std::function<void()>& close)
    {
        setObjectName(QStringLiteral("periodDetails"));
        theme::styleAsCard(this, 16);
        setFixedWidth(500);
        // Long notes make the body scroll inside this height and not the card grow; the header and
        // the close button sit outside the scroll area and stay in view.
        setMaximumHeight(600);
        const PeriodTexts& s = PeriodTexts::of();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 16);
        auto* header = new QFrame(this);
        header->setObjectName(QStringLiteral("detailsHeader"));
        header->setStyleSheet(QStringLiteral("#detailsHeader { background: %1; border-top-left-radius: 16px;"
                                             " border-top-right-radius: 16px; }")
                                  .arg(theme::css(kPeriodsBlue)));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(16, 14, 16, 14);
        auto* texts = new QVBoxLayout();
        texts->addWidget(periodsLabel(isolated(p.periodName), QStringLiteral("color: white; font-size: 17px; font-weight: bold;"), header));
        texts->addWidget(periodsLabel(periodDates(p), QStringLiteral("color: rgba(255,255,255,220);"), header));
        headerRow->addWidget(periodTile(p, header));
        headerRow->addLayout(texts, 1);
        headerRow->addWidget(statusChip(p, header), 0, Qt::AlignTop);
        column->addWidget(header);

        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Made without a parent; setWidget further down hands it to the scroll area, which then
        // owns it.
        auto* body = new QWidget;
        auto* sections = new QVBoxLayout(body);
        sections->setContentsMargins(16, 12, 16, 4);
        sections->setSpacing(12);
        // Adds a title and a bordered box with one line for each pair of label and value. It
        // captures by reference, which holds because it is called only while the constructor runs.
        const auto section = [&](const QString& title, const std::vector<std::pair<QString, QString>>& rows) {
            sections->addWidget(periodsLabel(title, QStringLiteral("font-weight: bold; font-size: 15px; color: #1E293B;"), body));
            auto* box = new QFrame(body);
            box->setObjectName(QStringLiteral("detailsSection"));
            box->setStyleSheet(QStringLiteral("#detailsSection { border: 1px solid #E2E8F0; border-radius: 10px; }"));
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(12, 8, 12, 8);
            for (const auto& [label, value] : rows) {
                auto* line = new QHBoxLayout();
                // A pair with an empty label gives its value the full width, as the notes use it.
                // The others get a label 140 wide, so the values start at the same place on each
                // line.
                if (!label.isEmpty()) {
                    auto* l = periodsLabel(label + QLatin1Char(':'), QStringLiteral("color: #64748B;"), box);
                    l->setFixedWidth(140);
                    line->addWidget(l);
                }
                auto* v = periodsLabel(value, QStringLiteral("color: #1E293B; font-weight: 600;"), box);
                v->setObjectName(QStringLiteral("value"));
                // Notes can be longer than the card is wide; without wrapping they would push the
                // body sideways.
                v->setWordWrap(true);
                line->addWidget(v, 1);
                lines->addLayout(line);
            }
            sections->addWidget(box);
        };
        section(s.financialSummary(), {{s.totalRevenue(), periodAmount(p.totalRevenue)},
                                       {s.totalExpenses(), periodAmount(p.totalExpenses)},
                                       {s.netIncome(), periodAmount(p.netIncome)}});
        section(s.balanceSheet(), {{s.totalAssets(), periodAmount(p.totalAssets)},
                                   {s.totalLiabilities(), periodAmount(p.totalLiabilities)},
                                   {s.totalEquity(), periodAmount(p.totalEquity)}});
        // Shown for the status "closed" alone, so a locked period has no such section. A missing
        // name or closing time reads as unknown, and closedAt is tested before it is read.
        if (p.status == QLatin1String("closed"))
            section(s.closingInformation(),
                    {{s.closedBy(), closedByName.isEmpty() ? s.unknown() : isolated(closedByName)},
                     {s.closedAt(), p.closedAt ? isolated(periodDay(*p.closedAt)) : s.unknown()},
                     {s.yearEnd(), p.isYearEnd ? CommonTexts::of(s).yes() : CommonTexts::of(s).no()}});
        // The notes are optional: both a missing and an empty text leave the section out.
        if (p.notes && !p.notes->isEmpty()) section(s.notes(), {{QString(), *p.notes}});
        sections->addStretch(1);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
        if (p.isOpen()) {
            auto* closeButton = new QPushButton(QStringLiteral("🔒  ") + s.closePeriod(), this);
            closeButton->setObjectName(QStringLiteral("closePeriod"));
            closeButton->setMinimumHeight(44);
            closeButton->setCursor(Qt::PointingHandCursor);
            closeButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                      " border-radius: 12px; font-weight: bold; margin: 0 16px; }")
                                           .arg(theme::css(kPeriodsRed)));
            column->addWidget(closeButton);
            // The card is finished first and the callback runs after it, so what the callback
            // opens does not come up while this card is still waiting for an answer. The callback
            // is captured by value, since the constructor's reference would not last until the
            // click.
            connect(closeButton, &QPushButton::clicked, this, [this, close] {
                done(true);
                close();
            });
        }
    }
};


}  // namespace

// The keys do three jobs: they are the chips' object names, the values of m_filter and, except for
// "all", the statuses filteredPeriods compares with. Their order is shared with the icons in the
// constructor, the labels in retranslate and the names in showState, so a new key needs its place
// in each.
const QStringList& PreviousFinancialPeriodsPage::filters()
{
    static const QStringList keys{QStringLiteral("all"), QStringLiteral("open"), QStringLiteral("closed"),
                                  QStringLiteral("locked")};
    return keys;
}

// Creates the widgets with their texts still empty, and reads nothing: the first read waits for
// showEvent. The ring and the list start without a parent and get one when they are placed in the
// layout and the scroll area.
PreviousFinancialPeriodsPage::PreviousFinancialPeriodsPage(ModalHost& modals, Reader reader, UserName userName,
                                                           ClosePeriod closePeriod, QWidget* parent)
    : QWidget(parent), m_modals(modals), m_reader(std::move(reader)), m_userName(std::move(userName)),
      m_closePeriod(std::move(closePeriod)), m_chips(new QButtonGroup(this)), m_stack(new QStackedWidget(this)),
      m_ring(new ProgressRing(40, 4, theme::kPrimary)), m_list(new QWidget)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("periodsHeader"));
    header->setStyleSheet(QStringLiteral("#periodsHeader { background: %1; border-radius: 14px; }").arg(theme::css(kPeriodsBlue)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 18, 14);
    auto* icon = periodsLabel(QStringLiteral("🕘"), QStringLiteral("font-size: 26px;"), header);
    auto* texts = new QVBoxLayout();
    m_title = periodsLabel({}, QStringLiteral("color: white; font-size: 19px; font-weight: bold;"), header);
    m_count = periodsLabel({}, QStringLiteral("color: rgba(255,255,255,220); font-size: 14px;"), header);
    m_count->setObjectName(QStringLiteral("count"));
    texts->addWidget(m_title);
    texts->addWidget(m_count);
    m_refresh = new QPushButton(QStringLiteral("⟳"), header);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFixedSize(40, 40);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,50); color: white; border: none;"
                                            " border-radius: 20px; font-size: 20px; padding: 0; min-width: 40px;"
                                            " max-width: 40px; }"));
    headerRow->addWidget(icon);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(header);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    const QStringList icons{QStringLiteral("☰"), QStringLiteral("🔓"), QStringLiteral("🔒"), QStringLiteral("🔒")};
    for (int i = 0; i < filters().size(); ++i) {
        const QString key = filters()[i];
        auto* chip = new QPushButton(this);
        chip->setObjectName(key);
        // The icon is kept on the chip so that retranslate can put the text together again from
        // the icon and a new label.
        chip->setProperty("icon", icons[i]);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(36);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: white; color: #64748B; border: 1px solid #CBD5E1; border-radius: 18px;"
            " padding: 4px 16px; } QPushButton:checked { background: %1; color: white; border-color: %1; }")
                                .arg(theme::css(kPeriodsBlue)));
        chip->setChecked(key == m_filter);
        m_chips->addButton(chip);
        chipRow->addWidget(chip);
        // clicked comes from the user only, so the setChecked in setFilter does not call it again.
        // The key is captured by value because it ends with this pass of the loop.
        connect(chip, &QPushButton::clicked, this, [this, key] { setFilter(key); });
    }
    m_chips->setExclusive(true);
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(m_ring, 0, Qt::AlignCenter);
    m_loadingText = periodsLabel({}, QStringLiteral("font-size: 15px; color: #64748B;"), loading);
    m_loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(m_loadingText);
    loadingColumn->addStretch(1);
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* calendar = periodsLabel(QStringLiteral("🗓"), QStringLiteral("font-size: 64px;"), empty);
    calendar->setAlignment(Qt::AlignCenter);
    m_emptyTitle = periodsLabel({}, QStringLiteral("font-size: 18px; font-weight: 600; color: #475569;"), empty);
    m_emptyLine = periodsLabel({}, QStringLiteral("font-size: 14px; color: #94A3B8;"), empty);
    for (QLabel* l : {m_emptyTitle, m_emptyLine}) l->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(calendar);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyLine);
    emptyColumn->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QVBoxLayout(m_list);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(10);
    // The list is at least as tall as its cards: the scroll area learns of cards that grew
    // once their texts took their fonts, and scrolls rather than squeezing them.
    m_cards->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(m_list);
    // showState picks these by number: 0 the ring, 1 the empty text, 2 the list. They have to be
    // added in this order.
    m_stack->addWidget(loading);
    m_stack->addWidget(empty);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    // Has to come last: it writes to the labels and chips made above, and it also fills the card
    // list and sets the stack.
    retranslate();
}

void PreviousFinancialPeriodsPage::retranslate()
{
    const PeriodTexts& s = PeriodTexts::of();
    m_title->setText(s.periodsTitle());
    m_count->setText(countText());
    m_refresh->setToolTip(s.refresh());
    const QStringList labels{s.filterAll(), s.filterOpen(), s.filterClosed(), s.filterLocked()};
    for (int i = 0; i < filters().size(); ++i)
        if (QPushButton* c = chip(filters()[i])) c->setText(c->property("icon").toString() + QLatin1Char(' ') + labels[i]);
    m_loadingText->setText(s.loadingPeriods());
    // Writes the empty texts again and leaves the state as it was. The cards are made anew below
    // because their texts are fixed when they are built.
    showState(m_shown);
    rebuildCards();
}

void PreviousFinancialPeriodsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show reads. load sets the flag too, so a load called before the page was ever
    // shown is not followed by a second one.
    if (m_started) return;
    m_started = true;
    load();
}

// Shows the ring, then reads in a later turn of the event loop, since the reader holds up this
// thread and the ring could not appear if it ran at once. Two quick calls lead to one read: the
// first finds its ticket stale and returns.
void PreviousFinancialPeriodsPage::load()
{
    m_started = true;
    showState(Shown::Loading);
    const LatestQuestion::Ticket ticket = m_reads.ask();
    QTimer::singleShot(0, this, [this, ticket] {
        if (!ticket.isCurrent()) return;
        try {
            std::vector<FinancialPeriod> read = m_reader();
            // Asked again after the read, in case a newer load was requested while the reader ran;
            // its answer is then the one to show.
            if (!ticket.isCurrent()) return;
            // Reached only when the reader has returned, so a read that throws leaves the earlier
            // periods in place.
            m_periods = std::move(read);
        } catch (const std::exception& e) {
            if (!ticket.isCurrent()) return;
            qWarning().noquote() << "[periods] periods read failed:" << e.what();
            // After a failed refresh the old cards come back with this message over them; after a
            // failed first read the list is empty and the empty text stands behind it.
            FloatingMessage::show(this, PeriodTexts::of().errorLoading(), FloatingMessage::Kind::Error);
        }
        m_count->setText(countText());
        rebuildCards();
        // The filtered list decides, not the whole one: three open periods under the filter
        // "closed" give the empty text, while the count above still says three.
        showState(filteredPeriods().empty() ? Shown::Empty : Shown::Periods);
    });
}

void PreviousFinancialPeriodsPage::setFilter(const QString& key)
{
    m_filter = key;
    // A key without a chip leaves the ticked chip as it is, though m_filter has changed.
    if (QPushButton* c = chip(key)) c->setChecked(true);
    rebuildCards();
    // During a load the ring stays up. The load ends by choosing the state itself, with the filter
    // that is set by then.
    if (m_shown != Shown::Loading) showState(filteredPeriods().empty() ? Shown::Empty : Shown::Periods);
}

// Returns copies in the order the reader gave them. "all" is not a status but the key that skips
// the comparison; any other key has to equal the status exactly.
std::vector<FinancialPeriod> PreviousFinancialPeriodsPage::filteredPeriods() const
{
    if (m_filter == QLatin1String("all")) return m_periods;
    std::vector<FinancialPeriod> out;
    for (const FinancialPeriod& p : m_periods)
        if (p.status == m_filter) out.push_back(p);
    return out;
}

QPushButton* PreviousFinancialPeriodsPage::chip(const QString& key) const
{
    // The cast holds because the constructor puts nothing but QPushButton objects into this group.
    for (QAbstractButton* c : m_chips->buttons())
        if (c->objectName() == key) return static_cast<QPushButton*>(c);
    return nullptr;
}

QWidget* PreviousFinancialPeriodsPage::card(int index) const
{
    // The layout ends with a stretch that has no widget. With three cards there are four items, so
    // index 3 gives null, just as -1 or 4 does.
    QLayoutItem* item = index >= 0 && index < m_cards->count() ? m_cards->itemAt(index) : nullptr;
    return item ? item->widget() : nullptr;
}

QString PreviousFinancialPeriodsPage::countText() const
{
    // Counts the periods read, whatever the filter hides.
    return PeriodTexts::of().periodsFound(static_cast<long long>(m_periods.size()));
}

QString PreviousFinancialPeriodsPage::emptyText() const { return m_emptyTitle->text() + QLatin1Char('\n') + m_emptyLine->text(); }

// Sets the empty texts at each call, also when another page is shown, so they are right for the
// current filter and language once the empty page comes up.
void PreviousFinancialPeriodsPage::showState(Shown shown)
{
    m_shown = shown;
    const PeriodTexts& s = PeriodTexts::of();
    m_emptyTitle->setText(s.noPeriods());
    if (m_filter == QLatin1String("all")) {
        m_emptyLine->setText(s.noPeriodsYet());
    } else {
        // A filter that is not among the keys gives -1, raised to 0, so the line is written with
        // the first name. "closed" gives 2 and so the third name.
        const int at = std::max<int>(0, int(filters().indexOf(m_filter)));
        const QStringList names{s.filterAll(), s.filterOpen(), s.filterClosed(), s.filterLocked()};
        m_emptyLine->setText(s.noFilteredFormat().arg(names.value(at).toLower()));
    }
    m_stack->setCurrentIndex(shown == Shown::Loading ? 0 : shown == Shown::Empty ? 1 : 2);
}

void PreviousFinancialPeriodsPage::rebuildCards()
{
    // Takes out the cards and the closing stretch alike. A layout item does not own its widget, so
    // both are deleted; for the stretch the widget is null and deleting it does nothing.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const PeriodTexts& s = PeriodTexts::of();
    // Goes over a temporary list that is gone after the loop, so nothing made here may keep a
    // reference to p.
    for (const FinancialPeriod& p : filteredPeriods()) {
        auto* card = new PeriodCardButton(kPeriodsBlue, m_list);
        auto* column = new QVBoxLayout(card);
        // A button keeps the small least size of its own look; the card's least size is
        // what its layout holds, or a long list squeezes every card to a sliver.
        column->setSizeConstraint(QLayout::SetMinimumSize);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(10);
        auto* top = new QHBoxLayout();
        auto* texts = new QVBoxLayout();
        auto* name = periodsLabel(isolated(p.periodName), QStringLiteral("font-size: 16px; font-weight: bold; color: #1E293B;"), card);
        name->setObjectName(QStringLiteral("title"));
        labelAtReadingSide(name);
        texts->addWidget(name);
        texts->addWidget(periodsLabel(periodDates(p), QStringLiteral("font-size: 13px; color: #64748B;"), card));
        top->addWidget(periodTile(p, card));
        top->addLayout(texts, 1);
        top->addWidget(statusChip(p, card), 0, Qt::AlignTop);
        column->addLayout(top);

        auto* figures = new QFrame(card);
        figures->setObjectName(QStringLiteral("figures"));
        figures->setStyleSheet(QStringLiteral("#figures { background: #F8FAFC; border-radius: 10px; }"));
        auto* metrics = new QHBoxLayout(figures);
        metrics->setContentsMargins(12, 8, 12, 8);
        // Adds a label at one end and the amount with its currency at the other. The id becomes
        // the amount's object name, which tells the two figures of a card apart.
        const auto metric = [&](const QString& icon, const QString& label, double value, const QColor& colour, const char* id) {
            auto* box = new QHBoxLayout();
            box->addWidget(periodsLabel(icon + QLatin1Char(' ') + label, QStringLiteral("color: #64748B;"), figures));
            box->addStretch(1);
            auto* amount = periodsLabel(periodAmount(value), QStringLiteral("font-weight: bold; color: %1;").arg(theme::css(colour)),
                                        figures);
            amount->setObjectName(QString::fromLatin1(id));
            box->addWidget(amount);
            box->addWidget(new CurrencyText(colour, 12, QFont::Bold, figures));
            // Both figures get the same stretch and so share the width evenly, with the thin rule
            // between them.
            metrics->addLayout(box, 1);
        };
        metric(QStringLiteral("↗"), s.revenue(), p.totalRevenue, kPeriodsGreen, "revenue");
        auto* rule = new QFrame(figures);
        rule->setFrameShape(QFrame::VLine);
        rule->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
        metrics->addWidget(rule);
        metric(QStringLiteral("↘"), s.expenses(), p.totalExpenses, kPeriodsRed, "expenses");
        column->addWidget(figures);
        // The net income gets its band only when isClosed says so; other cards show revenue and
        // expenses alone.
        if (p.isClosed()) column->addWidget(netBand(p, card));
        if (p.isYearEnd) {
            auto* badge = periodsLabel(QStringLiteral("★ ") + s.yearEndPeriod(),
                                       QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 3px 10px;"
                                                      " font-weight: 600;")
                                           .arg(theme::css(kPeriodsPurple)),
                                       card);
            badge->setObjectName(QStringLiteral("yearEndBadge"));
            // The alignment keeps the badge as wide as its text, at the side where reading starts;
            // without it the column would stretch it over the card.
            column->addWidget(badge, 0, Qt::AlignLeading);
        }
        // The period is copied into the click handler, so a card still opens the figures it shows.
        connect(card, &QPushButton::clicked, this, [this, p] { showDetails(p); });
        m_cards->addWidget(card);
    }
    // Takes up the spare height, so that one or two cards stay at the top and are not spread over
    // the page.
    m_cards->addStretch(1);
}

DialogCard* PreviousFinancialPeriodsPage::showDetails(const FinancialPeriod& period)
{
    // Who closed it, by name; an id no user carries (or "system") as stored.
    QString closedBy;
    if (period.closedBy && !period.closedBy->isEmpty()) {
        // The name lookup may be left out when the page is made. Then, as with an empty name, the
        // stored id is shown; a period without an id passes an empty text, which the card writes
        // as unknown.
        closedBy = m_userName ? m_userName(*period.closedBy) : QString();
        if (closedBy.isEmpty()) closedBy = *period.closedBy;
    }
    // The card stays up after this call returns, so its callback holds a copy of the period and
    // not the caller's reference. Without a closing callback the button only finishes the card.
    auto* dialog = new PeriodDetails(period, closedBy, [this, period] {
        if (m_closePeriod) m_closePeriod(period);
    });
    m_modals.open(dialog);
    return dialog;
}

}  // namespace korval
