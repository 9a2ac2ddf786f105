#pragma once
// The centre of stock and expiry alerts, as the database layer sees it. Start-up
// creates it over the database service and stores it in DatabaseService::alertCenter;
// the application shell supplies the recomputation and the views.
#include <QString>

namespace korval {

class DatabaseService;

class AlertCenter {
public:
    explicit AlertCenter(DatabaseService& service) : m_service(service) {}
    virtual ~AlertCenter() = default;
    AlertCenter(const AlertCenter&) = delete;
    AlertCenter& operator=(const AlertCenter&) = delete;

    // Starts the periodic recomputation.
    virtual void start() {}
    // Re-evaluates the alerts of one item and tells the centre's listeners.
    virtual void incrementalUpdate(const QString& itemId) { (void)itemId; }

protected:
    DatabaseService& service() const { return m_service; }

private:
    DatabaseService& m_service;
};

}  // namespace korval
