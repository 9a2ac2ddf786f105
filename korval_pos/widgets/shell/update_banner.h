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

    // "korval-updater" beside the executable, started detached with the application's
    // path; the application then ends.
    static bool startUpdaterBesideExecutable();

private:
    void refresh();

    UpdateChecker& m_checker;
    Restarter m_restarter;
    QLabel* m_text;
    QPushButton* m_restart;
    bool m_restarting = false;
};

}  // namespace korval
