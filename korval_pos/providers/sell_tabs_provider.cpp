#include "korval_pos/providers/sell_tabs_provider.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/sell.h"

#include <QDateTime>

#include <stdexcept>

namespace korval {

SellTabsProvider::SellTabsProvider(QObject* parent) : QObject(parent) {}

SellTabsProvider::~SellTabsProvider() = default;

SellTab* SellTabsProvider::activeTab()
{
    if (m_active < 0 || m_active >= static_cast<int>(m_tabs.size()))
        return nullptr;
    return &m_tabs[static_cast<size_t>(m_active)];
}

const SellTab* SellTabsProvider::activeTab() const
{
    return const_cast<SellTabsProvider*>(this)->activeTab();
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

QString SellTabsProvider::generateTabId() const
{
    return QStringLiteral("%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(m_tabs.size());
}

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

std::optional<QString> SellTabsProvider::createTab()
{
    if (static_cast<int>(m_tabs.size()) >= maxTabs)
        return std::nullopt;
    const QString name = ActiveLanguage::isEnglish() ? QStringLiteral("Sell") : QStringLiteral("بيع");
    const QString id = generateTabId();
    deactivateCurrent();
    m_tabs.emplace_back(id, name);
    setActive(static_cast<int>(m_tabs.size()) - 1);
    emit changed();
    return id;
}

bool SellTabsProvider::closeTab(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return false;
    const bool wasActive = index == m_active;
    m_tabs.erase(m_tabs.begin() + index);
    const int left = static_cast<int>(m_tabs.size());
    if (left == 0) {
        m_active = -1;
    } else if (wasActive) {
        setActive(index < left ? index : left - 1);
    } else if (index < m_active) {
        --m_active;
    }
    emit changed();
    return true;
}

bool SellTabsProvider::switchToTab(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return false;
    if (index == m_active)
        return true;
    deactivateCurrent();
    setActive(index);
    emit changed();
    return true;
}

void SellTabsProvider::clearActiveTab()
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->clearItems();
    tab->setCustomer(std::nullopt);
    tab->setDiscount(QStringLiteral("0.00"));
    tab->clearFees();
    tab->updateLastModified();
    emit changed();
}

void SellTabsProvider::updateActiveTabItems(const std::vector<SellItem>& lines)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->replaceAllItems(lines);
    double discount = 0;
    for (const SellItem& line : lines) {
        const double perc = line.taxPerc();
        discount += (line.discount + (perc > 0 ? line.discount * perc / 100.0 : 0.0)) * line.qty;
    }
    tab->setDiscount(QString::number(discount, 'f', 2));
    emit changed();
}

void SellTabsProvider::updateActiveTabCustomer(std::optional<Account> customer, bool clear)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->setCustomer(clear ? std::nullopt : std::move(customer));
    tab->updateLastModified();
    emit changed();
}

void SellTabsProvider::updateActiveTabDiscount(const QString& text)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->setDiscount(text);
    emit changed();
}

void SellTabsProvider::setActiveOrderType(const QString& orderType)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    tab->setOrderType(orderType);
    if (orderType != QStringLiteral("dineIn") && tab->selectedTable())
        tab->setSelectedTable(std::nullopt);
    emit changed();
}

void SellTabsProvider::bindActiveTabToTable(const RestaurantTable& table, const std::optional<Sell>& openSale)
{
    SellTab* tab = activeTab();
    if (!tab)
        return;
    // Lines are checked first, so a refused order leaves the tab as it was.
    if (openSale && !openSale->items.empty()) {
        for (const SellItem& line : openSale->items) {
            if (line.qty <= 0)
                throw std::invalid_argument("All item quantities must be positive");
        }
    }
    tab->setSelectedTable(table);
    tab->setOpenSaleId(openSale ? openSale->id : std::nullopt);
    if (openSale && !openSale->items.empty())
        tab->replaceAllItems(openSale->items);
    tab->updateLastModified();
    emit changed();
}

void SellTabsProvider::unbindActiveTable()
{
    SellTab* tab = activeTab();
    if (!tab || !tab->selectedTable())
        return;
    tab->setSelectedTable(std::nullopt);
    emit changed();
}

}  // namespace korval
