/*
 * Plays the start-up animation and then picks the first real page from the stored state of the
 * installation. The constructor builds the widgets and starts a timer; begin() leads to runStep(),
 * which re-arms itself until m_step reaches 4 and then hands over to finish(). m_step drives the
 * status text and the target of the progress bar, while m_shownProgress follows the bar as drawn.
 * The intro runs beside these steps and has no influence on them.
 */
#include "korval_pos/screens/start/splash_screen.h"

#include "korval_pos/app_identity.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/start/halo_logo.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

// The link is read through a function so that an installation that is not a POS terminal leaves
// the reader uncalled, and with it the client's bootstrap.
FirstScreen decideFirstScreen(const AppProvider& app, const std::function<PosTerminalLink()>& readPosLink)
{
    if (app.isPos()) {
        const PosTerminalLink link = readPosLink();
        if (!link.primaryHost) return {QStringLiteral("/pos-discovery"), {}};
        if (link.hasDeviceToken) return {QStringLiteral("/pos-terminal"), {}};
        // There is a host but no device token, so the link still has to be confirmed. The argument
        // is the primary's name, or its host when no name is known; dereferencing primaryHost is
        // valid here because the missing host returned above.
        return {QStringLiteral("/pos-link-confirm"), app.primaryDeviceName().value_or(*link.primaryHost)};
    }
    // The order matters: without a device mode the choice of mode comes first, whatever
    // app.device() holds. With a mode set, a known device leads to the login and an unknown one to
    // reconnecting.
    if (!app.deviceMode()) return {QStringLiteral("/device-mode"), {}};
    if (app.device()) return {QStringLiteral("/login"), {}};
    return {QStringLiteral("/reconnect"), {}};
}

// Returns the shared static itself, so a caller can change the values. A change affects timers
// started afterwards, not those already running.
SplashScreen::Timings& SplashScreen::timings()
{
    static Timings t;
    return t;
}

std::function<PosTerminalLink()>& SplashScreen::posLinkReader()
{
    static std::function<PosTerminalLink()> reader = [] {
        PosTerminalApiClient& client = PosTerminalApiClient::instance();
        // bootstrap() comes before the two reads below, which take the client's state as it stands
        // at that moment.
        client.bootstrap();
        return PosTerminalLink{.primaryHost = client.primaryHost(), .hasDeviceToken = client.hasDeviceToken()};
    };
    return reader;
}

SplashScreen::SplashScreen(AppContext& context) : RoutePage(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new TitleBar(context, std::nullopt, TitleBar::Options{}, this);
    column->addWidget(m_titleBar);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("splashBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#splashBody { background: qradialgradient(cx:0.5, cy:0.5, radius:0.8, "
                                       "fx:0.5, fy:0.5, stop:0 #F6FAF8, stop:1 #EAEFED); }"));
    column->addWidget(body, 1);
    auto* centre = new QVBoxLayout(body);
    centre->addStretch(1);

    auto* content = new QWidget(body);
    m_content = content;
    content->setMaximumWidth(420);
    auto* c = new QVBoxLayout(content);
    c->setSpacing(14);
    m_logo = new HaloLogo(HaloLogo::Look{.area = 168,
                                         .tile = 116,
                                         .tileRadius = 24,
                                         .haloFrom = 120,
                                         .haloGrowth = 48,
                                         .haloOpacity = 0.18,
                                         .haloColour = theme::kBrand},
                          content);
    c->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_title = new QLabel(content);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 800;"));
    m_subtitle = new QLabel(content);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 14px;"));
    c->addWidget(m_title);
    c->addWidget(m_subtitle);

    auto* progress = new QWidget(content);
    progress->setFixedWidth(320);
    auto* p = new QVBoxLayout(progress);
    p->setContentsMargins(0, 0, 0, 0);
    auto* statusRow = new QHBoxLayout();
    m_status = new QLabel(QStringLiteral(" "), progress);
    m_percent = new QLabel(QStringLiteral("0%"), progress);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_percent);
    p->addLayout(statusRow);
    m_bar = new QWidget(progress);
    m_bar->setFixedSize(320, 6);
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(theme::css(theme::kBrand, 0.1)));
    m_fill = new QWidget(m_bar);
    m_fill->setAttribute(Qt::WA_StyledBackground);
    m_fill->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #006A63, "
                                         "stop:1 #4FB3A9); border-radius: 3px;"));
    // No layout manages the fill inside the bar, so this zero width stands until animateProgress()
    // sets the geometry itself.
    m_fill->setGeometry(0, 0, 0, 6);
    p->addWidget(m_bar);
    c->addWidget(progress, 0, Qt::AlignHCenter);

    auto* chips = new QHBoxLayout();
    chips->addStretch(1);
    // The loop variable is a reference to the array's pointers, so the new labels are stored in
    // m_chips; retranslate() indexes all three.
    for (QLabel*& chip : m_chips) {
        chip = new QLabel(content);
        chip->setStyleSheet(QStringLiteral("background: white; border: 1px solid #DDE5E3; border-radius: 12px; "
                                           "padding: 4px 10px; color: %1;")
                                .arg(theme::css(theme::kBrand)));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    c->addLayout(chips);
    centre->addWidget(content, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    m_version = new QLabel(QStringLiteral("v") + applicationVersion(), body);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("color: rgba(0,0,0,100); font-size: 11px; margin-bottom: 20px;"));
    centre->addWidget(m_version);
    // Comes after the last label is created, since retranslate() writes to the title, subtitle,
    // chips and status without checking for null.
    retranslate();
    playIntro();

    const QPointer<SplashScreen> self(this);
    QTimer::singleShot(timings().startMs, this, [self] {
        if (self) self->begin();
    });
    // An import cancelled from above leaves this page on top again, to go on from.
    connect(&navigator(), &Navigator::routeChanged, this, [this] {
        // m_held limits the restart to a sequence that was put on hold. Without it, a route change
        // that leaves this page on top would start a second chain of step timers beside the
        // running one, and the steps would advance too fast.
        if (m_held && navigator().isTop(this)) begin();
    });
}

void SplashScreen::begin()
{
    // A catalogue import opened at start is in charge until it ends; the steps wait.
    m_held = app().pendingImportFile().has_value();
    // While an import is pending no timer is armed here; the routeChanged handler calls begin()
    // again, which looks at the pending file afresh and may hold once more.
    if (!m_held) runStep();
}

QString SplashScreen::statusText() const
{
    const StartTexts& s = StartTexts::of();
    switch (m_step) {
    case 1: return s.initializing();
    case 2: return s.loadingData();
    case 3: return s.connectingSync();
    case 4: return s.ready();
    default: return QString();
    }
}

void SplashScreen::retranslate()
{
    const StartTexts& s = StartTexts::of();
    const ShellTexts& shell = ShellTexts::of(s);
    m_title->setText(shell.appTitle());
    m_subtitle->setText(s.secureReliable());
    m_chips[0]->setText(QStringLiteral("⌨ ") + s.sales());
    m_chips[1]->setText(QStringLiteral("▦ ") + s.inventory());
    m_chips[2]->setText(QStringLiteral("▤ ") + s.reports());
    const QString status = statusText();
    m_status->setText(status.isEmpty() ? QStringLiteral(" ") : status);
}

void SplashScreen::playIntro()
{
    // The column fades in while it rises from 6% of its height below; the logo grows
    // from 86% with a slight overshoot. The effects go once the intro is over.
    TransformFadeEffect* column = transformFade(m_content);
    TransformFadeEffect* version = transformFade(m_version);
    column->setOpacity(0);
    version->setOpacity(0);
    const QEasingCurve fade(QEasingCurve::OutQuad);
    const QEasingCurve rise(QEasingCurve::OutCubic);
    const QEasingCurve grow(QEasingCurve::OutBack);
    // One linear run from 0 to 1 feeds three curves. For a content column 500 pixels high the
    // offset goes from 30 pixels down to 0. The logo scale goes from 0.86 to 1.0, passing 1.0
    // briefly because OutBack exceeds 1 before it settles.
    auto* intro = animateValue(this, kIntroMs, 0, 1, QEasingCurve::Linear, [=, this](qreal t) {
        column->setOpacity(fade.valueForProgress(t));
        version->setOpacity(fade.valueForProgress(t));
        column->setOffset(QPointF(0, 0.06 * m_content->height() * (1 - rise.valueForProgress(t))));
        m_logo->setLogoScale(0.86 + 0.14 * grow.valueForProgress(t));
    });
    connect(intro, &QAbstractAnimation::finished, this, [this] {
        // Setting a null effect deletes the one installed, so the pointers captured by the
        // animation above are unusable from here on. That is why this waits for the finished
        // signal.
        m_content->setGraphicsEffect(nullptr);
        m_version->setGraphicsEffect(nullptr);
    });
}

QString SplashScreen::shownPercent() const { return m_percent->text(); }
// The label holds a single space while there is no status; trimming turns that back into an empty
// string.
QString SplashScreen::shownStatus() const { return m_status->text().trimmed(); }
int SplashScreen::barFillWidth() const { return m_fill->width(); }

void SplashScreen::animateProgress()
{
    // The new text slides up from 40% of its height below while it fades in.
    TransformFadeEffect* status = transformFade(m_status);
    animateValue(m_status, kStatusMs, 0, 1, QEasingCurve::OutCubic, [this, status](qreal t) {
        status->setOpacity(t);
        status->setOffset(QPointF(0, 0.4 * m_status->height() * (1 - t)));
    });
    // The percentage counts and the bar grows from where they stand.
    const qreal target = m_step / 4.0;
    // At step 2 the target is 0.5: coming from 0.25, the text counts from 25% to 50% and the fill
    // of the 320-pixel bar grows from 80 to 160. Starting from m_shownProgress avoids a jump if
    // the previous run was cut short.
    animateValue(m_percent, kProgressMs, m_shownProgress, target, QEasingCurve::OutCubic, [this](qreal p) {
        m_shownProgress = p;
        m_percent->setText(QStringLiteral("%1%").arg(qRound(p * 100)));
        m_fill->setGeometry(0, 0, qRound(m_bar->width() * p), 6);
    });
}

void SplashScreen::runStep()
{
    // Tested before the step is raised, so the fourth step still gets its full stepMs on screen.
    // With the default timings finish() runs about 800 + 4 × 650 + 500 = 3900 ms after
    // construction.
    if (m_step == 4) {
        QTimer::singleShot(timings().endMs, this, &SplashScreen::finish);
        return;
    }
    // Leaving the screen (another page on top) ends the sequence.
    if (!navigator().isTop(this)) return;
    ++m_step;
    retranslate();
    animateProgress();
    QTimer::singleShot(timings().stepMs, this, &SplashScreen::runStep);
}

void SplashScreen::finish()
{
    // Checked again because another page may have come on top during the last wait; replacing the
    // route then would take the user away from it.
    if (!navigator().isTop(this)) return;
    const FirstScreen next = decideFirstScreen(app(), posLinkReader());
    navigator().replace(next.route, next.argument);
}

}  // namespace korval
