#pragma once
// The bill of materials of one production item, as a dialog: the mode, the raw materials
// with quantity, unit and scrap, the cost of one unit as a run would post it, and Save.
// The first save stores a new bill and later saves rewrite it. Each save is announced
// (`saved`) while the editor stays open; closing with the close button answers whether
// anything was saved.
//
// What could not be read is never saved over: after a failed load the editor says so
// and Save stays disabled. A line whose material is gone stays, in red, until removed.
// Saving needs "inventoryManage"; without it Save stays in sight, disabled.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/bom.h"
#include "korval_shared/models/item.h"

#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class BomHelper;
class ItemHelper;
class NumberField;
class ProductionHelper;

class ProductionLineEditor : public DialogCard {
    Q_OBJECT
public:
    ProductionLineEditor(const AppProvider& app, ModalHost& modals, const ItemHelper& items, BomHelper& boms,
                         const ProductionHelper& production, Item product, QWidget* parent = nullptr);
    ~ProductionLineEditor() override;

    void retranslate() override;
    QSize sizeHint() const override;

    // The editor's actions, as its buttons run them.
    void addMaterial();
    void removeMaterial(int row);
    void changeUnit(int row);
    void setMode(const QString& mode);
    void save();

    // One row of the materials list, for whoever looks at it.
    struct RowView {
        QString name;                  // the material's name, or the missing-material text
        bool missing = false;
        QPushButton* unitChip = nullptr;  // none without a unit
        NumberField* qty = nullptr;
        QLabel* qtyMark = nullptr;     // "✗" when the quantity does not do
        NumberField* scrap = nullptr;
        QToolButton* remove = nullptr;
    };
    int rowCount() const;
    RowView rowView(int row) const;

    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool hasSaved() const { return m_saved; }
    const QString& mode() const { return m_mode; }
    const std::optional<BOM>& currentBom() const { return m_bom; }
    QString costText() const;
    QString hintText() const;
    QString messageText() const;  // the failed-load notice, or empty
    bool manualNoteShown() const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* modeButton(const QString& mode) const;
    QToolButton* closeButton() const { return m_close; }

signals:
    void saved();

private:
    struct Draft;

    void load();
    void appendDraft(std::unique_ptr<Draft> draft);
    void refresh();
    void showRights();
    BOM draftBom() const;
    bool mayWrite() const;

    const AppProvider& m_app;
    ModalHost& m_modals;
    const ItemHelper& m_items;
    BomHelper& m_boms;
    const ProductionHelper& m_production;
    Item m_product;
    std::vector<Item> m_allItems;
    std::optional<BOM> m_bom;
    QString m_mode = QStringLiteral("auto");  // a line without a bill reads "auto", as the list says
    std::vector<std::unique_ptr<Draft>> m_drafts;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_saving = false;
    bool m_saved = false;

    QLabel* m_title;
    QToolButton* m_close;
    QStackedWidget* m_stack;
    QLabel* m_notice;
    QLabel* m_modeLabel;
    QButtonGroup* m_modes;
    QLabel* m_hint;
    QLabel* m_materialsLabel;
    QPushButton* m_add;
    QVBoxLayout* m_rows;
    QLabel* m_noMaterials;
    QLabel* m_costLabel;
    QLabel* m_cost;
    QPushButton* m_save;
    QLabel* m_manualNote;
};

}  // namespace korval
