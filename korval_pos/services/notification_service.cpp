/*
 * Prepares the desktop's notification platform once and turns a tap on a notification into a
 * request for a route. The platform has to be set before the first initialize(), which hands it a
 * callback leading to onNotificationTapped(); a payload that passes the checks there ends in the
 * routeRequested signal.
 */
#include "korval_pos/services/notification_service.h"

#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"

#include <stdexcept>

namespace korval {

NotificationService& NotificationService::instance()
{
    static NotificationService service;
    return service;
}

void NotificationService::setPlatform(std::unique_ptr<NotificationPlatform> platform)
{
    m_platform = std::move(platform);
}

void NotificationService::initialize(const NotificationSettings& settings)
{
    if (m_initialized) return;
    // Set before the platform is looked at, so a start without one counts as well: a platform
    // given later stays unprepared until reset() clears the flag.
    m_initialized = true;
    if (!m_platform) {
        logLine(QStringLiteral("[notifications] No notification platform: desktop notifications are off"));
        return;
    }
    m_platform->initialize(settings, [this](const std::optional<QString>& payload) { onNotificationTapped(payload); });
}

void NotificationService::onNotificationTapped(const std::optional<QString>& payload)
{
    if (!payload) return;
    QString type;
    try {
        const std::optional<Json> data = parseJson(*payload);
        if (!data) throw std::runtime_error("the payload is not JSON");
        if (!data->is_object()) throw std::runtime_error("the payload is not a JSON object");
        // One value that is not a text refuses the whole payload: {"type":"expiry","id":5} is
        // logged and opens nothing, while "id":"5" would pass.
        for (const auto& [key, value] : data->items()) {
            if (!value.is_string()) throw std::runtime_error("the value of \"" + key + "\" is not a text");
        }
        // A missing type becomes an empty text, which matches neither route below and is not
        // logged.
        type = qs(data->value("type", std::string()));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error handling notification tap: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (type == QLatin1String("low_stock") || type == QLatin1String("expiry")) navigateToScreen();
}

void NotificationService::navigateToScreen()
{
    try {
        emit routeRequested(QStringLiteral("/products"));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error navigating to screen: ") + QString::fromUtf8(e.what()));
    }
}

void NotificationService::reset()
{
    m_platform.reset();
    m_initialized = false;
}

}  // namespace korval
