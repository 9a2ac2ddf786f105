/*
 * Shows the stored quotes of one kind as pages of cards and lets the user pick, view or delete
 * one. The records come from virtual calls answered by a derived class and land in m_all; filter
 * copies the matching ones to m_shown, and rebuild turns one page of m_shown into cards. A change
 * of list, page or loading state takes effect on screen through rebuild, which also chooses
 * between ring, empty state and cards. Picking closes the dialog with the entry's record, while a
 * deletion leaves both lists alone until erase has succeeded.
 */
#include "korval_pos/widgets/buy/stored_quote_list_dialog.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/currency_sign.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace korval {

namespace {

// A card that picks its record when pressed anywhere but on its buttons.
class QuoteCard : public QFrame {
public:
    QuoteCard(std::function<void()> onPick, QWidget* parent) : QFrame(parent), m_onPick(std::move(onPick))
    {
        // The style sheet set in makeCard selects by this name, which keeps the card's border and
        // background off its child widgets.
        setObjectName(QStringLiteral("quoteCard"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Kept here: a press left unaccepted travels up to the modal backdrop, which takes
    // it for a click outside and closes the list.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            QFrame::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        // A press dragged off the card and released elsewhere picks nothing. The timer has the
        // card as its context, so a card deleted before it fires drops the pick.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPick) {
            // Picking closes the dialog, which takes this card with it: not from inside
            // the card's own event.
            QTimer::singleShot(0, this, m_onPick);
        }
    }

private:
    std::function<void()> m_onPick;
};

// A flat button showing a glyph as its text. The disabled colour matters for the page arrows,
// which rebuild greys out at the first and last page.
QToolButton* iconButton(const QString& glyph, const QColor& colour, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; padding: 2px 6px; }"
                                    "QToolButton:hover { background: %2; border-radius: 6px; }"
                                    "QToolButton:disabled { color: #BDBDBD; }")
                         .arg(theme::css(colour), theme::css(colour, 0.12)));
    return b;
}


}  // namespace

StoredQuoteListDialog::StoredQuoteListDialog(const Kind& kind, AppProvider& app, ModalHost& modals,
                                             PrintService& printing, QWidget* parent)
    : DialogCard(parent), m_app(app), m_modals(modals), m_printing(printing), m_kind(kind)
{
    setObjectName(m_kind.objectName);
    theme::styleAsCard(this, 12);
    setMinimumSize(560, 420);
    setMaximumSize(800, 600);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    // headerBand fills in m_title and m_close, so it has to run before the connections and
    // retranslate below, which use both.
    column->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("☰")}, m_title, m_close));

    m_search = new AppSearchField(QString(), [this](const QString& text) { filter(text); }, QStringLiteral("⌕"), 44, this);
    m_search->setObjectName(QStringLiteral("quoteSearch"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 12, 16, 8);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_stack = new QStackedWidget(this);
    m_ring = new QWidget(m_stack);
    auto* ringColumn = new QVBoxLayout(m_ring);
    ringColumn->addWidget(new ProgressRing(36, 3, theme::kPrimary, m_ring), 0, Qt::AlignCenter);
    m_empty = new ListEmptyState(QStringLiteral("🗎"), QString(), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cardsHolder = new QWidget(scroll);
    m_cards = new QVBoxLayout(m_cardsHolder);
    m_cards->setContentsMargins(16, 4, 16, 4);
    m_cards->setSpacing(8);
    scroll->setWidget(m_cardsHolder);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches background filling on for the widget it takes, so switching
    // it off only works after that call.
    m_cardsHolder->setAutoFillBackground(false);
    // The order of the pages counts: rebuild finds the ring and the empty state by pointer but the
    // card list by index 2.
    m_stack->addWidget(m_ring);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    m_pager = new QWidget(this);
    auto* pagerRow = new QHBoxLayout(m_pager);
    pagerRow->setContentsMargins(16, 8, 16, 0);
    // Arrows point the way the pages turn in the reading direction.
    m_previous = iconButton(QStringLiteral("‹"), theme::kPrimary, m_pager);
    m_next = iconButton(QStringLiteral("›"), theme::kPrimary, m_pager);
    m_previous->setObjectName(QStringLiteral("quotePrevious"));
    m_next->setObjectName(QStringLiteral("quoteNext"));
    m_pageLabel = new QLabel(m_pager);
    m_pageLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    pagerRow->addStretch(1);
    pagerRow->addWidget(m_previous);
    pagerRow->addWidget(m_pageLabel);
    pagerRow->addWidget(m_next);
    pagerRow->addStretch(1);
    column->addWidget(m_pager);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    // Both arrows may ask for a page that does not exist; setPage ignores such a request.
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    // Nothing called from here may reach readAll or the other pure virtuals, since the derived
    // part does not exist yet while this constructor runs. That is why reading waits for
    // showEvent.
    retranslate();
    rebuild();
}

QSize StoredQuoteListDialog::sizeHint() const { return QSize(720, 600); }

// The texts that differ between kinds are member function pointers in m_kind, called on the
// current BuyTexts. The rebuild at the end remakes the cards, whose tooltip and amount also depend
// on the language.
void StoredQuoteListDialog::retranslate()
{
    const BuyTexts& s = BuyTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    m_title->setText((s.*m_kind.title)());
    m_search->setHint(kit.searchHint() + QStringLiteral("..."));
    m_empty->setMessage((s.*m_kind.noneFound)());
    rebuild();
}

void StoredQuoteListDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // Showing the dialog again after it was hidden does not read the store a second time; page,
    // search and lists stay as they were.
    if (m_loaded) return;
    m_loaded = true;
    // After the first frame: the dialog is up, with its ring, while the store is read.
    m_loading = true;
    rebuild();
    // With the dialog as context, the read is dropped if the dialog is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, &StoredQuoteListDialog::load);
}

void StoredQuoteListDialog::load()
{
    // Set here as well, so that a load called directly before the first show is not repeated by
    // showEvent.
    m_loaded = true;
    m_loading = true;
    rebuild();
    bool failed = false;
    try {
        // m_all changes only after readAll has returned. If it throws, both lists and the page
        // keep their earlier contents: empty on a first read, the previous records on a later one.
        m_all = readAll();
        m_shown = m_all;
        m_page = 0;
    } catch (const std::exception& e) {
        // The empty state says there is nothing to pick; the message says why.
        logLine(QStringLiteral("[%1] not read: %2").arg(objectName(), QString::fromUtf8(e.what())));
        failed = true;
    }
    // Cleared on success and failure alike, and before the rebuild below, which would otherwise
    // keep showing the ring.
    m_loading = false;
    if (failed) showError(KitTexts::of().listLoadFailed());
    // A search text may already be in the field when the read ends, and m_shown has just been
    // reset to everything. filter applies the text again and does the rebuild itself.
    if (!m_search->text().isEmpty()) return filter(m_search->text());
    rebuild();
}

// Starts from m_all each time, so shortening the text brings entries back, and the order of m_all
// is kept. Any change of text returns to the first page.
void StoredQuoteListDialog::filter(const QString& text)
{
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        // Matches anywhere in the number or party name, ignoring case. The text is not trimmed:
        // "12 " with a trailing space does not find number "A-12". An entry without a party can
        // match by number only.
        const QString q = text.toLower();
        m_shown.clear();
        for (const Entry& e : m_all)
            if (e.number.toLower().contains(q) || (e.party && e.party->toLower().contains(q))) m_shown.push_back(e);
    }
    m_page = 0;
    rebuild();
}

// Rounds up: 10 entries give (10 + 9) / 10 = 1 page, 11 give 20 / 10 = 2, and none give 9 / 10 =
// 0.
int StoredQuoteListDialog::totalPages() const { return static_cast<int>((m_shown.size() + kPageSize - 1) / kPageSize); }

void StoredQuoteListDialog::setPage(int page)
{
    // With nothing shown there are 0 pages, so even page 0 is refused here.
    if (page < 0 || page >= totalPages()) return;
    m_page = page;
    rebuild();
}

QString StoredQuoteListDialog::pageText() const { return m_pageLabel->text(); }
QString StoredQuoteListDialog::emptyText() const { return m_empty->message(); }

std::vector<QWidget*> StoredQuoteListDialog::cards() const
{
    // The layout also holds the stretch added by rebuild, which has no widget and is skipped.
    std::vector<QWidget*> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* w = m_cards->itemAt(i)->widget()) out.push_back(w);
    return out;
}

// Throws the cards away and makes those of the current page anew, so it can be called after any
// change of state and as often as needed.
void StoredQuoteListDialog::rebuild()
{
    // takeAt hands the layout item over, so it is deleted here; the card is a separate object.
    // deleteLater lets a card finish an event it is still handling.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const int pages = totalPages();
    // A deletion that empties the last page shows the page before it.
    if (m_page >= pages) m_page = std::max(0, pages - 1);
    if (m_loading) {
        m_stack->setCurrentWidget(m_ring);
    } else if (m_shown.empty()) {
        m_stack->setCurrentWidget(m_empty);
    } else {
        // Example: 23 entries on m_page 2 give from = 20 and to = min(30, 23) = 23, so three
        // cards. The clamping above keeps from within the list.
        const std::size_t from = static_cast<std::size_t>(m_page) * kPageSize;
        const std::size_t to = std::min(from + kPageSize, m_shown.size());
        for (std::size_t i = from; i < to; ++i) m_cards->addWidget(makeCard(m_shown[i]));
        // Keeps the cards of a short page at the top instead of spreading them over the height.
        m_cards->addStretch(1);
        m_stack->setCurrentIndex(2);
    }
    m_pager->setVisible(!m_loading && pages > 1);
    m_previous->setEnabled(m_page >= 1);
    m_next->setEnabled(m_page < pages - 1);
    m_pageLabel->setText(QString::number(m_page + 1) + QStringLiteral(" / ") + QString::number(pages));
}

QWidget* StoredQuoteListDialog::makeCard(const Entry& entry)
{
    // The card and its buttons each capture their own copy of the entry, because m_shown can be
    // refilled or shortened while a card still exists.
    auto* card = new QuoteCard([this, entry] { pick(entry); }, m_cardsHolder);
    card->setStyleSheet(QStringLiteral("#quoteCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"
                                       "#quoteCard:hover { border-color: %1; }")
                            .arg(theme::css(theme::kPrimary)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    auto* icon = new QLabel(QStringLiteral("🗎"), card);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 20px; color: %1; background: %2; border-radius: 8px;")
                            .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.1)));
    row->addWidget(icon);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto* number = new QLabel(entry.number, card);
    number->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; border: none;"));
    middle->addWidget(number);
    // Without a party the line is left out, so the date moves up directly under the number.
    if (entry.party) {
        auto* party = new QLabel(*entry.party, card);
        party->setStyleSheet(QStringLiteral("color: #424242; border: none;"));
        middle->addWidget(party);
    }
    auto* date = new QLabel(entry.createdAt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), card);
    date->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; border: none;"));
    middle->addWidget(date);
    row->addLayout(middle, 1);

    auto* end = new QVBoxLayout;
    end->setSpacing(2);
    auto* total = new QLabel(isolated(DoubleActions::formatCurrency(entry.total), !CommonTexts::of().isEnglish()), card);
    total->setObjectName(QStringLiteral("quoteTotal"));
    total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: %1; border: none;")
                             .arg(theme::css(theme::kPrimary)));
    end->addWidget(total);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QToolButton* view = iconButton(QStringLiteral("👁"), theme::kPrimary, card);
    view->setObjectName(QStringLiteral("view") + m_kind.stem);
    view->setToolTip(BuyTexts::of().quotePrintReceipt());
    QToolButton* bin = iconButton(QStringLiteral("🗑"), theme::kError, card);
    bin->setObjectName(QStringLiteral("delete") + m_kind.stem);
    buttons->addWidget(view);
    buttons->addWidget(bin);
    end->addLayout(buttons);
    row->addLayout(end);

    // The local button hides the method of the same name, hence this->view. The buttons take their
    // own clicks, so using one does not pick the card.
    connect(view, &QToolButton::clicked, this, [this, entry] { this->view(entry); });
    connect(bin, &QToolButton::clicked, this, [this, entry] { remove(entry); });
    return card;
}

void StoredQuoteListDialog::pick(const Entry& entry)
{
    // The pick arrives through a timer, so the dialog may already be closing by then; a second
    // pick must not finish it again.
    if (isClosing()) return;
    done(entry.record);
}

void StoredQuoteListDialog::showError(const QString& text)
{
    if (!isClosing()) FloatingMessage::show(this, text, FloatingMessage::Kind::Error);
}

// The document is written before the preview opens. If the device record is missing or the writer
// throws, no view appears, `closed` is not run, and the caller has to catch the exception.
ViewInvoice* StoredQuoteListDialog::openDocument(ModalHost& modals, AppProvider& app, PrintService& printing,
                                                 const Writer& write, std::function<void()> closed)
{
    const std::optional<Device>& shop = app.device();
    if (!shop) throw std::runtime_error("the device record is missing");
    const QString path = write(kCurrencySign, *shop, pdf::bundledFont(pdf::BundledFont::Regular), app.logo());
    return openPrintPreview(modals, app, printing, path, std::move(closed));
}

void StoredQuoteListDialog::view(const Entry& shown)
{
    try {
        // A copy, since it may be replaced by a fresh read. An entry without lines but with an id
        // is read again; if the record is gone by then, nothing opens. Without an id the record is
        // shown as it is.
        std::optional<Entry> entry = shown;
        if (!entry->hasLines && entry->id) entry = readOne(*entry->id);
        if (!entry || isClosing()) return;
        showDocumentOf(entry->record);
    } catch (const std::exception& e) {
        showError(CommonTexts::of().errorPrefix() + QString::fromUtf8(e.what()));
    }
}

void StoredQuoteListDialog::remove(const Entry& entry)
{
    const BuyTexts& s = BuyTexts::of();
    const QString title = (s.*m_kind.deleteTitle)();
    const QString question = title + QLatin1Char(' ') + isolated(entry.number, !s.isEnglish()) + QLatin1Char('?');
    // The answer comes after this method has returned, and the dialog may be gone by then; the
    // guarded pointer turns null in that case. The id is copied for the same reason, as the card's
    // entry may not last.
    const QPointer<StoredQuoteListDialog> self(this);
    m_modals.open(new ConfirmDialog(title, question, s.deleteLabel()), [self, id = entry.id](const QVariant& answer) {
        if (!self || !answer.toBool() || !id) return;
        self->removeConfirmed(*id);
    });
}

// `id` must not refer to an entry of m_all or m_shown, because erase_if moves entries about while
// still comparing with it. The caller passes the copy held by its lambda.
void StoredQuoteListDialog::removeConfirmed(const QString& id)
{
    const std::optional<User>& actor = m_app.user();
    // Without a signed-in user erase is not called at all, and the refusal names the role of this
    // kind.
    if (!actor) return showError(refusalText(Refusal{RefusalCode::MissingRole, {m_kind.role}}));
    // Gathers the text of a refusal or an exception, so that both end in one message and leave the
    // lists untouched.
    QString failure;
    try {
        const Outcome<Done> removed = erase(*actor, id);
        if (!removed) failure = refusalText(removed.refusal());
    } catch (const std::exception& e) {
        failure = CommonTexts::of().errorPrefix() + QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) return showError(failure);
    // An entry without an id compares unequal to any id and is kept.
    const auto gone = [&id](const Entry& e) { return e.id == id; };
    // Removed from both lists: from m_shown for the current view, from m_all so that the next
    // filter does not bring it back. Nothing is read again, so the search stays in force.
    std::erase_if(m_all, gone);
    std::erase_if(m_shown, gone);
    rebuild();
    if (!isClosing()) FloatingMessage::show(this, (BuyTexts::of().*m_kind.deleted)(), FloatingMessage::Kind::Success);
}

}  // namespace korval
