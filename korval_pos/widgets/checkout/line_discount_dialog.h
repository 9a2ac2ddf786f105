#pragma once
// The discount of one cart line, per unit and tax included as the cashier sees prices.
// The discount may take the unit's price down to its minimum selling price and no
// further; a unit without a minimum allows none. The cashier types an amount or a
// percentage, or takes 5, 10, 15, 20 % or the maximum; the preview shows the line as the
// receipt will print it. "Apply" hands the discount (tax included) to onApply and then
// closes; Cancel, the close control, Escape or a click beside it close without a call.
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/sell_item.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class ItemDiscountDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kQuickPercents[] = {5, 10, 15, 20};

    ItemDiscountDialog(const SellItem& line, const std::optional<ItemUnit>& unit, std::function<void(double)> onApply,
                       QWidget* parent = nullptr);

    static ItemDiscountDialog* open(ModalHost& modals, const SellItem& line, const std::optional<ItemUnit>& unit,
                                    std::function<void(double)> onApply);

    double maxDiscount() const { return m_maxDiscount; }
    double currentDiscount() const { return m_currentDiscount; }
    bool isPercentMode() const { return m_percentMode; }
    bool allowsDiscount() const { return m_maxDiscount > 0; }
    // The validation message shown, empty while the discount is valid.
    QString errorText() const;
    QString totalDiscountText() const;
    QString finalTotalText() const;

    NumberField* amountField() const { return m_amount; }
    NumberField* percentField() const { return m_percent; }
    QPushButton* amountModeButton() const { return m_amountMode; }
    QPushButton* percentModeButton() const { return m_percentModeButton; }
    // 0 to 3: the quick percentages; 4: "Max".
    QPushButton* quickButton(int index) const;
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }

private:
    void setPercentMode(bool on);
    void updateTextFields();
    void takeQuick(double discount);
    void validate();
    void refresh();
    void apply();

    SellItem m_line;
    std::function<void(double)> m_onApply;
    double m_originalPrice = 0;
    double m_maxDiscount = 0;
    double m_currentDiscount = 0;
    bool m_percentMode = false;
    QString m_error;

    NumberField* m_amount = nullptr;
    NumberField* m_percent = nullptr;
    QWidget* m_amountRow = nullptr;
    QWidget* m_percentRow = nullptr;
    QPushButton* m_amountMode = nullptr;
    QPushButton* m_percentModeButton = nullptr;
    QPushButton* m_quick[5] = {};
    QLabel* m_errorBox = nullptr;
    QLabel* m_totalDiscount = nullptr;
    QLabel* m_finalTotal = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace korval
