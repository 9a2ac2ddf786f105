#pragma once
// Route "/recovery": fills a freshly paired installation with the shop's data, table by
// table, then replaces itself with the login screen. A table that cannot be restored
// stops the run with a retry that continues from that table; sign-in opens only once
// every table is restored (or, at the user's choice, once users and accounts are).
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/shell/page.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace korval {

class DeviceRecoveryScreen : public RoutePage {
    Q_OBJECT
public:
    DeviceRecoveryScreen(AppContext& context, SyncService& sync);
    ~DeviceRecoveryScreen() override;
    void retranslate() override;

    // The step label of a recovered table.
    static QString stepLabel(const QString& table);

    double progress() const;
    const QString& statusText() const { return m_status; }
    QStringList completedSteps() const;
    bool running() const { return m_running; }
    const SyncService::RecoveryProgress& recoveryProgress() const { return m_progress; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* continueButton() const { return m_continue; }
    QWidget* completedBox() const { return m_completedBox; }

signals:
    // After each table, done or failed.
    void progressed(const SyncService::RecoveryProgress& progress);

private:
    void startRecoveryProcess();
    void refreshView();
    QString nextTable() const;

    SyncService& m_sync;
    SyncService::RecoveryProgress m_progress;
    QString m_status;
    bool m_running = false;
    std::shared_ptr<int> m_alive;  // held while the screen can take the run's answers

    QLabel* m_title;
    QLabel* m_subtitle;
    QProgressBar* m_ring;
    QLabel* m_percent;
    QLabel* m_statusLabel;
    QPushButton* m_stop;
    QPushButton* m_retry;
    QPushButton* m_continue;
    QWidget* m_completedBox;
    QLabel* m_completedHeading;
    QVBoxLayout* m_completedList;
};

}  // namespace korval
