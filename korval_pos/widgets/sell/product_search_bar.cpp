/*
 * Turns typing in the sell screen's search field into one chosen item or a drop-down of matches. A
 * text change restarts the debounce timer; when it fires, the text is looked up as a serial first
 * and as free text only if that finds nothing. Answers fill m_suggestions, which the list widget
 * mirrors row by row and the delegate paints from item roles. Enter picks the highlighted
 * suggestion, or submits the raw text when there are none. Edits, picks and submits drop pending
 * answers, so a late search result cannot act on a field that has moved on.
 */
#include "korval_pos/widgets/sell/product_search_bar.h"

#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/sell/product_grid.h"
#include "korval_pos/widgets/sell/search_bar_parts.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace korval {

namespace {

// fillList writes these roles and SuggestionDelegate::paint reads them; starting above
// Qt::UserRole keeps them clear of Qt's own roles.
enum Role { CategoryRole = Qt::UserRole + 1, PriceRole, PictureRole };

// A suggestion: picture, name and category at the start, the price at the end.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The same fixed height goes into placeList's sum, so the list's height fits its rows.
        return {option.rect.width(), ProductSearchBar::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view paints its rows with one painter, so font, pen and render hints must be put
        // back by the restore at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const bool tinted = (option.state & QStyle::State_Selected) || (option.state & QStyle::State_MouseOver);
        p->fillRect(r, tinted ? theme::kPrimary.lighter(185) : QColor(Qt::white));
        p->setPen(QColor(0xE6, 0xE9, 0xE8));
        p->drawLine(r.bottomLeft(), r.bottomRight());

        const bool rtl = option.direction == Qt::RightToLeft;
        const int pad = 12;
        const int picture = 36;
        QRect pictureRect(0, r.top() + (r.height() - picture) / 2, picture, picture);
        // QRect::right() is left + width - 1, hence the + 1. In a 400 px row starting at 0 the
        // picture spans 12 to 47 left to right, and 352 to 387 right to left, with 12 px free
        // outside it either way.
        pictureRect.moveLeft(rtl ? r.right() - pad - picture + 1 : r.left() + pad);
        const QVariant image = index.data(PictureRole);
        // An item without an image has no PictureRole set, so the variant is invalid and
        // drawPicture gets nullopt instead of an empty path.
        drawPicture(*p, pictureRect, image.isValid() ? std::optional<QString>(image.toString()) : std::nullopt, true,
                    QStringLiteral("📦"), QColor(0x8A, 0x94, 0x92));

        QFont priceFont = option.font;
        priceFont.setBold(true);
        const QString price = index.data(PriceRole).toString();
        // Measured with the bold font the price is drawn in; the name gets only the width that
        // this leaves over.
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price) + 4;
        QRect priceRect(0, r.top(), priceWidth, r.height());
        priceRect.moveLeft(rtl ? r.left() + pad : r.right() - pad - priceWidth + 1);
        p->setFont(priceFont);
        p->setPen(theme::kBrand);
        // Left and right follow the painted widget's direction: the trailing edge.
        p->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);

        // The text takes what lies between picture and price, 10 px clear of both. With a 60 px
        // price in a 400 px row it starts at 12 + 36 + 10 = 58 and gives up 82 px at the end.
        QRect textRect = r.adjusted(pad + picture + 10, 6, -(pad + priceWidth + 10), -6);
        // Right to left the price stands on the left and the picture on the right, so the
        // rectangle is built from their inner edges.
        if (rtl) textRect = QRect(priceRect.right() + 10, r.top() + 6, pictureRect.left() - 10 - priceRect.right() - 10,
                                  r.height() - 12);
        const Qt::Alignment side = Qt::AlignLeft;  // the leading edge
        const QString category = index.data(CategoryRole).toString();
        QFont nameFont = option.font;
        nameFont.setWeight(QFont::DemiBold);
        p->setFont(nameFont);
        p->setPen(QColor(0x18, 0x1D, 0x1C));
        const QString name = QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                                textRect.width());
        if (category.isEmpty()) {
            p->drawText(textRect, Qt::AlignVCenter | side, name);
        } else {
            // With a category the text splits in two: of 44 px, the name sits at the bottom of the
            // upper 22 and the category starts at 24, leaving a 2 px gap.
            p->drawText(textRect.adjusted(0, 0, 0, -textRect.height() / 2), Qt::AlignBottom | side, name);
            QFont small = option.font;
            small.setPixelSize(12);
            p->setFont(small);
            p->setPen(QColor(0x6F, 0x79, 0x77));
            p->drawText(textRect.adjusted(0, textRect.height() / 2 + 2, 0, 0), Qt::AlignTop | side,
                        QFontMetrics(small).elidedText(category, Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }
};

}  // namespace

ProductSearchBar::ProductSearchBar(ItemLookup lookup, bool withHotkeys, QWidget* trailing, QWidget* parent)
    : SellSearchBar(std::move(lookup), withHotkeys, [this](const QString& text) { onTextChanged(text); }, parent),
      m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("productSearchBar"));
    m_search->input()->setClearButtonEnabled(false);
    if (trailing != nullptr) m_row->addWidget(trailing);

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    // The text is read when the timer fires, not when it was started, so the search sees the
    // latest state of the field.
    connect(m_debounce, &QTimer::timeout, this, [this] { search(m_search->text().trimmed()); });
    // Without this filter eventFilter would not see the field's keys and focus changes.
    m_search->input()->installEventFilter(this);
}

// The list is a child of the window, not of the bar, so it would outlive the bar if it were not
// deleted here. Deleting null does nothing when it was never shown.
ProductSearchBar::~ProductSearchBar() { delete m_list; }

bool ProductSearchBar::isListShown() const { return m_list != nullptr && m_list->isVisible(); }
// Covers the debounce wait only; once the timer has fired this is false, even while a lookup is
// still running.
bool ProductSearchBar::isSearchPending() const { return m_debounce->isActive(); }

// Restarting the timer on each change means a burst of keystrokes leads to one search, 200 ms
// after the last. A blank text skips the wait and empties the list at once.
void ProductSearchBar::onTextChanged(const QString& text)
{
    m_question.dropAnswers();
    m_debounce->stop();
    if (!text.trimmed().isEmpty()) {
        m_debounce->start();
        return;
    }
    m_suggestions.clear();
    m_highlight = 0;
    hideList();
}

void ProductSearchBar::search(const QString& query)
{
    if (query.isEmpty() || isWeighedLabel(query)) return;  // a label waits for its Enter
    // Both lookups below share this ticket, so an edit between them also stops the second one.
    const LatestQuestion::Ticket asked = m_question.ask();
    m_lookup.bySerial(query, [this, asked, query](std::optional<Item> byCode) {
        if (!asked.isCurrent()) return;
        if (byCode) {
            select(*byCode);
            return;
        }
        m_lookup.byText(query, kSuggestionLimit, [this, asked](std::vector<Item> found) {
            if (!asked.isCurrent()) return;
            // Holds the limit here as well, whatever number of items the lookup returns.
            if (found.size() > static_cast<std::size_t>(kSuggestionLimit)) found.resize(kSuggestionLimit);
            m_suggestions = std::move(found);
            m_highlight = 0;
            // The field may have lost the focus while the lookup ran. The suggestions are kept all
            // the same, and FocusIn shows them when it returns.
            if (!m_suggestions.empty() && field()->hasFocus())
                showList();
            else
                hideList();
        });
    });
}

void ProductSearchBar::submit(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty()) return;
    // The pending or running search of this same text must not pick it a second time.
    m_question.dropAnswers();
    m_debounce->stop();
    if (isWeighedLabel(code)) {
        reset();
        emit labelScanned(code);
        return;
    }
    // An Enter is a request of its own: the field is free for the next scan at once, and
    // the answer counts even after newer typing, which it then leaves alone.
    m_search->input()->clear();
    // No ticket is taken here, as the answer must count despite newer typing; the QPointer covers
    // the bar being destroyed before it comes.
    m_lookup.bySerial(code, [this, self = QPointer<ProductSearchBar>(this), code](std::optional<Item> byCode) {
        if (!self) return;
        // The field was cleared above, so any text in it now was typed since and must be neither
        // wiped nor overwritten.
        const bool untouched = m_search->text().isEmpty();
        if (byCode) {
            if (untouched) reset();
            emit itemChosen(*byCode);
            return;
        }
        if (untouched) m_search->setText(code);  // the text stays for correcting
        showNoResults(code);
    });
}

void ProductSearchBar::select(const Item& item)
{
    const Item chosen = item;  // the list it may come from is emptied below
    // The bar is emptied before the signal goes out, so a slot that looks at it finds it ready for
    // the next item.
    reset();
    field()->setFocus();
    emit itemChosen(chosen);
}

void ProductSearchBar::reset()
{
    m_question.dropAnswers();
    m_debounce->stop();
    m_search->input()->clear();
    m_suggestions.clear();
    m_highlight = 0;
    hideList();
}

void ProductSearchBar::moveHighlight(int step)
{
    if (m_suggestions.empty()) return;
    // The highlight stops at both ends instead of wrapping: with 3 suggestions, Down on row 2
    // gives 3, is clamped to 2 and changes nothing.
    const int next = std::clamp(m_highlight + step, 0, int(m_suggestions.size()) - 1);
    if (next == m_highlight) return;
    m_highlight = next;
    if (m_list != nullptr) {
        m_list->setCurrentRow(m_highlight);
        m_list->scrollToItem(m_list->item(m_highlight));
    }
}

bool ProductSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search->input()) {
        // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key arrive
        // as an ordinary KeyPress, which the branch below handles.
        if (event->type() == QEvent::ShortcutOverride) {
            // Escape with the list shown closes the list only, not what the screen binds to it.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isListShown()) event->accept();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                // With no list to close, the key goes on to the base class and is not swallowed
                // here.
                if (!isListShown()) break;
                hideList();
                return true;
            case Qt::Key_Down:
            case Qt::Key_Up:
                // A held arrow key moves one row only, yet its repeats are still consumed.
                if (!key->isAutoRepeat()) moveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Repeats of a held Enter are swallowed, otherwise one long press could choose or
                // submit more than once.
                if (key->isAutoRepeat()) return true;
                if (!m_suggestions.empty())
                    select(m_suggestions[static_cast<std::size_t>(
                        std::clamp<int>(m_highlight, 0, int(m_suggestions.size()) - 1))]);
                else
                    submit(m_search->text());
                return true;
            default:
                if (takeLegendKey(*key)) return true;
                break;
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (!m_suggestions.empty()) showList();
        } else if (event->type() == QEvent::FocusOut) {
            hideList();
        }
    }
    return SellSearchBar::eventFilter(watched, event);
}

void ProductSearchBar::resizeEvent(QResizeEvent* event)
{
    SellSearchBar::resizeEvent(event);
    // The list is not in the bar's layout, so it does not follow a new width by itself.
    if (isListShown()) placeList();
}

void ProductSearchBar::showList()
{
    QWidget* host = window();
    // The list has to live in the bar's current window; when the bar has been moved to another
    // one, the list is built anew there.
    if (m_list == nullptr || m_list->parentWidget() != host) {
        delete m_list;
        m_list = new QListWidget(host);
        m_list->setObjectName(QStringLiteral("productSuggestions"));
        // A click on the list must not take the focus from the field: FocusOut would hide the list
        // before the click could pick a row.
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setMouseTracking(true);
        m_list->setAttribute(Qt::WA_Hover);
        m_list->setUniformItemSizes(true);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setItemDelegate(new SuggestionDelegate(m_list));
        m_list->setStyleSheet(QStringLiteral("QListWidget#productSuggestions { background: white; border: 1px solid "
                                             "#D5DBDA; border-radius: 10px; }"));
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
            const int i = m_list->row(row);
            // Row i shows m_suggestions[i], since fillList adds them in that order; the bounds
            // check guards the vector access.
            if (i >= 0 && i < int(m_suggestions.size())) select(m_suggestions[static_cast<std::size_t>(i)]);
        });
    }
    fillList();
    placeList();
    m_list->show();
    m_list->raise();
}

void ProductSearchBar::fillList()
{
    m_list->clear();
    for (const Item& item : m_suggestions) {
        // Passing m_list as parent appends the row and gives it to the list, so the clear() above
        // deletes the old ones.
        auto* row = new QListWidgetItem(item.displayName(), m_list);
        // A missing category becomes an empty string, which paint takes as the sign to centre the
        // name alone.
        row->setData(CategoryRole, item.categoryName.value_or(QString()));
        row->setData(PriceRole, ProductGrid::priceText(item));
        if (item.image) row->setData(PictureRole, *item.image);
    }
    m_list->setCurrentRow(m_highlight);
}

void ProductSearchBar::placeList()
{
    QWidget* host = m_list->parentWidget();
    // The offset is in the bar's coordinates and is mapped to the window, whose child the list is.
    const QPoint topLeft = mapTo(host, QPoint(0, kListOffset));
    const int width = this->width() > 0 ? this->width() : 320;
    // Three matches need 3 * 56 + 4 = 172 px; six would need 340, so the list stops at 320 and
    // scrolls.
    const int rows = int(m_suggestions.size()) * kRowHeight + 4;
    m_list->setGeometry(topLeft.x(), topLeft.y(), width, std::min(kListMaxHeight, rows));
    m_list->setLayoutDirection(layoutDirection());
}

// Hides the widget but keeps m_suggestions and the highlight, so that showList can bring the same
// rows back on FocusIn.
void ProductSearchBar::hideList()
{
    if (m_list != nullptr) m_list->hide();
}

}  // namespace korval
