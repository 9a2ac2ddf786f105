#pragma once
// The strip above every page while a newer version is published: the new and the
// installed version and "Restart", which hands over to the updater beside the
// executable and ends the application.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace korval {

class UpdateChecker;

class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    // Starts the updater; false when it could not be started.
    using Restarter = std::function<bool()>;

    explicit UpdateBanner(UpdateChecker& checker, QWidget* parent = nullptr);

    void setRestarter(Restarter restarter) { m_restarter = std::move(restarter); }
    void retranslate();
    // Runs the restarter once; a second press while it runs does nothing.
    void restartAndInstall();
    bool isRestarting() const { return m_restarting; }
    QLabel* text() const { return m_text; }
    QPushButton* restartButton() const { return m_restart; }
    // Shown after an updater that could not be started.
    QLabel* failure() const { return m_failure; }

    // "korval-updater" beside the executable, told to start this executable again once
    // this process has ended.
    static bool startUpdaterBesideExecutable();
    // "korval-updater" in `folder` by its absolute path with an argument list, never
    // through a shell: "--app" `app` "--pid" `pid`; detached, in `folder`. False when it
    // is missing or could not be started.
    static bool startUpdater(const QString& folder, const QString& app, qint64 pid);

private:
    void refresh();

    UpdateChecker& m_checker;
    Restarter m_restarter;
    QLabel* m_text;
    QPushButton* m_restart;
    QLabel* m_failure;
    bool m_restarting = false;
    bool m_failed = false;
};

}  // namespace korval
