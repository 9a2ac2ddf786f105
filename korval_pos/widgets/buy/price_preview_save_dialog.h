#pragma once
// Stores a cart as a price preview (a quotation): the cashier confirms or picks the
// customer, may add notes and saves. Each cart line becomes a preview line (item, Arabic
// name, unit, quantity, price, tax, tax percent, discount); the tax, discount and total
// are kept as the caller gives them, not recomputed. The preview is numbered and stored
// by PricePreviewHelper::createPreview; the dialog then closes with the stored preview
// (QVariant of PricePreview). A refusal or failure is shown and the dialog stays open.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/sell_item.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace korval {

class AppProvider;
class DynamicSearchableDropdown;
class ModalHost;

class PricePreviewSaveDialog : public FormFrame {
    Q_OBJECT
public:
    PricePreviewSaveDialog(AppProvider& app, std::vector<SellItem> items, double tax, double discount, double total,
                           std::optional<Account> customer, QWidget* parent = nullptr);
    // Opens the dialog; `answer` is called once, with the stored preview or with none
    // when the dialog was closed without one.
    static PricePreviewSaveDialog* ask(ModalHost& modals, AppProvider& app, std::vector<SellItem> items, double tax,
                                       double discount, double total, std::optional<Account> customer,
                                       std::function<void(std::optional<PricePreview>)> answer);

    // The preview a dialog closed with, or none.
    static std::optional<PricePreview> previewOf(const QVariant& result);

    void retranslate() override;
    void save() override;


    const std::optional<Account>& chosenCustomer() const { return m_customer; }
    // The accounts offered: customers (under "125"), in the cache's order.
    const std::vector<Account>& customers() const { return m_customers; }
    DynamicSearchableDropdown* customerPicker() const { return m_picker; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QString itemsText() const;
    QString totalText() const;

private:
    PricePreview buildPreview() const;

    AppProvider& m_app;
    std::vector<SellItem> m_items;
    double m_tax;
    double m_discount;
    double m_total;
    std::optional<Account> m_customer;
    std::vector<Account> m_customers;
    DynamicSearchableDropdown* m_picker;
    QLabel* m_customerLabel;
    QLabel* m_notesLabel;
    QPlainTextEdit* m_notes;
    QLabel* m_itemsLabel;
    QLabel* m_itemsValue;
    QLabel* m_totalLabel;
    QLabel* m_totalValue;
};

}  // namespace korval
