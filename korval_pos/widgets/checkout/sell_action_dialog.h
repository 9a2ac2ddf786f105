#pragma once
// Taking payment in cash ("Cash") or part cash, part electronic ("Dual"). The amount is
// typed into the application's number field (it opens with the total, selected), on the
// keypad or by a quick amount; "500" is 500, and a text it refuses is said; the change (cash) or the electronic part (split) follows it. Save
// (or Enter) and Print answer the total, the amount typed and whether to print, once
// the amount is accepted: cash covers the total; a split's cash part is at least 0 and
// below the total. The close control, Escape or a click beside it answer nothing.
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/transaction_result.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class KeyPad;

class SellActionDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 300;

    SellActionDialog(AppProvider& app, PaymentKind kind, double total, QWidget* parent = nullptr);

    // Opens the dialog; answered gets the result, or nothing when it was closed without one.
    static SellActionDialog* ask(ModalHost& modals, AppProvider& app, PaymentKind kind, double total,
                                 std::function<void(std::optional<TransactionResult>)> answered);

    // By kind: "Cash" green, "Dual" orange, anything else blue with the kind as its title.
    static QString actionTitle(PaymentKind kind);
    static QString actionIcon(PaymentKind kind);
    static QColor actionColor(PaymentKind kind);

    // The bill changed while the dialog is open: the total band, the difference and the
    // answer follow `total`, and the note says why. An amount still as it opened (the
    // whole total, in cash) follows too; an amount typed stays.
    void followBill(double total, const QString& note);
    // The bill is gone (billed elsewhere): the note says so, the dialog shows no figure
    // for it any more and offers only closing.
    void billGone(const QString& note);
    bool isBillGone() const { return m_billGone; }
    // The note over the amount, empty while none.
    QString billNoteText() const;

    // The amount typed, none while the field does not read as a number.
    std::optional<double> amount() const;
    // The answer for the amount typed; none, with the refusal shown under the field,
    // when the amount is not accepted.
    std::optional<TransactionResult> accept(bool print);

    NumberField* amountField() const { return m_field; }
    KeyPad* keyPad() const { return m_keyPad; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }
    QToolButton* closeButton() const { return m_close; }
    // The footer's one button once the bill is gone.
    QPushButton* goneButton() const { return m_gone; }
    const std::vector<QPushButton*>& quickButtons() const { return m_quickButtons; }
    bool hasQuickColumn() const;
    QString totalText() const;
    QString titleText() const;
    QColor headerColor() const { return m_colour; }
    // The difference row: its label, its value ("" while hidden) and the value's colour.
    QString differenceLabel() const;
    QString differenceText() const;
    QColor differenceColor() const { return m_differenceColour; }
    // The message under the amount field, empty while none.
    QString errorText() const;

private:
    void submit(bool print);
    void showBillNote(const QString& note);
    void pressKey(QChar key);
    void refreshDifference();
    void rebuildQuicks();
    bool isCash() const;

    AppProvider& m_app;
    PaymentKind m_kind;
    double m_total;
    QColor m_colour;
    QColor m_differenceColour;
    QLabel* m_title;
    QLabel* m_totalLabel;
    QLabel* m_billNote;
    NumberField* m_field;
    QLabel* m_differenceName;
    QLabel* m_difference;
    QLabel* m_error;
    KeyPad* m_keyPad;
    QWidget* m_quickColumn;
    QVBoxLayout* m_quickList;
    std::vector<QPushButton*> m_quickButtons;
    QStringList m_shownQuicks;
    QPushButton* m_save;
    QPushButton* m_print;
    QPushButton* m_gone;
    QToolButton* m_close;
    bool m_billGone = false;
};

}  // namespace korval
