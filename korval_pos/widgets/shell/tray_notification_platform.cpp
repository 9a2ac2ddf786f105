/*
 * Sends notifications as system tray messages. initialize() keeps the tap handler and creates the
 * tray icon; show() stores the payload before displaying the message, and a click hands the stored
 * payload to the handler. Without a system tray m_tray stays null, and show() then returns false.
 */
#include "korval_pos/widgets/shell/tray_notification_platform.h"

#include "korval_shared/utils/log.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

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
// Defined here, where QSystemTrayIcon is a complete type: the unique_ptr needs that to delete the
// icon, and the header only declares the class.
TrayNotificationPlatform::~TrayNotificationPlatform() = default;

void TrayNotificationPlatform::initialize(const NotificationSettings& settings, TapHandler onTap)
{
    m_onTap = std::move(onTap);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logLine(QStringLiteral("[notifications] No system tray: desktop notifications are off"));
        return;
    }
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setIcon(QFile::exists(settings.iconPath) ? QIcon(settings.iconPath) : fallbackIcon());
    m_tray->setToolTip(settings.appName);
    // The icon is sender and context at once, so the connection ends with it.
    QObject::connect(m_tray.get(), &QSystemTrayIcon::messageClicked, m_tray.get(), [this] {
        if (m_onTap) m_onTap(m_lastPayload);
    });
}

bool TrayNotificationPlatform::show(const QString& title, const QString& message,
                                    const std::optional<QString>& payload)
{
    if (!m_tray) return false;
    m_lastPayload = payload;
    // Qt shows a message only for a visible icon, so this must come before showMessage().
    m_tray->show();
    m_tray->showMessage(title, message, m_tray->icon());
    return true;
}

}  // namespace korval
