#pragma once
// The "Sync status" settings page: when the upload queue was last drained, how many rows
// wait, whether the device socket is up, whether the cloud refuses this version, and a
// button that drains the queue at once.
// Its texts are Arabic whatever the active language, numbers in Arabic-Indic digits.
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/utils/date_time.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace korval {

class SyncService;

class SyncSettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 1000;
    static constexpr int kStaleSeconds = 300;

    explicit SyncSettingsScreen(SyncService& sync, QWidget* parent = nullptr);

    // Every ASCII digit replaced by the Arabic-Indic digit of the same value.
    static QString arabicDigits(const QString& text);
    // "منذ ٥ دقيقة" and the like; the time passed is truncated to whole units.
    static QString relativeText(const std::optional<DateTime>& time, const DateTime& now);
    static bool isStale(const std::optional<DateTime>& time, const DateTime& now);

    // From then on, the cloud's refusal of this version shows an alert card in the
    // active language (the page itself shows it too while open).
    static void announceClientTooOld(SyncService& sync);

    // Re-reads the shown values from the sync service (the timer does this every second).
    void repaintValues();
    bool isSyncing() const { return m_syncing; }

    QPushButton* syncButton() const { return m_button; }
    QLabel* relativeLabel() const { return m_relative; }
    QLabel* staleNote() const { return m_staleNote; }
    QLabel* connectionLabel() const { return m_connection; }
    QLabel* clientTooOldLabel() const { return m_tooOld; }
    QLabel* pendingValue() const { return m_pendingValue; }
    QLabel* pendingCaption() const { return m_pendingCaption; }
    QWidget* heroCard() const { return m_hero; }

private:
    void syncNow();
    SyncService* sync() const;

    SyncService& m_sync;
    QTimer m_refreshTimer;
    bool m_syncing = false;
    QWidget* m_hero;
    QLabel* m_relative;
    QLabel* m_staleNote;
    QLabel* m_connection;
    QLabel* m_tooOld;
    QPushButton* m_button;
    QLabel* m_pendingValue;
    QLabel* m_pendingCaption;
};

// Route "/settings/sync": the same page under the shared title bar (back control and
// user strip, no logout).
class SyncSettingsRoutePage : public RoutePage {
    Q_OBJECT
public:
    SyncSettingsRoutePage(AppContext& context, SyncService& sync);
    SyncSettingsScreen* body() const { return m_body; }

private:
    SyncSettingsScreen* m_body;
};

}  // namespace korval
