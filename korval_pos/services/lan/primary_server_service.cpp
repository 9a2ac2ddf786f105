#include "korval_pos/services/lan/primary_server_service.h"

#include "korval_shared/utils/log.h"

#include <QHostAddress>
#include <QHttpServer>

#include <stdexcept>

namespace korval {

PrimaryServerService& PrimaryServerService::instance()
{
    static PrimaryServerService service;
    return service;
}

PrimaryServerService::~PrimaryServerService() = default;

void PrimaryServerService::start()
{
    if (m_server) return;
    auto server = std::make_unique<QHttpServer>();
    const quint16 bound = server->listen(QHostAddress::AnyIPv4, port);
    if (bound == 0) throw std::runtime_error(QStringLiteral("cannot listen on port %1").arg(port).toStdString());
    m_server = std::move(server);
    logLine(QStringLiteral("[PrimaryServer] listening on http://0.0.0.0:%1").arg(bound));
}

void PrimaryServerService::stop() { m_server.reset(); }

}  // namespace korval
