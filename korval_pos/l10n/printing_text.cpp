/*
 * Turns a print failure into a message in English or Arabic. Both public functions settle the
 * table and the text direction, then share one switch that picks the row for the failure code and
 * fills in the printer, exit code or detail. The card adds a title from the same table, so title
 * and message cannot differ in language.
 */
#include "korval_pos/l10n/printing_text.h"

#include "korval_shared/l10n/bidi_isolate.h"

namespace korval {

namespace {

QString worded(const PrintFailure& failure, const ShellTexts& s, bool rightToLeft)
{
    // Every inserted value goes through here, so names and codes keep their own reading order
    // within a right-to-left sentence.
    const auto value = [rightToLeft](const QString& text) { return isolated(text, rightToLeft); };
    using Code = PrintFailure::Code;
    switch (failure.code) {
    case Code::ProgramMissing: return s.printProgramMissing().arg(value(failure.detail));
    case Code::ProgramNotStarted: return s.printProgramNotStarted().arg(value(failure.detail));
    case Code::PrinterTimedOut: return s.printerTimedOut().arg(value(failure.printer));
    case Code::ProgramCrashed: return s.printProgramCrashed().arg(value(failure.printer));
    case Code::PrinterFailed: {
        // Both values go in with one call: with chained calls, a printer name containing "%2"
        // would take the exit code in its place.
        QString text = s.printerFailedWithCode().arg(value(failure.printer), value(QString::number(failure.exitCode)));
        if (!failure.detail.isEmpty()) text += QLatin1Char(' ') + value(failure.detail);
        return text;
    }
    case Code::NoShop: return s.printNoShop();
    case Code::NoPrimaryPrinter: return s.printNoPrimary();
    case Code::DocumentNotWritten: return s.printDocumentNotWritten().arg(value(failure.detail));
    case Code::NoA4Layout: return s.printNoA4Layout();
    }
    // Reached only by a value outside the listed codes; the message is then empty.
    return {};
}

}  // namespace

QString printFailureText(const PrintFailure& failure, const ShellTexts& texts)
{
    return worded(failure, texts, !texts.isEnglish());
}

MessageData printFailureCard(const PrintFailure& failure, UiLanguage language)
{
    const bool arabic = language == UiLanguage::Arabic || language == UiLanguage::NoLocalisation;
    const ShellTexts& s = arabic ? ShellTexts::arabic() : ShellTexts::english();
    return {s.printingFailed(), worded(failure, s, arabic)};
}

}  // namespace korval
