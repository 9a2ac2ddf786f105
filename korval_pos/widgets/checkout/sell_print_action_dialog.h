#pragma once
// How to complete a sale that takes no cash (e-payment, on account): save it, print it,
// or both; "Save & Print" is chosen at the start. Confirm (or Enter) answers at once:
// "Save Only" stores without printing, "Save & Print" stores and prints, "Print Only"
// prints the receipt without storing the sale. Cancel, the close control, Escape or a
// click beside it answer nothing. The amounts of such a sale are the tab's, not its.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/transaction_result.h"

#include <QColor>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class AppProvider;

class SellPrintActionDialog : public DialogCard {
    Q_OBJECT
public:
    enum class ActionOption { saveOnly, printOnly, saveAndPrint };
    static constexpr int kOpenMs = 300;
    static constexpr int kButtonsMs = 400;

    explicit SellPrintActionDialog(AppProvider& app, QWidget* parent = nullptr);

    static SellPrintActionDialog* ask(ModalHost& modals, AppProvider& app,
                                      std::function<void(std::optional<TransactionResult>)> answered);
    // The answer an option gives: total and cash 0, print and save by the option.
    static TransactionResult resultFor(ActionOption option);

    ActionOption selected() const { return m_selected; }
    void selectOption(ActionOption option);
    QAbstractButton* optionCard(ActionOption option) const { return m_cards[static_cast<int>(option)]; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    QColor confirmColor() const;
    QString printerStatus() const;
    // The bill changed while the dialog is open: the note says so (with the new total).
    void followBill(const QString& note);
    // The bill is gone (billed elsewhere): the note says so and only closing is offered.
    void billGone(const QString& note);
    bool isBillGone() const { return m_billGone; }
    // The note under the header, empty while none.
    QString billNoteText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void confirm();
    void restyle();

    ActionOption m_selected = ActionOption::saveAndPrint;
    std::array<QAbstractButton*, 3> m_cards{};
    std::array<QLabel*, 3> m_marks{};
    QWidget* m_buttonRow;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    QToolButton* m_close;
    QLabel* m_printer;
    QLabel* m_billNote;
    bool m_slid = false;
    bool m_billGone = false;
};

}  // namespace korval
