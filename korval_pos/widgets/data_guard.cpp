/*
 * Runs work that may throw and turns a failure into a logged line and an alert: guardData catches,
 * showDataFailure reports, dataFailureCard chooses the words.
 */
#include "korval_pos/widgets/data_guard.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

namespace korval {

MessageData dataFailureCard(const std::exception_ptr& failure)
{
    const ShellTexts& s = ShellTexts::of();
    QString message;
    try {
        // An exception_ptr does not reveal its type, so it is thrown again here and sorted by the
        // handlers. The first match wins: the general std::exception handler must stay below the
        // specific ones, or it could take their failures.
        std::rethrow_exception(failure);
    } catch (const SqliteError& e) {
        message = s.databaseCannotBeWritten().arg(QString::fromUtf8(e.what()));
    } catch (const SettingsWriteError& e) {
        message = s.settingsCannotBeSaved().arg(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        message = s.errorSavingData() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        message = s.errorSavingData() + QStringLiteral(": ") + s.unknownError();
    }
    return MessageData{s.errorSavingData(), message};
}

void showDataFailure(const std::exception_ptr& failure)
{
    const MessageData card = dataFailureCard(failure);
    logLine(QStringLiteral("[data] ") + card.message);
    AlertStack::instance().showAlert(card, true);
}

bool guardData(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        showDataFailure(std::current_exception());
    }
    return false;
}

}  // namespace korval
