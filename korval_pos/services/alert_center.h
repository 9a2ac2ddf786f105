#pragma once
// The live list of stock and expiry alerts. Start-up creates it over the alerts' data
// access and stores it in DatabaseService::alertCenter; the stock-changed slot
// re-evaluates one item through it and the title bar's bell shows it.
//
// An item is low when its reminder is on, its threshold above 0 and its stock at or
// under the threshold. A purchase line of an item with expiry reminders and stock on
// hand is "expired" once its date has passed and "expiring" while 30 calendar days or
// fewer are left. Each alert new to the list is flashed: handed, as a value, to the
// flash the shell installs, which words it and shows it as a floating card.
//
// A dismissed alert stays hidden as long as it stays in the list (rebuilds included);
// once its cause has gone the dismissal is forgotten, so a new occurrence shows again.
#include "korval_pos/services/alert_entry.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace korval {

struct AlertItem;
class StockAlertHelper;
struct ExpiryLine;

QString alertTypeName(AlertType type);

class AlertCenter {
public:
    static constexpr int kRecomputeSeconds = 3600;
    static constexpr int kMaxFlashedPerRecompute = 3;
    static constexpr int kExpiryHorizonDays = 30;

    explicit AlertCenter(StockAlertHelper& stockAlerts);
    virtual ~AlertCenter();
    AlertCenter(const AlertCenter&) = delete;
    AlertCenter& operator=(const AlertCenter&) = delete;

    // The first call recomputes now and then every hour (needs the Qt event loop);
    // later calls do nothing until stop().
    virtual void start();
    void stop();
    // stop(), and no listener is called any more.
    void dispose();
    bool isStarted() const { return m_started; }

    // Rebuilds every alert. A failure is logged and leaves the alerts as they were.
    virtual void recompute();
    // Re-evaluates one item's alerts; a vanished item loses all of them.
    virtual void incrementalUpdate(const QString& itemId);

    // Not dismissed; gravest first, then the most recently first seen.
    std::vector<AlertEntry> activeAlerts() const;
    // expired, lowStock, expiring, in this order, each in the order of activeAlerts.
    std::vector<std::pair<AlertType, std::vector<AlertEntry>>> grouped() const;
    int count() const;
    // Every entry, dismissed ones included, in the order built.
    const std::vector<AlertEntry>& entries() const { return m_entries; }
    bool isDismissed(const QString& key) const { return m_dismissed.contains(key); }

    // Hides an alert of the list; an unknown or already dismissed key changes nothing.
    void dismiss(const QString& key);

    // Listeners run after every change; the id removes one again.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

    // Where new alerts are flashed; none: they are only listed. A flash that throws is
    // logged as a failed update, and the alert stays listed.
    void setFlash(std::function<void(const AlertEntry&)> flash) { m_flash = std::move(flash); }

    // The clock the days are counted from (tests set a fixed one).
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

    // Whole calendar days from `today` to the day of `expiry` (negative once passed).
    static int calendarDaysUntil(const QDate& today, const DateTime& expiry);

protected:
    void notifyListeners() const;

private:
    // When each listed alert was first seen, by key; `now` for one not listed yet. Taken
    // once per rebuild, so that a long list is not searched once per alert.
    struct FirstSeen {
        QHash<QString, DateTime> byKey;
        DateTime now;
        DateTime of(const QString& key) const;
    };
    FirstSeen firstSeen() const;
    AlertEntry lowStockEntry(const AlertItem& item, const FirstSeen& seen) const;
    std::optional<AlertEntry> expiryEntry(const ExpiryLine& line, const FirstSeen& seen) const;
    void flash(const AlertEntry& entry) const;

    StockAlertHelper& m_stockAlerts;
    std::vector<AlertEntry> m_entries;
    QSet<QString> m_dismissed;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextListener = 1;
    std::unique_ptr<QTimer> m_timer;
    bool m_started = false;
    std::function<DateTime()> m_clock;
    std::function<void(const AlertEntry&)> m_flash;
};

}  // namespace korval
