/*
 * Lists the saved price previews as cards, with search and pages, and lets the user pick, view or
 * delete one. The first show puts up a ring and queues the read; loadPreviews fills m_all,
 * filterPreviews derives m_shown from it, and rebuild draws the page m_page of m_shown. The cards
 * are a throwaway picture of that state, so a change to it has to be followed by rebuild. Picking
 * closes the dialog with the preview as its result, which ask unpacks for the caller, while
 * viewing and deleting open further dialogs on the same modal host.
 */
#include "korval_pos/widgets/buy/price_preview_list_dialog.h"

#include "korval_pos/l10n/bidi_isolate.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/services/printing/document_printer.h"
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"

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

// A card that picks its preview when pressed anywhere but on its buttons.
class PreviewCard : public QFrame {
public:
    PreviewCard(std::function<void()> onPick, QWidget* parent) : QFrame(parent), m_onPick(std::move(onPick))
    {
        // makeCard's style sheet selects by this name, so the border and hover rules reach the
        // card and not the labels inside it.
        setObjectName(QStringLiteral("previewCard"));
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
        // A press that is dragged off the card and released outside it picks nothing. The timer is
        // tied to the card, so a pick still queued when the card is destroyed is dropped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPick) {
            // Picking closes the dialog, which takes this card with it: not from inside
            // the card's own event.
            QTimer::singleShot(0, this, m_onPick);
        }
    }

private:
    std::function<void()> m_onPick;
};

// The hover background is the same colour at 12 percent opacity. The disabled rule is needed
// because the explicit colour would otherwise also apply to a disabled button, and the page arrows
// would look usable at either end of the list.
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

// Goes to the printed document; the totals on the cards do not use it.
const QString kCurrency = QStringLiteral("ج.س");

}  // namespace

// Builds the widgets without reading the store, which waits for the first show. The app, the modal
// host and the printer program are kept by reference and must outlive the dialog.
PricePreviewListDialog::PricePreviewListDialog(AppProvider& app, ModalHost& modals, PrinterProgram& program,
                                               QWidget* parent)
    : DialogCard(parent), m_app(app), m_modals(modals), m_program(program)
{
    setObjectName(QStringLiteral("pricePreviewListDialog"));
    theme::styleAsCard(this, 12);
    setMinimumSize(560, 420);
    setMaximumSize(800, 600);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    // Supplies the title label and the close button, so it has to come before the connections and
    // retranslate below, which use them.
    column->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("☰")}, m_title, m_close));

    m_search = new AppSearchField(QString(), [this](const QString& text) { filterPreviews(text); }, QStringLiteral("⌕"),
                                  44, this);
    m_search->setObjectName(QStringLiteral("previewSearch"));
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
    // Must follow setWidget, which turns the background fill on for the widget it is given. Set
    // earlier, this would be undone and the holder would paint over the card's own background.
    m_cardsHolder->setAutoFillBackground(false);
    // The order matters: rebuild selects the scroll area by its index, 2, as no member points to
    // it. A page inserted before it would break that.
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
    m_previous->setObjectName(QStringLiteral("previewPrevious"));
    m_next->setObjectName(QStringLiteral("previewNext"));
    m_pageLabel = new QLabel(m_pager);
    m_pageLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    pagerRow->addStretch(1);
    pagerRow->addWidget(m_previous);
    pagerRow->addWidget(m_pageLabel);
    pagerRow->addWidget(m_next);
    pagerRow->addStretch(1);
    column->addWidget(m_pager);

    // Closes without a preview in the result, unlike pick.
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    // The widgets have to exist by now, since retranslate writes to the title, the search field
    // and the empty state and then draws the list.
    retranslate();
    rebuild();
}

PricePreviewListDialog* PricePreviewListDialog::ask(ModalHost& modals, AppProvider& app, PrinterProgram& program,
                                                    std::function<void(std::optional<PricePreview>)> answer)
{
    auto* dialog = new PricePreviewListDialog(app, modals, program);
    // Runs on every close the host reports, with or without a pick, so the caller has to handle an
    // empty optional.
    modals.open(dialog, [answer = std::move(answer)](const QVariant& result) {
        answer(PricePreviewSaveDialog::previewOf(result));
    });
    return dialog;
}

QSize PricePreviewListDialog::sizeHint() const { return QSize(720, 600); }

void PricePreviewListDialog::retranslate()
{
    const S& s = S::of();
    m_title->setText(s.previewListTitle());
    m_search->setHint(s.searchHint() + QStringLiteral("..."));
    m_empty->setMessage(s.previewNoneFound());
    // Cards take their tooltip and the direction of the total from the language at the time they
    // are made, so they are made anew.
    rebuild();
}

void PricePreviewListDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // A widget can be shown more than once; later shows keep the list, the page and the search as
    // they are.
    if (m_loaded) return;
    m_loaded = true;
    // After the first frame: the dialog is up, with its ring, while the store is read.
    m_loading = true;
    rebuild();
    QTimer::singleShot(0, this, &PricePreviewListDialog::loadPreviews);
}

void PricePreviewListDialog::loadPreviews()
{
    // Set here too, so that a direct call before the first show is not followed by a second read.
    m_loaded = true;
    m_loading = true;
    rebuild();
    try {
        // The read blocks the interface until it returns. If it throws, none of the three
        // assignments is made: a first load stays empty and a repeated one keeps its former list.
        m_all = m_app.database().pricePreviewHelper->findPreviews();
        m_shown = m_all;
        m_page = 0;
    } catch (const std::exception&) {
        // Unreadable: the empty state says there is nothing to pick.
    }
    // Has to be cleared before either path below, because both end in rebuild, which shows the
    // ring while it is set.
    m_loading = false;
    // Text typed before the list arrived is applied now; filterPreviews does its own rebuild.
    if (!m_search->text().isEmpty()) return filterPreviews(m_search->text());
    rebuild();
}

void PricePreviewListDialog::filterPreviews(const QString& text)
{
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        // The match ignores case and may sit anywhere in the number or the customer name: "ALI"
        // finds "Khalil". Spaces in the text count, as it is not trimmed. A preview without a
        // customer can match by its number alone.
        const QString q = text.toLower();
        m_shown.clear();
        for (const PricePreview& p : m_all)
            if (p.previewNo.toLower().contains(q) || (p.customerName && p.customerName->toLower().contains(q)))
                m_shown.push_back(p);
    }
    // The old page number belonged to another selection, so the result is shown from its start.
    m_page = 0;
    rebuild();
}

int PricePreviewListDialog::totalPages() const
{
    // Division rounded up. If a page held 10, 21 previews would give (21 + 9) / 10 = 3 pages, 20
    // would give 2, and an empty list gives 0.
    return static_cast<int>((m_shown.size() + kPageSize - 1) / kPageSize);
}

void PricePreviewListDialog::setPage(int page)
{
    // Pages count from 0. With an empty list there are no pages, so even page 0 is refused and
    // nothing is redrawn.
    if (page < 0 || page >= totalPages()) return;
    m_page = page;
    rebuild();
}

QString PricePreviewListDialog::pageText() const { return m_pageLabel->text(); }
QString PricePreviewListDialog::emptyText() const { return m_empty->message(); }

std::vector<QWidget*> PricePreviewListDialog::cards() const
{
    std::vector<QWidget*> out;
    // The layout ends in a stretch, which has no widget and is skipped; what remains is the cards
    // of the current page.
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* w = m_cards->itemAt(i)->widget()) out.push_back(w);
    return out;
}

void PricePreviewListDialog::rebuild()
{
    // takeAt hands over the layout item, which must be deleted here, but not its widget. The card
    // goes through deleteLater so that it outlives an event of its own that may have led here.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const int pages = totalPages();
    // The list may have shrunk under the current page. When the single card on the third page
    // (m_page 2) is deleted, two pages remain and m_page becomes 1; with none left it becomes 0.
    if (m_page >= pages) m_page = std::max(0, pages - 1);
    if (m_loading) {
        m_stack->setCurrentWidget(m_ring);
    } else if (m_shown.empty()) {
        m_stack->setCurrentWidget(m_empty);
    } else {
        // If a page held 10, page 1 of 13 previews would run from 10 to min(20, 13) = 13, giving
        // three cards.
        const std::size_t from = static_cast<std::size_t>(m_page) * kPageSize;
        const std::size_t to = std::min(from + kPageSize, m_shown.size());
        for (std::size_t i = from; i < to; ++i) m_cards->addWidget(makeCard(m_shown[i]));
        // Takes up the spare height, so a few cards stay at the top instead of spreading out.
        m_cards->addStretch(1);
        m_stack->setCurrentIndex(2);
    }
    m_pager->setVisible(!m_loading && pages > 1);
    m_previous->setEnabled(m_page >= 1);
    // With no pages the right side is -1, so the button is disabled then as well.
    m_next->setEnabled(m_page < pages - 1);
    m_pageLabel->setText(QString::number(m_page + 1) + QStringLiteral(" / ") + QString::number(pages));
}

QWidget* PricePreviewListDialog::makeCard(const PricePreview& preview)
{
    // The closures here and on the two buttons hold their own copy of the preview. A reference
    // into m_shown would dangle once a search or a deletion changes that vector.
    auto* card = new PreviewCard([this, preview] { pick(preview); }, m_cardsHolder);
    card->setStyleSheet(QStringLiteral("#previewCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"
                                       "#previewCard:hover { border-color: %1; }")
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
    auto* number = new QLabel(preview.previewNo, card);
    number->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; border: none;"));
    middle->addWidget(number);
    // Without a customer the line is left out and the date moves up.
    if (preview.customerName) {
        auto* customer = new QLabel(*preview.customerName, card);
        customer->setStyleSheet(QStringLiteral("color: #424242; border: none;"));
        middle->addWidget(customer);
    }
    auto* date = new QLabel(preview.createdAt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), card);
    date->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; border: none;"));
    middle->addWidget(date);
    row->addLayout(middle, 1);

    auto* end = new QVBoxLayout;
    end->setSpacing(2);
    auto* total = new QLabel(isolated(DoubleActions::formatCurrency(preview.total), !S::of().isEnglish()), card);
    total->setObjectName(QStringLiteral("previewTotal"));
    // Trailing is the right edge in a left-to-right layout and the left edge in a right-to-left
    // one, so the total follows the language.
    total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: %1; border: none;")
                             .arg(theme::css(theme::kPrimary)));
    end->addWidget(total);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QToolButton* view = iconButton(QStringLiteral("👁"), theme::kPrimary, card);
    view->setObjectName(QStringLiteral("viewPreview"));
    view->setToolTip(S::of().previewPrintReceipt());
    QToolButton* remove = iconButton(QStringLiteral("🗑"), theme::kError, card);
    remove->setObjectName(QStringLiteral("deletePreview"));
    buttons->addWidget(view);
    buttons->addWidget(remove);
    end->addLayout(buttons);
    row->addLayout(end);

    // A tool button accepts its own mouse events, so pressing it does not reach the card and pick
    // the preview as well.
    connect(view, &QToolButton::clicked, this, [this, preview] { viewPreview(preview); });
    connect(remove, &QToolButton::clicked, this, [this, preview] { deletePreview(preview); });
    return card;
}

void PricePreviewListDialog::pick(const PricePreview& preview)
{
    // Two quick clicks can queue two picks; the second finds the dialog closing and must not
    // finish it again.
    if (isClosing()) return;
    done(QVariant::fromValue(preview));
}

void PricePreviewListDialog::showError(const QString& text)
{
    // A dialog on its way out is no place for a message, so the error is dropped then.
    if (!isClosing()) FloatingMessage::show(this, text, FloatingMessage::Kind::Error);
}

ViewInvoice* PricePreviewListDialog::showDocument(ModalHost& modals, AppProvider& app, PrinterProgram& program,
                                                  const PricePreview& preview, std::function<void()> closed)
{
    const std::optional<Device>& shop = app.database().device;
    // Checked before a document is made. viewPreview catches the exception and shows its text as
    // an error.
    if (!shop) throw std::runtime_error("the device record is missing");
    const QString path = Invoice80::createPricePreview(kCurrency, *shop, pdf::bundledFont(pdf::BundledFont::Regular),
                                                       app.database().logo, preview);
    // Printing is not waited for; without a primary printer "Print" does nothing.
    auto* view = new ViewInvoice(
        path,
        [&app, &program, path] {
            // The printer is looked up when "Print" is pressed, not when the view opens, so one
            // chosen in between is used. The app and the program are held by reference and must
            // outlive the view; the path is a copy.
            if (app.primaryPrinter()) DocumentPrinter::printFileAside(program, app.database().printersCache, path);
        },
        S::of().print());
    modals.open(view, [closed = std::move(closed)](const QVariant&) {
        // The callback is optional; viewPreview passes none.
        if (closed) closed();
    });
    return view;
}

void PricePreviewListDialog::viewPreview(const PricePreview& shown)
{
    try {
        std::optional<PricePreview> preview = shown;
        // A preview without items is read again by its id to get the full record; one that has
        // items is used as it is. If the store no longer has it, the optional is empty and nothing
        // opens.
        if (preview->items.empty() && preview->id) preview = m_app.database().pricePreviewHelper->findPreview(*preview->id);
        if (!preview || isClosing()) return;
        showDocument(m_modals, m_app, m_program, *preview, {});
    } catch (const std::exception& e) {
        showError(S::of().errorPrefix() + QString::fromUtf8(e.what()));
    }
}

void PricePreviewListDialog::deletePreview(const PricePreview& preview)
{
    const S& s = S::of();
    const QString question = s.previewDeleteTitle() + QLatin1Char(' ') + isolated(preview.previewNo, !s.isEnglish()) +
                             QLatin1Char('?');
    // The question is a separate dialog and the list may be gone by the time it is answered. The
    // pointer then reads null and the answer is ignored.
    const QPointer<PricePreviewListDialog> self(this);
    m_modals.open(new ConfirmDialog(s.previewDeleteTitle(), question, s.deleteLabel()),
                  [self, preview](const QVariant& answer) {
                      // A preview without an id cannot be addressed in the store, so confirming
                      // its deletion does nothing.
                      if (!self || !answer.toBool() || !preview.id) return;
                      self->removeConfirmed(*preview.id);
                  });
}

void PricePreviewListDialog::removeConfirmed(const QString& id)
{
    const std::optional<User>& actor = m_app.user();
    // Deleting needs a user to act for; without one the message is the refusal for the missing
    // "sell" role, and the store is not touched.
    if (!actor) return showError(refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}}));
    // Gathers a refusal or an exception alike. While it is not empty the lists stay as they are,
    // so a preview that could not be deleted remains visible.
    QString failure;
    try {
        const Outcome<Done> removed = m_app.database().pricePreviewHelper->deletePreview(*actor, id);
        if (!removed) failure = refusalText(removed.refusal());
    } catch (const std::exception& e) {
        failure = S::of().errorPrefix() + QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) return showError(failure);
    // The id must not refer into m_all or m_shown, as erase_if moves elements while still
    // comparing. The caller passes the one from its own copy.
    const auto gone = [&id](const PricePreview& p) { return p.id == id; };
    // Both lists are trimmed in place rather than read again, which keeps the search and the page;
    // rebuild steps back if the page has emptied. Trimming m_shown alone would bring the preview
    // back with the next search.
    std::erase_if(m_all, gone);
    std::erase_if(m_shown, gone);
    rebuild();
    if (!isClosing()) FloatingMessage::show(this, S::of().previewDeleted(), FloatingMessage::Kind::Success);
}

}  // namespace korval
