#include "korval_pos/services/alert_center.h"

#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QTimer>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

// Stock on hand only: an empty shelf has nothing left to expire.
const QString kExpiryLines = QStringLiteral(
    "SELECT pi.id AS buyItemId, pi.expiryDate, pi.qty AS lineQty, i.id AS itemId, i.name, i.nameEn, i.qty AS itemQty "
    "FROM purchases_items pi JOIN items i ON i.id = pi.item "
    "WHERE i.expiryReminderEnabled = 1 AND pi.expiryDate IS NOT NULL AND pi.expiryDate != '' AND i.qty > 0 "
    "ORDER BY pi.expiryDate ASC, pi.id ASC");

enum class Lang { English, Arabic, Fallback };

Lang language()
{
    switch (ActiveLanguage::current()) {
    case UiLanguage::English: return Lang::English;
    case UiLanguage::Arabic: return Lang::Arabic;
    default: return Lang::Fallback;
    }
}

QString displayName(const QString& name, const std::optional<QString>& nameEn)
{
    if (nameEn && !nameEn->isEmpty()) return name + QStringLiteral(" / ") + *nameEn;
    return name;
}

QString countWords(int count, Lang lang)
{
    if (lang == Lang::Arabic) return count == 1 ? QStringLiteral("يوم واحد") : QString::number(count) + QStringLiteral(" أيام");
    return count == 1 ? QStringLiteral("1 day") : QString::number(count) + QStringLiteral(" days");
}

bool graverFirst(const AlertEntry& a, const AlertEntry& b)
{
    if (a.severity != b.severity) return a.severity > b.severity;
    return b.firstSeen < a.firstSeen;
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

QString alertTypeName(AlertType type)
{
    switch (type) {
    case AlertType::lowStock: return QStringLiteral("lowStock");
    case AlertType::expiring: return QStringLiteral("expiring");
    case AlertType::expired: return QStringLiteral("expired");
    }
    return {};
}

AlertCenter::AlertCenter(DatabaseService& service) : m_service(service), m_clock([] { return DateTime::now(); }) {}

AlertCenter::~AlertCenter() = default;

void AlertCenter::start()
{
    if (m_started) return;
    m_started = true;
    recompute();
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(kRecomputeSeconds * 1000);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { recompute(); });
    }
    m_timer->start();
}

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

int AlertCenter::calendarDaysUntil(const QDate& today, const DateTime& expiry)
{
    return static_cast<int>(today.daysTo(expiry.date()));
}

QString AlertCenter::titleFor(const AlertEntry& entry)
{
    const Lang lang = language();
    switch (entry.type) {
    case AlertType::expired:
        return lang == Lang::Arabic ? QStringLiteral("صلاحية منتهية") : QStringLiteral("Expired");
    case AlertType::expiring:
        return lang == Lang::Arabic ? QStringLiteral("تنبيه صلاحية") : QStringLiteral("Expiry alert");
    case AlertType::lowStock:
        if (lang == Lang::Arabic) return QStringLiteral("تنبيه انخفاض المخزون");
        return lang == Lang::English ? QStringLiteral("Low Stock Alert") : QStringLiteral("Low stock");
    }
    return {};
}

std::optional<DateTime> AlertCenter::firstSeenOf(const QString& key) const
{
    for (const AlertEntry& e : m_entries)
        if (e.key == key) return e.firstSeen;
    return std::nullopt;
}

AlertEntry AlertCenter::lowStockEntry(const ItemFacts& item, long long threshold) const
{
    const QString name = displayName(item.name, item.nameEn);
    const QString qty = fixedDecimals(item.qty, 2);
    const QString limit = QString::number(threshold);
    QString message;
    switch (language()) {
    case Lang::English:
        message = QStringLiteral("Low stock alert for ") + name + QStringLiteral(".\nCurrent quantity: ") + qty +
                  QStringLiteral("\nThreshold: ") + limit;
        break;
    case Lang::Arabic:
        message = QStringLiteral("تنبيه انخفاض المخزون لـ ") + name + QStringLiteral(".\nالكمية الحالية: ") + qty +
                  QStringLiteral("\nحد التنبيه: ") + limit;
        break;
    case Lang::Fallback:
        message = QStringLiteral("Low stock: ") + name + QStringLiteral(" (") + qty + QStringLiteral(" ≤ ") + limit +
                  QStringLiteral(")");
        break;
    }
    const QString key = QStringLiteral("lowStock:") + item.id + QStringLiteral(":-");
    return AlertEntry{.key = key,
                      .type = AlertType::lowStock,
                      .severity = AlertSeverity::warning,
                      .itemId = item.id,
                      .message = message,
                      .firstSeen = firstSeenOf(key).value_or(m_clock())};
}

std::optional<AlertEntry> AlertCenter::expiryEntry(const ItemFacts& item, const QString& lineId,
                                                   const Json& expiryDate, const QDate& today) const
{
    if (!expiryDate.is_string()) return std::nullopt;
    const std::optional<DateTime> expiry = DateTime::parse(qs(expiryDate.get<std::string>()));
    if (!expiry) return std::nullopt;
    const int days = calendarDaysUntil(today, *expiry);
    if (days > kExpiryHorizonDays) return std::nullopt;

    const bool expired = days < 0;
    const AlertType type = expired ? AlertType::expired : AlertType::expiring;
    const AlertSeverity severity =
        expired ? AlertSeverity::critical : (days <= 7 ? AlertSeverity::warning : AlertSeverity::info);
    const int count = expired ? -days : days;
    const QString date = expiry->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString name = displayName(item.name, item.nameEn);
    const Lang lang = language();
    const QString words = lang == Lang::Fallback ? QString::number(count) + (count == 1 ? QStringLiteral(" day")
                                                                                        : QStringLiteral(" days"))
                                                 : countWords(count, lang);
    QString message;
    if (expired) {
        message = lang == Lang::Arabic ? QStringLiteral("انتهت صلاحية ") + name + QStringLiteral(" (") + words +
                                             QStringLiteral(" منذ ") + date + QStringLiteral(")")
                                       : name + QStringLiteral(" expired (") + words + QStringLiteral(" since ") +
                                             date + QStringLiteral(")");
    } else {
        message = lang == Lang::Arabic ? QStringLiteral("صلاحية ") + name + QStringLiteral(" تنتهي خلال ") + words +
                                             QStringLiteral(" (") + date + QStringLiteral(")")
                                       : name + QStringLiteral(" expires in ") + words + QStringLiteral(" (") + date +
                                             QStringLiteral(")");
    }
    const QString key = alertTypeName(type) + QLatin1Char(':') + item.id + QLatin1Char(':') + lineId;
    return AlertEntry{.key = key,
                      .type = type,
                      .severity = severity,
                      .itemId = item.id,
                      .message = message,
                      .firstSeen = firstSeenOf(key).value_or(m_clock())};
}

void AlertCenter::recompute()
{
    try {
        const QDate today = m_clock().date();
        std::vector<AlertEntry> fresh;
        if (m_service.stockAlertHelper) {
            for (const Json& row : m_service.stockAlertHelper->getLowStockItems()) {
                const ItemFacts item{Read::lenientText(row, "id"), Read::lenientText(row, "name"),
                                     Read::optionalText(row, "nameEn"), Read::lenientReal(row, "qty")};
                fresh.push_back(lowStockEntry(item, Read::integer64(row, "lowStockThreshold")));
            }
        }
        for (const Json& row : m_service.database().query(kExpiryLines)) {
            const ItemFacts item{Read::lenientText(row, "itemId"), Read::lenientText(row, "name"),
                                 Read::optionalText(row, "nameEn"), Read::lenientReal(row, "itemQty")};
            if (auto entry = expiryEntry(item, Read::lenientText(row, "buyItemId"), Read::at(row, "expiryDate"), today))
                fresh.push_back(std::move(*entry));
        }

        QSet<QString> before;
        for (const AlertEntry& e : m_entries) before.insert(e.key);
        std::vector<AlertEntry> newcomers;
        QSet<QString> keys;
        for (const AlertEntry& e : fresh) {
            keys.insert(e.key);
            if (!before.contains(e.key)) newcomers.push_back(e);
        }
        m_entries = std::move(fresh);
        // A dismissal lasts as long as its alert does.
        m_dismissed.intersect(keys);
        notifyListeners();
        int flashed = 0;
        for (const AlertEntry& e : newcomers) {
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
        const QDate today = m_clock().date();
        SqliteDatabase& db = m_service.database();
        const auto row = db.queryOne(QStringLiteral("SELECT id, name, nameEn, qty, lowStockThreshold, qtyReminderEnabled, "
                                                    "expiryReminderEnabled FROM items WHERE id = ?"),
                                     {jText(itemId)});
        QSet<QString> oldKeys;
        for (const AlertEntry& e : m_entries)
            if (e.itemId == itemId) oldKeys.insert(e.key);

        std::vector<AlertEntry> fresh;
        if (row) {
            const ItemFacts item{itemId, Read::lenientText(*row, "name"), Read::optionalText(*row, "nameEn"),
                                 Read::lenientReal(*row, "qty")};
            const long long threshold = Read::integer64(*row, "lowStockThreshold");
            if (Read::lenientFlag(*row, "qtyReminderEnabled") && threshold > 0 &&
                item.qty <= static_cast<double>(threshold))
                fresh.push_back(lowStockEntry(item, threshold));
            if (Read::lenientFlag(*row, "expiryReminderEnabled") && item.qty > 0) {
                const auto lines = db.query(QStringLiteral("SELECT id AS buyItemId, expiryDate, qty AS lineQty "
                                                           "FROM purchases_items WHERE item = ? AND expiryDate IS NOT "
                                                           "NULL AND expiryDate != '' ORDER BY expiryDate ASC, id ASC"),
                                            {jText(itemId)});
                for (const Json& line : lines)
                    if (auto entry = expiryEntry(item, Read::lenientText(line, "buyItemId"), Read::at(line, "expiryDate"),
                                                 today))
                        fresh.push_back(std::move(*entry));
            }
        }

        QSet<QString> freshKeys;
        for (const AlertEntry& e : fresh) freshKeys.insert(e.key);
        bool removed = false;
        std::erase_if(m_entries, [&](const AlertEntry& e) {
            if (!oldKeys.contains(e.key) || freshKeys.contains(e.key)) return false;
            m_dismissed.remove(e.key);
            removed = true;
            return true;
        });
        if (!removed && fresh.empty()) return;
        for (const AlertEntry& e : fresh) {
            auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const AlertEntry& x) { return x.key == e.key; });
            if (it != m_entries.end()) *it = e;
            else m_entries.push_back(e);
        }
        notifyListeners();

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
    std::stable_sort(out.begin(), out.end(), graverFirst);
    return out;
}

std::vector<std::pair<AlertType, std::vector<AlertEntry>>> AlertCenter::grouped() const
{
    std::vector<std::pair<AlertType, std::vector<AlertEntry>>> groups{
        {AlertType::expired, {}}, {AlertType::lowStock, {}}, {AlertType::expiring, {}}};
    for (const AlertEntry& e : activeAlerts())
        for (auto& [type, list] : groups)
            if (type == e.type) list.push_back(e);
    return groups;
}

int AlertCenter::count() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [this](const AlertEntry& e) { return !m_dismissed.contains(e.key); }));
}

void AlertCenter::dismiss(const QString& key)
{
    if (m_dismissed.contains(key)) return;
    if (std::none_of(m_entries.begin(), m_entries.end(), [&](const AlertEntry& e) { return e.key == key; })) return;
    m_dismissed.insert(key);
    notifyListeners();
}

int AlertCenter::addListener(std::function<void()> listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void AlertCenter::removeListener(int id) { m_listeners.erase(id); }

void AlertCenter::flash(const AlertEntry& entry) const
{
    m_service.showAlert(MessageData{titleFor(entry), entry.message}, entry.severity == AlertSeverity::critical);
}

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
