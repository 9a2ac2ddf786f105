#pragma once
// One production batch of an item: its unit cost as a run posts it, the quantity, and
// "Run production" as the signed-in user. Every refusal is said in the dialog, in the
// user's language, with the quantity kept; a run that went through closes it with true.
// Cancel closes it with false. Running needs "inventoryManage": without it the button
// stays, disabled.
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class AppProvider;
class ErrorBox;
class NumberField;
class ProgressRing;

class ProduceDialog : public DialogCard {
    Q_OBJECT
public:
    ProduceDialog(const AppProvider& app, ProductionHelper& production, Item item, ProductionCost cost,
                  QWidget* parent = nullptr);

    void retranslate() override;

    // The run action, as the button runs it.
    void produce();

    NumberField* quantityField() const { return m_quantity; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString unitCostText() const;
    // The error box's text; empty while it is hidden.
    QString errorText() const;
    bool isBusy() const { return m_busy; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mayRun() const;
    void showError(const QString& text);
    void setBusy(bool busy);

    const AppProvider& m_app;
    ProductionHelper& m_production;
    Item m_item;
    ProductionCost m_cost;
    bool m_busy = false;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_costLabel;
    QLabel* m_costValue;
    QLabel* m_costParts;
    QLabel* m_quantityLabel;
    NumberField* m_quantity;
    ErrorBox* m_error;
    QPushButton* m_cancel;
    QPushButton* m_run;
    ProgressRing* m_ring;
};

}  // namespace korval
