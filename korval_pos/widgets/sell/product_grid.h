#pragma once
// The products of one category as cards: picture, name and price; a click flashes the
// card and chooses its item. One model and one painted view, whatever the number of
// items: cards are drawn only as they scroll into view.
#include "korval_shared/models/item.h"

#include <QWidget>

#include <vector>

class QListView;
class QStackedLayout;
class QVariantAnimation;

namespace korval {

class ProductGridModel;

class ProductGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 140;
    static constexpr int kTileHeight = 150;
    static constexpr int kSpacing = 10;
    static constexpr int kFlashMs = 320;

    // What a card shows, per row of the model.
    enum Role { PriceTextRole = Qt::UserRole + 1, PictureRole, PictureFileRole };

    explicit ProductGrid(QWidget* parent = nullptr);

    // The price an item's card and suggestion show, as a line of it takes it: the first
    // unit's; an item without units, its own. With the currency sign.
    static QString priceText(const Item& item);

    void setItems(std::vector<Item> items);
    const std::vector<Item>& items() const;
    // A progress indicator in place of the cards.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // The empty-category text is shown (not loading, no items).
    bool showsEmptyText() const;

    QListView* view() const { return m_view; }
    // The card of row i in the view's viewport coordinates.
    QRect tileRect(int row) const;
    int flashingRow() const { return m_flashRow; }
    qreal flashStrength() const { return m_flashStrength; }

signals:
    void itemChosen(const Item& item);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshState();
    void layoutTiles();

    ProductGridModel* m_model;
    QListView* m_view;
    QWidget* m_empty;
    QWidget* m_progress;
    QStackedLayout* m_stack;
    QVariantAnimation* m_flash;
    int m_flashRow = -1;
    qreal m_flashStrength = 0;
    bool m_loading = false;
};

}  // namespace korval
