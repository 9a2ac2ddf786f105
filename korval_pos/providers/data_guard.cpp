/*
 * Runs a piece of data work and turns whatever it throws into a log line and an alert for the
 * user.
 */
#include "korval_pos/providers/data_guard.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <exception>

namespace korval {

// The caller learns of a failure only through false; what work did before it threw is not undone
// here.
bool guardData(const std::function<void()>& work)
{
    const auto show = [](const QString& message) {
        logLine(QStringLiteral("[data] ") + message);
        AlertStack::instance().showAlert(MessageData{CommonTexts::of().errorSavingData(), message}, true);
    };
    // Handlers are tried in order, so the specific types stand before std::exception to keep their
    // own messages.
    try {
        work();
        return true;
    } catch (const SqliteError& e) {
        show(ShellTexts::of().databaseCannotBeWritten().arg(QString::fromUtf8(e.what())));
    } catch (const SettingsWriteError& e) {
        show(ShellTexts::of().settingsCannotBeSaved().arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        show(CommonTexts::of().errorSavingData() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        show(CommonTexts::of().errorSavingData() + QStringLiteral(": ") + CommonTexts::of().unknownError());
    }
    return false;
}

}  // namespace korval
