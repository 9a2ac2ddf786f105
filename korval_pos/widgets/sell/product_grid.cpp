/*
 * Shows items as painted cards: the model holds the items, and the delegate draws each card from
 * the model's roles and the grid's flash state. A click starts the flash and then emits
 * itemChosen. A stacked layout switches between cards, empty text and progress indicator, always
 * chosen in refreshState() from the loading flag and the item count. An event filter on the
 * viewport recomputes the column width whenever the viewport is resized.
 */
#include "korval_pos/widgets/sell/product_grid.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace korval {

// The items behind the cards; the texts are made when a card is drawn.
class ProductGridModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The swap must stay between the begin and end calls: they tell the view to drop its indexes
    // and read the row count again.
    void setItems(std::vector<Item> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    const std::vector<Item>& items() const { return m_items; }

    // A flat list: a valid parent is a card, and cards have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_items.size())) return {};
        const Item& item = m_items[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return item.displayName();
        case ProductGrid::PriceTextRole:
            return ProductGrid::priceText(item);
        // An item without a picture gives an invalid variant, which the delegate turns back into
        // an empty optional.
        case ProductGrid::PictureRole:
            return item.image ? QVariant(*item.image) : QVariant();
        case ProductGrid::PictureFileRole:
            return pictureFile(item.image);
        default:
            return {};
        }
    }

private:
    std::vector<Item> m_items;
};

namespace {

// Paints one card. It reads the cell size and the flash state from the grid at each call, so a
// change of the flash needs only a viewport update.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(const ProductGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The cell size set by layoutTiles() includes the gap, which is taken off again here: a
        // cell 123 wide gives a card item 113 wide.
        const QSize grid = m_grid->view()->gridSize();
        return {grid.width() - ProductGrid::kSpacing, ProductGrid::kTileHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The 5 pixels free at the top leave room for the hovered card to rise by 4 and still stay
        // inside its own rectangle.
        QRect card = option.rect.adjusted(1, 5, -1, -1);
        if (hovered) card.translate(0, -4);  // a hovered card rises

        QPainterPath shape;
        shape.addRoundedRect(QRectF(card), 12, 12);
        // The shadow is the same shape shifted down, so it has to be filled before the white card
        // covers it.
        p->fillPath(shape.translated(0, hovered ? 3 : 1), QColor(0, 0, 0, hovered ? 40 : 18));
        p->fillPath(shape, Qt::white);
        p->setPen(QPen(hovered ? theme::kPrimary : QColor(0xE2, 0xE6, 0xE5), hovered ? 1.5 : 1));
        p->drawPath(shape);

        // The bottom 56 pixels are left for name and price. An item of 140 by 150 gives a card of
        // 138 by 144 and a picture of 118 by 78.
        const QRect picture = card.adjusted(10, 10, -10, -56);
        const QVariant image = index.data(ProductGrid::PictureRole);
        drawPicture(*p, picture, image.isValid() ? std::optional<QString>(image.toString()) : std::nullopt, false,
                    QStringLiteral("📦"), QColor(0x9A, 0xA3, 0xA1));
        // The flash tints only the picture, with the strength as its opacity.
        if (index.row() == m_grid->flashingRow() && m_grid->flashStrength() > 0) {
            QColor tint = theme::kPrimary;
            tint.setAlphaF(float(m_grid->flashStrength()));
            p->fillRect(picture, tint);
        }

        QFont name = option.font;
        name.setWeight(QFont::DemiBold);
        p->setFont(name);
        p->setPen(QColor(0x18, 0x1D, 0x1C));
        // The name starts 50 above the card's bottom and the price 28 above it; at 22 high each,
        // the two lines do not overlap.
        const QRect nameRect(card.left() + 8, card.bottom() - 50, card.width() - 16, 22);
        p->drawText(nameRect, Qt::AlignCenter,
                    QFontMetrics(name).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
        QFont price = option.font;
        price.setBold(true);
        p->setFont(price);
        p->setPen(theme::kBrand);
        p->drawText(QRect(card.left() + 8, card.bottom() - 28, card.width() - 16, 22), Qt::AlignCenter,
                    index.data(ProductGrid::PriceTextRole).toString());
        p->restore();
    }

private:
    const ProductGrid* m_grid;
};

}  // namespace

QString ProductGrid::priceText(const Item& item)
{
    // An item with neither units nor a price of its own shows 0.
    const double price = item.units.empty() ? item.price.value_or(0) : item.units.front().price;
    return DoubleActions::formatCurrency(price) + QLatin1Char(' ') + KitTexts::of().currencySign();
}

ProductGrid::ProductGrid(QWidget* parent)
    : QWidget(parent), m_model(new ProductGridModel(this)), m_view(new QListView(this)), m_flash(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("productGrid"));
    m_view->setObjectName(QStringLiteral("productGridView"));
    m_view->setModel(m_model);
    m_view->setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged around by default; static movement keeps the cards in place.
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setUniformItemSizes(true);
    // Long lists are laid out in batches with events handled in between, so the window keeps
    // responding.
    m_view->setLayoutMode(QListView::Batched);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on a card leaves the keyboard focus where it was.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("QListView#productGridView { background: transparent; }"));
    m_view->setItemDelegate(new CardDelegate(this, m_view));
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= int(m_model->items().size())) return;
        m_flashRow = index.row();
        // Starting a running animation has no effect, so it is stopped first; a second click
        // during the fade then begins again at full strength.
        m_flash->stop();
        m_flash->start();
        // The signal passes a reference into the model's vector. A slot that replaces the grid's
        // items must copy the item first.
        emit itemChosen(m_model->items()[static_cast<std::size_t>(index.row())]);
    });
    m_flash->setDuration(kFlashMs);
    // The tint fades evenly from 0.25 to 0 over kFlashMs: after 160 of the 320 milliseconds it
    // stands at 0.125.
    m_flash->setStartValue(0.25);
    m_flash->setEndValue(0.0);
    connect(m_flash, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_flashStrength = v.toReal();
        m_view->viewport()->update();
    });
    connect(m_flash, &QVariantAnimation::finished, this, [this] {
        m_flashStrength = 0;
        m_flashRow = -1;
        m_view->viewport()->update();
    });

    m_empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    auto* box = new QLabel(QStringLiteral("📦"), m_empty);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("font-size: 44px; color: #9AA3A1;"));
    auto* text = new QLabel(m_empty);
    text->setObjectName(QStringLiteral("emptyCategoryText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #6F7977;"));
    emptyColumn->addWidget(box);
    emptyColumn->addWidget(text);
    emptyColumn->addStretch();

    m_progress = new QWidget(this);
    auto* progressColumn = new QVBoxLayout(m_progress);
    auto* bar = new QProgressBar(m_progress);
    // An empty range makes the bar show endless activity instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    progressColumn->addStretch();
    progressColumn->addWidget(bar, 0, Qt::AlignCenter);
    progressColumn->addStretch();

    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_progress);
    // Fills in the empty text for the first time. This must come after m_empty and its label
    // exist.
    changeEvent(nullptr);
    refreshState();
}

void ProductGrid::setItems(std::vector<Item> items)
{
    // Stopping before the end does not emit finished, so the row is cleared by hand; otherwise the
    // flash could appear on the new item in the same row.
    m_flash->stop();
    m_flashRow = -1;
    m_model->setItems(std::move(items));
    refreshState();
}

const std::vector<Item>& ProductGrid::items() const { return m_model->items(); }

void ProductGrid::setLoading(bool loading)
{
    // The items are left alone, so ending the loading shows whatever the model holds at that
    // moment.
    m_loading = loading;
    refreshState();
}

bool ProductGrid::showsEmptyText() const { return m_stack->currentWidget() == m_empty; }

void ProductGrid::refreshState()
{
    // Loading comes before the item count, so an empty grid that is still loading does not claim
    // to have no products.
    if (m_loading)
        m_stack->setCurrentWidget(m_progress);
    else if (m_model->items().empty())
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_view);
}

QRect ProductGrid::tileRect(int row) const { return m_view->visualRect(m_model->index(row)); }

void ProductGrid::changeEvent(QEvent* event)
{
    // A null event is the constructor's own call and must not reach the base class.
    if (event == nullptr || event->type() == QEvent::LayoutDirectionChange) {
        if (auto* text = m_empty->findChild<QLabel*>(QStringLiteral("emptyCategoryText")))
            text->setText(SellTexts::of().noItemsInCategory());
        // Names and prices are made while drawing, so a repaint is enough to renew them.
        m_view->viewport()->update();
    }
    if (event != nullptr) QWidget::changeEvent(event);
}

bool ProductGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and passed on, so the view still handles its own resize.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) layoutTiles();
    return QWidget::eventFilter(watched, event);
}

// As many columns as fit at most kMaxTileWidth wide each, sharing the width.
void ProductGrid::layoutTiles()
{
    // The scroll bar's room is kept free, so that its coming and going does not change
    // the number of columns.
    const int scrollBar = m_view->verticalScrollBar()->isVisible() ? 0 : m_view->verticalScrollBar()->sizeHint().width();
    const int width = std::max(1, m_view->viewport()->width() - scrollBar - kSpacing);
    // The division rounds up, so no column is wider than a full tile and its gap. With a viewport
    // of 640 and a hidden scroll bar of 14, width is 616, which gives 5 columns, tiles of 113 and
    // cells of 123; the 5 cells take 615.
    const int columns = std::max(1, (width + kMaxTileWidth + kSpacing - 1) / (kMaxTileWidth + kSpacing));
    const int tile = std::min(kMaxTileWidth, width / columns - kSpacing);
    const QSize grid(tile + kSpacing, kTileHeight + kSpacing);
    // A new grid size lays out all cards again, so an unchanged one is skipped.
    if (m_view->gridSize() != grid) m_view->setGridSize(grid);
}

}  // namespace korval
