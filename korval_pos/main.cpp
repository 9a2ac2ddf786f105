#include "korval_pos/app_identity.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/start/start_progress_window.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/notification_service.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/settings/system_print_queues.h"
#include "korval_pos/widgets/shell/file_problem_card.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/widgets/shell/tray_notification_platform.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QApplication>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QFile>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace {

// A shop file that lost what it held since it was last closed, or that cannot be read, is
// asked about first, in a window of its own on the main loop, before anything is written
// to it; `done` hears whether it was answered (open it then) or the window was closed
// unanswered.
std::unique_ptr<QWidget> askAboutLostFile(const korval::ShopFileLostHistory& lost, std::function<void(bool answered)> done)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Korval Vendra"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window.get());
    // Both languages: nobody's is known before the file opens.
    const std::optional<korval::ShopFileCopies::Found> newest = korval::ShopFileCopies::newestSound(lost.path());
    auto* card = new korval::FileProblemCard(
        lost.problem(), lost.detail(),
        [path = lost.path()](korval::FileHealth::Choice choice) {
            return korval::DatabaseService::answerBeforeOpening(path, choice);
        },
        true, window.get(), newest ? newest->madeAt : QDateTime(), !lost.unreadable());
    layout->addWidget(card);
    // Called once: an answer, or the card (or its window) closed without one.
    auto told = std::make_shared<bool>(false);
    const auto tell = [told, done](bool answered) {
        if (std::exchange(*told, true)) return;
        done(answered);
    };
    QObject::connect(card, &korval::DialogCard::finished, window.get(),
                     [tell](const QVariant& result) { tell(result.isValid()); });
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, window.get(), [tell] { tell(false); });
    window->show();
    return window;
}

// For the start-up bench, off unless KORVAL_START_PROBE names a file: "paint <ns> <cpu s>"
// as the start window first paints, then, once the sign-in shows, a key posted to its
// password field and "key <ns> <cpu s>" once the field holds it (the steady clock, the
// process's CPU); then the application quits.
class StartProbe : public QObject {
public:
    explicit StartProbe(QString path) : m_path(std::move(path)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            say("paint");
        }
        return false;
    }
    void watchSignIn(QWidget* window)
    {
        m_poll.callOnTimeout(this, [this, window = QPointer<QWidget>(window)] {
            auto* login = window ? window->findChild<korval::LoginScreen*>() : nullptr;
            if (!login || !login->isVisible() || !login->passwordField()->isVisible()) return;
            QLineEdit* field = login->passwordField();
            if (field->text() == QLatin1String("a")) {
                m_poll.stop();
                say("key");
                QCoreApplication::quit();
            } else if (!std::exchange(m_posted, true)) {
                field->setFocus();
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                                 QStringLiteral("a")));
            }
        });
        m_poll.start(5);
    }

private:
    void say(const char* what)
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        QFile file(m_path);
        if (file.open(QIODevice::Append))
            file.write(QByteArray(what) + ' ' + QByteArray::number(qint64(std::chrono::nanoseconds(now).count())) + ' ' +
                       QByteArray::number(double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9, 'f', 3) + '\n');
    }

    QString m_path;
    QTimer m_poll;
    bool m_posted = false;
};

// Where the shop file and the settings live, as the failure box names it; the folder need
// not exist.
QString supportFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    korval::applyApplicationIdentity();
    korval::installQuitOnSignals();
    korval::theme::apply(app);
    korval::theme::installUiFonts();

    korval::AppServices services;
    std::unique_ptr<korval::MainWindow> window;
    std::unique_ptr<QMessageBox> failure;
    std::unique_ptr<QWidget> question;
    std::unique_ptr<korval::StartProgressWindow> progress;
    bool unanswered = false;
    // No window exists yet: say why, and where, instead of vanishing. The box lives in the
    // main loop (not a modal loop of its own), so that a signal to quit ends it as it ends a
    // window.
    const auto fail = [&](const std::exception& e) {
        const QString text = korval::startupFailureMessage(e, supportFolder());
        korval::logLine(QStringLiteral("[start] ") + text);
        failure = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Korval Vendra"), text);
        QObject::connect(failure.get(), &QMessageBox::finished, &app, &QCoreApplication::quit);
        failure->open();
        if (progress) progress->close();
    };

    // A file from an older version takes seconds to bring up to date: a window says so at
    // once, and the work runs beside the event loop on a connection of its own.
    std::optional<QString> savedLocale;
    try {
        savedLocale = korval::LocalShared::getInstance().getString(QStringLiteral("locale"));
    } catch (const std::exception& e) {
        // A folder that cannot be written: the settings cannot even be made.
        fail(e);
    }
    const bool arabic = savedLocale ? *savedLocale == QLatin1String("ar")
                                    : QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("ar"));
    std::unique_ptr<StartProbe> probe;
    if (!qEnvironmentVariableIsEmpty("KORVAL_START_PROBE"))
        probe = std::make_unique<StartProbe>(qEnvironmentVariable("KORVAL_START_PROBE"));
    if (!failure) {
        progress = std::make_unique<korval::StartProgressWindow>(arabic);
        if (probe) progress->installEventFilter(probe.get());
        progress->show();
    }

    std::function<void()> start;
    start = [&] {
        try {
            // Once, though a start asked about the file comes here again.
            if (!korval::PrimaryServerService::instance().describeRefusal) {
                korval::NotificationService::instance().setPlatform(std::make_unique<korval::TrayNotificationPlatform>());
                korval::NotificationService::instance().initialize();
                // Waiter apps read a refused sale's reason in English.
                korval::PrimaryServerService::instance().describeRefusal = [](const korval::Refusal& refusal) {
                    return korval::refusalText(refusal, korval::RefusalTexts::english());
                };
            }
            korval::LocalShared& settings = korval::LocalShared::getInstance();
            korval::DatabaseService& database = korval::DatabaseService::getInstance(settings);
            services = korval::startApplication(QApplication::arguments().mid(1), settings, database,
                                                korval::PrimaryServerService::instance(), korval::shellNotices());
            korval::SyncSettingsScreen::announceClientTooOld(*database.syncService);
            services.printing->systemPrinters().setReader(korval::readSystemPrintQueues);
            korval::installErrorLog(korval::appSupportPath(QStringLiteral("app_log.txt")));
            window = std::make_unique<korval::MainWindow>(*services.app, *services.printing, services.initialRoute,
                                                          services.updateChecker.get());
        } catch (const korval::ShopFileLostHistory& lost) {
            // Asked before anything is written to the file; opened once answered.
            question = askAboutLostFile(lost, [&](bool answered) {
                if (answered) {
                    QMetaObject::invokeMethod(&app, [&] { start(); }, Qt::QueuedConnection);
                } else {
                    unanswered = true;
                    QCoreApplication::quit();
                }
            });
            progress->close();
            return;
        } catch (const std::exception& e) {
            window.reset();
            fail(e);
            return;
        }
        window->showCentredMaximized();
        if (probe) probe->watchSignIn(window.get());
        progress->close();
        question.reset();
    };
    QFutureWatcher<void> prepared;
    QObject::connect(&prepared, &QFutureWatcher<void>::finished, &app, [&] {
        progress->showOpening();
        progress->repaint();  // the opening that follows holds the event loop a moment
        start();
    });
    if (progress) {
        try {
            korval::StartProgressWindow* shown = progress.get();
            prepared.setFuture(QtConcurrent::run([path = korval::shopFilePath(), shown] {
                korval::prepareShopFile(
                    path,
                    [shown](korval::PrepareStep step) {
                        QMetaObject::invokeMethod(shown, [shown, step] { shown->showStep(step); }, Qt::QueuedConnection);
                    },
                    [shown](int done, int of) {
                        QMetaObject::invokeMethod(shown, [shown, done, of] { shown->showPieces(done, of); },
                                                  Qt::QueuedConnection);
                    });
            }));
        } catch (const std::exception& e) {
            fail(e);  // the shop file's folder cannot be made
        }
    }

    int status = 1;
    try {
        status = QApplication::exec();
    } catch (const std::exception& e) {
        // Nothing leaves main without a word.
        korval::logLine(QStringLiteral("[main] stopped by an error: ") + QString::fromUtf8(e.what()));
        unanswered = true;
    }
    // A quit during the preparation: its current piece commits or is rolled back.
    prepared.waitForFinished();
    const bool failed = failure != nullptr || unanswered;
    window.reset();
    failure.reset();
    question.reset();
    korval::PrimaryServerService::instance().stop();
    services = korval::AppServices();
    korval::DatabaseService::shutdownInstance();
    progress.reset();
    return failed ? 1 : status;
}
