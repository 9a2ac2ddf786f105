/*
 * Builds one English log line from a print failure: a fixed phrase for the code, then the printer,
 * exit code and detail where they apply.
 */
#include "korval_shared/models/print_failure.h"

namespace korval {

QString PrintFailure::logText() const
{
    // Indexed by the enum's value, so the order must match Code: NoShop is 5 and gives "no shop".
    // A new code needs its phrase at the same position, or the lookup reads past the end.
    static const char* const names[] = {"program missing", "program not started", "printer timed out", "program crashed",
                                        "printer failed",  "no shop",             "no primary printer", "document not written",
                                        "no A4 layout"};
    QString text = QString::fromLatin1(names[static_cast<int>(code)]);
    if (!printer.isEmpty()) text += QStringLiteral(" on ") + printer;
    if (code == Code::PrinterFailed) text += QStringLiteral(" (exit ") + QString::number(exitCode) + QLatin1Char(')');
    if (!detail.isEmpty()) text += QStringLiteral(": ") + detail;
    return text;
}

}  // namespace korval
