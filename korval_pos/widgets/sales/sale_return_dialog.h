#pragma once
// Returning a saved sale, whole or line by line. The dialog shows what each line has
// left to return, the refund as the data layer will store it, and hands the return to
// the data layer, which checks it again, stores it, brings the stock back and posts it.
// It closes with true once a return is stored; a refusal keeps it open.
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/models/sell.h"

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace korval {

class AppProvider;

class SaleReturnDialog : public FormFrame {
    Q_OBJECT
public:
    SaleReturnDialog(AppProvider& app, SalesHelper& sales, const Sell& sale, QWidget* parent = nullptr);

    static SaleReturnDialog* ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                 std::function<void(bool changed)> done);

    // What the return would give back, as the data layer stores it: the lines before
    // their discount, less the discount (before tax), each fee given back (a discount
    // fee negative), and the tax of lines and fees come to the total.
    struct Figures {
        double subtotal = 0;
        double tax = 0;
        double discount = 0;
        std::vector<std::pair<SellFee, double>> fees;
        double total = 0;
        double offAccount = 0;  // of the total, taken off debit notes still owed
    };
    Figures figures() const;

    QCheckBox* fullReturnSwitch() const { return m_full; }
    NumberField* quantityField(int line) const { return m_tiles.at(line).field; }
    // What the line's quantity field refuses, under it; empty while it reads.
    QString quantityFault(int line) const;
    QLabel* tileAmount(int line) const { return m_tiles.at(line).amount; }
    QLabel* tileTotalPrice(int line) const { return m_tiles.at(line).totalPrice; }
    QLabel* tileBadge(int line) const { return m_tiles.at(line).badge; }
    QLabel* summaryTax() const { return m_summaryTax; }
    QLabel* summarySubtotal() const { return m_summarySubtotal; }
    QLabel* summaryDiscount() const { return m_summaryDiscount; }
    QLabel* summaryFees() const { return m_summaryFees; }
    QLabel* refundLine() const { return m_refund; }
    QLabel* summaryTotal() const { return m_summaryTotal; }
    QLabel* loadError() const { return m_loadError; }
    QLabel* fullyReturnedBanner() const { return m_banner; }
    QPlainTextEdit* reasonField() const { return m_reason; }
    double remaining(int line) const { return m_remaining.at(line); }

    void save() override;
    void retranslate() override;

private:
    struct Tile {
        QWidget* widget;
        QLabel* name;
        QLabel* badge;
        QLabel* unit;
        QLabel* sold;
        QLabel* totalPrice;
        QLabel* returned;
        QLabel* qtyLabel;
        NumberField* field;
        QLabel* fault;
        QLabel* max;
        QLabel* amount;
    };
    void load();
    void buildTile(int line);
    void quantityEdited(int line, const QString& text);
    // The lines the return would store: copies of the sale's lines naming them.
    std::vector<SellItem> returnLines() const;
    // What all that is left of the line gives back, after earlier returns and the notes
    // on it, as a return stores it; as sold while that is unknown.
    double lineRefundable(std::size_t line) const;
    // The quantity chosen of each sale line, or all that is left of it for a full return.
    std::vector<double> chosenQuantities() const;
    void refresh();

    AppProvider& m_app;
    SalesHelper& m_sales;
    Sell m_sale;
    bool m_loaded = false;
    SalesHelper::ReturnBasis m_basis;  // what was paid and what earlier returns gave back
    std::vector<double> m_returned;
    std::vector<double> m_remaining;
    std::vector<double> m_chosen;
    std::vector<Tile> m_tiles;
    QLabel* m_invoiceNo;
    QLabel* m_originalAmount;
    QLabel* m_loadError;
    QLabel* m_banner;
    QLabel* m_detailsTitle;
    QLabel* m_details;
    QCheckBox* m_full;
    QLabel* m_fullHint;
    QLabel* m_selectTitle;
    QWidget* m_summaryBox;
    QLabel* m_summaryTitle;
    QLabel* m_summarySubtotal;
    QLabel* m_summaryTax;
    QLabel* m_summaryDiscount;
    QLabel* m_summaryFees;
    QLabel* m_summaryTotal;
    QLabel* m_refund;
    QLabel* m_reasonTitle;
    QPlainTextEdit* m_reason;
};

}  // namespace korval
