#pragma once
// Desktop notifications over the system tray: a notification is a tray message, a click
// on it is the tap. Without a system tray nothing is prepared and no tap ever comes.
#include "korval_pos/services/notification_service.h"

#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace korval {

class TrayNotificationPlatform : public NotificationPlatform {
public:
    TrayNotificationPlatform();
    ~TrayNotificationPlatform() override;
    void initialize(const NotificationSettings& settings, TapHandler onTap) override;
    // Shows a message; its payload is handed to the tap handler when it is clicked.
    bool show(const QString& title, const QString& message, const std::optional<QString>& payload);

private:
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::optional<QString> m_lastPayload;
    TapHandler m_onTap;
};

}  // namespace korval
