/*
 * Puts what start-up and the alerts report into words and shows it. The card makers take their
 * texts from ShellTexts in the current language, and AlertStack displays the cards.
 * startupFailureMessage() stands apart: it only builds a string, in English and Arabic together,
 * and uses no card.
 */
#include "korval_pos/widgets/shell/shell_notices.h"

#include "korval_pos/l10n/alert_text.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/shop_file_preparation.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/local_shared.h"

#include <variant>

namespace korval {

MessageData startupWarningCard(const StartupWarning& warning)
{
    const ShellTexts& s = ShellTexts::of();
    // A kind without a case of its own leaves the switch and gets the plain card below, with the
    // warning's detail as its message.
    switch (warning.kind) {
    case StartupWarning::Damaged:
        // Stays until closed; the check's first lines (the log keeps them all).
        return MessageData{s.databaseTitle(), s.databaseDamaged().arg(firstLinesOf(warning.detail)), true};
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
            // The failure holds either a list of refusals, each shown as its own card, or an
            // exception, which goes to showDataFailure(). An empty list shows nothing.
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

QString firstLinesOf(const QString& report, int lines)
{
    const QStringList all = report.split(QLatin1Char('\n'));
    // With the default of 3, a five-line report gives its first three lines and then "…" on a line
    // of its own; a three-line report comes back unchanged.
    if (all.size() <= lines) return report;
    return all.mid(0, lines).join(QLatin1Char('\n')) + QStringLiteral("\n…");
}

QString startupFailureMessage(const std::exception& failure, const QString& folder)
{
    const ShellTexts& en = ShellTexts::english();
    const ShellTexts& ar = ShellTexts::arabic();
    QString text;
    const QString reason = QString::fromUtf8(failure.what());
    // This text stands alone, without the general "could not start" lines or the exception's own
    // words.
    if (dynamic_cast<const DatabaseTooNewError*>(&failure)) {
        text = en.databaseFromNewerVersion() + QLatin1Char('\n') + ar.databaseFromNewerVersion();
    } else if (dynamic_cast<const SettingsWriteError*>(&failure)) {
        // The Arabic line takes the reason through isolated(), so the reason's own direction does
        // not mix with the right-to-left text around it.
        text = en.appCouldNotStart() + QLatin1Char('\n') + ar.appCouldNotStart() + QStringLiteral("\n\n") +
               en.settingsCannotBeSaved().arg(reason) + QLatin1Char('\n') +
               ar.settingsCannotBeSaved().arg(isolated(reason, true));
    } else if (dynamic_cast<const ShopFileUnwritable*>(&failure)) {
        text = en.appCouldNotStart() + QLatin1Char('\n') + ar.appCouldNotStart() + QStringLiteral("\n\n") +
               en.databaseCannotBeWritten().arg(reason) + QLatin1Char('\n') +
               ar.databaseCannotBeWritten().arg(isolated(reason, true));
    } else {
        text = en.appCouldNotStart() + QLatin1Char('\n') + ar.appCouldNotStart() + QStringLiteral("\n\n") + reason;
    }
    if (!folder.isEmpty())
        text += QStringLiteral("\n\n") + en.startupFolder().arg(folder) + QLatin1Char('\n') +
                ar.startupFolder().arg(isolated(folder, true));
    return text;
}

}  // namespace korval
