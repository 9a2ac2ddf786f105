/*
 * Shows a fresh recovery id as a QR code and waits for the sync service to report that the
 * matching document was stored, then pushes /recovery. A timer calls refresh() every second; it
 * first lets recover() hand the id to the service, which happens at most once per screen, and then
 * updates the state line and the code's visibility from the socket. The constructor ends in
 * retranslate(), which itself ends in refresh(), so the first attempt does not wait for the timer.
 */
#include "korval_pos/screens/start/device_reconnect_screen.h"

#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/start/gradient_page.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace korval {

namespace {

constexpr int kQrSide = 250;

// Draws the code into an image of 250 by 250 pixels. The white fill is needed because a new QImage
// holds undefined pixels, and the widget is laid out before it is painted. Antialiasing is off so
// that the edges of the modules stay sharp for a scanner.
QPixmap qrPixmap(const QString& data)
{
    QImage image(kQrSide, kQrSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    pdf::W code = pdf::qrCode(data, kQrSide, Qt::black);
    code->layout(pdf::LayoutContext{}, kQrSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    code->paint(painter, QPointF(0, 0));
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

// The id is created in the initializer list because the body already draws it. Each screen gets
// its own, and the QR code and the pairing must carry the same string.
DeviceReconnectScreen::DeviceReconnectScreen(AppContext& context, SyncService& sync)
    : RoutePage(context), m_sync(sync), m_recoveryUuid(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QWidget* body = buildGradientPage(*this, QStringLiteral("reconnectBody"), true);

    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(150, 24, 150, 24);
    row->setSpacing(40);

    auto* left = new QVBoxLayout();
    left->addStretch(1);
    const HeroHeading heading = addHeroHeading(body, left, QStringLiteral("⟳"), 24);
    m_title = heading.title;
    m_hint = heading.subtitle;
    left->addStretch(1);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    right->addStretch(1);
    auto* card = new QWidget(body);
    card->setObjectName(QStringLiteral("qrCard"));
    theme::styleAsCard(card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 24, 24, 24);
    m_qr = new QLabel(card);
    m_qr->setObjectName(QStringLiteral("recoveryQr"));
    m_qr->setAlignment(Qt::AlignCenter);
    // The white padding keeps a light margin of 20 pixels around the code, which QR readers need
    // to find it.
    m_qr->setStyleSheet(QStringLiteral("background: white; padding: 20px; border: 1px solid %1;")
                            .arg(theme::css(theme::kPrimary, 0.2)));
    m_qr->setPixmap(qrPixmap(m_recoveryUuid));
    cardColumn->addWidget(m_qr, 0, Qt::AlignHCenter);
    cardColumn->addSpacing(24);
    m_codeLabel = new QLabel(card);
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: grey; background: #eeeeee; "
                                              "border-radius: 8px; padding: 8px;"));
    cardColumn->addWidget(m_codeLabel);
    right->addWidget(card, 0, Qt::AlignHCenter);
    right->addSpacing(24);
    auto* stateRow = new QHBoxLayout();
    stateRow->addStretch(1);
    m_dot = new QLabel(QStringLiteral("●"), body);
    stateRow->addWidget(m_dot);
    m_state = new QLabel(body);
    m_state->setObjectName(QStringLiteral("recoverySocketState"));
    stateRow->addWidget(m_state);
    stateRow->addStretch(1);
    right->addLayout(stateRow);
    right->addStretch(1);
    row->addLayout(right, 1);

    // Stands in for the rebuilds on app-state changes: the socket may come up later.
    m_refresh = new QTimer(this);
    // The timer is a child of the screen and ends with it. It is not stopped when /recovery opens
    // on top.
    m_refresh->setInterval(1000);
    connect(m_refresh, &QTimer::timeout, this, &DeviceReconnectScreen::refresh);
    m_refresh->start();
    retranslate();
}

bool DeviceReconnectScreen::socketConnected() const
{
    SocketIoClient* socket = m_sync.recoverySocket();
    return socket && socket->isConnected();
}

void DeviceReconnectScreen::recover()
{
    if (!m_sync.recoverySocket() || m_listening) return;
    // Set before the call, so that later refreshes do not register the id a second time. It is not
    // cleared when storing fails, since the handler stays registered.
    m_listening = true;
    // The handlers stay on the socket after the screen is gone; only a screen still on
    // top moves on.
    QPointer<DeviceReconnectScreen> self(this);
    m_sync.pairWithRecoveryId(m_recoveryUuid, [self](bool stored) {
        if (!stored) {
            logLine(QStringLiteral("Device recovery document could not be stored; still waiting"));
            return;
        }
        // The QPointer turns null once the screen is destroyed, so it is tested before the
        // navigator is reached through it.
        if (self && self->navigator().isTop(self)) self->navigator().push(QStringLiteral("/recovery"));
    });
}

void DeviceReconnectScreen::refresh()
{
    // Runs before the code is made visible: a connected socket implies that there is one, so an id
    // on show has already been passed to the service.
    recover();
    const bool online = socketConnected();
    const CommonTexts& s = CommonTexts::of();
    m_qr->setVisible(online);
    m_state->setText(online ? s.online() : s.disconnected());
    const QString colour = online ? QStringLiteral("green") : QStringLiteral("red");
    m_dot->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(colour));
    m_state->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(colour));
}

void DeviceReconnectScreen::retranslate()
{
    const StartTexts& s = StartTexts::of();
    m_title->setText(s.deviceRecoveryTitle());
    m_hint->setText(s.shareRecoveryQr());
    m_codeLabel->setText(s.recoveryCodeLabel());
    refresh();
}

}  // namespace korval
