#pragma once
// The table of a list screen, in a white card: the coloured header of the columns and,
// below it, a spinner while loading, the empty view when the page has no rows, else the
// rows. The rows come from a ListTableModel (usually a RecordTableModel of the screen's
// records) and are drawn, not built as widgets: only the rows in view cost anything.
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_table_row.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace korval {

class ListTableHeader;
class ListTableModel;
class ListTableView;

class ListTable : public QWidget {
    Q_OBJECT
public:
    explicit ListTable(QWidget* emptyState, QWidget* parent = nullptr);

    // The rows and columns shown; the table does not own the model.
    void setModel(ListTableModel* model);
    ListTableModel* model() const { return m_model; }
    // While loading only the spinner shows, rows or not.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // Every row is this high (the screens use 48, 60 or 70).
    void setRowHeight(int height);
    // A click on a row outside its action icons, or Enter on it, runs this with the row.
    // Without it rows do nothing.
    void setOnRowTapped(std::function<void(int row)> onTapped);

    enum class Body { Spinner, Empty, Rows };
    Body body() const;
    QWidget* spinner() const { return m_spinner; }
    QWidget* emptyState() const { return m_empty; }
    ListTableView* view() const { return m_view; }
    ListTableHeader* header() const { return m_header; }
    QStringList headerLabels() const;

private:
    void showBody();

    ListTableModel* m_model = nullptr;
    ListTableHeader* m_header;
    ListTableView* m_view;
    QStackedLayout* m_body;
    QWidget* m_spinner;
    QWidget* m_empty;
    bool m_loading = false;
};

}  // namespace korval
