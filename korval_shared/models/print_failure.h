#pragma once
// Why a document did not reach its printer, as a value: the view that shows the card
// words it in the user's language.
#include <QString>

namespace korval {

struct PrintFailure {
    enum class Code {
        ProgramMissing,      // detail: the program's path
        ProgramNotStarted,   // detail: why it could not start
        PrinterTimedOut,     // printer
        ProgramCrashed,      // printer; detail: what the program said, if anything
        PrinterFailed,       // printer, exitCode; detail: the program's report, if any
        NoShop,              // the shop record is missing
        NoPrimaryPrinter,
        DocumentNotWritten,  // detail: why the file could not be written
        NoA4Layout,
    };
    Code code = Code::DocumentNotWritten;
    QString printer;  // the printer's name, where one was asked
    int exitCode = 0;
    QString detail;

    // For the log, never for the user.
    QString logText() const;
};

}  // namespace korval
