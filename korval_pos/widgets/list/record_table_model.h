#pragma once
// A list table model over a vector of records of one type: the screen gives the columns
// and how one record becomes a row of cells.
#include "korval_pos/widgets/list/list_table_model.h"

#include <functional>
#include <utility>
#include <vector>

namespace korval {

template <class T>
class RecordTableModel : public ListTableModel {
public:
    using RowBuilder = std::function<ListTableRow(const T& record, int row)>;

    RecordTableModel(std::vector<ListColumn> columns, RowBuilder builder, QObject* parent = nullptr)
        : ListTableModel(std::move(columns), parent), m_builder(std::move(builder))
    {
    }

    void setRecords(std::vector<T> records)
    {
        replaceRecords([&] { m_records = std::move(records); });
    }
    const std::vector<T>& records() const { return m_records; }
    const T& record(int row) const { return m_records.at(static_cast<std::size_t>(row)); }

protected:
    int recordCount() const override { return static_cast<int>(m_records.size()); }
    ListTableRow buildRow(int row) const override { return m_builder(m_records[static_cast<std::size_t>(row)], row); }

private:
    RowBuilder m_builder;
    std::vector<T> m_records;
};

}  // namespace korval
