#pragma once
// The centre of stock and expiry alerts, as the database layer sees it. Start-up
// creates it over the database service and stores it in DatabaseService::alertCenter.
// It keeps the current low-stock alerts, recomputed every hour and per item whenever
// an item's stock changes; the application shell adds the expiry alerts and the views,
// which listen for changes.
#include "korval_shared/utils/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace korval {

class DatabaseService;

// One item at or under its low-stock threshold, as the low-stock list gives it.
struct LowStockAlert {
    QString itemId;
    QString name;
    std::optional<QString> nameEn;
    double qty = 0;
    long long lowStockThreshold = 0;

    static LowStockAlert fromRow(const Json& row);
    friend bool operator==(const LowStockAlert&, const LowStockAlert&) = default;
};

class AlertCenter {
public:
    static constexpr int kRecomputeSeconds = 3600;

    explicit AlertCenter(DatabaseService& service);
    virtual ~AlertCenter();
    AlertCenter(const AlertCenter&) = delete;
    AlertCenter& operator=(const AlertCenter&) = delete;

    // Recomputes now, then every hour (the later runs need the Qt event loop).
    virtual void start();
    // The whole low-stock list again; the listeners are told.
    virtual void recompute();
    // Re-evaluates the alerts of one item: dropped when the item is gone or no longer
    // low, replaced when it changed; the listeners are told. A failed read keeps the
    // alerts as they were.
    virtual void incrementalUpdate(const QString& itemId);

    // Lowest stock first.
    const std::vector<LowStockAlert>& lowStockAlerts() const { return m_lowStock; }
    // Runs after every change of the alerts.
    void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }

protected:
    DatabaseService& service() const { return m_service; }
    void notifyListeners() const;

private:
    DatabaseService& m_service;
    std::vector<LowStockAlert> m_lowStock;
    std::vector<std::function<void()>> m_listeners;
    std::unique_ptr<QTimer> m_timer;
};

}  // namespace korval
