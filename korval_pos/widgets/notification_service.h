#pragma once
// Desktop notifications: the platform is prepared once at start-up, and a tap on a
// stock or expiry notification opens the items screen. The service shows nothing of
// its own; whoever shows a notification gives it a payload, a JSON object of texts
// with a "type" ("low_stock" or "expiry" lead to the items).
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace korval {

struct NotificationSettings {
    QString appName = QStringLiteral("Korval");
    QString appUserModelId = QStringLiteral("com.tolva.vendra");
    QString guid = QStringLiteral("6d1c4a8e-3f2b-4c71-9a55-0e8b7d2f4c19");
    QString iconPath = QStringLiteral("assets/icon.ico");
};

// The desktop's notification system.
class NotificationPlatform {
public:
    using TapHandler = std::function<void(const std::optional<QString>& payload)>;
    virtual ~NotificationPlatform() = default;
    // Prepares the platform; every tap on a notification calls onTap with its payload.
    virtual void initialize(const NotificationSettings& settings, TapHandler onTap) = 0;
};

// Over the system tray: a notification is a tray message, a click on it is the tap.
// Without a system tray nothing is prepared and no tap ever comes.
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

class NotificationService {
public:
    static NotificationService& instance();

    // The platform used by initialize(); the tray unless one is set before.
    void setPlatform(std::unique_ptr<NotificationPlatform> platform);
    NotificationPlatform* platform() const { return m_platform.get(); }

    // A second call does nothing.
    void initialize(const NotificationSettings& settings = {});
    bool isInitialized() const { return m_initialized; }

    // A tap's routing: no payload, or a type other than "low_stock" and "expiry", does
    // nothing; a payload that is not a JSON object of texts is logged.
    void onNotificationTapped(const std::optional<QString>& payload);
    // Opens "/products" on the window's navigator; nothing before the window exists.
    void navigateToScreen();

    // Forgets the platform and the initialisation (tests).
    void reset();

private:
    NotificationService() = default;
    std::unique_ptr<NotificationPlatform> m_platform;
    bool m_initialized = false;
};

}  // namespace korval
