#pragma once
// One production batch of an item: its unit cost as a run posts it, the quantity, and
// "Run production" as the signed-in user. Every refusal is said in the dialog, in the
// user's language, with the quantity kept; a run that went through closes it with true.
// Cancel closes it with false. Running needs "inventoryManage": without it the button
// stays, disabled. A user who may sell into minus (whose run skips the stock check) is
// first told which materials the run takes below zero and by how much, and runs it with
// a second press.
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

#include <optional>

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
    QSize sizeHint() const override;

    // The run action, as the button runs it.
    void produce();

    NumberField* quantityField() const { return m_quantity; }
    QLabel* quantityLabel() const { return m_quantityLabel; }
    QWidget* errorBox() const;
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
    // For a user who may sell into minus: true after saying which materials the run takes
    // below zero, so that the next press runs it.
    bool askBelowZero(const User& user, double qty);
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
    // The quantity whose run below zero the user was asked about; the next press runs it.
    std::optional<double> m_askedBelowZero;
    ErrorBox* m_error;
    QPushButton* m_cancel;
    QPushButton* m_run;
    ProgressRing* m_ring;
};

}  // namespace korval
