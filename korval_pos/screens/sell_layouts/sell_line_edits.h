#pragma once
// What the sell screen does when the cashier edits one line of the active tab from the
// cart table (quantity, price, discount, add-ons) or puts a service on it. Each edit opens
// its dialog and changes the line only when the dialog answers; every change is committed
// through SellTabsProvider::updateActiveTabItems.
//
// The line is the tab's own line object: an answer finds it again by identity and does
// nothing when it has left the tab meanwhile. Edits are refused while a checkout runs;
// the "sellEdit" role of price and discount edits is checked when the dialog would open
// and again when it answers, since the user may change in between.
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/sell_tab.h"

#include <QObject>

#include <functional>
#include <optional>

namespace korval {

class DialogCard;
class SellTexts;
class SellScreen;
struct Item;

class SellLineEdits : public QObject {
public:
    // Lives as long as the screen (its child).
    explicit SellLineEdits(SellScreen& screen);

    // "Quantity" editor: an answer above 0 becomes the quantity. Weighed units take three
    // decimals, others two.
    void changeQuantity(const SellItem& line);
    // "Price" editor on the price with tax, no lower than the unit's minimum selling price
    // plus the line's own discount (so the discounted unit never goes under the minimum).
    void changePrice(const SellItem& line);
    // The line discount dialog; the answer is a discount per unit with its tax.
    void changeDiscount(const SellItem& line);
    // The add-on sheet over the loaded add-on items; each switch changes the line at once.
    void manageAddOns(const SellItem& line);
    // The service search, then the add-service dialog for the picked service; its line
    // goes to the front of the tab that was active when the search opened.
    void searchAndAddService();

    // The unit the line was made from; for a line that carries none (an open order, a
    // price preview), the item's unit of the line's unit id, else its first unit; none
    // when the item is gone.
    std::optional<ItemUnit> unitOf(const SellItem& line) const;

private:
    // The active tab's line that is this very object; null when it is not there.
    SellTab::Line find(const SellItem& line) const;
    bool refusedWhileBusy() const;
    // Shows `denied` and gives false unless the user holds "sellEdit".
    bool mayEdit(const QString& denied) const;
    // Changes a copy of the target line and commits the tab's lines when `change` says it
    // changed something. Gives the line object that took the target's place (the target
    // itself when nothing changed), null when the target is no longer in the active tab.
    // A line without a kept tax rate keeps the one it had before the change.
    SellTab::Line commit(const SellTab::Line& target, const std::function<bool(SellItem&)>& change);
    // A text of the active language, read when it is shown.
    using Text = QString (SellTexts::*)() const;
    // The answer of a price or discount edit: a tax-inclusive amount, never below 0, set
    // on the line by `set`; refused without "sellEdit" (`denied`).
    std::function<void(double)> inclusiveAnswer(const SellTab::Line& target, Text failure, Text denied,
                                                void (SellItem::*set)(double));
    // Runs a step of an edit (opening its dialog, taking its answer): refused while a
    // checkout runs, failures reported under `context`.
    void answer(const QString& context, const std::function<void()>& edit) const;
    void askServiceLine(const Item& service, const QString& tabId);
    void addServiceLine(const SellItem& line, const QString& tabId);
    // Opens the dialog over the window; the screen takes the focus back when it closes.
    void open(DialogCard* card);
    void closed() const;

    SellScreen& m_screen;
};

}  // namespace korval
