#pragma once
// The column of category tiles along the start side of the product pane: picture (or a
// tag icon) and name; the selected category's tile is filled. A click chooses the
// tile's category, also when it is the selected one. Tiles are drawn as they scroll
// into view.
#include "korval_shared/models/category.h"

#include <QWidget>

#include <optional>
#include <vector>

class QListView;
class QStackedLayout;

namespace korval {

class CategoryRailModel;

class CategoryRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 110;
    static constexpr int kTileHeight = 84;
    static constexpr int kPictureSize = 40;
    enum Role { SelectedRole = Qt::UserRole + 1, PictureRole, PictureFileRole };

    explicit CategoryRail(QWidget* parent = nullptr);

    void setCategories(std::vector<Category> categories);
    const std::vector<Category>& categories() const;
    void setSelectedId(const std::optional<QString>& id);
    // A progress indicator in place of the tiles.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    QListView* view() const { return m_view; }
    QRect tileRect(int row) const;

signals:
    void categorySelected(const Category& category);

protected:
    void changeEvent(QEvent* event) override;

private:
    CategoryRailModel* m_model;
    QListView* m_view;
    QWidget* m_progress;
    QStackedLayout* m_stack;
    bool m_loading = false;
};

}  // namespace korval
