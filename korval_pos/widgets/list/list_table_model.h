#pragma once
// The rows of a list table as a Qt table model. A row's cells are built the first time
// the view asks for them (only rows that come into view are ever built) and kept until
// the records change or rebuildRows is called. RecordTableModel holds the records.
#include "korval_pos/widgets/list/list_table_row.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListTableModel(std::vector<ListColumn> columns, QObject* parent = nullptr);

    const std::vector<ListColumn>& columns() const { return m_columns; }
    // New labels (another language) or new columns.
    void setColumns(std::vector<ListColumn> columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the cell's text and second line (icons are decoration); of an action cell,
    // its actions' tooltips. Alignment: the column's.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const ListTableRow& row(int row) const;
    // An empty cell past the row's own cells.
    const ListCell& cell(int row, int column) const;
    // The first column of kind Actions, or -1.
    int actionsColumn() const;
    // Forgets the built rows, so that they are built again when next shown (texts of
    // another language, rights that changed).
    void rebuildRows();

protected:
    virtual int recordCount() const = 0;
    virtual ListTableRow buildRow(int row) const = 0;
    // Runs the swap of the records as one model reset.
    void replaceRecords(const std::function<void()>& swap);

private:
    std::vector<ListColumn> m_columns;
    mutable std::vector<std::optional<ListTableRow>> m_built;
};

}  // namespace korval
