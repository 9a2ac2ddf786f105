/*
 * Prepares desktop notifications and turns a click on one into navigation. The service passes its
 * platform a handler; the tray platform keeps the payload of the last message shown and gives it
 * to that handler when the message is clicked. The service then checks the payload's JSON and, for
 * two types, opens the products screen. Bad payloads and navigation errors are logged here, so
 * these exceptions do not reach the tray's click signal.
 */
#include "korval_pos/widgets/notification_service.h"

#include "korval_pos/widgets/navigator.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace korval {

namespace {

// The product mark, for when the icon file is not installed.
QIcon fallbackIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x00, 0x6A, 0x63));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect(), 14, 14);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(40);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return QIcon(pixmap);
}

}  // namespace

TrayNotificationPlatform::TrayNotificationPlatform() = default;
// Defined here because the header only forward-declares QSystemTrayIcon, and destroying the
// unique_ptr needs the complete type.
TrayNotificationPlatform::~TrayNotificationPlatform() = default;

void TrayNotificationPlatform::initialize(const NotificationSettings& settings, TapHandler onTap)
{
    m_onTap = std::move(onTap);
    // Without a tray m_tray stays null, which is what show() tests before it returns false.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logLine(QStringLiteral("[notifications] No system tray: desktop notifications are off"));
        return;
    }
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setIcon(QFile::exists(settings.iconPath) ? QIcon(settings.iconPath) : fallbackIcon());
    m_tray->setToolTip(settings.appName);
    // The tray icon is also the connection's context and is owned by this object, so the
    // connection ends with the icon.
    QObject::connect(m_tray.get(), &QSystemTrayIcon::messageClicked, m_tray.get(), [this] {
        if (m_onTap) m_onTap(m_lastPayload);
    });
}

bool TrayNotificationPlatform::show(const QString& title, const QString& message,
                                    const std::optional<QString>& payload)
{
    if (!m_tray) return false;
    // Stored before the message appears, so that a click finds it.
    m_lastPayload = payload;
    m_tray->show();
    m_tray->showMessage(title, message, m_tray->icon());
    return true;
}

NotificationService& NotificationService::instance()
{
    static NotificationService service;
    return service;
}

// Call this before initialize(), which prepares the platform held at that moment and returns early
// on later calls. The platform held before is destroyed.
void NotificationService::setPlatform(std::unique_ptr<NotificationPlatform> platform)
{
    m_platform = std::move(platform);
}

void NotificationService::initialize(const NotificationSettings& settings)
{
    if (m_initialized) return;
    if (!m_platform) m_platform = std::make_unique<TrayNotificationPlatform>();
    m_platform->initialize(settings, [this](const std::optional<QString>& payload) { onNotificationTapped(payload); });
    m_initialized = true;
}

void NotificationService::onNotificationTapped(const std::optional<QString>& payload)
{
    if (!payload) return;
    QString type;
    try {
        const std::optional<Json> data = parseJson(*payload);
        if (!data) throw std::runtime_error("the payload is not JSON");
        if (!data->is_object()) throw std::runtime_error("the payload is not a JSON object");
        // Every value must be a string, not just the type: {"type": "low_stock", "id": 5} is
        // logged and opens nothing. An empty object passes, gets an empty type and is then
        // ignored.
        for (const auto& [key, value] : data->items()) {
            if (!value.is_string()) throw std::runtime_error("the value of \"" + key + "\" is not a text");
        }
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
        if (Navigator* navigator = Navigator::root()) navigator->push(QStringLiteral("/products"));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error navigating to screen: ") + QString::fromUtf8(e.what()));
    }
}

// Clearing the flag lets the next initialize() run in full, with a new tray platform unless
// another is set first.
void NotificationService::reset()
{
    m_platform.reset();
    m_initialized = false;
}

}  // namespace korval
