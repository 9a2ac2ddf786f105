/*
 * Shows categories as a scrolling column of painted tiles and reports the one clicked.
 * CategoryRail passes the categories and the selected id to a list model, which answers the view
 * through roles, and TileDelegate paints each tile from those roles alone. A click only emits
 * categorySelected; the filled tile changes when the owner calls setSelectedId. While loading, a
 * stacked layout puts a busy bar in place of the list, and the model keeps its contents.
 */
#include "korval_pos/widgets/sell/category_rail.h"

#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/theme.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korval {

// Holds the categories and the selected id side by side. Replacing the categories keeps the id, so
// a tile with that id is filled again after a reload.
class CategoryRailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setCategories(std::vector<Category> categories)
    {
        // The list is swapped between begin and end of the reset, so the view drops its old
        // indexes and never reads rows that are gone.
        beginResetModel();
        m_categories = std::move(categories);
        endResetModel();
    }
    void setSelectedId(const std::optional<QString>& id)
    {
        m_selected = id;
        // All rows are announced, since both the tile that loses the fill and the one that gains
        // it must be repainted. An empty list has no first or last index to name.
        if (!m_categories.empty()) emit dataChanged(index(0), index(int(m_categories.size()) - 1), {CategoryRail::SelectedRole});
    }
    const std::vector<Category>& categories() const { return m_categories; }

    // A flat list: only the root has rows, so a valid parent answers 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_categories.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_categories.size())) return {};
        const Category& category = m_categories[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return category.displayName();
        case CategoryRail::SelectedRole:
            // The has_value test makes an empty selection mark no tile, whatever the category's id
            // holds.
            return m_selected.has_value() && category.id == m_selected;
        case CategoryRail::PictureRole:
            // An invalid variant stands for "no picture", which paint turns back into an empty
            // optional.
            return category.image ? QVariant(*category.image) : QVariant();
        case CategoryRail::PictureFileRole:
            return pictureFile(category.image);
        default:
            return {};
        }
    }

private:
    std::vector<Category> m_categories;
    std::optional<QString> m_selected;
};

namespace {

class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The same size for each index, which setUniformItemSizes in the constructor relies on. It
        // comes to 98 by 84 pixels.
        return {CategoryRail::kWidth - 12, CategoryRail::kTileHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = index.data(CategoryRail::SelectedRole).toBool();
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The margins leave gaps between tiles: a row 84 high holds a tile 78 high.
        const QRect tile = option.rect.adjusted(4, 3, -4, -3);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(tile), 12, 12);
        if (selected) {
            // The shadow is painted first and 2 pixels lower, so the fill covers all of it but a
            // rim at the bottom.
            p->fillPath(shape.translated(0, 2), QColor(0, 0, 0, 35));
            p->fillPath(shape, theme::kPrimary);
        } else if (hovered) {
            // The primary colour at alpha 30 of 255, a faint tint. A selected tile keeps its full
            // fill under the pointer, as that case is tested first.
            p->fillPath(shape, QColor(theme::kPrimary.red(), theme::kPrimary.green(), theme::kPrimary.blue(), 30));
        }
        const QColor ink = selected ? QColor(Qt::white) : QColor(0x3E, 0x49, 0x47);
        const int size = CategoryRail::kPictureSize;
        const QRect picture(tile.center().x() - size / 2, tile.top() + 8, size, size);
        const QVariant image = index.data(CategoryRail::PictureRole);
        drawPicture(*p, picture, image.isValid() ? std::optional<QString>(image.toString()) : std::nullopt, true,
                    QStringLiteral("🏷"), ink);
        QFont f = option.font;
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(ink);
        // Counted from the tile's top, the picture takes pixels 8 to 47 and the name 51 to 70,
        // inside the 78 available. A larger picture or a lower tile needs these offsets worked out
        // again.
        const QRect name(tile.left() + 4, picture.bottom() + 4, tile.width() - 8, 20);
        p->drawText(name, Qt::AlignCenter,
                    QFontMetrics(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, name.width()));
        p->restore();
    }
};

}  // namespace

CategoryRail::CategoryRail(QWidget* parent) : QWidget(parent), m_model(new CategoryRailModel(this)), m_view(new QListView(this))
{
    setObjectName(QStringLiteral("categoryRail"));
    setFixedWidth(kWidth);
    m_view->setObjectName(QStringLiteral("categoryRailView"));
    m_view->setModel(m_model);
    m_view->setUniformItemSizes(true);
    // The view's own selection is off because the model's selected id decides which tile is
    // filled; two sources could disagree.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMouseTracking(true);
    // With hover on, the viewport repaints as the pointer moves, and the delegate sees
    // State_MouseOver.
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("QListView#categoryRailView { background: #F4F6F5; }"));
    m_view->setItemDelegate(new TileDelegate(m_view));
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= int(m_model->categories().size())) return;
        // The signal carries a reference into the model's list, valid until the next
        // setCategories.
        emit categorySelected(m_model->categories()[static_cast<std::size_t>(index.row())]);
    });

    m_progress = new QWidget(this);
    auto* column = new QVBoxLayout(m_progress);
    auto* bar = new QProgressBar(m_progress);
    // Equal minimum and maximum make the bar a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(70, 6);
    column->addStretch();
    column->addWidget(bar, 0, Qt::AlignCenter);
    column->addStretch();

    // The first widget added is the one shown, so the rail starts with the tiles, in step with
    // m_loading being false.
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_progress);
}

void CategoryRail::setCategories(std::vector<Category> categories) { m_model->setCategories(std::move(categories)); }
const std::vector<Category>& CategoryRail::categories() const { return m_model->categories(); }
void CategoryRail::setSelectedId(const std::optional<QString>& id) { m_model->setSelectedId(id); }

void CategoryRail::setLoading(bool loading)
{
    m_loading = loading;
    m_stack->setCurrentWidget(loading ? m_progress : static_cast<QWidget*>(m_view));
}

// In the viewport's coordinates, so it moves with scrolling; a row outside the list gives an empty
// rectangle.
QRect CategoryRail::tileRect(int row) const { return m_view->visualRect(m_model->index(row)); }

void CategoryRail::changeEvent(QEvent* event)
{
    // The tiles are painted by the delegate in the viewport, so that is the widget asked to
    // repaint.
    if (event->type() == QEvent::LayoutDirectionChange) m_view->viewport()->update();
    QWidget::changeEvent(event);
}

}  // namespace korval
