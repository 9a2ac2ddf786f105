// Stand-in updater: waits for the application to end, installs nothing, and starts it
// again. It starts only the korval_vendra beside itself, so a caller cannot make it run
// another program.
//
//   korval-updater --app <path> --pid <pid> [--wait-ms <ms, at most 30000>]
//
// Exit status: 0 when the application was started again; 1 when the pid did not end in
// time or the application could not be started; 2 on bad arguments. Every run appends
// one line to updater.log among the application's logs in the user's data folder
// (owner-only), and writes it to standard error.
#include "korval_shared/utils/app_paths.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr long kMaxWaitMs = 30000;

fs::path ownFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

// The installation folder may be shared or read-only; the user's data folder is the
// user's alone. None when it cannot be made: the line goes to standard error only.
std::optional<fs::path> logFile()
{
    try {
        korval::applyAppSupportNames();
        const QString folder = korval::appSupportDir() + QStringLiteral("/logs");
        const QString file = folder + QStringLiteral("/updater.log");
        if (!korval::makeOwnerOnlyFolder(folder) || !korval::makeOwnerOnlyFile(file)) return std::nullopt;
        return fs::path(file.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void logLine(const std::string& text)
{
    std::cerr << text << '\n';
    const std::optional<fs::path> file = logFile();
    if (!file) return;
    std::ofstream log(*file, std::ios::app);
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    log << stamp << ' ' << text << '\n';
}

std::optional<long> parseNumber(const std::string& text)
{
    if (text.empty() || text.size() > 12) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stol(text);
}

// A zombie has ended too: only its parent's wait is missing.
bool processRunning(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return ::kill(pid, 0) == 0 || errno != ESRCH;
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

bool waitForEnd(pid_t pid, long waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (processRunning(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// In a session of its own with no terminal streams, so it outlives this program.
bool startDetached(const fs::path& program, const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (const int stream : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const int result = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result == 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    const fs::path folder = ownFolder();
    std::optional<std::string> app;
    std::optional<long> pid;
    long waitMs = kMaxWaitMs;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            logLine("refused: " + name + " needs a value");
            return 2;
        }
        const std::string value = argv[++i];
        if (name == "--app") {
            app = value;
        } else if (name == "--pid") {
            pid = parseNumber(value);
            if (!pid || *pid <= 1) {
                logLine("refused: bad --pid");
                return 2;
            }
        } else if (name == "--wait-ms") {
            const std::optional<long> ms = parseNumber(value);
            if (!ms || *ms > kMaxWaitMs) {
                logLine("refused: bad --wait-ms");
                return 2;
            }
            waitMs = *ms;
        } else {
            logLine("refused: unknown option " + name);
            return 2;
        }
    }
    if (!app || !pid) {
        logLine("refused: usage: korval-updater --app <path> --pid <pid>");
        return 2;
    }

    const fs::path expected = folder / "korval_vendra";
    std::error_code error;
    if (!fs::equivalent(fs::path(*app), expected, error) || error) {
        logLine("refused: --app is not the korval_vendra beside the updater");
        return 2;
    }
    if (!waitForEnd(static_cast<pid_t>(*pid), waitMs)) {
        logLine("gave up: process " + std::to_string(*pid) + " still runs; nothing started");
        return 1;
    }
    if (!startDetached(expected, folder)) {
        logLine("failed: could not start " + expected.string());
        return 1;
    }
    logLine("process " + std::to_string(*pid) + " ended; nothing to install; started " + expected.string());
    return 0;
}
