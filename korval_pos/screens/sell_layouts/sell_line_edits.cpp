/*
 * Edits one cart line in two phases: a public method finds the line in the active tab and opens a
 * dialog, and the dialog's callback later changes a copy and commits it. Both phases run through
 * answer(), so each is refused during a checkout and has its exceptions reported in the item
 * input. Callbacks carry a line handle or, for a service, a tab id, and look it up again, because
 * the tab can change while a dialog is open.
 */
#include "korval_pos/screens/sell_layouts/sell_line_edits.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_screen.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/checkout/add_on_picker.h"
#include "korval_pos/widgets/checkout/add_service_dialog.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/line_discount_dialog.h"
#include "korval_pos/widgets/checkout/service_search_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/extensions.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <memory>

namespace korval {

namespace {

// A scale unit sold by the piece counts pieces; any other scale unit weighs.
bool isWeighed(const std::optional<ItemUnit>& unit)
{
    // A scale unit with no scaleUnit set is not "piece", so it counts as weighed; a missing unit
    // does not.
    return unit && unit->isScaleItem && unit->scaleUnit.value_or(QString()) != QLatin1String("piece");
}

}  // namespace

SellLineEdits::SellLineEdits(SellScreen& screen) : QObject(&screen), m_screen(screen) {}

// Turns the caller's reference into the tab's own handle, which a dialog callback can carry by
// value. The match is by address, so two lines with equal contents stay apart.
SellTab::Line SellLineEdits::find(const SellItem& line) const
{
    const SellTab* tab = m_screen.tabs().activeTab();
    if (!tab) return nullptr;
    for (const SellTab::Line& own : tab->sellItems())
        if (own.get() == &line) return own;
    return nullptr;
}

std::optional<ItemUnit> SellLineEdits::unitOf(const SellItem& line) const
{
    if (line.itemUnit) return line.itemUnit;
    const std::optional<Item> item = m_screen.items().findItemById(line.item);
    if (!item || item->units.empty()) return std::nullopt;
    // With units A and B on the item, a line naming B gets B, while a line naming a unit the item
    // no longer has gets A. A unit without an id can't match.
    for (const ItemUnit& unit : item->units)
        if (unit.id && *unit.id == line.unit) return unit;
    return item->units.front();
}

bool SellLineEdits::refusedWhileBusy() const
{
    if (!m_screen.isBusy()) return false;
    m_screen.itemInput().showError(refusalText(Refusal{RefusalCode::CheckoutRunning}));
    return true;
}

bool SellLineEdits::mayEdit(const QString& denied) const
{
    if (m_screen.app().hasAnyRole({QStringLiteral("sellEdit")})) return true;
    m_screen.itemInput().showError(denied);
    return false;
}

// The try block covers only what `edit` does before it returns. A dialog callback that runs later
// is outside it and has to call answer() again for itself.
void SellLineEdits::answer(const QString& context, const std::function<void()>& edit) const
{
    if (refusedWhileBusy()) return;
    try {
        edit();
    } catch (const std::exception& e) {
        m_screen.itemInput().handleError(context, QString::fromUtf8(e.what()));
    }
}

// Works on copies of all the tab's lines, so an exception or a false from `change` leaves the tab
// as it was. Callers must use the returned handle for a further change, since the old one may no
// longer be in the tab.
SellTab::Line SellLineEdits::commit(const SellTab::Line& target, const std::function<bool(SellItem&)>& change)
{
    const SellTab* tab = m_screen.tabs().activeTab();
    if (!tab || !target) return nullptr;
    const std::vector<SellTab::Line> lines = tab->sellItems();
    const auto at = std::find(lines.begin(), lines.end(), target);
    if (at == lines.end()) return nullptr;
    const auto index = static_cast<std::size_t>(at - lines.begin());
    std::vector<SellItem> copies;
    copies.reserve(lines.size());
    for (const SellTab::Line& line : lines) copies.push_back(*line);
    SellItem& edited = copies[index];
    // A line read back from a stored order carries no rate: it keeps the one its amounts
    // give now, so that a price taken to 0 and back is taxed as before.
    if (!edited.itemTaxPerc && edited.price > 0) edited.itemTaxPerc = edited.taxPerc();
    if (!change(edited)) return target;
    m_screen.tabs().updateActiveTabItems(copies);
    // Position links the old line to its successor: for lines a, b, c and target b, the line at
    // index 1 after the update is returned. at() throws if the update left too few lines, and
    // answer() reports that.
    return m_screen.tabs().activeTab()->sellItems().at(index);
}

void SellLineEdits::closed() const { m_screen.takeFocus(); }

// The dialog's result is ignored here, since the edits take their answers through their own
// callbacks; closing only returns the focus.
void SellLineEdits::open(DialogCard* card)
{
    const QPointer<SellLineEdits> self(this);
    m_screen.context().modals.open(card, [self](const QVariant&) {
        if (self) self->closed();
    });
}

void SellLineEdits::changeQuantity(const SellItem& line)
{
    const SellTexts& s = SellTexts::of();
    answer(s.lineEditFailedQuantity(), [&] {
        const SellTab::Line target = find(line);
        if (!target) return;
        ChangeQuantityOptions options;
        options.quantityDecimals = isWeighed(unitOf(*target)) ? 3 : 2;
        const QPointer<SellLineEdits> self(this);
        const auto changed = [self, target](double qty) {
            // Written as !(qty > 0) so that 0, negative numbers and NaN are all dropped without a
            // message.
            if (!self || !(qty > 0)) return;
            self->answer(SellTexts::of().lineEditFailedQuantity(), [&] {
                self->commit(target, [qty](SellItem& l) {
                    l.qty = qty;
                    return true;
                });
            });
        };
        open(new ChangeQuantity(s.cartQuantity(), target->qty, false, changed, options));
    });
}

// Builds the callback shared by the price and discount dialogs. The texts come in as member
// pointers and are called when the answer arrives, so a message follows the language active then.
// Zero is accepted here, unlike for a quantity.
std::function<void(double)> SellLineEdits::inclusiveAnswer(const SellTab::Line& target, Text failure, Text denied,
                                                           void (SellItem::*set)(double))
{
    const QPointer<SellLineEdits> self(this);
    return [self, target, failure, denied, set](double inclusive) {
        if (!self || inclusive < 0) return;
        const SellTexts& s = SellTexts::of();
        self->answer((s.*failure)(), [&] {
            if (!self->mayEdit((s.*denied)())) return;
            self->commit(target, [&](SellItem& l) {
                (l.*set)(inclusive);
                return true;
            });
        });
    };
}

void SellLineEdits::changePrice(const SellItem& line)
{
    const SellTexts& s = SellTexts::of();
    answer(s.lineEditFailedPrice(), [&] {
        const SellTab::Line target = find(line);
        if (!target || !mayEdit(s.lineEditPriceDenied())) return;
        ChangeQuantityOptions options;
        const std::optional<ItemUnit> unit = unitOf(*target);
        // A minimum of 5.00 and a discount of 0.50 with tax give a floor of 5.50: at that price
        // the discount still leaves 5.00. Without a unit, or with a minimum of 0, no floor is set
        // here.
        if (unit && unit->minSellPrice > 0)
            options.minimum =
                ChangeQuantity::minimumSellPrice(roundMoney(unit->minSellPrice + target->unitAmounts().discountWithTax));
        const auto changed = inclusiveAnswer(target, &SellTexts::lineEditFailedPrice, &SellTexts::lineEditPriceDenied, &SellItem::setPriceWithTax);
        open(new ChangeQuantity(s.cartPrice(), target->priceWithTax(), true, changed, options));
    });
}

void SellLineEdits::changeDiscount(const SellItem& line)
{
    const SellTexts& s = SellTexts::of();
    answer(s.lineEditFailedDiscount(), [&] {
        const SellTab::Line target = find(line);
        if (!target || !mayEdit(s.lineEditDiscountDenied())) return;
        const auto applied =
            inclusiveAnswer(target, &SellTexts::lineEditFailedDiscount, &SellTexts::lineEditDiscountDenied, &SellItem::setDiscountWithTax);
        open(new ItemDiscountDialog(*target, unitOf(*target), applied));
    });
}

void SellLineEdits::manageAddOns(const SellItem& line)
{
    const SellTexts& s = SellTexts::of();
    answer(s.lineEditFailedAddOns(), [&] {
        const SellTab::Line target = find(line);
        if (!target) return;
        if (m_screen.addOnItems().empty()) {
            m_screen.itemInput().showError(s.lineEditNoAddOns());
            return;
        }
        // Each switch commits, and the committed line takes the place of the one before.
        const auto current = std::make_shared<SellTab::Line>(target);
        const QPointer<SellLineEdits> self(this);
        // Makes the on and the off callback from one body, both sharing `current`. If each kept
        // the first handle instead, the second switch would look for a line already replaced and
        // change nothing.
        const auto switching = [self, current](bool on) {
            return [self, current, on](const QString& id) {
                if (!self) return;
                self->answer(SellTexts::of().lineEditFailedAddOns(), [&] {
                    const std::vector<Item>& adds = self->m_screen.addOnItems();
                    const SellTab::Line next = self->commit(
                        *current, [&](SellItem& l) { return SelectItemAdds::switchAddOn(l, adds, id, on); });
                    if (next) *current = next;
                });
            };
        };
        open(new SelectItemAdds(*target, m_screen.addOnItems(), switching(true), switching(false)));
    });
}

void SellLineEdits::searchAndAddService()
{
    const SellTexts& s = SellTexts::of();
    answer(s.sellFailedSearchService(), [&] {
        const SellTab* tab = m_screen.tabs().activeTab();
        if (!tab || tab->isLocked()) {
            m_screen.itemInput().showError(s.sellNoActiveTabOrLocked());
            return;
        }
        const QPointer<SellLineEdits> self(this);
        auto* dialog = new SearchServiceDialog(CatalogueSearch::services(m_screen.items()));
        // The tab is remembered by id, because a pointer may not stay valid until the search
        // answers. Focus returns here only when nothing was picked; after a pick, the add-service
        // dialog returns it on closing.
        CatalogueSearchDialog::ask(m_screen.context().modals, dialog, [self, tabId = tab->id()](std::optional<Item> service) {
            if (!self) return;
            if (service) self->askServiceLine(*service, tabId);
            else self->closed();
        });
    });
}

void SellLineEdits::askServiceLine(const Item& service, const QString& tabId)
{
    answer(SellTexts::of().sellFailedAddService(), [&] {
        auto* dialog = new AddServiceDialog(service);
        // With this object as the connection's context, Qt drops the connection when it is
        // destroyed, so capturing `this` needs no QPointer.
        connect(dialog, &AddServiceDialog::serviceAdded, this,
                [this, tabId](const SellItem& line) { addServiceLine(line, tabId); });
        open(dialog);
    });
}

void SellLineEdits::addServiceLine(const SellItem& line, const QString& tabId)
{
    const SellTexts& s = SellTexts::of();
    answer(s.sellFailedAddService(), [&] {
        const SellTab* tab = m_screen.tabs().activeTab();
        // A cashier who searched on tab A and is now on tab B gets the refusal text, and B stays
        // as it is. A lock set in between is caught as well.
        if (!tab || tab->id() != tabId || tab->isLocked()) {
            m_screen.itemInput().showError(s.sellNoActiveTabOrLocked());
            return;
        }
        // The new service comes first: lines a, b become service, a, b.
        std::vector<SellItem> lines{line};
        for (const SellTab::Line& own : tab->sellItems()) lines.push_back(*own);
        m_screen.tabs().updateActiveTabItems(lines);
    });
}

}  // namespace korval
