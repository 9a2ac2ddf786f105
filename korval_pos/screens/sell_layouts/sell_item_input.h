#pragma once
// How items reach the active sell tab: scanned barcodes, weighed-item labels and items
// picked in the product views. Holds no widget: the unit choice and the messages are
// handed in, so the rules are tested without the screen.
#include "korval_shared/models/item.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/sell_item.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korval {

class AppProvider;
class CategoryHelper;
class ItemHelper;
class SellTabsProvider;

// A weighed-item label (isWeighedLabel): PLU digits 3 to 7, grams 8 to 12, a check
// digit not read.
struct ScaleLabel {
    QStringList candidates;  // PLU codes to try, in order, without repeats
    double weightKg = 0;     // three decimals, as printed on the label
};

class SellItemInput {
public:
    // Asks which unit of an item with several is meant; calls back only with a choice
    // (a dismissed choice adds nothing). May answer later.
    using UnitChooser = std::function<void(const Item& item, std::function<void(const ItemUnit&)> chosen)>;
    // An error the cashier sees (an alert card "Sales").
    using ErrorSink = std::function<void(const QString& message)>;
    static constexpr int kPluLogRows = 20;

    // The shop's global discount comes from the app's device record.
    SellItemInput(ItemHelper& items, CategoryHelper& categories, SellTabsProvider& tabs, const AppProvider& app);

    void setUnitChooser(UnitChooser chooser) { m_chooseUnit = std::move(chooser); }
    // Without one, errors go to the alert cards.
    void setErrorSink(ErrorSink sink) { m_showError = std::move(sink); }

    // None for anything but a weighed-item label.
    static std::optional<ScaleLabel> parseScaleLabel(const QString& code);
    // A new line of one unit: the tax-inclusive unit price split into price and tax; with
    // a global discount percent above 0, that share of the price as the per-unit
    // discount, never taking the unit below its minimum selling price.
    static SellItem newLine(const Item& item, const ItemUnit& unit, double qty, double globalDiscountPerc = 0);

    void handleBarcode(const QString& code);
    // One unit of the item; the unit is chosen when it has several.
    void addItem(const Item& item);
    void addScaleItem(const Item& item, const ItemUnit& unit, double kg);

    // "[sell] <context>: <failure>" to the log, the context to the cashier.
    void handleError(const QString& context, const QString& failure) const;
    void showError(const QString& message) const;

private:
    // Adds qty of the unit to the active tab: a new line at the top, or more of the
    // line with the same item and unit. False without an active, unlocked tab.
    bool addToActiveTab(const Item& item, const ItemUnit& unit, double qty);
    double globalDiscountFor(const Item& item) const;
    void logScaleMiss(const QString& code, const ScaleLabel& label) const;

    ItemHelper& m_items;
    CategoryHelper& m_categories;
    SellTabsProvider& m_tabs;
    const AppProvider& m_app;
    UnitChooser m_chooseUnit;
    ErrorSink m_showError;
};

}  // namespace korval
