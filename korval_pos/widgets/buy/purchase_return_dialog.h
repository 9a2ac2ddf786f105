#pragma once
// Sending goods of a saved purchase back to its supplier, whole or line by line. Each
// unit of the purchase offers what is left of it (bought minus already returned); the
// amounts shown are those the data layer will store, and the data layer checks the
// return again, stores it, lowers the stock and writes the refund voucher. It closes
// with true once a return is stored; a refusal keeps it open with the choices made.
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/models/buy.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace korval {

class AppProvider;

class PurchaseReturnDialog : public FormFrame {
    Q_OBJECT
public:
    // The role that sends purchases back; without it nothing is sent.
    static constexpr const char* kRole = "purchases";
    static Refusal missingRoleRefusal();

    // What is left of the purchase is read, and the return stored, through `purchases`.
    PurchaseReturnDialog(AppProvider& app, PurchaseHelper& purchases, const Buy& purchase, QWidget* parent = nullptr);

    static PurchaseReturnDialog* ask(ModalHost& modals, AppProvider& app, PurchaseHelper& purchases, const Buy& purchase,
                                     std::function<void(bool stored)> done);

    using Figures = PurchaseHelper::ReturnFigures;
    Figures figures() const;
    // The return as it would be sent: whole (no lines) or these lines.
    bool sendsWhole() const;
    std::vector<BuyItem> returnLines() const;

    void setFullReturn(bool full);
    bool isFullReturn() const { return m_full; }
    // One tile per unit of the purchase, in the order its lines first name them.
    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    double available(int tile) const { return m_tiles.at(tile).available; }
    double chosen(int tile) const { return m_tiles.at(tile).chosen; }
    NumberField* quantityField(int tile) const { return m_tiles.at(tile).field; }
    // What the tile's quantity field refuses, under it; empty while it reads.
    QString quantityFault(int tile) const;
    QPushButton* minusButton(int tile) const { return m_tiles.at(tile).minus; }
    QPushButton* plusButton(int tile) const { return m_tiles.at(tile).plus; }
    QLabel* availableLabel(int tile) const { return m_tiles.at(tile).availableText; }
    QPushButton* fullCard() const { return m_fullCard; }
    QPushButton* partialCard() const { return m_partialCard; }
    QLabel* summarySubtotal() const { return m_subtotal; }
    QLabel* summaryTax() const { return m_tax; }
    QLabel* summaryDiscount() const { return m_discount; }
    QLabel* summaryTotal() const { return m_total; }
    QLabel* purchaseTotal() const { return m_purchaseTotal; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* loadError() const { return m_loadError; }

    void save() override;
    void retranslate() override;

private:
    struct Tile {
        const BuyItem* line;  // the first line of the purchase with the unit
        double available = 0;
        double chosen = 0;
        QWidget* widget;
        QLabel* position;
        QLabel* name;
        QLabel* unitPrice;
        QLabel* availableText;
        QPushButton* minus;
        NumberField* field;
        QLabel* fault;
        QPushButton* plus;
    };
    void load();
    void buildTile(const BuyItem& line);
    void setChosen(int tile, double quantity, bool rewriteField);
    bool mayReturn() const;
    bool anythingReturned() const;
    // The first unit sent back beyond its stock on hand, as the data layer refuses it,
    // unless the user may sell into minus.
    std::optional<Refusal> beyondStock() const;
    void refresh();

    AppProvider& m_app;
    PurchaseHelper& m_purchases;
    Buy m_purchase;
    bool m_loaded = false;
    PurchaseHelper::Returned m_returned;
    QHash<QString, std::optional<double>> m_stockByUnit;  // on hand, in the unit; none: not counted
    bool m_full = false;
    std::vector<Tile> m_tiles;
    QLabel* m_invoiceNo;
    QLabel* m_supplier;
    QLabel* m_date;
    QLabel* m_purchaseTotal;
    QLabel* m_paymentMethod;
    QLabel* m_loadError;
    QLabel* m_nothingLeft;
    QPushButton* m_fullCard;
    QPushButton* m_partialCard;
    QLabel* m_selectTitle;
    QWidget* m_tileList;
    QLabel* m_summaryTitle;
    QLabel* m_subtotal;
    QLabel* m_tax;
    QLabel* m_discount;
    QLabel* m_total;
};

}  // namespace korval
