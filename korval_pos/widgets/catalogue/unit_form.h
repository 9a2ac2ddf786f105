#pragma once
// The dialog in which a unit of measure is added or renamed. The data layer's refusals
// (a name or an English name another unit has) are said under the field; the dialog
// stays open.
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_shared/models/unit.h"

#include <optional>

namespace korval {

class AppProvider;
class UnitHelper;

class UnitForm : public CatalogueFormCard {
    Q_OBJECT
public:
    UnitForm(AppProvider& app, UnitHelper& units, std::optional<Unit> unit, QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;

    QLabel* infoBox() const { return m_info; }
    // The unit as stored by the last save that went through; none before.
    const std::optional<Unit>& stored() const { return m_stored; }

private:
    AppProvider& m_app;
    UnitHelper& m_units;
    std::optional<Unit> m_unit;
    std::optional<Unit> m_stored;
    QLabel* m_info;
};

}  // namespace korval
