#pragma once
// "Fees and surcharges": every fee definition, active or not, one row each (its name,
// the labels "Off", "Apply to every invoice" and "Discount", and what it computes and
// where it posts), with add, edit and delete. After each change the app state learns
// whether fees exist, for the cart's fee button.
#include "korval_shared/models/fee_definition.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace korval {

class AppProvider;
class FeeDefinitionHelper;
class Ledger;
class ModalHost;

class FeesSettings : public QWidget {
    Q_OBJECT
public:
    FeesSettings(AppProvider& app, ModalHost& modals, FeeDefinitionHelper& fees, Ledger& ledger,
                 QWidget* parent = nullptr);

    void load();
    void rebuild();
    // "10.00% × Sales (net) · Taxable · 4211 Service charge"
    static QString describe(const FeeDefinition& fee);

    const std::vector<FeeDefinition>& fees() const { return m_fees; }
    QPushButton* addButton() const { return m_add; }
    // The row of the definition at `index`, and its edit and delete buttons.
    QWidget* row(int index) const;
    QPushButton* editButton(int index) const;
    QPushButton* deleteButton(int index) const;
    // The labels a row shows after its name.
    QStringList rowLabels(int index) const;
    bool showsEmptyBox() const { return m_emptyBox != nullptr; }

    void openForm(std::optional<FeeDefinition> fee);
    void confirmDelete(const FeeDefinition& fee);

private:
    // Fees exist or not, then the list again.
    void afterChange();

    AppProvider& m_app;
    FeeDefinitionHelper& m_store;
    Ledger& m_ledger;
    ModalHost& m_modals;
    QLabel* m_title;
    QLabel* m_description;
    QPushButton* m_add;
    QScrollArea* m_scroll;
    std::vector<FeeDefinition> m_fees;
    std::vector<QWidget*> m_rows;
    QWidget* m_emptyBox = nullptr;
};

}  // namespace korval
