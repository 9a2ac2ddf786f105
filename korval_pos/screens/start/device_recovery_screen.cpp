/*
 * Runs the full recovery through the sync service and shows its progress, the finished tables and
 * the buttons to stop, retry or continue. startRecoveryProcess() hands m_progress to the service;
 * each step's answer replaces that copy and redraws through refreshView(), and the final answer
 * either opens /login or leaves the page with a retry. Because m_progress outlives a run, the
 * retry starts from what is already done. m_running admits one run at a time, and m_alive tells
 * late answers whether the screen still exists.
 */
#include "korval_pos/screens/start/device_recovery_screen.h"

#include "korval_pos/l10n/record_family_text.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/start/gradient_page.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace korval {

namespace {

constexpr int kShownSteps = 5;

}  // namespace

// A table without a known record type is shown by its raw name.
QString DeviceRecoveryScreen::stepLabel(const QString& table)
{
    const RecordType* type = recordTypeOfTable(table);
    return type ? familyLabel(type->family) : table;
}

DeviceRecoveryScreen::DeviceRecoveryScreen(AppContext& context, SyncService& sync) : RoutePage(context), m_sync(sync)
{
    QWidget* body = buildGradientPage(*this, QStringLiteral("recoveryBody"), true);

    auto* outer = new QHBoxLayout(body);
    auto* content = new QWidget(body);
    content->setMaximumWidth(600);
    outer->addWidget(content);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(24, 24, 24, 24);
    c->setSpacing(0);
    c->addStretch(1);
    const HeroHeading heading = addHeroHeading(content, c, QStringLiteral("⟳"), 60);
    m_title = heading.title;
    m_subtitle = heading.subtitle;
    c->addSpacing(40);

    auto* card = new QWidget(content);
    card->setObjectName(QStringLiteral("recoveryCard"));
    theme::styleAsCard(card);
    auto* k = new QVBoxLayout(card);
    k->setContentsMargins(32, 32, 32, 32);
    k->setSpacing(0);
    m_ring = new QProgressBar(card);
    // Thousandths let the bar move in finer steps than the whole percent below it; refreshView()
    // scales by the same 1000.
    m_ring->setRange(0, 1000);
    m_ring->setTextVisible(false);
    k->addWidget(m_ring);
    m_percent = new QLabel(card);
    m_percent->setObjectName(QStringLiteral("recoveryPercent"));
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(theme::css(theme::kPrimary)));
    k->addWidget(m_percent);
    k->addSpacing(32);
    m_statusLabel = new QLabel(card);
    m_statusLabel->setObjectName(QStringLiteral("recoveryStatus"));
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setStyleSheet(QStringLiteral("font-weight: 500; color: %1; background: %2; border: 1px solid %3; "
                                                "border-radius: 8px; padding: 12px;")
                                     .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.1),
                                          theme::css(theme::kPrimary, 0.3)));
    k->addWidget(m_statusLabel);
    k->addSpacing(12);
    auto* buttons = new QHBoxLayout();
    m_stop = new QPushButton(card);
    m_retry = new QPushButton(card);
    m_continue = new QPushButton(card);
    buttons->addStretch(1);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_continue);
    buttons->addStretch(1);
    k->addLayout(buttons);
    k->addSpacing(24);
    m_completedBox = new QWidget(card);
    m_completedBox->setObjectName(QStringLiteral("completedSteps"));
    m_completedBox->setAttribute(Qt::WA_StyledBackground);
    m_completedBox->setStyleSheet(QStringLiteral("#completedSteps { background: #f5f5f5; border-radius: 8px; }"));
    auto* box = new QVBoxLayout(m_completedBox);
    m_completedHeading = new QLabel(m_completedBox);
    m_completedHeading->setStyleSheet(QStringLiteral("font-weight: bold; color: #424242;"));
    box->addWidget(m_completedHeading);
    m_completedList = new QVBoxLayout();
    box->addLayout(m_completedList);
    k->addWidget(m_completedBox);
    c->addWidget(card);
    c->addStretch(1);

    // Stop makes a pull that waits for an unreachable cloud give up; the run then
    // reports the table as failed.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // m_running stays true here; only the run's final answer clears it and brings up the retry
        // button.
        m_sync.cancelPulls();
    });
    connect(m_retry, &QPushButton::clicked, this, [this] { startRecoveryProcess(); });
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_progress.essentialsRestored() && !m_running) navigator().replace(QStringLiteral("/login"));
    });

    retranslate();
    // After the first frame, as the screen must be on show before the pulls begin.
    QTimer::singleShot(0, this, [this] {
        m_status = StartTexts::of().recoveryInitializing();
        refreshView();
        startRecoveryProcess();
    });
}

DeviceRecoveryScreen::~DeviceRecoveryScreen()
{
    // A screen that goes away mid-run leaves nothing waiting for the cloud.
    m_alive.reset();
    // The token is dropped before this call, so an answer that the cancelling itself sets off
    // finds it expired and does not touch a screen that is being destroyed.
    if (m_running) m_sync.cancelPulls();
}

// Names the table to show as current: the failed one if there is one, otherwise the first in
// recovery order that is not done. The result is empty when nothing is left.
QString DeviceRecoveryScreen::nextTable() const
{
    if (!m_progress.failedTable.isEmpty()) return m_progress.failedTable;
    for (const QString& table : SyncService::fullRecoveryTables())
        if (!m_progress.doneTables.contains(table)) return table;
    return {};
}

// Share of tables done, from 0 to 1. An empty table list gives 0, as 0/0 would be NaN and could
// not be converted to the integers that refreshView() shows.
double DeviceRecoveryScreen::progress() const
{
    const auto total = SyncService::fullRecoveryTables().size();
    return total == 0 ? 0.0 : double(m_progress.doneTables.size()) / double(total);
}

QStringList DeviceRecoveryScreen::completedSteps() const
{
    QStringList labels;
    for (const QString& table : m_progress.doneTables) labels << stepLabel(table);
    return labels;
}

void DeviceRecoveryScreen::startRecoveryProcess()
{
    // A second start while a run is under way is ignored, so two runs cannot overwrite each
    // other's progress.
    if (m_running) return;
    m_running = true;
    m_status = stepLabel(nextTable());
    refreshView();
    // The pulls answer later, maybe after the screen is gone (or going: its destructor
    // stops them): every step looks whether the screen is still there.
    m_alive = std::make_shared<int>(0);
    // The callbacks hold only a weak reference, so they do not keep the token alive. A new run
    // replaces the token, which also silences leftover answers of the previous one. Testing it
    // before using the raw pointer is enough only while the answers arrive on the screen's own
    // thread.
    const std::weak_ptr<int> alive = m_alive;
    DeviceRecoveryScreen* self = this;
    // The running flag, status and token are all set by now, so an answer given during this call
    // is handled like a later one.
    m_sync.recoverAll(
        m_progress,
        [self, alive](const SyncService::RecoveryProgress& progress) {
            if (alive.expired()) return;
            // Copied before nextTable() is asked, which reads m_progress. The signal goes out
            // last, so its receivers see the screen already updated.
            self->m_progress = progress;
            if (progress.complete()) self->m_status = stepLabel(self->nextTable());
            self->refreshView();
            emit self->progressed(progress);
        },
        [self, alive](const SyncService::RecoveryProgress& result) {
            if (alive.expired()) return;
            // Cleared before refreshView(), which derives the visible buttons from it.
            self->m_running = false;
            self->m_progress = result;
            if (!result.complete()) {
                self->m_status = StartTexts::of().recoveryStoppedAt() + stepLabel(result.failedTable);
                self->refreshView();
                return;
            }
            if (self->navigator().isTop(self)) self->navigator().replace(QStringLiteral("/login"));
        });
}

void DeviceRecoveryScreen::refreshView()
{
    const StartTexts& s = StartTexts::of();
    const double p = progress();
    // Both values are cut, not rounded: 3 of 8 tables give 375 on the bar and 37%. So 100% appears
    // only when every table is done.
    m_ring->setValue(int(p * 1000));
    m_percent->setText(QString::number(int(p * 100)) + QStringLiteral("%"));
    m_statusLabel->setText(m_status);
    // Stop shows during a run and Retry after an incomplete one, never both. Continue joins Retry
    // only once the essentials are restored.
    const bool failed = !m_running && !m_progress.complete();
    m_stop->setVisible(m_running);
    m_retry->setVisible(failed);
    m_continue->setVisible(failed && m_progress.essentialsRestored());

    const QStringList done = completedSteps();
    m_completedBox->setVisible(!done.isEmpty());
    // The list is rebuilt on each call. Deleting a layout item does not delete its widget, so both
    // are deleted; takeAt() returns null once the layout is empty and ends the loop.
    while (QLayoutItem* item = m_completedList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With 8 tables done, the first 5 are listed and the line below counts the other 3; with
    // exactly 5 there is no such line.
    for (qsizetype i = 0; i < done.size() && i < kShownSteps; ++i) {
        auto* line = new QLabel(QStringLiteral("✔ ") + done[i], m_completedBox);
        line->setStyleSheet(QStringLiteral("font-size: 12px; color: grey;"));
        m_completedList->addWidget(line);
    }
    if (done.size() > kShownSteps) {
        auto* more = new QLabel(s.moreStepsPrefix() + QString::number(done.size() - kShownSteps) + s.moreStepsSuffix(),
                                m_completedBox);
        more->setStyleSheet(QStringLiteral("font-size: 10px; font-style: italic; color: grey;"));
        m_completedList->addWidget(more);
    }
}

void DeviceRecoveryScreen::retranslate()
{
    const StartTexts& s = StartTexts::of();
    m_title->setText(s.deviceRecoveryTitle());
    m_subtitle->setText(s.syncingDeviceData());
    m_completedHeading->setText(s.completedSteps());
    m_stop->setText(s.recoveryStop());
    m_retry->setText(s.recoveryRetry());
    m_continue->setText(s.recoveryContinueToLogin());
    // The stopped message was put together in the former language, so it is built again here;
    // refreshView() then renews the step labels as well.
    if (!m_running && !m_progress.complete()) m_status = s.recoveryStoppedAt() + stepLabel(m_progress.failedTable);
    refreshView();
}

}  // namespace korval
