/*
 * Names the application and turns SIGINT and SIGTERM into an ordinary quit of the event loop. The
 * signal handler writes one byte into a socket pair, and a notifier at the other end reads it
 * inside the event loop and calls quit(). The application object must exist before
 * installQuitOnSignals(), since it becomes the notifier's parent.
 */
#include "korval_pos/app_identity.h"

#include "korval_shared/utils/app_paths.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace korval {

void applyApplicationIdentity()
{
    applyAppSupportNames();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Korval Vendra"));
    QCoreApplication::setApplicationVersion(applicationVersion());
}

QString applicationVersion() { return QStringLiteral(KORVAL_VERSION); }

QString supportEmail() { return QStringLiteral("support@korval-vendra.com"); }
QString supportPhone() { return QStringLiteral("+249 900 000 000"); }

namespace {
int g_signalFds[2] = {-1, -1};

void onSignal(int)
{
    // A signal can interrupt code at any point, so the handler keeps to write(), which is
    // async-signal-safe; quit() is left to the notifier.
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &c, 1);
}
}  // namespace

void installQuitOnSignals()
{
    // A descriptor other than -1 means the pair exists, so a repeated call adds no second
    // notifier. The pair comes before the handlers, which need a descriptor to write to.
    if (g_signalFds[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace korval
