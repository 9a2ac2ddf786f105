#pragma once
// The sell tabs shared by every view. The app state holds the one list
// (AppProvider::sellTabs) for the app's life, so tabs survive leaving the sell screen.
// Views read the active tab from here and redraw on changed(); every change of a tab's
// lines goes through updateActiveTabItems.
//
// A tab's own lines keep only their own discounts. The cart discount typed into the
// discount field is held apart, per tab, and spread over the lines whenever they are
// priced (pricedLines, totals, saleFromTab), so it follows every change of the lines.
// Views that show lines or totals read them priced from here.
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/sell_tab.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/outcome.h"

#include <QHash>
#include <QSet>
#include <QObject>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korval {

class FeeDefinitionHelper;
class SalesHelper;

// What a tab comes to, as the cart summary shows it and the sale is stored: the lines'
// figures in cents as posted and printed, so that linesNet + tax + fees is totalDue.
struct TabTotals {
    double net = 0;         // price × quantity, before discounts and tax
    double linesNet = 0;    // the lines after every discount, before tax
    double tax = 0;         // the lines' tax, after every discount
    double discount = 0;    // every discount with its tax: the lines' own and the cart's
    double linesTotal = 0;  // what the lines come to: linesNet + tax
    double fees = 0;        // applied fees with their tax; discount fees negative
    double totalDue = 0;    // linesTotal + fees
    double maxDiscount = 0;  // the lines before any discount, tax included
    double cartDiscount = 0;
    int lineCount = 0;
    // The cart discount was more than the lines came to and was cut down to them.
    bool exceedsTotal = false;
};

class SellTabsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int maxTabs = 10;

    explicit SellTabsProvider(QObject* parent = nullptr);
    ~SellTabsProvider() override;

    // Where the fees applied to every new invoice, fee definitions and stored open
    // orders come from. Without them no fee is added by itself and a moved tab's stored
    // order stays where it is.
    void attachStore(FeeDefinitionHelper* fees, SalesHelper* sales)
    {
        m_fees = fees;
        m_sales = sales;
    }
    // The shop's tax rate in percent, as the device record has it now. Without one,
    // fees are untaxed.
    using TaxRateSource = std::function<double()>;
    void setTaxRateSource(TaxRateSource rate) { m_taxRate = std::move(rate); }
    // Who moves a tab's stored order to another table: the signed-in user. Without one,
    // or one not holding "sell", the move is refused.
    using ActorSource = std::function<std::optional<User>()>;
    void setActorSource(ActorSource actor) { m_actor = std::move(actor); }

    const std::vector<SellTab>& tabs() const { return m_tabs; }
    int activeTabIndex() const { return m_active; }
    // Null when no tab is active.
    SellTab* activeTab();
    const SellTab* activeTab() const;
    bool hasActiveTabs() const { return !m_tabs.empty(); }
    // "dineIn" without an active tab or an order type.
    QString activeOrderType() const;
    int indexOfTab(const QString& tabId) const;  // -1 when gone
    const SellTab* tabById(const QString& tabId) const;

    // Gives every open tab the automatic fees made since it was opened (or since a stored
    // order came back into it); a fee the tab already had, or had removed, stays as it is.
    void applyNewAutoFees();
    // The new tab's id, or nothing with maxTabs tabs open (nothing changes then). The
    // view names it (a blank name: the tab's own default).
    std::optional<QString> createTab(const QString& name = {});
    bool closeTab(int index);
    bool switchToTab(int index);
    void clearActiveTab();
    // A sold tab, by id whichever tab is active: takes it off its table (forgetting the
    // table's order, which the sale removed) and empties it as clearActiveTab does.
    void resetSoldTab(const QString& tabId);
    // Throws std::invalid_argument ("All item quantities must be positive") and keeps the
    // tab's lines when a line's quantity is not above 0.
    void updateActiveTabItems(const std::vector<SellItem>& lines);
    void updateActiveTabCustomer(std::optional<Account> customer, bool clear = false);
    // The discount field's text: the whole discount with tax (commas allowed; text that
    // is no number counts as 0). What goes beyond the lines' own discounts becomes the
    // cart discount, cut down to what the lines come to; the text then shows the
    // discount as applied.
    void updateActiveTabDiscount(const QString& text);
    void setActiveOrderType(const QString& orderType);
    // Lines (and fees) of an open order with lines replace the tab's own. A tab whose
    // stored order sits at another table takes that order along to a free table.
    // Throws std::invalid_argument and leaves the tab as it was when the order's lines
    // are refused or the stored order cannot be moved (MoveRefused: the store's reason).
    void bindActiveTabToTable(const RestaurantTable& table, const std::optional<Sell>& openSale);
    class MoveRefused : public std::invalid_argument {
    public:
        explicit MoveRefused(Refusal why) : std::invalid_argument("the stored order was not moved"), refusal(std::move(why)) {}
        Refusal refusal;
    };
    void unbindActiveTable();
    // A peer changed the table's stored order: every tab at that table, and every tab
    // holding that order whatever its order type (a table's order switched to Parcel),
    // takes the order as it is now stored (lines a waiter added appear at once), or is
    // emptied when the order is gone (billed elsewhere). Not an edit of the cashier's:
    // nothing is saved again. The tabs' own changes were saved before the peer's write.
    void followStoredOrder(const QString& tableId);
    // How the tab's held order stands against what the tab shows, read now.
    enum class HeldOrder { Shown, Changed, Billed };
    // The order the tab holds, read again: gone (billed elsewhere) empties the tab as
    // followStoredOrder does (Billed); stored lines the tab does not show replace the
    // tab's lines (Changed). A tab holding no order is Shown.
    HeldOrder followHeldOrder(const QString& tabId);
    // The tab was emptied because its order was billed elsewhere, and no line or table
    // was put on it since: its checkout says so rather than that the cart is empty.
    bool billedElsewhere(const SellTab& tab) const;
    // The number of the sale that billed it, when known.
    std::optional<QString> billedBy(const SellTab& tab) const;
    // The table whose order the tab holds: its own, or the one it left holding it; empty
    // when none.
    QString heldTableId(const SellTab& tab) const;
    // Its open order is kept stored: the tab is at a table, or holds its table's order
    // under another order type.
    bool keepsOpenOrder(const SellTab& tab) const;

    // Fees on the active tab; both notify. A percent fee follows the lines from then on.
    void applyFeeToActiveTab(const FeeDefinition& definition);
    bool removeFeeFromActiveTab(const SellTab::Fee& fee);

    // The tab's lines with the cart discount spread over them: each line's share in
    // proportion to what it comes to, whole cents of its total, so that the lines come
    // to exactly the cart discount less (or the nearest the lines can carry). The
    // per-unit discount before tax is what gives that.
    std::vector<SellItem> pricedLines(const SellTab& tab) const;
    TabTotals totals(const SellTab& tab) const;
    double cartDiscount(const SellTab& tab) const;
    // The sale the tab makes: priced lines, fees, discount, tax and total (fees
    // included), customer, table and order type. Type, payments and user are the
    // checkout's.
    Sell saleFromTab(const SellTab& tab) const;
    // The tab as its table's open order: as saleFromTab, but the total is the lines'
    // alone, with status "open", the tab's open-order id and the given user.
    Sell openOrderFromTab(const SellTab& tab, const QString& userId, const QString& userName) const;
    // The stored order's id, once saved; not a change anyone needs to redraw for.
    void setOpenSaleId(const QString& tabId, const QString& openSaleId);
    // Before the tab's order is saved over `stored`: stored lines the tab never showed
    // (another tab's or a peer's, not yet followed) join the tab, so that its save
    // deletes only lines it showed. How many joined.
    int keepUnseenLines(const QString& tabId, const Sell& stored);
    // The tab's order was saved as `stored`: the tab knows its lines as stored, and every
    // other tab holding that order takes it as it is now, as after a peer's write.
    void orderSaved(const QString& tabId, const Sell& stored);

    static std::vector<SellItem> spreadDiscount(std::vector<SellItem> lines, double discount);

    // Open orders of table-bound tabs are saved by the open-order saver. Leaving the
    // sell screen asks for every pending save now; a checkout that turns a tab's order
    // into a sale drops the tab's pending save first.
    void flushOpenOrders() { emit flushRequested(); }
    void discardPendingSave(const QString& tabId) { emit discardRequested(tabId); }

signals:
    void changed();
    // The tab's content changed (lines, customer, discount, fees, table, order type).
    void tabEdited(const QString& tabId);
    // Another tab became the active one, or the active tab was closed.
    void activeTabSwitched();
    // The tab is about to lose its table (unbound, order type changed, closed, bound to
    // another table's order): the last moment its open order can be saved.
    void tabLeavingTable(const QString& tabId);
    void flushRequested();
    void discardRequested(const QString& tabId);
    // A peer's write showed the tab's order billed elsewhere and the tab was emptied
    // (billedBy names the sale); after changed().
    void tabOrderBilled(const QString& tabId);

private:
    struct CartState {
        double cartDiscount = 0;
        bool exceedsTotal = false;
        // The definition each applied fee came from; percent fees are recomputed from it.
        QHash<const SellFee*, FeeDefinition> definitions;
        // The table whose order the tab still holds after leaving it for another order type.
        std::optional<RestaurantTable> heldTable;
        bool billedElsewhere = false;
        std::optional<QString> billedBy;
        // The ids of the stored order's lines as the tab last took or saved them.
        QSet<QString> storedLineIds;
        // The automatic fees this tab has had its chance at, applied or since removed.
        QSet<QString> offeredAutoFees;
    };

    void setActive(int index);
    void clear(SellTab& tab);
    void deactivateCurrent();
    QString generateTabId();
    void edited(SellTab& tab);
    // Clamps the cart discount to the lines, recomputes percent fees and rewrites the
    // discount text.
    void reprice(SellTab& tab);
    void applyAutoFees(SellTab& tab);
    void applyFee(SellTab& tab, const FeeDefinition& definition);
    std::optional<FeeDefinition> definitionOf(SellTab& tab, const SellTab::Fee& fee);
    double taxRate() const;
    void moveStoredOrder(SellTab& tab, const RestaurantTable& table);
    // The stored order's lines and fees in place of the tab's own.
    void takeOrder(SellTab& tab, const Sell& order);
    // Empties the tab whose order, held at the table, became a sale elsewhere, and
    // marks it so.
    void dropBilledOrder(SellTab& tab, const QString& tableId);


    std::vector<SellTab> m_tabs;
    int m_active = -1;
    qint64 m_lastIdMs = 0;
    QHash<QString, CartState> m_cart;  // by tab id
    FeeDefinitionHelper* m_fees = nullptr;
    SalesHelper* m_sales = nullptr;
    TaxRateSource m_taxRate;
    ActorSource m_actor;
};

}  // namespace korval
