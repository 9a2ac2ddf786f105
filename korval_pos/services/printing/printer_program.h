#pragma once
// The external printing program: every printed document is a PDF file handed, with a
// printer's address, to "pos_printer" beside the application's executable. It is started
// without a shell, with exactly two arguments, and its exit status tells whether the
// printer took the job.
#include <QString>

namespace korval {

struct PrintRun {
    enum class Outcome { Printed, Missing, NotStarted, TimedOut, Crashed, Failed };
    Outcome outcome = Outcome::Printed;
    int exitCode = 0;  // the program's, when it ran to its end
    QString output;    // the end of what the program wrote to its error output

    bool ok() const { return outcome == Outcome::Printed; }
};

class PrinterProgram {
public:
    virtual ~PrinterProgram() = default;
    // Prints the PDF at `pdfPath` on the printer with this address; waits for the end.
    virtual PrintRun print(const QString& pdfPath, const QString& printerAddress) = 0;
};

// A program that fails by throwing is told as one that crashed: the failure is reported
// like any other and never leaves the printing thread.
class GuardedPrinterProgram final : public PrinterProgram {
public:
    explicit GuardedPrinterProgram(PrinterProgram& program) : m_program(program) {}
    PrintRun print(const QString& pdfPath, const QString& printerAddress) override;

private:
    PrinterProgram& m_program;
};

class ExternalPrinterProgram final : public PrinterProgram {
public:
    // The program beside the running executable (never the current folder).
    static QString defaultProgramPath();

    explicit ExternalPrinterProgram(QString programPath = defaultProgramPath(), int timeoutMs = 120000);

    // Blocks until the program ends or the time is up (then the program is killed).
    PrintRun print(const QString& pdfPath, const QString& printerAddress) override;

    const QString& programPath() const { return m_programPath; }

private:
    QString m_programPath;
    int m_timeoutMs;
};

}  // namespace korval
