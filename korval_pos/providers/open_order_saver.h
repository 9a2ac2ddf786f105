#pragma once
// Keeps the open order of every table-bound tab stored: a tab changed while bound to a
// table is marked dirty; once the tabs have been left alone for saveDelayMs every dirty
// bound tab with lines is saved. Switching tabs, a tab about to lose its table, leaving
// the sell screen (flush) and the application's exit save at once. Data access is
// synchronous, so one tab is never saved twice at the same time; a change made while a
// save runs marks the tab again and is saved by the next round. A failed save is shown
// to the cashier and leaves the tab dirty for the next round. The orders are saved as
// the acting user's, whoever the actor source names at that moment; without one
// nothing is saved.
#include "korval_shared/models/user.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace korval {

class DatabaseService;
class SellTabsProvider;

class OpenOrderSaver : public QObject {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 800;
    using ActorSource = std::function<std::optional<User>()>;

    OpenOrderSaver(SellTabsProvider& tabs, DatabaseService& database, ActorSource actor, QObject* parent = nullptr);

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
    QSet<QString> m_dirty;
    QTimer m_timer;
    bool m_flushing = false;
};

}  // namespace korval
