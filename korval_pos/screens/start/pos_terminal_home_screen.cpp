/*
 * Shows the primary this terminal is linked to and keeps asking whether it still accepts the
 * terminal. The constructor lays out the page, draws it once with an unknown state, then runs the
 * first check and starts the timer for the later ones. An answer goes into m_health and is drawn
 * by retranslate(), which thus serves both a change of language and a change of state. Moving on
 * is left to the shell: a refused session or device and a logout open the login page, and
 * unlinking is handed over whole.
 */
#include "korval_pos/screens/start/pos_terminal_home_screen.h"

#include "korval_pos/l10n/terminal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/start/pos_terminal_shell.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/start/terminal_frame.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

PosTerminalHomeScreen::PosTerminalHomeScreen(PosTerminalShell& shell, PosTerminalApiClient& client)
    : QWidget(&shell), m_shell(shell), m_client(client)
{
    TerminalFrame frame = buildTerminalFrame(*this, shell.context(), 720, false, TitleBar::Options{.showUserBar = true});
    m_titleBar = frame.titleBar;
    QWidget* column = frame.column;

    auto* card = new QWidget(column);
    // The style is bound to this name so that its border and background do not pass on to the
    // labels inside the card. The attribute has Qt paint the styled background on a plain QWidget.
    card->setObjectName(QStringLiteral("linkedCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#linkedCard { background: white; border-radius: 16px; border: 1px solid #DDE5E3; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(14);
    auto* icon = new QLabel(QStringLiteral("🖧"), card);
    icon->setStyleSheet(QStringLiteral("font-size: 28px; color: %1;").arg(theme::css(theme::kBrand)));
    auto* texts = new QVBoxLayout();
    m_caption = new QLabel(card);
    m_caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    m_name = new QLabel(card);
    m_name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    m_endpoint = new QLabel(card);
    m_endpoint->setStyleSheet(QStringLiteral("font-family: monospace; font-size: 12px; color: #546E7A;"));
    // Keeps the endpoint running left to right when the rest of the page is mirrored for a
    // right-to-left language.
    m_endpoint->setLayoutDirection(Qt::LeftToRight);
    texts->addWidget(m_caption);
    texts->addWidget(m_name);
    texts->addWidget(m_endpoint);
    m_status = new QLabel(card);
    m_status->setAlignment(Qt::AlignCenter);
    // The minimum width stops the badge from shrinking to a short text such as the dash; the fixed
    // height policy keeps it from stretching along the three lines beside it.
    m_status->setMinimumWidth(150);
    m_status->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_refresh = new QToolButton(card);
    m_refresh->setText(QStringLiteral("⟳"));
    m_refresh->setStyleSheet(QStringLiteral("QToolButton { font-size: 18px; border: none; padding: 6px; color: %1; background: transparent; }").arg(theme::css(theme::kBrand)));
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addWidget(m_refresh);

    m_sell = new QPushButton(column);
    m_sell->setMinimumHeight(88);
    m_sell->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                                         " font-size: 20px; font-weight: 700; } QPushButton:disabled { background: #B0BEC5; }")
                              .arg(theme::css(theme::kBrand)));
    auto* secondary = new QHBoxLayout();
    m_logout = new QPushButton(column);
    m_unlink = new QPushButton(column);
    for (QPushButton* b : {m_logout, m_unlink}) b->setMinimumHeight(48);
    m_logout->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid #B0BEC5;"
                                           " border-radius: 12px; font-weight: 600; }")
                                .arg(theme::css(theme::kPrimaryDark)));
    m_unlink->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #C62828; border: 1px solid #EF9A9A;"
                                           " border-radius: 12px; font-weight: 600; }"));
    secondary->addWidget(m_logout, 1);
    secondary->addWidget(m_unlink, 1);
    frame.layout->addWidget(card);
    frame.layout->addWidget(m_sell);
    frame.layout->addLayout(secondary);

    connect(m_refresh, &QToolButton::clicked, this, &PosTerminalHomeScreen::runHealthCheck);
    connect(m_sell, &QPushButton::clicked, this, [this] {
        FloatingMessage::show(this, TerminalTexts::of().sellComingNextTier(), FloatingMessage::Kind::Success, kSellNoticeMs);
    });
    connect(m_logout, &QPushButton::clicked, this, &PosTerminalHomeScreen::logout);
    connect(m_unlink, &QPushButton::clicked, this, &PosTerminalHomeScreen::unlink);
    m_timer = new QTimer(this);
    m_timer->setInterval(kHealthEveryMs);
    connect(m_timer, &QTimer::timeout, this, &PosTerminalHomeScreen::runHealthCheck);
    retranslate();
    // Without this call the badge would stay unknown and the sell button disabled for the first 60
    // s.
    runHealthCheck();
    m_timer->start();
}

void PosTerminalHomeScreen::retranslate()
{
    const TerminalTexts& t = TerminalTexts::of();
    m_titleBar->setTitle(t.posTerminal());
    m_caption->setText(t.linkedTo());
    m_name->setText(m_shell.app().primaryDeviceName().value_or(QStringLiteral("—")));
    m_endpoint->setText(m_client.describeEndpoint());
    m_refresh->setToolTip(t.refresh());
    // Three states: no answer yet gives grey and a dash, true gives green, false gives red. The
    // text on the next line has to follow the same cases.
    const QColor colour = !m_health ? QColor(0x75, 0x75, 0x75) : *m_health ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
    const QString text = !m_health ? QStringLiteral("—") : *m_health ? t.connected() : t.disconnected();
    m_status->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px; font-weight: 600;")
                                .arg(theme::css(colour), theme::css(colour, 0.12)));
    m_status->setText(QStringLiteral("●  ") + text);
    m_sell->setText(QStringLiteral("▶  ") + t.openSell());
    // An unknown state counts as not connected, so the button stays disabled until a check has
    // succeeded, and a later failed check disables it again.
    m_sell->setEnabled(m_health.value_or(false));
    m_logout->setText(QStringLiteral("⎋  ") + t.logout());
    m_unlink->setText(QStringLiteral("⛓  ") + t.unlinkDevice());
}

void PosTerminalHomeScreen::runHealthCheck()
{
    const QPointer<PosTerminalHomeScreen> self(this);
    // The configuration, not the open health route: it needs this device and its session,
    // so a refusal of either is seen here.
    m_client.get(QStringLiteral("/config"), [self](const PosApiResult& result) {
        if (!self) return;
        // Any failure counts as disconnected, a timeout as much as a refusal; the next good answer
        // sets it back.
        self->m_health = result.ok();
        // Redrawn before a possible open() below, which may replace this page.
        self->retranslate();
        if (result.ok()) return;
        // Just these two failures lead away from the page; others leave it open with a red badge
        // while the timer goes on asking. The reason is passed as a function, like the login
        // page's Notice, so that it can be worded again after a change of language.
        if (result.error->failure == PosApiFailure::SessionEnded)
            self->m_shell.open(QStringLiteral("/login"), [] { return TerminalTexts::of().sessionEnded(); });
        else if (result.error->failure == PosApiFailure::Revoked)
            self->m_shell.open(QStringLiteral("/login"), [] { return TerminalTexts::of().deviceRevoked(); });
    });
}

void PosTerminalHomeScreen::logout()
{
    const QPointer<PosTerminalHomeScreen> self(this);
    // The callback is given no result to look at, so the login page opens whenever it is called,
    // and without a notice, as the user asked to leave.
    m_client.logout([self] {
        if (self) self->m_shell.open(QStringLiteral("/login"));
    });
}

// The login page's unlink button leads to the same shell method, so both pages unlink in the same
// way.
void PosTerminalHomeScreen::unlink() { m_shell.confirmUnlink(); }

}  // namespace korval
