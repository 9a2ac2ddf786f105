#pragma once
// The common body of the credit and debit note dialogs: each line of a saved sale with
// a field for its new unit price, the note as the data layer will store it, and the
// reason. A note only adjusts prices: a line sent carries the sale line's quantity, the
// price difference per unit and that difference's tax per unit. The dialog closes with
// true once the note is stored; a refusal keeps it open.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/sell.h"

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace korval {

class AppProvider;
class SalesHelper;

class PriceNoteDialog : public FormFrame {
    Q_OBJECT
public:
    enum class Kind { Credit, Debit };

    // The note's lines as they will be sent, and what they come to as stored.
    std::vector<SellItem> noteLines() const;
    struct Figures {
        double subtotal = 0;
        double tax = 0;
        double total = 0;
    };
    Figures figures() const;

    QLabel* invoiceLine() const { return m_invoiceLine; }
    NumberField* priceField(int line) const { return m_cards.at(line).field; }
    QLabel* priceError(int line) const { return m_cards.at(line).error; }
    QLabel* badge(int line) const { return m_cards.at(line).badge; }
    QLabel* summarySubtotal() const { return m_subtotal; }
    QLabel* summaryTax() const { return m_tax; }
    QLabel* summaryTotal() const { return m_total; }
    QPlainTextEdit* reasonField() const { return m_reason; }
    QLabel* newTotal() const { return m_newTotal; }
    QLabel* quantityLabel(int line) const { return m_cards.at(line).quantity; }
    // A debit note on a sale without a customer: "Paid now at the till", then the customers.
    QComboBox* owedBy() const { return m_owedBy; }

    void save() override;
    void retranslate() override;

protected:
    PriceNoteDialog(Kind kind, AppProvider& app, SalesHelper& sales, const Sell& sale, QWidget* parent);
    static void openOn(ModalHost& modals, PriceNoteDialog* dialog, std::function<void(bool changed)> done);

private:
    struct Card {
        QLabel* name;
        QLabel* quantity;
        QLabel* original;
        QLabel* newPrice;
        NumberField* field;
        QLabel* error;
        QLabel* badge;
    };
    void buildCard(int line);
    // What the customer still holds of the line (0 until it is read).
    double held(int line) const;
    // The new unit price of the line; the original while the field holds no number.
    double newPrice(int line) const;
    // The change per unit in the note's direction; 0 when the price does not move that way.
    double difference(int line) const;
    void refresh();

    Kind m_kind;
    AppProvider& m_app;
    SalesHelper& m_sales;
    Sell m_sale;
    double m_earlier = 0;  // what returns and credit notes gave back before
    std::vector<double> m_held;  // per sale line: what the customer still holds
    double m_standing = 0;       // the sale after its notes and returns so far
    bool m_loaded = false;
    QLabel* m_owedByTitle = nullptr;
    QComboBox* m_owedBy = nullptr;
    std::vector<Account> m_noteCustomers;  // after "Paid now at the till" in m_owedBy
    std::vector<Card> m_cards;
    QLabel* m_invoiceLine;
    QLabel* m_saleTotal;
    QLabel* m_saleTax;
    QLabel* m_prompt;
    QWidget* m_summaryBox;
    QLabel* m_summaryTitle;
    QLabel* m_subtotal;
    QLabel* m_tax;
    QLabel* m_total;
    QLabel* m_newTotal;
    QLabel* m_reasonTitle;
    QPlainTextEdit* m_reason;
};

}  // namespace korval
