/*
 * Keeps the current stock alerts in memory: items low in stock and lines expiring or expired.
 * recompute() rebuilds the full list at start and on a timer, while incrementalUpdate() renews the
 * alerts of one item. Both first take the old first-seen times by key, so a lasting alert keeps
 * its time, then change m_entries, notify the listeners and flash what is new. Dismissed keys stay
 * in m_entries but are left out of activeAlerts(), grouped() and count(). Exceptions are logged
 * and not passed on to the caller.
 */
#include "korval_pos/services/alert_center.h"

#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QTimer>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

// The higher severity value comes first; among equals, the alert seen most recently.
bool graverFirst(const AlertEntry& a, const AlertEntry& b)
{
    if (a.severity != b.severity) return a.severity > b.severity;
    return b.firstSeen < a.firstSeen;
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// These names become part of the expiry keys, so changing one turns lasting alerts into new ones.
// A value outside the enum gives an empty text.
QString alertTypeName(AlertType type)
{
    switch (type) {
    case AlertType::lowStock: return QStringLiteral("lowStock");
    case AlertType::expiring: return QStringLiteral("expiring");
    case AlertType::expired: return QStringLiteral("expired");
    }
    return {};
}

AlertCenter::AlertCenter(StockAlertHelper& stockAlerts) : m_stockAlerts(stockAlerts), m_clock([] { return DateTime::now(); }) {}

AlertCenter::~AlertCenter() = default;

// A second start without a stop does nothing. The list is computed at once because the timer fires
// only after its first full interval.
void AlertCenter::start()
{
    if (m_started) return;
    m_started = true;
    recompute();
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(kRecomputeSeconds * 1000);
        // Connected without a context object; the callback ends with the timer, which this object
        // owns.
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { recompute(); });
    }
    m_timer->start();
}

// Ends the timer and allows another start(). Alerts and listeners are kept; dispose() also drops
// the listeners.
void AlertCenter::stop()
{
    m_timer.reset();
    m_started = false;
}

void AlertCenter::dispose()
{
    stop();
    m_listeners.clear();
}

// Counts dates, not hours: from 10 May 23:00 to 11 May 01:00 is 1 day. Negative once the date has
// passed.
int AlertCenter::calendarDaysUntil(const QDate& today, const DateTime& expiry)
{
    return static_cast<int>(today.daysTo(expiry.date()));
}

// Takes one time for the whole pass, so all alerts new in it share it. Must be called before
// m_entries changes, since the known keys come from there.
AlertCenter::FirstSeen AlertCenter::firstSeen() const
{
    FirstSeen seen{.now = m_clock()};
    seen.byKey.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const AlertEntry& e : m_entries) seen.byKey.insert(e.key, e.firstSeen);
    return seen;
}

DateTime AlertCenter::FirstSeen::of(const QString& key) const
{
    const auto it = byKey.constFind(key);
    return it == byKey.cend() ? now : *it;
}

AlertEntry AlertCenter::lowStockEntry(const AlertItem& item, const FirstSeen& seen) const
{
    // The dash stands where expiry keys have the line id: item 42 gives "lowStock:42:-", one such
    // alert per item.
    const QString key = QStringLiteral("lowStock:") + item.id + QStringLiteral(":-");
    return AlertEntry{.key = key,
                      .type = AlertType::lowStock,
                      .severity = AlertSeverity::warning,
                      .itemId = item.id,
                      .itemName = item.name,
                      .itemNameEn = item.nameEn,
                      .quantity = item.qty,
                      .threshold = item.lowStockThreshold,
                      .firstSeen = seen.of(key)};
}

// Gives no alert for a missing or unreadable date, or one beyond the horizon. For -3 days the line
// is expired, critical, with a day count of 3; for 0 to 7 it is expiring with a warning; from 8 up
// to the horizon it is info only.
std::optional<AlertEntry> AlertCenter::expiryEntry(const ExpiryLine& line, const FirstSeen& seen) const
{
    if (!line.expiryDate) return std::nullopt;
    const std::optional<DateTime> expiry = DateTime::parse(*line.expiryDate);
    if (!expiry) return std::nullopt;
    const int days = calendarDaysUntil(seen.now.date(), *expiry);
    if (days > kExpiryHorizonDays) return std::nullopt;

    const bool expired = days < 0;
    const AlertType type = expired ? AlertType::expired : AlertType::expiring;
    const AlertSeverity severity =
        expired ? AlertSeverity::critical : (days <= 7 ? AlertSeverity::warning : AlertSeverity::info);
    // The type is in the key, so a line going from expiring to expired counts as a new alert: it
    // flashes, and an earlier dismissal does not hide it.
    const QString key = alertTypeName(type) + QLatin1Char(':') + line.item.id + QLatin1Char(':') + line.id;
    return AlertEntry{.key = key,
                      .type = type,
                      .severity = severity,
                      .itemId = line.item.id,
                      .itemName = line.item.name,
                      .itemNameEn = line.item.nameEn,
                      .quantity = line.item.qty,
                      .expiryDate = expiry->date(),
                      .dayCount = expired ? -days : days,
                      .firstSeen = seen.of(key)};
}

// Collects the new list apart and swaps it in only when all reads are done, so a failing read
// leaves the old alerts in place.
void AlertCenter::recompute()
{
    try {
        const FirstSeen seen = firstSeen();
        std::vector<AlertEntry> fresh;
        StockAlertHelper& helper = m_stockAlerts;
        for (const Json& row : helper.getLowStockItems()) {
            fresh.push_back(lowStockEntry(AlertItem{.id = Read::lenientText(row, "id"),
                                                    .name = Read::lenientText(row, "name"),
                                                    .nameEn = Read::optionalText(row, "nameEn"),
                                                    .qty = Read::lenientReal(row, "qty"),
                                                    .lowStockThreshold = Read::integer64(row, "lowStockThreshold")},
                                          seen));
        }
        for (const ExpiryLine& line : helper.getExpiryLines())
            if (auto entry = expiryEntry(line, seen)) fresh.push_back(std::move(*entry));

        // Newcomers are copied out, because the fresh list is moved into m_entries before they are
        // flashed.
        std::vector<AlertEntry> newcomers;
        QSet<QString> keys;
        for (const AlertEntry& e : fresh) {
            keys.insert(e.key);
            if (!seen.byKey.contains(e.key)) newcomers.push_back(e);
        }
        m_entries = std::move(fresh);
        // A dismissal lasts as long as its alert does.
        m_dismissed.intersect(keys);
        notifyListeners();
        int flashed = 0;
        for (const AlertEntry& e : newcomers) {
            // With a cap of 3, the first three flash and the fourth ends the loop. They go in the
            // order found, low stock before expiry, not by severity.
            if (flashed++ == kMaxFlashedPerRecompute) break;
            flash(e);
        }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[AlertCenter] recompute failed: ") + errorText(e));
    }
}

void AlertCenter::incrementalUpdate(const QString& itemId)
{
    try {
        const FirstSeen seen = firstSeen();
        StockAlertHelper& helper = m_stockAlerts;
        // An item that is not found leaves the fresh list empty, so all its old alerts are removed
        // below.
        const std::optional<AlertItem> item = helper.findAlertItem(itemId);
        QSet<QString> oldKeys;
        for (const AlertEntry& e : m_entries)
            if (e.itemId == itemId) oldKeys.insert(e.key);

        std::vector<AlertEntry> fresh;
        if (item) {
            // Low by the same rule as the full list, so that a stock that does not read as a
            // number is not low here and absent there.
            if (helper.findLowStockItem(itemId)) fresh.push_back(lowStockEntry(*item, seen));
            // An item with no stock left, or without the reminder, has no expiry alerts.
            if (item->expiryReminder && item->qty > 0) {
                for (const ExpiryLine& line : helper.getExpiryLinesOf(*item))
                    if (auto entry = expiryEntry(line, seen)) fresh.push_back(std::move(*entry));
            }
        }

        QSet<QString> freshKeys;
        for (const AlertEntry& e : fresh) freshKeys.insert(e.key);
        bool removed = false;
        // Removes only alerts of this item that no longer hold. Their dismissal goes too, so the
        // same alert shows again if it comes back.
        std::erase_if(m_entries, [&](const AlertEntry& e) {
            if (!oldKeys.contains(e.key) || freshKeys.contains(e.key)) return false;
            m_dismissed.remove(e.key);
            removed = true;
            return true;
        });
        if (!removed && fresh.empty()) return;
        for (const AlertEntry& e : fresh) {
            // A known key is overwritten in place, which renews quantity and day count while the
            // first-seen time carries over; a new key goes to the end.
            auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const AlertEntry& x) { return x.key == e.key; });
            if (it != m_entries.end()) *it = e;
            else m_entries.push_back(e);
        }
        notifyListeners();

        // At most one alert flashes per update: the gravest of those the item did not have before.
        // The pointer leads into the fresh list, which no longer changes here.
        const AlertEntry* first = nullptr;
        for (const AlertEntry& e : fresh)
            if (!oldKeys.contains(e.key) && (!first || graverFirst(e, *first))) first = &e;
        if (first) flash(*first);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[AlertCenter] incrementalUpdate(") + itemId + QStringLiteral(") failed: ") + errorText(e));
    }
}

std::vector<AlertEntry> AlertCenter::activeAlerts() const
{
    std::vector<AlertEntry> out;
    for (const AlertEntry& e : m_entries)
        if (!m_dismissed.contains(e.key)) out.push_back(e);
    // Stable, so alerts equal in severity and time keep their order in m_entries.
    std::stable_sort(out.begin(), out.end(), graverFirst);
    return out;
}

std::vector<std::pair<AlertType, std::vector<AlertEntry>>> AlertCenter::grouped() const
{
    // The groups come in this fixed order and are returned even when empty; within each, the order
    // of activeAlerts() is kept.
    std::vector<std::pair<AlertType, std::vector<AlertEntry>>> groups{
        {AlertType::expired, {}}, {AlertType::lowStock, {}}, {AlertType::expiring, {}}};
    for (const AlertEntry& e : activeAlerts())
        for (auto& [type, list] : groups)
            if (type == e.type) list.push_back(e);
    return groups;
}

// The size of activeAlerts(), without copying or sorting the entries.
int AlertCenter::count() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [this](const AlertEntry& e) { return !m_dismissed.contains(e.key); }));
}

// A key already dismissed or without an alert is ignored, and the listeners are not called for it.
void AlertCenter::dismiss(const QString& key)
{
    if (m_dismissed.contains(key)) return;
    if (std::none_of(m_entries.begin(), m_entries.end(), [&](const AlertEntry& e) { return e.key == key; })) return;
    m_dismissed.insert(key);
    notifyListeners();
}

int AlertCenter::addListener(std::function<void()> listener)
{
    // Numbers only count up, so the id of a removed listener is not given to the next one.
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void AlertCenter::removeListener(int id) { m_listeners.erase(id); }

void AlertCenter::flash(const AlertEntry& entry) const
{
    if (m_flash) m_flash(entry);
}

// Calls the copy: a listener removed during the round is still called in it, and one added waits
// for the next. An exception from one is logged and the rest still run.
void AlertCenter::notifyListeners() const
{
    const auto listeners = m_listeners;  // a listener may add or remove one
    for (const auto& [id, listener] : listeners) {
        try {
            if (listener) listener();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[AlertCenter] listener failed: ") + errorText(e));
        }
    }
}

}  // namespace korval
