#pragma once
// The finance centre's production lines: every production item with its current bill,
// its mode and what one unit costs as a run posts it. A row opens the line's editor; a
// manual line with materials also offers "Run production". The list reads again after
// a save in the editor or a run, in the same few queries however many items there are.
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_pos/widgets/list/record_table_model.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace korval {

struct AppContext;
class ItemHelper;
class ListEmptyState;
class ListTable;

struct ProductionLineRow {
    ProductionLine line;
    ProductionCost cost;

    QString mode() const;
    bool isAuto() const { return mode() == QLatin1String("auto"); }
    bool hasMaterials() const { return line.bom && !line.bom->items.empty(); }
    bool canRun() const { return !isAuto() && hasMaterials(); }
};

class ProductionLinesScreen : public QWidget {
    Q_OBJECT
public:
    enum Column { ItemColumn, ModeColumn, ActionsColumn };

    ProductionLinesScreen(AppContext& context, const ItemHelper& items, BomHelper& boms, ProductionHelper& production,
                          QWidget* parent = nullptr);
    void retranslate();

    // Reads the lines again; a failed read keeps the rows shown.
    void load();
    void openEditor(int row);
    void openProduceDialog(int row);

    const std::vector<ProductionLineRow>& rows() const { return m_model->records(); }
    ListTable* table() const { return m_table; }
    ListEmptyState* emptyState() const { return m_empty; }
    QLabel* autoHint() const { return m_autoHint; }
    int loads() const { return m_loads; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ListTableRow buildRow(const ProductionLineRow& row);

    AppContext& m_context;
    const ItemHelper& m_items;
    BomHelper& m_boms;
    ProductionHelper& m_production;
    RecordTableModel<ProductionLineRow>* m_model;
    ListEmptyState* m_empty;
    ListTable* m_table;
    QLabel* m_autoHint;
    bool m_started = false;
    int m_loads = 0;  // reads that went through
};

}  // namespace korval
