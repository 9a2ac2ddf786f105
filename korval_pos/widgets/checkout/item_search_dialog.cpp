/*
 * Lets the user pick one catalogue item from cards: a first list loaded on opening, then the
 * results of a typed text. The dialog reads no database itself; a CatalogueSearch answers both
 * questions through callbacks. Typing restarts a pause, and its end or Enter starts
 * performSearch(), whose answer is stored before refresh() rebuilds the cards from the current
 * state. An answer whose ticket is no longer current, or that comes while the dialog closes, is
 * dropped. select() stores the picked item before closing, and ask() hands it to the caller.
 */
#include "korval_pos/widgets/checkout/item_search_dialog.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/checkout/checkout_card_parts.h"
#include "korval_pos/services/helpers/catalogue/catalogue_reads.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 640;
constexpr int kPicture = 50;
// The least height of a card. The picture with its margins needs 50 + 8 + 8 = 66 pixels, so this
// is the floor, and several lines of text can make a card taller.
constexpr int kCardHeight = 72;
const QColor kMuted{0x6F, 0x79, 0x77};

// Runs the read on the shop's database and answers with its items; a failure is logged
// after `what` and answered with none.
template <class Read>
void answerFrom(const QString& what, Read&& read, const CatalogueSearch::Answer& answer)
{
    // Stays without a value when the read throws, which lets the receiver tell a failure from a
    // read that found nothing.
    std::optional<std::vector<Item>> items;
    try {
        items = read();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[search] ") + what + QString::fromUtf8(e.what()));
    }
    // Called outside the try block, so an exception thrown by the receiver is not logged as a
    // failed read.
    answer(std::move(items));
}

// Builds the two callbacks of a source for one item type. They run long after this call has
// returned, so they capture copies, but the helper is held by plain pointer: items must outlive
// the returned source.
CatalogueSearch readerOf(const ItemHelper& items, const QString& type, ItemHelper::ItemOrder firstOrder, int firstLimit,
                         ItemHelper::ItemOrder searchOrder, QStringList excluded, const QString& firstFailure)
{
    const ItemHelper* helper = &items;
    const std::shared_ptr<CatalogueReads> reads = CatalogueReads::of(items);
    return CatalogueSearch{
        .firstList =
            [=](CatalogueSearch::Answer answer) {
                // This read runs on the calling thread and answers before firstList returns. That
                // is also why the inner lambda may capture by reference.
                answerFrom(
                    firstFailure, [&] { return helper->firstItemsOfType(type, firstOrder, firstLimit); }, answer);
            },
        // Typed texts are searched off the UI thread: a broad one reads much of the catalogue.
        .search =
            [=](const QString& text, CatalogueSearch::Answer answer) {
                reads->run(
                    [=](const ItemHelper& on) {
                        // Uses the helper handed to the job, not the captured one, and its own
                        // copies of the text and the excluded ids, since the caller's text may be
                        // gone by the time it runs.
                        return on.searchItemsOfType(type, text, excluded, searchOrder, CatalogueSearch::kResultLimit);
                    },
                    [answer](std::optional<std::vector<Item>> found, const QString& failure) {
                        // The reason is only logged. The receiver still gets an answer without a
                        // value, so a dialog waiting for it can stop its spinner.
                        if (!found) logLine(QStringLiteral("[search] Search failed: ") + failure);
                        answer(std::move(found));
                    });
            },
    };
}

}  // namespace

// Holds one child at its own width and height, shifted sideways and clipped: a slide
// without a paint effect (effects nested in the card's entrance would draw it blank).
class SlideIn : public QWidget {
public:
    SlideIn(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
    {
        child->setParent(this);
        // The child's height is read once, here, so it must have its final height before it is
        // wrapped.
        setFixedHeight(child->height());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setShift(qreal shift)
    {
        m_shift = static_cast<int>(shift);
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // Runs on a shift and on a resize, so a resize during the slide keeps the current offset. With
    // a width of 520 and a shift of -300 the child spans -300 to 220, and only its right 220
    // pixels show.
    void place() { m_child->setGeometry(m_shift, 0, width(), height()); }
    QWidget* m_child;
    int m_shift = 0;
};

namespace {

// A card that is one tap target: a button sized by the layout it holds, not by its own
// (empty) text.
class CardButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override
    {
        // Only the height has a floor: a layout asking for 300 x 66 gives 300 x 72, and one asking
        // for 300 x 90 is left alone.
        return layout() == nullptr ? QPushButton::sizeHint() : layout()->sizeHint().expandedTo(QSize(0, kCardHeight));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Called once the card's content is laid out (a style set before that sees no content).
    void keepFullHeight() { setMinimumHeight(sizeHint().height()); }

protected:
    // The style's "min-height" of buttons becomes the card's own minimum when it is
    // polished, low enough for a long list to squeeze the cards to slivers: the card's
    // minimum is its full height instead, and the list scrolls.
    bool event(QEvent* event) override
    {
        // The base class goes first because the style sets its own minimum while handling these
        // events; the card's minimum has to be set after that to last. Before the card has a
        // layout there is no content to measure.
        const bool handled = QPushButton::event(event);
        if ((event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) && layout() != nullptr)
            keepFullHeight();
        return handled;
    }
};

// Makes a label for use inside a card. Mouse events pass through it, so a click on the text or
// picture reaches the card button, and the card's hover colour shows behind it. The style must end
// with a semicolon, since another declaration is appended to it.
QLabel* transparentLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Passed to the dialog as a function, not as a finished value, because retranslate() calls it
// again to get the texts anew. The goods flag makes makeCard() show stock and price.
CatalogueSearchDialog::Look goodsLook(const SellTexts& s)
{
    return {.icon = QStringLiteral("🔍"),
            .title = s.searchItemsTitle(),
            .subtitle = {},
            .hint = s.searchItemsHint(),
            .noneFound = s.searchNoItems(),
            .noneFoundHint = s.searchNoItemsHint(),
            .idle = s.searchStartTyping(),
            .idleHint = {},
            .placeholder = QStringLiteral("📦"),
            .goods = true};
}

}  // namespace

CatalogueSearch CatalogueSearch::goods(const ItemHelper& items, QStringList excludedIds)
{
    // Opens on at most 10 items, newest first, while search results are asked for oldest first.
    return readerOf(items, QStringLiteral("item"), ItemHelper::ItemOrder::Newest, 10, ItemHelper::ItemOrder::Oldest,
                    std::move(excludedIds), QStringLiteral("Failed to load recent items: "));
}

CatalogueSearch CatalogueSearch::services(const ItemHelper& items)
{
    // At most 15 services on opening; both lists are ordered by name and no ids are excluded.
    return readerOf(items, QStringLiteral("service"), ItemHelper::ItemOrder::ByName, 15, ItemHelper::ItemOrder::ByName,
                    {}, QStringLiteral("Failed to load popular services: "));
}

// Returns the name as HTML with each match of the text marked, ignoring case. Positions are found
// in the lower-case copies and cut from the original, so its capitals survive: "Green Tea" with
// "tea" matches at 6 and gives "Green " followed by a marked "Tea". Each piece is escaped on its
// own, so a "<" in a name shows as a character while the spans remain markup.
QString CatalogueSearchDialog::highlighted(const QString& name, const QString& text)
{
    // An empty text must leave here: it would match at every position without moving forward, and
    // the loop below would never end.
    if (text.isEmpty()) return name.toHtmlEscaped();
    const QString lowerName = name.toLower();
    const QString lowerText = text.toLower();
    // Lower case of a few letters changes their length; such a name is shown plain.
    if (lowerName.size() != name.size() || lowerText.size() != text.size()) return name.toHtmlEscaped();
    const QString mark = QStringLiteral("<span style=\"font-weight: bold; background-color: %1;\">")
                             .arg(theme::css(theme::kPrimary.lighter(160)));
    QString out;
    qsizetype from = 0;
    for (qsizetype at = lowerName.indexOf(lowerText); at >= 0; at = lowerName.indexOf(lowerText, from)) {
        out += name.mid(from, at - from).toHtmlEscaped();
        out += mark + name.mid(at, text.size()).toHtmlEscaped() + QStringLiteral("</span>");
        // The search goes on behind the match, so matches do not overlap: "aa" in "aaa" marks the
        // first two letters and leaves the third plain.
        from = at + text.size();
    }
    out += name.mid(from).toHtmlEscaped();
    return out;
}

CatalogueSearchDialog::CatalogueSearchDialog(CatalogueSearch source, LookOf look, QWidget* parent)
    : DialogCard(parent), m_source(std::move(source)), m_lookOf(look), m_look(look(SellTexts::of())), m_pause(new QTimer(this))
{
    setObjectName(QStringLiteral("catalogueSearch"));
    theme::styleAsCard(this, 20);
    setMinimumWidth(500);
    setMaximumWidth(600);
    setMaximumHeight(700);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);

    const CardHeader header = makeCardHeader(this);
    m_icon = header.icon;
    m_title = header.title;
    m_subtitle = header.subtitle;
    m_close = header.close;
    column->addLayout(header.row);

    // The field's own icon stays empty: the search sign or the spinner stand before it.
    m_field = new AppSearchField(QString(), [this](const QString& text) { onSearchChanged(text); }, QString(), 48);
    // Null if the field's layout is of another kind; the icon and spinner are then not placed in a
    // layout.
    auto* fieldRow = qobject_cast<QHBoxLayout*>(m_field->layout());
    m_fieldIcon = new QLabel(m_look.icon, m_field);
    m_fieldIcon->setStyleSheet(QStringLiteral("font-size: 16px; background: transparent;"));
    m_spinner = new ProgressRing(18, 2.5, theme::kBrand, m_field);
    m_spinner->hide();
    if (fieldRow != nullptr) {
        // Both go in at position 0, so the icon, inserted last, stands before the spinner.
        // refresh() shows one of the two at a time.
        fieldRow->insertWidget(0, m_spinner);
        fieldRow->insertWidget(0, m_fieldIcon);
    }
    m_slide = new SlideIn(m_field, this);
    column->addWidget(m_slide);
    // Focus given to the dialog goes on to the text input.
    setFocusProxy(m_field->input());

    auto* scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 4, 0);
    m_rows->setSpacing(4);
    // The stretch stays the last entry and takes the spare height, which keeps a short list at the
    // top. refresh() inserts the cards before it.
    m_rows->addStretch(1);
    scroll->setWidget(m_list);
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    m_empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(8);
    // One part of the spare height goes above the message and two below: of 300 spare pixels, 100
    // and 200, so it sits a little above the middle.
    emptyColumn->addStretch(1);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    m_emptyTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #37474F;"));
    m_emptyHint = new QLabel(m_empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(kMuted)));
    m_clearSearch = new QPushButton(m_empty);
    m_clearSearch->setCursor(Qt::PointingHandCursor);
    m_clearSearch->setMinimumHeight(40);
    m_clearSearch->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                                " padding: 0 20px; font-weight: 600; }")
                                     .arg(theme::css(theme::kBrand)));
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    column->addWidget(m_empty, 1);

    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, [this] {
        // A text that was deleted by hand leads back to the state before searching, without asking
        // the source.
        if (!m_text.isEmpty()) {
            performSearch();
            return;
        }
        m_searched = false;
        m_results.clear();
        refresh();
    });
    connect(m_field->input(), &QLineEdit::returnPressed, this, [this] {
        m_pause->stop();  // the pause would only ask the same text again
        performSearch();
    });
    connect(m_field->clearButton(), &QToolButton::clicked, this, [this] { clearSearch(); });
    connect(m_clearSearch, &QPushButton::clicked, this, [this] { clearSearch(); });
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });

    // Fills in the texts and calls refresh(), so every widget that one touches must exist by now.
    retranslate();

    playCardEntrance(this, kOpenMs);
    // The field slides in from the left as the card grows.
    animateValue(m_slide, kSlideMs, -300, 0, QEasingCurve::OutCubic, [slide = m_slide](qreal x) { slide->setShift(x); });

    // Asked last because a source may answer before firstList returns, and the answer calls
    // refresh().
    const LatestQuestion::Ticket asked = m_firstLoad.ask();
    m_source.firstList([this, asked](std::optional<std::vector<Item>> items) {
        // The ticket is a copy held by the callback and is tested before any member of the dialog
        // is read.
        if (!asked.isCurrent() || isClosing()) return;
        // A failed first load looks like an empty one here: the idle text appears and no message
        // is shown.
        m_first = items ? std::move(*items) : std::vector<Item>{};
        refresh();
    });
}

void CatalogueSearchDialog::ask(ModalHost& modals, CatalogueSearchDialog* dialog,
                                std::function<void(std::optional<Item>)> chosen)
{
    modals.open(dialog, [dialog, chosen = std::move(chosen)](const QVariant& result) {
        // select() closes with a value and the close button without one, so a result that is not
        // valid means nothing was picked and the caller gets no item.
        chosen(result.isValid() ? dialog->chosen() : std::nullopt);
    });
    dialog->searchField()->setFocus();
}

QLineEdit* CatalogueSearchDialog::searchField() const { return m_field->input(); }
bool CatalogueSearchDialog::isSearchPending() const { return m_pause->isActive(); }
QSize CatalogueSearchDialog::sizeHint() const { return {kWidth, kHeight}; }

std::optional<QString> CatalogueSearchDialog::emptyState() const
{
    // Asks for the widget's own hidden flag rather than its visibility on screen, so the answer
    // also holds while the dialog itself is not shown.
    if (m_empty->isHidden()) return std::nullopt;
    return m_emptyTitle->text();
}

void CatalogueSearchDialog::retranslate()
{
    m_look = m_lookOf(SellTexts::of());
    m_icon->setText(m_look.icon);
    m_title->setText(m_look.title);
    m_subtitle->setText(m_look.subtitle);
    m_subtitle->setVisible(!m_look.subtitle.isEmpty());
    m_field->setHint(m_look.hint);
    m_fieldIcon->setText(m_look.icon);
    m_clearSearch->setText(SellTexts::of().searchClear());
    // The cards and the empty state take their texts from the look, so they are rebuilt with the
    // new one.
    refresh();
}

// Restarting the timer on each change means a search starts only once typing has rested for
// kPauseMs. Until then the list keeps its items.
void CatalogueSearchDialog::onSearchChanged(const QString& text)
{
    m_text = text;
    m_question.dropAnswers();
    // The dropped answer will not reach the line that ends loading, so it has to be ended here or
    // the spinner would keep turning.
    m_loading = false;
    m_pause->start();
    // The cards mark the typed text in their names, so they are redrawn at once, before any new
    // search.
    refresh();
}

void CatalogueSearchDialog::performSearch()
{
    const QString text = m_text.trimmed();
    // A text of spaces alone asks nothing and leaves the list as it is.
    if (text.isEmpty()) return;
    const LatestQuestion::Ticket asked = m_question.ask();
    // Set before the source is called: it may answer at once, and setting the flag afterwards
    // would leave the spinner on for good.
    m_loading = true;
    m_searched = true;
    refresh();
    m_source.search(text, [this, asked](std::optional<std::vector<Item>> items) {
        if (!asked.isCurrent() || isClosing()) return;
        m_loading = false;
        // A failure empties the results as well, so older ones do not pass for an answer to this
        // text; the message below tells it apart from a search that found nothing.
        m_results = items ? std::move(*items) : std::vector<Item>{};
        refresh();
        if (!items) FloatingMessage::show(this, SellTexts::of().searchFailed(), FloatingMessage::Kind::Error);
    });
}

void CatalogueSearchDialog::clearSearch()
{
    // Emptied first, so that if the field reports the change to onSearchChanged(), the pause
    // started there is stopped below.
    m_field->input()->clear();
    m_text.clear();
    m_pause->stop();
    m_question.dropAnswers();
    m_loading = false;
    m_searched = false;
    m_results.clear();
    refresh();
    m_field->input()->setFocus();
}

void CatalogueSearchDialog::select(std::size_t index)
{
    const std::vector<Item>& shown = shownItems();
    // The index comes from the card and is checked against the list as it is now. Once the dialog
    // is closing, another click cannot change the choice.
    if (index >= shown.size() || isClosing()) return;
    // Stored before done(), because the callback in ask() reads it when the dialog closes.
    m_chosen = shown[index];
    done(true);
}

// Brings the whole view in line with the state fields. It has to follow each change to the lists,
// the typed text or the loading and searched flags, as nothing else updates the cards.
void CatalogueSearchDialog::refresh()
{
    m_fieldIcon->setVisible(!m_loading);
    m_spinner->setVisible(m_loading);

    for (QPushButton* card : m_cards) {
        m_rows->removeWidget(card);
        // deleteLater() frees the card only when control is back in the event loop, so it is
        // hidden now to keep it from showing among the new ones.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    const std::vector<Item>& shown = shownItems();
    // While a search runs, an empty list is not yet called empty: the list area stays blank and
    // the spinner tells the rest.
    const bool empty = shown.empty() && !m_loading;
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    if (empty) {
        // The same empty area serves two cases: a search that found nothing, with a button to
        // clear it, and a list with nothing in it before any search.
        m_emptyTitle->setText(m_searched ? m_look.noneFound : m_look.idle);
        const QString hint = m_searched ? m_look.noneFoundHint : m_look.idleHint;
        m_emptyHint->setText(hint);
        m_emptyHint->setVisible(!hint.isEmpty());
        m_clearSearch->setVisible(m_searched);
        return;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QPushButton* card = makeCard(shown[i]);
        // The card remembers its position, not its item, so it is right only for the list it was
        // built from. That is why the cards are rebuilt whenever the shown list changes.
        connect(card, &QPushButton::clicked, this, [this, i] { select(i); });
        m_rows->insertWidget(static_cast<int>(i), card);
        m_cards.push_back(card);
    }
}

// Lays out one item as a picture, its texts and an end column. Goods show their stock and the
// price of their first unit; other items show a plus sign at the end instead.
QPushButton* CatalogueSearchDialog::makeCard(const Item& item)
{
    const SellTexts& s = SellTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    const KitTexts& kit = KitTexts::of(s);
    auto* card = new CardButton(m_list);
    card->setObjectName(QStringLiteral("searchCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QPushButton#searchCard { border: 1px solid #E3E7E6; border-radius: 12px;"
                                       " background: white; }"
                                       "QPushButton#searchCard:hover { border-color: %1; background: %2; }")
                            .arg(theme::css(theme::kBrand), theme::css(theme::kBrand, 0.04)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(12);

    auto* picture = transparentLabel(QString(), QStringLiteral("border-radius: 8px; font-size: 22px;"), card);
    picture->setFixedSize(kPicture, kPicture);
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap = loadPicture(item.image, QSize(kPicture, kPicture), true);
    if (pixmap.isNull()) {
        picture->setText(m_look.placeholder);
        // Replaces the label's whole style, so the radius and font size are repeated here.
        picture->setStyleSheet(QStringLiteral("border-radius: 8px; font-size: 22px; color: %1; background: %2;")
                                   .arg(theme::css(kMuted), theme::css(theme::kBrand, 0.08)));
    } else {
        picture->setPixmap(pixmap);
    }
    row->addWidget(picture);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // Names and categories in either script start at the dialog's leading edge.
    const Qt::Alignment leading =
        Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    auto* name = transparentLabel(highlighted(item.displayName(), m_text),
                                  QStringLiteral("font-size: 14px; font-weight: 600; color: #181D1C;"), card);
    // Set explicitly because the name is always escaped: left to detection, a name without a mark,
    // such as "Salt &amp; Pepper", could be taken for plain text and show its entity.
    name->setTextFormat(Qt::RichText);
    name->setAlignment(leading);
    texts->addWidget(name);
    if (item.categoryName && !item.categoryName->isEmpty()) {
        const QString category = m_look.goods ? *item.categoryName : QStringLiteral("▦ ") + *item.categoryName;
        auto* under = transparentLabel(category, QStringLiteral("font-size: 12px; color: %1;").arg(theme::css(kMuted)), card);
        under->setAlignment(leading);
        texts->addWidget(under);
    }
    if (m_look.goods)
        texts->addWidget(transparentLabel(catalogue.productStock() + QStringLiteral(": ") + fixedDecimals(item.qty, 2),
                                          QStringLiteral("font-size: 12px; color: %1;").arg(theme::css(kMuted)), card));
    row->addLayout(texts, 1);

    if (!m_look.goods) {
        row->addWidget(transparentLabel(QStringLiteral("⊕"),
                                        QStringLiteral("font-size: 20px; font-weight: bold; color: %1;")
                                            .arg(theme::css(theme::kBrand)),
                                        card));
    } else if (!item.units.empty()) {
        // Goods without units get no end column, so no price is shown for them.
        auto* end = new QVBoxLayout();
        end->setSpacing(2);
        auto* price = transparentLabel(DoubleActions::formatCurrency(item.units.front().price) + QLatin1Char(' ') +
                                           kit.currencySign(),
                                       QStringLiteral("font-size: 14px; font-weight: bold; color: %1;")
                                           .arg(theme::css(theme::kBrand)),
                                       card);
        price->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        end->addWidget(price);
        if (item.units.size() >= 2) {
            // Counts the units besides the one whose price is shown: an item with 3 units gives
            // "+2".
            auto* more = transparentLabel(QStringLiteral("+%1 ").arg(item.units.size() - 1) + s.searchMoreUnits(),
                                          QStringLiteral("font-size: 11px; color: %1;").arg(theme::css(kMuted)), card);
            more->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            end->addWidget(more);
        }
        row->addLayout(end);
    }
    // Has to come last, since the height is measured from the content laid out above.
    card->keepFullHeight();
    return card;
}

// Adds only the goods look. The source is the caller's choice and should supply goods, since the
// cards will show stock and unit prices.
SearchItemDialog::SearchItemDialog(CatalogueSearch source, QWidget* parent)
    : CatalogueSearchDialog(std::move(source), &goodsLook, parent)
{
}

}  // namespace korval
