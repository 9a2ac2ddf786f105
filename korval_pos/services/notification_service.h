#pragma once
// Desktop notifications: the platform is prepared once at start-up, and a tap on a
// stock or expiry notification asks for the items screen. The platform comes from the
// window's side and the window opens the screen asked for; the service draws nothing.
// Whoever shows a notification gives it a payload, a JSON object of texts with a "type"
// ("low_stock" or "expiry" lead to the items).
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

class NotificationService : public QObject {
    Q_OBJECT
public:
    static NotificationService& instance();

    // The platform used by initialize(); the window's side gives it (the tray). Without
    // one, notifications are off.
    void setPlatform(std::unique_ptr<NotificationPlatform> platform);
    NotificationPlatform* platform() const { return m_platform.get(); }

    // A second call does nothing.
    void initialize(const NotificationSettings& settings = {});
    bool isInitialized() const { return m_initialized; }

    // A tap's routing: no payload, or a type other than "low_stock" and "expiry", does
    // nothing; a payload that is not a JSON object of texts is logged.
    void onNotificationTapped(const std::optional<QString>& payload);
    // Asks for "/products"; nothing opens before a window listens.
    void navigateToScreen();

    // Forgets the platform and the initialisation (tests).
    void reset();

signals:
    // A route to open on the window's navigator.
    void routeRequested(const QString& route);

private:
    NotificationService() = default;
    std::unique_ptr<NotificationPlatform> m_platform;
    bool m_initialized = false;
};

}  // namespace korval
