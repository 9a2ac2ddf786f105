/*
 * Turns scanned codes and picked items into lines of the active sell tab. A scanned code is first
 * read as a weighed-item label and otherwise looked up by serial; both ways, like a picked item,
 * end in `addToActiveTab`, which opens a new line or grows the matching one and hands the list to
 * the tabs provider. The entry points catch standard exceptions, log the detail and show the
 * cashier a plain message. The tab's lock is checked again when a line is added, since a unit
 * choice may be answered later.
 */
#include "korval_pos/screens/sell_layouts/sell_item_input.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/sell/search_bar_parts.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace korval {

namespace {

// Weighed quantities keep the label's three decimals, also when added up.
double roundWeight(double kg) { return std::round(kg * 1000.0) / 1000.0; }

QString failureText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

SellItemInput::SellItemInput(ItemHelper& items, CategoryHelper& categories, SellTabsProvider& tabs, const AppProvider& app)
    : m_items(items), m_categories(categories), m_tabs(tabs), m_app(app)
{
}

// Reads the PLU and the weight by position. With "10042" as PLU digits and "01250" as grams, the
// weight is 1.25 kg and the candidates are "00042", "42" and "10042"; the plain number repeats the
// last and is left out. With "00042" they are "00042" and "42". Grams that are no number give
// weight 0, which `handleBarcode` answers as not found.
std::optional<ScaleLabel> SellItemInput::parseScaleLabel(const QString& code)
{
    if (!isWeighedLabel(code)) return std::nullopt;
    const QString pluText = code.mid(2, 5);
    const int plu = pluText.toInt();
    bool ok = false;
    const int grams = code.mid(7, 5).toInt(&ok);
    ScaleLabel label;
    label.weightKg = ok ? roundWeight(grams / 1000.0) : 0;
    const auto add = [&label](const QString& candidate) {
        if (!label.candidates.contains(candidate)) label.candidates.append(candidate);
    };
    if (plu >= 10000) {
        const QString rest = QString::number(plu - 10000);
        add(rest.rightJustified(5, u'0'));
        add(rest);
    }
    add(pluText);
    add(QString::number(plu));
    return label;
}

// At 15% tax a unit price of 115 splits into 100 before tax and 15 tax. A 10% global discount
// would be 10, but a minimum selling price of 109.25 is 95 before tax, which leaves room for 5, so
// the discount is 5.
SellItem SellItemInput::newLine(const Item& item, const ItemUnit& unit, double qty, double globalDiscountPerc)
{
    const double p = unit.price;
    const double t = item.taxPerc;
    SellItem line;
    line.item = item.id.value_or(QString());
    line.category = item.category.value_or(QString());
    line.name = item.name;
    line.nameEn = item.nameEn;
    line.unit = unit.id.value_or(QString());
    line.unitName = unit.name;
    line.unitNameEn = unit.nameEn;
    line.qty = qty;
    line.price = t > 0 ? p * 100.0 / (t + 100.0) : p;
    line.tax = t > 0 ? p - p / (t / 100.0 + 1.0) : 0;
    line.itemUnit = unit;
    line.itemTaxPerc = t;
    if (globalDiscountPerc > 0) {
        // The floor is the tax-inclusive minimum price, taken back to before tax.
        const double floorNet = t > 0 ? unit.minSellPrice * 100.0 / (t + 100.0) : unit.minSellPrice;
        // A price already below the floor leaves no room, so the discount is 0 and not negative.
        const double room = std::max(0.0, line.price - floorNet);
        line.discount = std::min(roundMoney(line.price * globalDiscountPerc / 100.0), room);
    }
    return line;
}

void SellItemInput::showError(const QString& message) const
{
    if (m_showError) {
        m_showError(message);
        return;
    }
    AlertStack::instance().showAlert(MessageData{CommonTexts::of().sales(), message}, true);
}

void SellItemInput::handleError(const QString& context, const QString& failure) const
{
    logLine(QStringLiteral("[sell] %1: %2").arg(context, failure));
    showError(context);
}

void SellItemInput::handleBarcode(const QString& code)
{
    if (code.isEmpty()) return;
    const SellTexts& s = SellTexts::of();
    try {
        if (const std::optional<ScaleLabel> label = parseScaleLabel(code)) {
            if (label->weightKg > 0) {
                // The first candidate found wins, so their order decides when several would match.
                for (const QString& candidate : label->candidates) {
                    if (auto found = m_items.findItemByPluCode(candidate)) {
                        addScaleItem(found->item, found->unit, label->weightKg);
                        return;
                    }
                }
                logScaleMiss(code, *label);
            }
            // A label is never looked up as an ordinary barcode.
            showError(s.sellItemNotFound(code));
            return;
        }
        const std::optional<Item> item = m_items.findItemBySerial(code);
        if (!item) {
            showError(s.sellItemNotFound(code));
            return;
        }
        addItem(*item);
    } catch (const std::exception& e) {
        handleError(s.sellFailedBarcode(), failureText(e));
    }
}

void SellItemInput::logScaleMiss(const QString& code, const ScaleLabel& label) const
{
    // Runs inside the try of `handleBarcode`: if reading the units throws, the cashier gets the
    // failed-barcode message in place of not found.
    logLine(QStringLiteral("[scale-scan] barcode=%1 candidates=%2 weightKg=%3 → no match")
                .arg(code, label.candidates.join(QLatin1Char(',')), QString::number(label.weightKg)));
    QStringList rows;
    const auto units = m_items.findPluUnits(kPluLogRows);
    for (const ItemUnit& unit : units)
        rows << QStringLiteral("%1%2").arg(unit.pluCode.value_or(QString()), unit.isScaleItem ? QStringLiteral("(scale)") : QString());
    logLine(QStringLiteral("[scale-scan] local pluCode rows (%1): %2").arg(units.size()).arg(rows.join(QStringLiteral(", "))));
}

void SellItemInput::addItem(const Item& item)
{
    const SellTexts& s = SellTexts::of();
    try {
        const SellTab* tab = m_tabs.activeTab();
        if (!tab || tab->isLocked()) {
            showError(s.sellNoActiveTabOrLocked());
            return;
        }
        if (item.units.empty()) {
            showError(s.sellItemHasNoUnits());
            return;
        }
        if (item.units.size() == 1) {
            // The result needs no check, as the tab was found active and unlocked just above.
            addToActiveTab(item, item.units.front(), 1);
            return;
        }
        if (!m_chooseUnit) return;
        // The item is captured by value because the choice may come after this call has returned.
        // The outer try no longer covers it then, hence its own, and the tab may have been closed
        // or locked meanwhile, hence the check of the result.
        m_chooseUnit(item, [this, item](const ItemUnit& unit) {
            try {
                if (!addToActiveTab(item, unit, 1)) showError(SellTexts::of().sellNoActiveTabOrLocked());
            } catch (const std::exception& e) {
                handleError(SellTexts::of().sellFailedAddItem(), failureText(e));
            }
        });
    } catch (const std::exception& e) {
        handleError(s.sellFailedAddItem(), failureText(e));
    }
}

void SellItemInput::addScaleItem(const Item& item, const ItemUnit& unit, double kg)
{
    const SellTexts& s = SellTexts::of();
    try {
        if (!addToActiveTab(item, unit, roundWeight(kg))) showError(s.sellNoActiveTabOrLocked());
    } catch (const std::exception& e) {
        handleError(s.sellFailedAddScaleItem(), failureText(e));
    }
}

double SellItemInput::globalDiscountFor(const Item& item) const
{
    const std::optional<Device>& shop = m_app.device();
    const double perc = shop ? shop->globalDiscountPerc : 0;
    // The category is looked up only when the shop has a discount and the item names a category;
    // one that is not found gives no discount.
    if (perc <= 0 || !item.category) return 0;
    const std::optional<Category> category = m_categories.findCategory(*item.category);
    return category && category->globalDiscountEnabled ? perc : 0;
}

bool SellItemInput::addToActiveTab(const Item& item, const ItemUnit& unit, double qty)
{
    SellTab* tab = m_tabs.activeTab();
    if (!tab || tab->isLocked()) return false;
    // These throws reach the cashier through the callers' catch blocks, as a failed add and not as
    // a locked tab.
    if (!item.id || item.id->isEmpty()) throw std::invalid_argument("item has no id");
    if (!item.category || item.category->isEmpty()) throw std::invalid_argument("item has no category");
    // A unit without an id counts as the empty string, just as `newLine` stores it, so adding it
    // again finds its line.
    const QString unitId = unit.id.value_or(QString());
    const auto lines = tab->sellItems();
    const auto same = std::find_if(lines.begin(), lines.end(), [&](const SellTab::Line& line) {
        return line->item == *item.id && line->unit == unitId;
    });
    if (same == lines.end()) {
        tab->addItem(newLine(item, unit, qty, globalDiscountFor(item)));
    } else {
        const double grown = (*same)->qty + qty;
        // Either quantity having a fraction makes the sum a weight: 0.1 + 0.2 is rounded to 0.3,
        // while 1 + 2 is passed on as it is.
        const bool weighed = std::floor(qty) != qty || std::floor((*same)->qty) != (*same)->qty;
        tab->updateQuantity(static_cast<int>(same - lines.begin()), weighed ? roundWeight(grown) : grown);
    }
    std::vector<SellItem> copies;
    // Read from the tab again, because `lines` was taken before the change and lacks a line just
    // added.
    for (const SellTab::Line& line : tab->sellItems()) copies.push_back(*line);
    m_tabs.updateActiveTabItems(copies);
    return true;
}

}  // namespace korval
