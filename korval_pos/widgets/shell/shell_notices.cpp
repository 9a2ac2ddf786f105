#include "korval_pos/widgets/shell/shell_notices.h"

#include "korval_pos/l10n/alert_text.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/widgets/data_guard.h"

#include <variant>

namespace korval {

MessageData startupWarningCard(const StartupWarning& warning)
{
    const ShellTexts& s = ShellTexts::of();
    switch (warning.kind) {
    case StartupWarning::ReadOnly: return MessageData{s.databaseTitle(), s.databaseReadOnly()};
    case StartupWarning::Damaged: return MessageData{s.databaseTitle(), s.databaseDamaged().arg(warning.detail)};
    }
    return MessageData{s.databaseTitle(), warning.detail};
}

ShellNotices shellNotices()
{
    return ShellNotices{
        .startupWarning = [](const StartupWarning& warning) {
            AlertStack::instance().showAlert(startupWarningCard(warning), true);
        },
        .openOrderFailure = [](const OpenOrderFailure& failure) {
            if (const auto* refusals = std::get_if<Refusals>(&failure)) {
                for (const Refusal& refusal : *refusals) AlertStack::instance().showAlert(refusalCard(refusal), true);
                return;
            }
            showDataFailure(std::get<std::exception_ptr>(failure));
        },
    };
}

void flashAlert(const AlertEntry& alert)
{
    AlertStack::instance().showAlert(alertCard(alert), alert.severity == AlertSeverity::critical);
}

QString startupFailureMessage(const std::exception& failure)
{
    const ShellTexts& en = ShellTexts::english();
    const ShellTexts& ar = ShellTexts::arabic();
    if (dynamic_cast<const DatabaseTooNewError*>(&failure))
        return en.databaseFromNewerVersion() + QLatin1Char('\n') + ar.databaseFromNewerVersion();
    return en.appCouldNotStart() + QLatin1Char('\n') + ar.appCouldNotStart() + QStringLiteral("\n\n") +
           QString::fromUtf8(failure.what());
}

}  // namespace korval
