#pragma once
// Where a correction of a saved sale starts: a credit note, a debit note or a return.
// The chosen card opens its dialog for the sale; the chooser itself writes nothing.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/sell.h"

#include <QString>

#include <functional>

class QPushButton;

namespace korval {

class AppProvider;
class SalesHelper;

class ReturnOptionChooser : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 300;
    // The chooser's answers.
    static inline const QString kCredit = QStringLiteral("credit");
    static inline const QString kDebit = QStringLiteral("debit");
    static inline const QString kReturn = QStringLiteral("return");

    // Without the role that corrects, every card is shown disabled.
    explicit ReturnOptionChooser(bool mayCorrect, QWidget* parent = nullptr);

    // Opens the chooser for the sale and then the dialog of the answer; `done` runs once
    // when the chain closes, with whether a document was stored. A sale that cannot be
    // corrected (an open order, a return or a note) opens nothing: a red message, then
    // done(false), and none is returned.
    static ReturnOptionChooser* ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                    std::function<void(bool changed)> done);

    QPushButton* creditCard() const { return m_credit; }
    QPushButton* debitCard() const { return m_debit; }
    QPushButton* returnCard() const { return m_return; }
    QPushButton* cancelButton() const { return m_cancel; }
    void retranslate() override;

private:
    QPushButton* m_credit;
    QPushButton* m_debit;
    QPushButton* m_return;
    QPushButton* m_cancel;
};

}  // namespace korval
