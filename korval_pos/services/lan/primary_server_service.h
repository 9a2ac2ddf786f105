#pragma once
// The primary's LAN server on port 4242. Start-up binds it to the database service
// and starts it on a primary with the server switched on; the terminal and waiter
// routes are mounted on it by the LAN part of the system.
#include "korval_shared/models/device.h"

#include <functional>
#include <memory>
#include <optional>

class QHttpServer;

namespace korval {

class DatabaseService;

class PrimaryServerService {
public:
    static constexpr quint16 kPort = 4242;

    static PrimaryServerService& instance();
    ~PrimaryServerService();

    // The shop record the health reply reads.
    std::function<std::optional<Device>()> deviceSource;
    void bindDatabaseService(DatabaseService& service) { m_database = &service; }
    DatabaseService* databaseService() const { return m_database; }

    // Listens on every IPv4 address; throws std::runtime_error when the port cannot be
    // bound. Does nothing while already listening.
    void start();
    void stop();
    bool isListening() const { return static_cast<bool>(m_server); }

    // The port to listen on; tests use another.
    quint16 port = kPort;

private:
    PrimaryServerService() = default;
    DatabaseService* m_database = nullptr;
    std::unique_ptr<QHttpServer> m_server;
};

}  // namespace korval
