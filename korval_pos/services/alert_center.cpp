#include "korval_pos/services/alert_center.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/stock_alert_helper.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QTimer>

#include <algorithm>
#include <exception>

namespace korval {

LowStockAlert LowStockAlert::fromRow(const Json& row)
{
    return LowStockAlert{
        .itemId = Read::lenientText(row, "id"),
        .name = Read::lenientText(row, "name"),
        .nameEn = Read::optionalText(row, "nameEn"),
        .qty = Read::lenientReal(row, "qty"),
        .lowStockThreshold = Read::integer64(row, "lowStockThreshold"),
    };
}

AlertCenter::AlertCenter(DatabaseService& service) : m_service(service) {}

AlertCenter::~AlertCenter() = default;

void AlertCenter::start()
{
    recompute();
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(kRecomputeSeconds * 1000);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { recompute(); });
    }
    m_timer->start();
}

void AlertCenter::recompute()
{
    std::vector<LowStockAlert> alerts;
    if (m_service.stockAlertHelper) {
        for (const Json& row : m_service.stockAlertHelper->getLowStockItems())
            alerts.push_back(LowStockAlert::fromRow(row));
    }
    m_lowStock = std::move(alerts);
    notifyListeners();
}

void AlertCenter::incrementalUpdate(const QString& itemId)
{
    if (!m_service.stockAlertHelper) return;
    std::optional<LowStockAlert> now;
    try {
        if (const auto row = m_service.stockAlertHelper->findLowStockItem(itemId)) now = LowStockAlert::fromRow(*row);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error updating alerts for item ") + itemId + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
        return;
    }
    std::erase_if(m_lowStock, [&](const LowStockAlert& a) { return a.itemId == itemId; });
    if (now) {
        // After the last one with the same stock, as the full list orders them.
        const auto at = std::upper_bound(m_lowStock.begin(), m_lowStock.end(), now->qty,
                                         [](double qty, const LowStockAlert& a) { return qty < a.qty; });
        m_lowStock.insert(at, *now);
    }
    notifyListeners();
}

void AlertCenter::notifyListeners() const
{
    const auto listeners = m_listeners;  // a listener may add another
    for (const auto& listener : listeners) {
        try {
            if (listener) listener();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("Error in alert listener: ") + QString::fromUtf8(e.what()));
        }
    }
}

}  // namespace korval
