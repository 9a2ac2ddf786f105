#pragma once
// The picker of a fee or discount fee for the cart: one tile per active definition, in
// the catalogue's order. A tile closes the dialog with its position in definitions();
// the close button, Escape or a click beside it close without a result.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/fee_definition.h"

#include <vector>

class QPushButton;
class QToolButton;

namespace korval {

class FeeDefinitionHelper;

class FeePickerDialog : public DialogCard {
    Q_OBJECT
public:
    // The active definitions are read once, here; a failing read shows the empty state.
    // Without `mayDiscount` (role "sellEdit") the discount fees show but cannot be chosen.
    explicit FeePickerDialog(FeeDefinitionHelper& fees, bool mayDiscount = true, QWidget* parent = nullptr);

    const std::vector<FeeDefinition>& definitions() const { return m_definitions; }
    QPushButton* tile(int index) const;
    QToolButton* closeButton() const { return m_close; }
    bool showsEmptyState() const { return m_definitions.empty(); }

    // The second line of a tile: "15% من الصافي", "12.50% من الإجمالي" or the fixed amount.
    static QString describe(const FeeDefinition& definition);

private:
    std::vector<FeeDefinition> m_definitions;
    std::vector<QPushButton*> m_tiles;
    QToolButton* m_close;
};

}  // namespace korval
