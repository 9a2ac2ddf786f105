#pragma once
// Keeps the open order of every table-bound tab stored (and of a tab that left its
// table for another order type but still holds its order): a tab changed while bound to a
// table is marked dirty; once the tabs have been left alone for saveDelayMs every dirty
// bound tab with lines is saved. Switching tabs, a tab about to lose its table, leaving
// the sell screen (flush) and the application's exit save at once. Data access is
// synchronous, so one tab is never saved twice at the same time; a change made while a
// save runs marks the tab again and is saved by the next round. A save the store
// refuses or that fails is reported to the failure sink (the shell shows it to the
// cashier) and leaves the tab dirty for the next round. The orders are saved as the
// acting user's, whoever the actor source names at that moment; without one nothing
// is saved. A save never deletes a stored line the tab did not show, and every other tab
// holding the order follows it.
#include "korval_shared/models/user.h"
#include "korval_shared/utils/outcome.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace korval {

class DatabaseService;
class SellTabsProvider;

// Why a table's order was not saved: the store's reasons, or what its write threw.
using OpenOrderFailure = std::variant<Refusals, std::exception_ptr>;

class OpenOrderSaver : public QObject {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 800;
    using ActorSource = std::function<std::optional<User>()>;

    using FailureSink = std::function<void(const OpenOrderFailure&)>;

    OpenOrderSaver(SellTabsProvider& tabs, DatabaseService& database, ActorSource actor, QObject* parent = nullptr);
    // Where failed saves go; none: they are only kept for the next round.
    void setOnFailure(FailureSink onFailure) { m_onFailure = std::move(onFailure); }

    // Saves every dirty tab now.
    void flush();
    // Forgets the tab's pending changes: its order has just become a sale.
    void discard(const QString& tabId);
    bool isDirty(const QString& tabId) const { return m_dirty.contains(tabId); }
    bool isPending() const { return m_timer.isActive(); }

private:
    void markEdited(const QString& tabId);
    void saveTab(const QString& tabId);

    SellTabsProvider& m_tabs;
    DatabaseService& m_database;
    ActorSource m_actor;
    FailureSink m_onFailure;
    QSet<QString> m_dirty;
    QTimer m_timer;
    bool m_flushing = false;
};

}  // namespace korval
