/*
 * Shows work orders as cards, narrowed by a row of status chips. The first show or a chosen chip
 * calls load(), which puts up the ring, waits for the event loop, calls the injected reader and
 * then shows cards, an empty message or a failure message. Each load takes a ticket, and an answer
 * whose ticket is no longer current is dropped. m_orders keeps the last answer, so a language
 * change can redraw the cards without reading again.
 */
#include "korval_pos/screens/finance/production_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/production/real_number_text.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// Cancelled orders and statuses not named here share the grey at the end.
QColor productionScreenStatusColour(const QString& status)
{
    if (status == QLatin1String("open")) return {0x1E, 0x88, 0xE5};
    if (status == QLatin1String("in_progress")) return {0xFB, 0x8C, 0x00};
    if (status == QLatin1String("completed")) return {0x43, 0xA0, 0x47};
    return {0x9E, 0x9E, 0x9E};
}

QWidget* productionScreenCard(const WorkOrder& order, QWidget* parent)
{
    auto* card = new QFrame(parent);
    // The name ties the style rule to this frame. Without the selector the border and background
    // would also reach the labels inside, since style sheets cascade to children.
    card->setObjectName(QStringLiteral("workOrderCard"));
    card->setStyleSheet(QStringLiteral("#workOrderCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 16, 10);
    auto* texts = new QVBoxLayout();
    // An empty text counts as missing: the serial number is tried first, then the id, then "?". An
    // order with an empty serial number and the id "W7" is headed "W7".
    const QString title = order.serialNo && !order.serialNo->isEmpty() ? *order.serialNo
                          : order.id && !order.id->isEmpty()           ? *order.id
                                                                       : QStringLiteral("?");
    auto* heading = new QLabel(isolated(title), card);
    heading->setObjectName(QStringLiteral("title"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    // The three texts go into one arg() call, which fills the places in a single pass. With
    // chained calls, a "%2" inside an item id would be taken for a place to fill.
    auto* line = new QLabel(isolated(ProductionScreenTexts::of().workOrderLineFormat().arg(
                                order.itemId, realNumberText(order.qtyCompleted),
                                realNumberText(order.qtyOrdered))),
                            card);
    line->setObjectName(QStringLiteral("subtitle"));
    line->setStyleSheet(QStringLiteral("color: #616161;"));
    // Latin in both languages: on an Arabic screen they would hug the status chip.
    labelAtReadingSide(heading);
    labelAtReadingSide(line);
    texts->addWidget(heading);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    const QColor colour = productionScreenStatusColour(order.status);
    auto* chip = new QLabel(ProductionScreen::statusLabel(order.status), card);
    chip->setObjectName(QStringLiteral("status"));
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 4px 12px;"
                                       " font-weight: 600; }")
                            .arg(theme::css(colour), theme::css(colour, 0.15)));
    row->addWidget(chip);
    return card;
}

}  // namespace

// Sets the order of the chips. "all" is not a status of an order; load() turns it into a query
// without a status.
const QStringList& ProductionScreen::statuses()
{
    static const QStringList all{QStringLiteral("all"), QStringLiteral("open"), QStringLiteral("in_progress"),
                                 QStringLiteral("completed"), QStringLiteral("cancelled")};
    return all;
}

// A status not known here is returned as it stands, so a card still shows something for it.
QString ProductionScreen::statusLabel(const QString& status)
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    if (status == QLatin1String("all")) return s.statusAll();
    if (status == QLatin1String("open")) return s.statusOpen();
    if (status == QLatin1String("in_progress")) return s.statusInProgress();
    if (status == QLatin1String("completed")) return s.statusCompleted();
    if (status == QLatin1String("cancelled")) return s.statusCancelled();
    return status;
}

// The ring, the message and the list are created without a parent; the layout, the stack and the
// scroll area they are put into adopt them.
ProductionScreen::ProductionScreen(Reader reader, QWidget* parent)
    : QWidget(parent), m_reader(std::move(reader)), m_chips(new QButtonGroup(this)), m_stack(new QStackedWidget(this)),
      m_ring(new ProgressRing(40, 4, theme::kPrimary)), m_message(new QLabel), m_list(new QWidget)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    for (const QString& status : statuses()) {
        auto* chip = new QPushButton(this);
        // The object name carries the status code. chip() finds the button by it and retranslate()
        // derives the label from it, so it must not be changed for styling.
        chip->setObjectName(status);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(36);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: white; color: #455A64; border: 1px solid #CFD8DC; border-radius: 18px;"
            " padding: 4px 16px; } QPushButton:checked { background: %1; color: white; border-color: %1; }")
                                .arg(theme::css(theme::kPrimary)));
        chip->setChecked(status == m_filter);
        m_chips->addButton(chip);
        chipRow->addWidget(chip);
        // Connected to clicked, which setChecked() does not emit. setFilter() can therefore check
        // the chip itself without being called again.
        connect(chip, &QPushButton::clicked, this, [this, status] { setFilter(status); });
    }
    m_chips->setExclusive(true);
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    auto* ringPage = new QWidget;
    auto* ringBox = new QVBoxLayout(ringPage);
    ringBox->addWidget(m_ring, 0, Qt::AlignCenter);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QVBoxLayout(m_list);
    m_cards->setSpacing(8);
    m_cards->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    // The order of these three calls fixes the page numbers that showState() uses: 0 for the ring,
    // 1 for the message, 2 for the cards.
    m_stack->addWidget(ringPage);
    m_stack->addWidget(m_message);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    // The chips have no text until this call, which also brings up the page for the initial state.
    retranslate();
}

// Showing the current state again renews the message in the new language. Cards are rebuilt just
// while they are on view; in the loading state the read to come rebuilds them anyway.
void ProductionScreen::retranslate()
{
    for (QAbstractButton* chip : m_chips->buttons()) chip->setText(statusLabel(chip->objectName()));
    showState(m_shown);
    if (m_shown == Shown::Orders) rebuildCards();
}

QPushButton* ProductionScreen::chip(const QString& status) const
{
    // The cast holds because the constructor puts nothing but QPushButtons into the group. An
    // unknown status gives null.
    for (QAbstractButton* chip : m_chips->buttons())
        if (chip->objectName() == status) return static_cast<QPushButton*>(chip);
    return nullptr;
}

// The layout ends with a stretch, which has no widget. With 2 orders, rows 0 and 1 give cards, row
// 2 meets the stretch and gives null, and row 3 is out of range and gives null too.
QWidget* ProductionScreen::card(int row) const
{
    QLayoutItem* item = row >= 0 && row < m_cards->count() ? m_cards->itemAt(row) : nullptr;
    return item ? item->widget() : nullptr;
}

// The label keeps its last text while another page is shown, so the text counts only when the
// message page is the current one.
QString ProductionScreen::message() const { return m_stack->currentWidget() == m_message ? m_message->text() : QString(); }

void ProductionScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Skipped if setFilter() was called before the first show, as that has already started a read.
    if (!m_started) {
        m_started = true;
        load();
    }
}

void ProductionScreen::setFilter(const QString& status)
{
    m_filter = status;
    // A click has already checked its chip; this line serves calls made from code.
    if (QPushButton* c = chip(status)) c->setChecked(true);
    m_started = true;
    load();
}

void ProductionScreen::load()
{
    showState(Shown::Loading);
    // The read runs once the chip's click is over; a newer chip meanwhile makes it moot.
    const LatestQuestion::Ticket ticket = m_reads.ask();
    // With this as the context object, the pending call is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, [this, ticket] {
        if (!ticket.isCurrent()) return;
        // Read when the call runs, not when it was queued. "all" becomes no status, and other
        // values are passed on unchanged.
        const std::optional<QString> status =
            m_filter == QLatin1String("all") ? std::nullopt : std::optional<QString>(m_filter);
        try {
            std::vector<WorkOrder> orders = m_reader(status);
            // Asked again because the reader is a callback from outside, and a newer load() may
            // have begun before it returned.
            if (!ticket.isCurrent()) return;
            m_orders = std::move(orders);
            // The cards are replaced before the page is switched, so the previous filter's orders
            // do not appear for a moment.
            rebuildCards();
            showState(m_orders.empty() ? Shown::Empty : Shown::Orders);
        } catch (const std::exception& e) {
            if (!ticket.isCurrent()) return;
            qWarning().noquote() << "[production] work orders read failed:" << e.what();
            // After a failure the old orders are dropped, so that card() does not hand out results
            // of an earlier filter behind the error message.
            m_orders.clear();
            rebuildCards();
            showState(Shown::Failed);
        }
    });
}

void ProductionScreen::showState(Shown shown)
{
    // Remembered so that retranslate() can show the same state again.
    m_shown = shown;
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    switch (shown) {
    case Shown::Loading: m_stack->setCurrentIndex(0); break;
    case Shown::Empty:
    case Shown::Failed:
        // Empty and failed share one label; the text and the colour tell them apart.
        m_message->setText(shown == Shown::Empty ? s.noWorkOrders() : KitTexts::of(s).listLoadFailed());
        m_message->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;")
                                     .arg(shown == Shown::Empty ? QStringLiteral("#757575") : theme::css(theme::kError)));
        m_stack->setCurrentIndex(1);
        break;
    case Shown::Orders: m_stack->setCurrentIndex(2); break;
    }
}

void ProductionScreen::rebuildCards()
{
    // A layout item does not own its widget, so both are deleted. The stretch goes as well; its
    // widget is null, and deleting null does nothing.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const WorkOrder& order : m_orders) m_cards->addWidget(productionScreenCard(order, m_list));
    // Takes up the spare height so that a few cards stay at the top. It is added anew on each
    // rebuild because the loop above removed it.
    m_cards->addStretch(1);
}

}  // namespace korval
