/*
 * Shows how far the device's data has been synced and lets the user start a run. repaintValues
 * copies the service's state into the labels that change; the constructor, a timer and syncNow all
 * go through it. syncNow raises m_syncing, starts syncAllTables and, in the callback, turns the
 * outcome into at most one error message before lowering the flag and repainting. The page is laid
 * out right to left with Arabic texts and digits in any app language. The route page at the end
 * puts the same widget under a title bar.
 */
#include "korval_pos/screens/settings/sync_settings.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

const QColor kGreen{0x00, 0x6C, 0x49};
const QColor kAmber{0x85, 0x53, 0x00};
// Only printed on the cycle card. Changing it does not change how often anything runs here.
constexpr int kCycleSeconds = 5;

QWidget* card(QWidget* parent, const QString& name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    theme::styleAsCard(w);
    return w;
}

// Icon in a tinted square, label, value in the card's colour, caption.
struct StatCard {
    QWidget* widget;
    QLabel* value;
    QLabel* caption;
};

// Returns the card with its value and caption still empty for the caller to fill. The widgets
// belong to their Qt parents, so the returned struct can be copied or dropped freely. The object
// name "icon" is what tint looks up later.
StatCard statCard(QWidget* parent, const QString& name, const QString& icon, const QString& label)
{
    QWidget* w = card(parent, name);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    auto* iconLabel = new QLabel(icon, w);
    iconLabel->setObjectName(QStringLiteral("icon"));
    iconLabel->setFixedSize(40, 40);
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel);
    auto* labelText = new QLabel(label, w);
    labelText->setStyleSheet(QStringLiteral("color: #555;"));
    column->addWidget(labelText);
    auto* value = new QLabel(w);
    QFont big = value->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    value->setFont(big);
    column->addWidget(value);
    auto* caption = new QLabel(w);
    caption->setStyleSheet(QStringLiteral("color: #777;"));
    column->addWidget(caption);
    return {w, value, caption};
}

void tint(const StatCard& c, const QColor& colour)
{
    c.value->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colour)));
    // The search stays below this one card, so both cards can use the same child name. The card
    // must come from statCard, as the result is used without a null check. The alpha of 40 out of
    // 255 gives a faint background: kGreen becomes rgba(0,108,73,40) behind an icon in full green.
    c.widget->findChild<QLabel*>(QStringLiteral("icon"))
        ->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,40); color: %4; border-radius: 8px; font-size: 20px;")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(theme::css(colour)));
}

}  // namespace

QString SyncSettingsScreen::arabicDigits(const QString& text) { return arabicIndicDigits(text); }

// Picks the largest unit that fits and rounds down. 59 seconds stay seconds, 3599 seconds give 59
// minutes, 23 hours stay hours, and 90000 seconds make 25 hours and so 1 day.
QString SyncSettingsScreen::relativeText(const std::optional<DateTime>& time, const DateTime& now)
{
    const SettingsTexts& s = SettingsTexts::arabic();
    if (!time) return s.syncNotYet();
    // Whole seconds, cut towards zero: 999999 microseconds count as 0. A sync time ahead of now
    // gives a negative number, and both cases read as "just now".
    const long long seconds = (now.microsSinceEpoch() - time->microsSinceEpoch()) / 1000000;
    if (seconds < 1) return s.syncJustNow();
    const auto ago = [&](long long n, const QString& format) { return format.arg(arabicDigits(QString::number(n))); };
    if (seconds < 60) return ago(seconds, s.syncSecondsAgo());
    const long long minutes = seconds / 60;
    if (minutes < 60) return ago(minutes, s.syncMinutesAgo());
    const long long hours = minutes / 60;
    if (hours > 23) return ago(hours / 24, s.syncDaysAgo());
    return ago(hours, s.syncHoursAgo());
}

// Without any sync time the answer is false, so a device that never synced shows no stale note.
// The comparison is strict and in microseconds: exactly kStaleSeconds is not stale yet, one
// microsecond more is.
bool SyncSettingsScreen::isStale(const std::optional<DateTime>& time, const DateTime& now)
{
    return time && now.microsSinceEpoch() - time->microsSinceEpoch() > kStaleSeconds * 1000000LL;
}

// Builds the fixed parts once and leaves the changing labels and the button's text to
// repaintValues, which therefore may not run until all of them exist.
SyncSettingsScreen::SyncSettingsScreen(SyncService& service, QWidget* parent) : QWidget(parent), m_sync(service)
{
    setObjectName(QStringLiteral("syncSettings"));
    setLayoutDirection(Qt::RightToLeft);
    const SettingsTexts& s = SettingsTexts::arabic();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(16);

    // Hero card: last sync, the stale note, the socket state and the button.
    m_hero = new QWidget(body);
    m_hero->setObjectName(QStringLiteral("syncHero"));
    m_hero->setAttribute(Qt::WA_StyledBackground);
    auto* hero = new QHBoxLayout(m_hero);
    hero->setContentsMargins(24, 24, 24, 24);
    auto* icon = new QLabel(QStringLiteral("⟳"), m_hero);
    icon->setStyleSheet(QStringLiteral("font-size: 36px;"));
    hero->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* caption = new QLabel(s.syncLastSync(), m_hero);
    m_relative = new QLabel(m_hero);
    m_relative->setObjectName(QStringLiteral("syncRelative"));
    m_relative->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_staleNote = new QLabel(s.syncStaleNote(), m_hero);
    m_connection = new QLabel(m_hero);
    m_connection->setObjectName(QStringLiteral("syncConnection"));
    m_tooOld = new QLabel(m_hero);
    m_tooOld->setObjectName(QStringLiteral("syncClientTooOld"));
    m_tooOld->setWordWrap(true);
    m_tooOld->setStyleSheet(QStringLiteral("font-weight: bold;"));
    for (QLabel* l : {caption, m_relative, m_staleNote, m_connection, m_tooOld}) texts->addWidget(l);
    hero->addLayout(texts, 1);
    m_button = new QPushButton(m_hero);
    m_button->setObjectName(QStringLiteral("syncNow"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(44);
    connect(m_button, &QPushButton::clicked, this, &SyncSettingsScreen::syncNow);
    hero->addWidget(m_button);
    column->addWidget(m_hero);

    // Stats row.
    auto* stats = new QHBoxLayout;
    stats->setSpacing(16);
    const StatCard pending = statCard(body, QStringLiteral("syncPendingCard"), QStringLiteral("⇪"), s.syncWaiting());
    m_pendingValue = pending.value;
    m_pendingValue->setObjectName(QStringLiteral("syncPendingValue"));
    m_pendingCaption = pending.caption;
    const StatCard cycle = statCard(body, QStringLiteral("syncCycleCard"), QStringLiteral("⏲"), s.syncCycle());
    // Filled here once, since it shows a constant; repaintValues does not touch this card.
    cycle.value->setText(arabicDigits(QString::number(kCycleSeconds)) + s.syncCycleSeconds());
    cycle.caption->setText(s.syncCycleCaption());
    tint(cycle, theme::kBrand);
    stats->addWidget(pending.widget, 1);
    stats->addWidget(cycle.widget, 1);
    column->addLayout(stats);

    // About card.
    QWidget* about = card(body, QStringLiteral("syncAboutCard"));
    auto* aboutColumn = new QVBoxLayout(about);
    aboutColumn->setContentsMargins(16, 16, 16, 16);
    auto* aboutTitle = new QLabel(QStringLiteral("ⓘ  ") + s.syncAboutTitle(), about);
    aboutTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* aboutText = new QLabel(s.syncAboutText(), about);
    aboutText->setWordWrap(true);
    aboutColumn->addWidget(aboutTitle);
    aboutColumn->addWidget(aboutText);
    column->addWidget(about);
    column->addStretch(1);

    // Repaints only while shown; the count is re-read, never recounted, by the timer.
    m_refreshTimer.setInterval(kRefreshMs);
    // The settings frame creates this widget along with its other pages, so the timer also ticks
    // while another page is shown. The visibility test makes those ticks do nothing, and the
    // labels catch up at the first tick after the page appears.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) repaintValues();
    });
    m_refreshTimer.start();
    // The recount waits for the event loop, so building the page is not held up by it. Passing
    // this as context drops the call if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (SyncService* service = sync()) service->refreshPendingSyncCount();
        repaintValues();
    });
    // Paints at once with the count the service already holds, so the labels are not blank until
    // the deferred recount.
    repaintValues();
}

// Installs the handler on the service itself, so the alert does not depend on a sync page being
// open. The assignment replaces an earlier handler. The lambda refers to the same object that
// stores it, and it uses the app's current language, unlike the page.
void SyncSettingsScreen::announceClientTooOld(SyncService& sync)
{
    sync.onClientTooOld = [&sync] {
        const SettingsTexts& s = SettingsTexts::of();
        AlertStack::instance().showAlert(
            MessageData{s.syncStatus(), s.clientTooOld(sync.clientMinVersion().value_or(QString()))}, true);
    };
}

SyncService* SyncSettingsScreen::sync() const { return &m_sync; }

void SyncSettingsScreen::repaintValues()
{
    const SettingsTexts& s = SettingsTexts::arabic();
    SyncService* service = sync();
    const std::optional<DateTime> last = service ? service->lastSyncTime : std::nullopt;
    const int count = service ? service->pendingSyncCount : 0;
    // One reading of the clock serves both the relative text and the stale test, so the two cannot
    // disagree within a repaint.
    const DateTime now = DateTime::now();
    const bool stale = isStale(last, now);
    const bool hasPending = count > 0;

    m_relative->setText(relativeText(last, now));
    m_staleNote->setVisible(stale);
    m_connection->setText(service && service->deviceSocketConnected() ? s.syncConnected() : s.syncDisconnected());
    const bool tooOld = service && service->clientTooOldSeen();
    m_tooOld->setVisible(tooOld);
    if (tooOld) m_tooOld->setText(s.clientTooOld(service->clientMinVersion().value_or(QString())));
    // Green needs both an empty queue and a sync that is not stale; otherwise the brand colour is
    // used. A device with no sync time and nothing waiting also gets green, because isStale is
    // false without a time. The single arg call fills both places marked %1.
    m_hero->setStyleSheet(QStringLiteral("QWidget#syncHero { background: %1; border-radius: 16px; }"
                                         " QLabel { color: white; }"
                                         " QPushButton { background: white; color: %1; border-radius: 10px;"
                                         " padding: 8px 16px; font-weight: bold; }")
                              .arg(theme::css(stale || hasPending ? theme::kBrand : kGreen)));
    // m_syncing stands for a run started by the button. A run the service began by itself does not
    // lock the button, a case syncNow handles through ownDrain.
    m_button->setEnabled(!m_syncing);
    m_button->setText(m_syncing ? QStringLiteral("◌  ") + s.syncRunning() : QStringLiteral("⟳  ") + s.syncNow());

    m_pendingValue->setText(arabicDigits(QString::number(count)));
    m_pendingCaption->setText(hasPending ? s.syncRowsNotPosted() : s.syncAllPosted());
    // Puts the card back together from the two stored labels. This relies on statCard making the
    // value label a direct child of the card; with a widget in between, tint would search the
    // wrong parent for the icon.
    tint(StatCard{m_pendingValue->parentWidget(), m_pendingValue, m_pendingCaption}, hasPending ? kAmber : kGreen);
}

// Starts one run per tap and ignores further taps until its callback has come.
void SyncSettingsScreen::syncNow()
{
    SyncService* service = sync();
    if (m_syncing || !service) return;
    // Must be set before syncAllTables, which may answer at once. Set afterwards, it would
    // overwrite the callback's reset and leave the button disabled.
    m_syncing = true;
    repaintValues();
    service->refreshPendingSyncCount();
    // A drain already under way (the timer's) answers at once; it is not this tap's
    // result, so its leftovers are not reported as this tap's failure.
    const bool ownDrain = !service->isSyncing();
    // The page can be closed while the run goes on. The guarded pointer turns null when the widget
    // is destroyed, where a plain this would dangle in the callback.
    QPointer<SyncSettingsScreen> self(this);
    service->syncAllTables([self, service, ownDrain](std::exception_ptr failure) {
        if (!self) return;  // left during the run: nothing to show
        QString error;
        // The causes are tried in order: an exception, then a client that is too old, then rows
        // left over. With 3 rows still queued after this tap's own run the message carries the
        // number 3; after a run that was already under way the same 3 rows give no message.
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                // Something other than a std::exception has no text to show. The question mark
                // keeps the error from being empty, which would count as success below.
                error = QStringLiteral("?");
            }
        } else if (service->clientTooOldSeen()) {
            error = SettingsTexts::arabic().clientTooOld(service->clientMinVersion().value_or(QString()));
        } else if (ownDrain && service->pendingSyncCount > 0) {
            // Sends the cloud refused or never got stay queued: that is no success.
            error = SyncSettingsScreen::arabicDigits(QString::number(service->pendingSyncCount)) + u' ' +
                    SettingsTexts::arabic().syncRowsNotPosted();
        }
        // Success brings no message; the repaint below is the only sign of it.
        if (!error.isEmpty()) {
            auto* message =
                FloatingMessage::show(self, SettingsTexts::arabic().syncFailedPrefix() + error, FloatingMessage::Kind::Error);
            // Swaps one red for another in the message's own style sheet. If the first colour does
            // not occur there, the replacement changes nothing.
            if (message) message->setStyleSheet(message->styleSheet().replace(QStringLiteral("#C62828"), QStringLiteral("#BA1A1A")));
        }
        // Reached after success and failure alike. The flag has to fall before the repaint, or the
        // button would stay disabled with its running text.
        self->m_syncing = false;
        self->repaintValues();
    });
}

// Gives the sync widget a page and title bar of its own for the direct route; inside the settings
// frame the frame's bar serves instead. The title is Arabic as well, to match the body.
SyncSettingsRoutePage::SyncSettingsRoutePage(AppContext& context, SyncService& sync) : RoutePage(context)
{
    setObjectName(QStringLiteral("syncSettingsRoute"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(context, SettingsTexts::arabic().syncStatus(),
                                   TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this));
    m_body = new SyncSettingsScreen(sync, this);
    column->addWidget(m_body, 1);
}

}  // namespace korval
