/*
 * Serves the rows of a list table to its view and caches their cells. The subclass supplies
 * recordCount() and buildRow(); row() fills one slot of m_built on the first request, and cell()
 * and data() read through it. Changes go through setColumns(), rebuildRows() or replaceRecords(),
 * which look after the cache and signal the view.
 */
#include "korval_pos/widgets/list/list_table_model.h"

#include <QStringList>

namespace korval {

ListTableModel::ListTableModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void ListTableModel::setColumns(std::vector<ListColumn> columns)
{
    // With the same number of columns the built rows stay, so changed cell texts need
    // rebuildRows() as well. Another number resets the model, because the old rows were built for
    // other columns.
    if (columns.size() == m_columns.size()) {
        m_columns = std::move(columns);
        if (!m_columns.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
        return;
    }
    beginResetModel();
    m_columns = std::move(columns);
    m_built.clear();
    endResetModel();
}

int ListTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : recordCount(); }

int ListTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

const ListTableRow& ListTableModel::row(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    // One slot per record, all emptied when the count differs. The returned reference holds until
    // the slots are emptied again. at() throws for a row out of range, which cell() rules out
    // beforehand.
    if (m_built.size() != static_cast<std::size_t>(recordCount())) m_built.assign(static_cast<std::size_t>(recordCount()), std::nullopt);
    std::optional<ListTableRow>& built = m_built.at(at);
    if (!built) built = buildRow(row);
    return *built;
}

const ListCell& ListTableModel::cell(int row, int column) const
{
    static const ListCell empty;
    if (row < 0 || row >= recordCount() || column < 0) return empty;
    const ListTableRow& r = this->row(row);
    return static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)] : empty;
}

int ListTableModel::actionsColumn() const
{
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].kind == CellKind::Actions) return static_cast<int>(c);
    return -1;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const ListCell& c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: {
        QStringList parts;
        if (m_columns[static_cast<std::size_t>(index.column())].kind == CellKind::Actions) {
            for (const ListActionIcon& a : c.actions) parts << a.tooltip;
        } else {
            for (const QString& part : {c.text, c.detail})
                if (!part.isEmpty()) parts << part;
        }
        return parts.join(QLatin1Char(' '));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[static_cast<std::size_t>(index.column())].cellAlignment() | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn& c = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return c.label;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.align | Qt::AlignVCenter);
    return {};
}

// This is no model reset, so the view keeps its current row and scroll position.
void ListTableModel::rebuildRows()
{
    m_built.assign(m_built.size(), std::nullopt);
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ListTableModel::replaceRecords(const std::function<void()>& swap)
{
    beginResetModel();
    swap();
    // Needed here because row() notices a new count but not new records of the same count. It
    // comes before endResetModel(), whose listeners may ask for rows at once.
    m_built.assign(static_cast<std::size_t>(recordCount()), std::nullopt);
    endResetModel();
}

}  // namespace korval
