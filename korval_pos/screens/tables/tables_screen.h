#pragma once
// "/tables": the restaurant tables as cards, searched in both names, with add, edit (a
// click on the card) and delete (its red button). Opening needs "sales"; adding,
// editing and deleting need "posManage", checked when the action is taken. A table
// with an open order is not deleted.
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/restaurant_table.h"

#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace korval {

class AppSearchField;
class ListEmptyState;
class RestaurantTableHelper;
class TitleBar;

class TablesScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 600;
    static const QString kManageRole;

    TablesScreen(AppContext& context, RestaurantTableHelper& tables, QWidget* parent = nullptr);
    void retranslate() override;

    // Reads the tables again and keeps those matching the search text.
    void load();
    const std::vector<RestaurantTable>& tables() const { return m_tables; }
    // The card of the shown table at `index`, and its delete button.
    QPushButton* card(int index) const;
    QToolButton* deleteButton(int index) const;
    bool showsEmptyState() const;

    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* emptyAddButton() const { return m_emptyAdd; }
    ListEmptyState* emptyState() const { return m_empty; }
    TitleBar* titleBar() const { return m_titleBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False, with an error card, when the user may not manage tables.
    bool mayManage();
    void openForm(std::optional<RestaurantTable> table);
    void confirmDelete(const RestaurantTable& table);
    void rebuildCards();

    RestaurantTableHelper& m_store;
    TitleBar* m_titleBar;
    QWidget* m_body;
    AppSearchField* m_search;
    QPushButton* m_add;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    ListEmptyState* m_empty;
    QPushButton* m_emptyAdd;
    std::vector<RestaurantTable> m_tables;
    std::vector<QPushButton*> m_cards;
    bool m_faded = false;
};

}  // namespace korval
