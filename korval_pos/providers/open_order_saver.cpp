#include "korval_pos/providers/open_order_saver.h"

#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"

namespace korval {

OpenOrderSaver::OpenOrderSaver(SellTabsProvider& tabs, DatabaseService& database, ActorSource actor, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_database(database), m_actor(std::move(actor))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(saveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &OpenOrderSaver::flush);
    connect(&m_tabs, &SellTabsProvider::tabEdited, this, &OpenOrderSaver::markEdited);
    connect(&m_tabs, &SellTabsProvider::activeTabSwitched, this, &OpenOrderSaver::flush);
    connect(&m_tabs, &SellTabsProvider::flushRequested, this, &OpenOrderSaver::flush);
    connect(&m_tabs, &SellTabsProvider::discardRequested, this, &OpenOrderSaver::discard);
    connect(&m_tabs, &SellTabsProvider::tabLeavingTable, this, [this](const QString& tabId) {
        if (m_dirty.contains(tabId)) saveTab(tabId);
    });
}

void OpenOrderSaver::markEdited(const QString& tabId)
{
    const SellTab* tab = m_tabs.tabById(tabId);
    if (!tab || !m_tabs.keepsOpenOrder(*tab)) return;
    m_dirty.insert(tabId);
    m_timer.start();
}

void OpenOrderSaver::discard(const QString& tabId)
{
    m_dirty.remove(tabId);
    if (m_dirty.isEmpty()) m_timer.stop();
}

void OpenOrderSaver::flush()
{
    // A save can make the tabs change (and so call here again); the outer round goes on
    // until nothing is dirty.
    if (m_flushing) return;
    m_flushing = true;
    m_timer.stop();
    QSet<QString> tried;
    while (true) {
        QString next;
        for (const QString& id : std::as_const(m_dirty))
            if (!tried.contains(id)) next = id;
        if (next.isEmpty()) break;
        tried.insert(next);
        saveTab(next);
    }
    m_flushing = false;
}

void OpenOrderSaver::saveTab(const QString& tabId)
{
    m_dirty.remove(tabId);
    const SellTab* tab = m_tabs.tabById(tabId);
    if (!tab || !m_tabs.keepsOpenOrder(*tab) || tab->sellItems().empty() || !m_database.salesHelper) return;
    const std::optional<User> actor = m_actor ? m_actor() : std::nullopt;
    if (!actor) {
        // Kept dirty: saved once someone acts again.
        m_dirty.insert(tabId);
        return;
    }
    std::optional<OpenOrderFailure> failure;
    try {
        // A line another tab or a peer stored and this tab never showed is not the
        // cashier's to delete: it joins the tab first.
        if (const std::optional<QString> held = tab->openSaleId())
            if (const std::optional<Sell> now = m_database.salesHelper->findSale(*held);
                now && now->status == QLatin1String("open"))
                m_tabs.keepUnseenLines(tabId, *now);
        tab = m_tabs.tabById(tabId);
        if (!tab) return;
        const Outcome<Sell> stored = m_database.salesHelper->saveOpenOrder(
            *actor, m_tabs.openOrderFromTab(*tab, idText(actor->id), actor->name));
        if (!stored) failure = stored.refusals();
        else m_tabs.orderSaved(tabId, *stored);
    } catch (...) {
        // A slot must not let it reach the event loop, which would end the process.
        failure = std::current_exception();
    }
    if (!failure) return;
    // Kept dirty: the next change or flush tries again.
    m_dirty.insert(tabId);
    if (m_onFailure) m_onFailure(*failure);
}

}  // namespace korval
