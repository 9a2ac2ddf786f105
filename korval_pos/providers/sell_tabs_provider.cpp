/*
 * Keeps the open sell tabs and turns a tab into the Sell that is stored. What a tab's money and
 * stored order need beyond SellTab itself lies in m_cart, keyed by tab id. A typical edit changes
 * the active tab, lets reprice settle the cart discount and percent fees, and ends in edited,
 * whose tabEdited signal makes the open-order saver mark the tab. tabLeavingTable goes out while
 * the tab is still at its table, so that pending changes can be stored there. Changes taken over
 * from a stored order emit changed without tabEdited, so they are not written back.
 */
#include "korval_pos/providers/sell_tabs_provider.h"

#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korval {

namespace {

const QString kDineIn = QStringLiteral("dineIn");
const QString kOpenStatus = QStringLiteral("open");

// A line as the till and a waiter tell it apart: item, unit, add-ons and quantity.
QString shownLineKey(const SellItem& line)
{
    // The separator keeps fields apart: item "ab" with unit "c" differs from item "a" with unit
    // "bc". Quantities are compared in thousandths, so 1.0004 and 1 both give 1000. Price and
    // discount are not part of the key.
    return line.item + QChar(0x1F) + line.unit + QChar(0x1F) + line.extras.join(QLatin1Char(',')) + QChar(0x1F) +
           QString::number(std::llround(line.qty * 1000));
}

bool isPercentFee(const FeeDefinition& d)
{
    // A fee with another calcMode counts as fixed, and reprice carries it over at the amount it
    // had.
    return d.calcMode == QLatin1String("percentOfNet") || d.calcMode == QLatin1String("percentOfGross");
}

// Text with commas and blanks removed, read as a number; 0 when it is none.
double parseAmount(const QString& text)
{
    // The comma is a thousands mark here, not a decimal one: "1,250.50" is read as 1250.50.
    QString number;
    for (const QChar c : text)
        if (c != QLatin1Char(',') && !c.isSpace()) number += c;
    return Read::parseReal(number).value_or(0.0);
}

// The lines' own discounts with their tax, in cents as posted.
double ownDiscount(const std::vector<SellTab::Line>& lines)
{
    LineMoney sum;
    for (const SellTab::Line& line : lines) sum += lineMoney(*line);
    return sum.discountWithTax();
}

std::vector<SellFee> feesOf(const SellTab& tab)
{
    std::vector<SellFee> fees;
    for (const SellTab::Fee& fee : tab.appliedFees()) fees.push_back(*fee);
    return fees;
}

}  // namespace

SellTabsProvider::SellTabsProvider(QObject* parent) : QObject(parent) {}

SellTabsProvider::~SellTabsProvider() = default;

SellTab* SellTabsProvider::activeTab()
{
    // m_active is -1 while there are no tabs. The pointer given leads into m_tabs, so it must not
    // be kept across adding or closing a tab.
    if (m_active < 0 || m_active >= static_cast<int>(m_tabs.size()))
        return nullptr;
    return &m_tabs[static_cast<size_t>(m_active)];
}

const SellTab* SellTabsProvider::activeTab() const
{
    return const_cast<SellTabsProvider*>(this)->activeTab();
}

const SellTab* SellTabsProvider::tabById(const QString& tabId) const
{
    const int index = indexOfTab(tabId);
    return index < 0 ? nullptr : &m_tabs[static_cast<size_t>(index)];
}

QString SellTabsProvider::activeOrderType() const
{
    const SellTab* tab = activeTab();
    if (!tab || tab->orderType().isEmpty())
        return QStringLiteral("dineIn");
    return tab->orderType();
}

int SellTabsProvider::indexOfTab(const QString& tabId) const
{
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].id() == tabId)
            return static_cast<int>(i);
    }
    return -1;
}

// With a last id of 1000, a clock still at 1000 gives 1001, and so does one that was set back to
// 900.
QString SellTabsProvider::generateTabId()
{
    // Ids name tabs to the open-order saver, so none is ever given twice: a tab made in
    // the same millisecond as an earlier one takes the next millisecond.
    m_lastIdMs = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastIdMs + 1);
    return QStringLiteral("%1_%2").arg(m_lastIdMs).arg(m_tabs.size());
}

// Turns on the new tab only. A caller moving away from a tab that stays open calls
// deactivateCurrent first, or two tabs would be marked active.
void SellTabsProvider::setActive(int index)
{
    m_active = index;
    if (SellTab* tab = activeTab())
        tab->setIsActive(true);
}

void SellTabsProvider::deactivateCurrent()
{
    if (SellTab* tab = activeTab())
        tab->setIsActive(false);
}


void SellTabsProvider::edited(SellTab& tab)
{
    emit tabEdited(tab.id());
    emit changed();
}

double SellTabsProvider::taxRate() const
{
    // The source gives a percentage and the fee code takes a fraction: 15 becomes 0.15. Without a
    // source the rate is 0.
    return m_taxRate ? m_taxRate() / 100 : 0;
}

// The fee is worked out on the lines after the cart discount. Its definition is filed under the
// new fee's address so that reprice can work it out again; code that drops a fee must drop this
// entry too, since a later fee could get the same address.
void SellTabsProvider::applyFee(SellTab& tab, const FeeDefinition& definition)
{
    const std::vector<SellItem> lines = pricedLines(tab);
    tab.applyFee(SellFee::fromCatalog(definition, SellItemList::totalNet(lines), SellItemList::totalTax(lines), taxRate()));
    m_cart[tab.id()].definitions.insert(tab.appliedFees().back().get(), definition);
}

void SellTabsProvider::applyAutoFees(SellTab& tab)
{
    if (!m_fees) return;
    // A failed catalogue read must not stop a tab from being opened or emptied, so it is only
    // logged; fees applied before the failure stay.
    try {
        for (const FeeDefinition& definition : m_fees->findFees(true))
            if (definition.autoApply) {
                applyFee(tab, definition);
                // Remembered even if the cashier removes the fee later, so applyNewAutoFees does
                // not put it back.
                if (definition.id) m_cart[tab.id()].offeredAutoFees.insert(*definition.id);
            }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Failed to apply automatic fees: ") + QString::fromUtf8(e.what()));
    }
}

void SellTabsProvider::applyNewAutoFees()
{
    if (!m_fees) return;
    // The whole list is read before a tab is touched, so a failed read changes none of them.
    std::vector<FeeDefinition> automatic;
    try {
        for (FeeDefinition& definition : m_fees->findFees(true))
            if (definition.autoApply && definition.id) automatic.push_back(std::move(definition));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Failed to apply automatic fees: ") + QString::fromUtf8(e.what()));
        return;
    }
    bool any = false;
    for (SellTab& tab : m_tabs) {
        bool added = false;
        for (const FeeDefinition& definition : automatic) {
            QSet<QString>& offered = m_cart[tab.id()].offeredAutoFees;
            if (offered.contains(*definition.id)) continue;
            // Noted before the check for a fee already on the tab: that one counts as offered as
            // well, and once removed it stays removed.
            offered.insert(*definition.id);
            const auto& applied = tab.appliedFees();
            if (std::any_of(applied.begin(), applied.end(),
                            [&](const SellTab::Fee& fee) { return fee->feeDefinitionId == *definition.id; }))
                continue;
            applyFee(tab, definition);
            added = true;
        }
        if (!added) continue;
        reprice(tab);
        tab.updateLastModified();
        emit tabEdited(tab.id());
        any = true;
    }
    if (any) emit changed();
}

std::optional<FeeDefinition> SellTabsProvider::definitionOf(SellTab& tab, const SellTab::Fee& fee)
{
    CartState& cart = m_cart[tab.id()];
    // The definition the fee was applied with comes before the catalogue's, so a later catalogue
    // edit does not change a fee already on the tab.
    if (const auto it = cart.definitions.constFind(fee.get()); it != cart.definitions.cend()) return *it;
    // A fee that came back with a stored order: its definition, as the catalogue has it now.
    if (!m_fees || fee->feeDefinitionId.isEmpty()) return std::nullopt;
    try {
        std::optional<FeeDefinition> found = m_fees->findFee(fee->feeDefinitionId);
        if (found) cart.definitions.insert(fee.get(), *found);
        return found;
    } catch (const std::exception&) {
        // Without a definition reprice treats the fee as a fixed one and keeps its amount.
        return std::nullopt;
    }
}

// Must run after a change to the lines or the cart discount. The order inside matters: the
// discount is capped first, percent fees are then worked out on lines carrying the capped
// discount, and the shown discount text comes last.
void SellTabsProvider::reprice(SellTab& tab)
{
    CartState& cart = m_cart[tab.id()];
    const std::vector<SellTab::Line> own = tab.sellItems();
    LineMoney ownMoney;  // what the lines come to after their own discounts
    for (const SellTab::Line& line : own) ownMoney += lineMoney(*line);
    const double room = std::max(0.0, ownMoney.total());
    // Lines coming to 40.00 with a cart discount of 50.00 set the flag and lower the discount to
    // 40.00. The margin is less than a cent, so rounding noise does not count. The flag speaks of
    // the latest reprice: a second run finds 40.00 within the room and clears it.
    cart.exceedsTotal = cart.cartDiscount > room + 0.001;
    if (cart.exceedsTotal) cart.cartDiscount = room;

    // Percent fees follow the lines; the rest keep what they were applied at.
    const std::vector<SellTab::Fee> fees = tab.appliedFees();
    bool anyPercent = false;
    std::vector<std::optional<FeeDefinition>> definitions;
    for (const SellTab::Fee& fee : fees) {
        definitions.push_back(definitionOf(tab, fee));
        anyPercent = anyPercent || (definitions.back() && isPercentFee(*definitions.back()));
    }
    if (anyPercent) {
        const std::vector<SellItem> lines = pricedLines(tab);
        const double net = SellItemList::totalNet(lines);
        const double lineTax = SellItemList::totalTax(lines);
        QHash<const SellFee*, FeeDefinition> kept;
        // Fixed fees are taken off and put back as well, which keeps the order of the fees. The
        // copy in fees keeps the old ones alive meanwhile.
        tab.clearFees();
        for (std::size_t i = 0; i < fees.size(); ++i) {
            if (definitions[i] && isPercentFee(*definitions[i]))
                tab.applyFee(SellFee::fromCatalog(*definitions[i], net, lineTax, taxRate()));
            else
                tab.applyFee(*fees[i]);
            // The fees put back are new objects, so the definitions are filed again under the new
            // addresses.
            if (definitions[i]) kept.insert(tab.appliedFees().back().get(), *definitions[i]);
        }
        cart.definitions = kept;
    }
    // This text holds the lines' own discounts and the cart discount together, the same whole that
    // updateActiveTabDiscount reads.
    tab.setDiscount(fixedDecimals(totals(tab).discount, 2));
}

std::optional<QString> SellTabsProvider::createTab(const QString& name)
{
    if (static_cast<int>(m_tabs.size()) >= maxTabs)
        return std::nullopt;
    const QString id = generateTabId();
    deactivateCurrent();
    m_tabs.emplace_back(id, name);
    m_cart.insert(id, CartState{});
    // The cart state must be in place before this, and the fees are on the tab before
    // activeTabSwitched tells listeners about it.
    applyAutoFees(m_tabs.back());
    setActive(static_cast<int>(m_tabs.size()) - 1);
    emit activeTabSwitched();
    emit changed();
    return id;
}

bool SellTabsProvider::closeTab(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return false;
    // Copied, because the id is still needed after erase has destroyed the tab.
    const QString id = m_tabs[static_cast<size_t>(index)].id();
    // Sent before the erase: the saver finds the tab by its id and could not store its changes
    // afterwards.
    if (m_tabs[static_cast<size_t>(index)].selectedTable())
        emit tabLeavingTable(id);
    const bool wasActive = index == m_active;
    m_tabs.erase(m_tabs.begin() + index);
    m_cart.remove(id);
    const int left = static_cast<int>(m_tabs.size());
    if (left == 0) {
        m_active = -1;
    } else if (wasActive) {
        // Closing active tab 1 of three makes the former tab 2 active at index 1; closing active
        // tab 2 falls back to tab 1.
        setActive(index < left ? index : left - 1);
    } else if (index < m_active) {
        // The same tab stays active under its new index: with tab 2 active, closing tab 0 makes it
        // tab 1.
        --m_active;
    }
    if (wasActive)
        emit activeTabSwitched();
    emit changed();
    return true;
}

bool SellTabsProvider::switchToTab(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return false;
    // Counts as success but sends no signal, so it does not make the saver flush.
    if (index == m_active)
        return true;
    deactivateCurrent();
    setActive(index);
    emit activeTabSwitched();
    emit changed();
    return true;
}

void SellTabsProvider::clearActiveTab()
{
    if (SellTab* tab = activeTab())
        clear(*tab);
}

// The saver stores a tab that is still dirty when it hears tabLeavingTable, so the sold order's
// pending changes have to be discarded before this is called. An id that is no longer open is
// ignored.
void SellTabsProvider::resetSoldTab(const QString& tabId)
{
    const int index = indexOfTab(tabId);
    if (index < 0)
        return;
    SellTab& tab = m_tabs[static_cast<size_t>(index)];
    // Off the table first: an emptied tab still at its table would be saved as its order.
    if (tab.selectedTable()) {
        emit tabLeavingTable(tabId);
        tab.setSelectedTable(std::nullopt);
    }
    tab.setOpenSaleId(std::nullopt);
    clear(tab);
}

void SellTabsProvider::clear(SellTab& tab)
{
    // Emptied off its table, the tab no longer holds that table's order.
    if (!tab.selectedTable()) tab.setOpenSaleId(std::nullopt);
    tab.clearItems();
    tab.setCustomer(std::nullopt);
    tab.setDiscount(QStringLiteral("0.00"));
    tab.clearFees();
    // Still holding its table's order, the tab knows which stored lines it emptied.
    QSet<QString> known = tab.openSaleId() ? m_cart[tab.id()].storedLineIds : QSet<QString>{};
    // The reset also wipes the stored line ids, hence the copy taken above. Without them
    // keepUnseenLines would take the emptied lines for someone else's and bring them back at the
    // next save.
    m_cart[tab.id()] = CartState{};
    m_cart[tab.id()].storedLineIds = std::move(known);
    // The emptied tab takes the next invoice, which gets the automatic fees again.
    applyAutoFees(tab);
    tab.updateLastModified();
    edited(tab);
}

void SellTabsProvider::updateActiveTabItems(const std::vector<SellItem>& lines)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->replaceAllItems(lines);
    // Lines put on a tab emptied by a bill elsewhere make a new sale.
    m_cart[tab->id()].billedElsewhere = false;
    reprice(*tab);
    edited(*tab);
}

void SellTabsProvider::updateActiveTabCustomer(std::optional<Account> customer, bool clear)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->setCustomer(clear ? std::nullopt : std::move(customer));
    tab->updateLastModified();
    edited(*tab);
}

void SellTabsProvider::updateActiveTabDiscount(const QString& text)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    // The text is the whole discount, of which the lines' own part is taken off. With 3.00 on the
    // lines, typing 10.00 leaves a cart discount of 7.00; typing 2.00 leaves 0, and the text goes
    // back to 3.00 in reprice.
    const double whole = parseAmount(text);
    const double own = ownDiscount(tab->sellItems());
    m_cart[tab->id()].cartDiscount = std::max(0.0, roundMoney(whole - own));
    reprice(*tab);
    tab->updateLastModified();
    edited(*tab);
}

void SellTabsProvider::setActiveOrderType(const QString& orderType)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    if (orderType != kDineIn && tab->selectedTable()) {
        // Sent while the table is still set, so a dirty tab is stored as that table's order.
        emit tabLeavingTable(tab->id());
        // The tab still holds the table's order: paying it must close that order, and
        // it goes on following what waiters write to it.
        const std::optional<QString> held = tab->openSaleId();
        const RestaurantTable table = *tab->selectedTable();
        tab->setSelectedTable(std::nullopt);
        tab->setOpenSaleId(held);
        // Together with the order id this lets keepsOpenOrder go on saving the tab, and
        // openOrderFromTab write the table it left.
        if (held) m_cart[tab->id()].heldTable = table;
    }
    tab->setOrderType(orderType);
    edited(*tab);
}

void SellTabsProvider::moveStoredOrder(SellTab& tab, const RestaurantTable& table)
{
    // With nothing stored to move this is no failure, and the caller goes on to bind the tab.
    if (!m_sales || !tab.openSaleId() || !table.id)
        return;
    const std::optional<User> actor = m_actor ? m_actor() : std::nullopt;
    // Without an acting user an empty one is passed, and the answer is left to the store. A
    // refusal is thrown so that bindActiveTabToTable stops before it changes the tab.
    const Outcome<Sell> moved = m_sales->moveOpenOrder(actor.value_or(User{}), *tab.openSaleId(), table);
    if (!moved) throw MoveRefused(moved.refusal());
}

void SellTabsProvider::bindActiveTabToTable(const RestaurantTable& table, const std::optional<Sell>& openSale)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    // Everything is checked (and a stored order moved) before the tab changes, so a
    // refusal leaves the tab as it was.
    const bool takesOrder = openSale && !openSale->items.empty();
    // An open sale without lines gives the tab its id only; the tab keeps the lines it has.
    if (takesOrder) {
        for (const SellItem& line : openSale->items) {
            if (line.qty <= 0)
                throw std::invalid_argument("All item quantities must be positive");
        }
    }
    const bool otherTable = tab->selectedTable() && tab->selectedTable()->id != table.id;
    // Without an open sale the table is free and the tab's order moves with it. With one, the tab
    // gives up the order it had, whose pending changes are saved first. Binding again to the same
    // table and order does neither.
    if (!openSale) {
        // To a free table the tab takes its stored order along (and its unsaved changes).
        if (otherTable)
            moveStoredOrder(*tab, table);
    } else if (tab->selectedTable() && (otherTable || openSale->id != tab->openSaleId())) {
        emit tabLeavingTable(tab->id());
    }

    const std::optional<QString> order = openSale ? openSale->id : tab->openSaleId();
    tab->setSelectedTable(table);
    m_cart[tab->id()].heldTable.reset();
    m_cart[tab->id()].billedElsewhere = false;
    tab->setOpenSaleId(order);
    // Ids known from the earlier order say nothing about this one; takeOrder fills the set again
    // when there are lines.
    if (openSale) m_cart[tab->id()].storedLineIds.clear();
    if (takesOrder) takeOrder(*tab, *openSale);
    reprice(*tab);
    tab->updateLastModified();
    edited(*tab);
}

// Replaces the tab's lines and fees by the stored ones. The tab's order id is left alone and no
// repricing is done; both are up to the caller.
void SellTabsProvider::takeOrder(SellTab& tab, const Sell& order)
{
    tab.replaceAllItems(order.items);
    QSet<QString>& known = m_cart[tab.id()].storedLineIds;
    known.clear();
    for (const SellItem& line : order.items)
        if (line.id) known.insert(*line.id);
    // The stored lines carry the cart discount spread over them already.
    m_cart[tab.id()].cartDiscount = 0;
    tab.clearFees();
    // The keys are addresses of the fees just cleared. definitionOf looks the stored fees up in
    // the catalogue when it next needs them.
    m_cart[tab.id()].definitions.clear();
    for (SellFee fee : order.fees) {
        fee.id.reset();  // the sale made from the order stores fee rows of its own
        tab.applyFee(fee);
    }
}

// The table the tab is at, else the one it left while keeping its order; empty when there is
// neither.
QString SellTabsProvider::heldTableId(const SellTab& tab) const
{
    if (tab.selectedTable()) return tab.selectedTable()->id.value_or(QString());
    const auto it = m_cart.constFind(tab.id());
    return it != m_cart.cend() && it->heldTable ? it->heldTable->id.value_or(QString()) : QString();
}

void SellTabsProvider::dropBilledOrder(SellTab& tab, const QString& tableId)
{
    // The order became a sale elsewhere: its lines must not be charged again here.
    tab.setOpenSaleId(std::nullopt);
    tab.clearItems();
    tab.setCustomer(std::nullopt);
    tab.clearFees();
    // A tab at its table stays there, but its cart discount, known line ids and held table are
    // forgotten.
    m_cart[tab.id()] = CartState{};
    applyAutoFees(tab);
    reprice(tab);
    // Set after the reset above, which would clear it again.
    m_cart[tab.id()].billedElsewhere = true;
    if (m_sales && !tableId.isEmpty()) m_cart[tab.id()].billedBy = m_sales->lastTableBillNo(tableId);
}

void SellTabsProvider::followStoredOrder(const QString& tableId)
{
    if (!m_sales || tableId.isEmpty()) return;
    // The outer optional tells whether the store was asked yet, the inner one whether the table
    // has an open order. With no tab concerned the store is not read at all.
    std::optional<std::optional<Sell>> stored;  // read once, for the first tab at the table
    QStringList billed;
    for (SellTab& tab : m_tabs) {
        const bool atTable = tab.selectedTable() && tab.selectedTable()->id == tableId;
        const CartState& cart = m_cart[tab.id()];
        // A tab switched to another order type still holds the table's order.
        const bool holds = !tab.selectedTable() && tab.openSaleId() && cart.heldTable && cart.heldTable->id == tableId;
        if (!atTable && !holds) continue;
        if (!stored) stored = m_sales->findOpenSaleForTable(tableId);
        const std::optional<Sell>& order = *stored;
        // A tab at the table takes whatever order is open there. A tab that merely holds an order
        // takes only that same one: if the table has a new order by now, its own counts as billed.
        if (order && !order->items.empty() && (atTable || order->id == tab.openSaleId())) {
            takeOrder(tab, *order);
            tab.setOpenSaleId(order->id);
            reprice(tab);
        } else if (tab.openSaleId()) {
            dropBilledOrder(tab, tableId);
            billed << tab.id();
        } else {
            // A tab at the table without a stored order keeps its lines; they have not been saved
            // yet.
            continue;
        }
        tab.updateLastModified();
        emit changed();
    }
    // Sent after the loop and by id, so a slot that closes a tab here does not disturb the walk
    // over m_tabs.
    for (const QString& id : std::as_const(billed)) emit tabOrderBilled(id);
}

// Shown means the tab was left untouched, Changed that it took over the stored order, and Billed
// that the order is no longer open and the tab was emptied.
SellTabsProvider::HeldOrder SellTabsProvider::followHeldOrder(const QString& tabId)
{
    const int index = indexOfTab(tabId);
    if (!m_sales || index < 0) return HeldOrder::Shown;
    SellTab& tab = m_tabs[static_cast<size_t>(index)];
    if (!tab.openSaleId()) return HeldOrder::Shown;
    const std::optional<Sell> order = m_sales->findSale(*tab.openSaleId());
    if (order && order->status == kOpenStatus) {
        // Every stored line must be on the tab as stored; lines of the tab's own that
        // are not stored yet are the cashier's and stay.
        QHash<QString, int> unshown;
        // Counting instead of a plain lookup catches duplicates: two equal stored lines against
        // one on the tab leave 1, so one is unshown. A line only the tab has ends at -1 and is
        // passed over.
        for (const SellItem& line : order->items) ++unshown[shownLineKey(line)];
        for (const SellTab::Line& line : tab.sellItems()) --unshown[shownLineKey(*line)];
        if (std::none_of(unshown.cbegin(), unshown.cend(), [](int n) { return n > 0; })) return HeldOrder::Shown;
        takeOrder(tab, *order);
        reprice(tab);
    } else {
        dropBilledOrder(tab, heldTableId(tab));
    }
    tab.updateLastModified();
    emit changed();
    return order && order->status == kOpenStatus ? HeldOrder::Changed : HeldOrder::Billed;
}

bool SellTabsProvider::billedElsewhere(const SellTab& tab) const
{
    const auto it = m_cart.constFind(tab.id());
    return it != m_cart.cend() && it->billedElsewhere;
}

std::optional<QString> SellTabsProvider::billedBy(const SellTab& tab) const
{
    const auto it = m_cart.constFind(tab.id());
    return it != m_cart.cend() && it->billedElsewhere ? it->billedBy : std::nullopt;
}

// Decides whether the saver stores a tab. At a table it does so even before an order exists; away
// from one it needs both an order id and the held table, since the order is stored under that
// table.
bool SellTabsProvider::keepsOpenOrder(const SellTab& tab) const
{
    if (tab.selectedTable()) return true;
    const auto it = m_cart.constFind(tab.id());
    return tab.openSaleId() && it != m_cart.cend() && it->heldTable;
}

void SellTabsProvider::unbindActiveTable()
{
    SellTab* tab = activeTab();
    if (!tab || !tab->selectedTable())
        return;
    // Unlike in setActiveOrderType no held table is noted, so once the table is off the saver no
    // longer stores this tab.
    emit tabLeavingTable(tab->id());
    tab->setSelectedTable(std::nullopt);
    edited(*tab);
}

void SellTabsProvider::applyFeeToActiveTab(const FeeDefinition& definition)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    // The other fees need no new calculation: percent fees are taken on the lines, not on each
    // other.
    applyFee(*tab, definition);
    tab->setDiscount(fixedDecimals(totals(*tab).discount, 2));
    edited(*tab);
}

bool SellTabsProvider::removeFeeFromActiveTab(const SellTab::Fee& fee)
{
    SellTab* tab = activeTab();
    if (!tab || !tab->removeFee(fee))
        return false;
    // The id stays among the offered automatic fees, so a removed one does not come back by
    // itself.
    m_cart[tab->id()].definitions.remove(fee.get());
    edited(*tab);
    return true;
}

double SellTabsProvider::cartDiscount(const SellTab& tab) const
{
    const auto it = m_cart.constFind(tab.id());
    return it == m_cart.cend() ? 0.0 : it->cartDiscount;
}

// Lowers the lines' unit prices until their totals fall by the discount. Two lines of quantity 1
// at 30.00 and 10.00, given shares of 3.00 and 1.00, end at 27.00 and 9.00. It works on copies and
// hands them back in the order they came.
std::vector<SellItem> SellTabsProvider::spreadDiscount(std::vector<SellItem> lines, double discount)
{
    discount = roundMoney(discount);
    if (!(discount > 0) || lines.empty())
        return lines;
    // The lines that can carry a discount, with what each comes to after its own.
    std::vector<std::size_t> carriers;
    std::vector<double> owed;
    double whole = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SellItem& line = lines[i];
        // Lines with no positive quantity, or whose own discount uses up the price, take no share
        // and come back unchanged.
        if (!(line.qty > 0) || !(line.price - line.discount > 0))
            continue;
        carriers.push_back(i);
        owed.push_back(std::max(0.0, lineMoney(line).total()));
        whole += owed.back();
    }
    if (carriers.empty() || !(whole > 0))
        return lines;
    // Capped at what the lines come to, so a larger discount brings them to zero and not below.
    const std::vector<double> shares = centShares(std::min(discount, roundMoney(whole)), owed);
    // Each line takes its share in whole cents of its total. A share a line cannot come
    // to exactly goes on to the next, and the lines of quantity 1 come last: there a
    // cent of discount is a cent of total.
    std::vector<std::size_t> order(carriers.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // The partition is stable, so within each group the lines keep the tab's order.
    std::stable_partition(order.begin(), order.end(), [&](std::size_t k) { return lines[carriers[k]].qty != 1; });
    double carried = 0;
    for (const std::size_t k : order) {
        SellItem& line = lines[carriers[k]];
        const double wanted = roundMoney(shares[k] + carried);
        const double target = std::clamp(roundMoney(owed[k] - wanted), 0.0, owed[k]);
        const UnitNet unit = unitNetForTotal(target, line.taxPerc(), line.qty, line.price - line.discount);
        // The discount is per unit and includes the line's own, so it is set anew from the price
        // rather than added to.
        line.discount = line.price - unit.value;
        // What was wanted less what the line really gave: if 1.00 is wanted from 10.00 and the
        // line can only come to 9.01, it gave 0.99 and 0.01 goes on. The rest is negative when a
        // line gave too much.
        carried = roundMoney(wanted - (owed[k] - lineMoney(line).total()));
    }
    return lines;
}

// The cart discount goes on the copies only. Were it written to the tab's lines, each repricing
// would take it off once more.
std::vector<SellItem> SellTabsProvider::pricedLines(const SellTab& tab) const
{
    std::vector<SellItem> lines;
    for (const SellTab::Line& line : tab.sellItems()) lines.push_back(*line);
    return spreadDiscount(std::move(lines), cartDiscount(tab));
}

TabTotals SellTabsProvider::totals(const SellTab& tab) const
{
    TabTotals t;
    LineMoney lines;
    for (const SellItem& line : pricedLines(tab)) {
        lines += lineMoney(line);
        ++t.lineCount;
    }
    const FeesMoney fees = feesMoney(feesOf(tab));
    t.net = lines.grossNet;
    t.linesNet = lines.net;
    t.tax = lines.tax;
    // Holds the cart's discount too, as pricedLines has spread it over the lines; cartDiscount
    // below is that part alone.
    t.discount = lines.discountWithTax();
    t.linesTotal = lines.total();
    t.maxDiscount = lines.gross();
    t.fees = fees.total();
    t.totalDue = roundMoney(t.linesTotal + t.fees);
    const auto it = m_cart.constFind(tab.id());
    if (it != m_cart.cend()) {
        t.cartDiscount = it->cartDiscount;
        t.exceedsTotal = it->exceedsTotal;
    }
    return t;
}

Sell SellTabsProvider::saleFromTab(const SellTab& tab) const
{
    const TabTotals t = totals(tab);
    Sell sale;
    // These lines carry the cart discount already, so sale.discount reports a figure and must not
    // be taken off them again.
    sale.items = pricedLines(tab);
    sale.fees = feesOf(tab);
    // The figures the sale is posted with: the lines' and fees' tax.
    sale.discount = t.discount;
    sale.tax = roundMoney(t.tax + feesMoney(sale.fees).tax);
    sale.total = t.totalDue;
    if (const auto& customer = tab.customer()) {
        sale.customer = customer->id;
        sale.customerName = customer->name;
        sale.customerTaxNo = customer->taxNo;
    }
    if (const auto& table = tab.selectedTable()) {
        sale.tableId = table->id;
        sale.tableName = table->name;
    }
    sale.orderType = tab.orderType().isEmpty() ? kDineIn : tab.orderType();
    return sale;
}

Sell SellTabsProvider::openOrderFromTab(const SellTab& tab, const QString& userId, const QString& userName) const
{
    Sell order = saleFromTab(tab);
    order.id = tab.openSaleId();
    order.invoiceNo = QString();
    order.type = QStringLiteral("sell");
    order.status = QStringLiteral("open");
    order.user = userId;
    order.userName = userName;
    // Lines of 40.00 with fees of 4.00 give an order total of 40.00, where the sale would have
    // 44.00.
    order.total = totals(tab).linesTotal;  // fees travel with the order but are not in its total
    // A tab switched to another order type keeps its order at the table it left.
    const auto it = m_cart.constFind(tab.id());
    if (!tab.selectedTable() && tab.openSaleId() && it != m_cart.cend() && it->heldTable) {
        order.tableId = it->heldTable->id;
        order.tableName = it->heldTable->name;
    }
    return order;
}

void SellTabsProvider::setOpenSaleId(const QString& tabId, const QString& openSaleId)
{
    const int index = indexOfTab(tabId);
    if (index >= 0)
        m_tabs[static_cast<size_t>(index)].setOpenSaleId(openSaleId);
}

// Returns how many lines joined; 0 also when the tab is gone or holds another order.
int SellTabsProvider::keepUnseenLines(const QString& tabId, const Sell& stored)
{
    const int index = indexOfTab(tabId);
    if (index < 0 || !stored.id || m_tabs[static_cast<size_t>(index)].openSaleId() != stored.id) return 0;
    SellTab& tab = m_tabs[static_cast<size_t>(index)];
    // A stored line that is known but not shown was removed on this tab and stays out. With a and
    // b known, a shown, and a, b and c stored, only c joins.
    const QSet<QString>& known = m_cart[tab.id()].storedLineIds;
    QSet<QString> shown;
    for (const SellTab::Line& line : tab.sellItems())
        if (line->id) shown.insert(*line->id);
    std::vector<SellItem> lines;
    for (const SellTab::Line& line : tab.sellItems()) lines.push_back(*line);
    const std::size_t before = lines.size();
    for (const SellItem& line : stored.items)
        if (line.id && !known.contains(*line.id) && !shown.contains(*line.id) && line.qty > 0) lines.push_back(line);
    const int joined = static_cast<int>(lines.size() - before);
    if (joined == 0) return 0;
    tab.replaceAllItems(lines);
    reprice(tab);
    tab.updateLastModified();
    // Not through edited: the saver calls this in the middle of a save, and tabEdited would mark
    // the tab dirty again.
    emit changed();
    return joined;
}

void SellTabsProvider::orderSaved(const QString& tabId, const Sell& stored)
{
    if (!stored.id) return;
    setOpenSaleId(tabId, *stored.id);
    QSet<QString>& known = m_cart[tabId].storedLineIds;
    // From here on the tab knows exactly the lines now stored, so one removed later is not taken
    // for a line from elsewhere.
    known.clear();
    for (const SellItem& line : stored.items)
        if (line.id) known.insert(*line.id);
    for (SellTab& other : m_tabs) {
        // Other tabs holding the same order take over its stored lines, or their next save would
        // write older ones.
        if (other.id() == tabId || other.openSaleId() != stored.id) continue;
        takeOrder(other, stored);
        reprice(other);
        other.updateLastModified();
        emit changed();
    }
}

}  // namespace korval
