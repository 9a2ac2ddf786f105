/*
 * Runs the external printing program for one PDF and sorts what happened into a PrintRun outcome.
 * The checks follow the order in which a run can fail: no program, no start, no end in time, a
 * crash, a non-zero exit code. The guarded variant passes the call on and turns a std::exception
 * into a crashed run.
 */
#include "korval_pos/services/printing/printer_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <exception>

namespace korval {

QString ExternalPrinterProgram::defaultProgramPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("pos_printer.exe");
#else
    const QString name = QStringLiteral("pos_printer");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

ExternalPrinterProgram::ExternalPrinterProgram(QString programPath, int timeoutMs)
    : m_programPath(std::move(programPath)), m_timeoutMs(timeoutMs)
{
}

PrintRun ExternalPrinterProgram::print(const QString& pdfPath, const QString& printerAddress)
{
    PrintRun run;
    const QFileInfo program(m_programPath);
    if (!program.isFile() || !program.isExecutable()) {
        run.outcome = PrintRun::Outcome::Missing;
        run.exitCode = -1;
        run.output = m_programPath;
        return run;
    }
    QProcess process;
    process.setProgram(program.absoluteFilePath());
    process.setArguments({pdfPath, printerAddress});
    // The input is empty, so a program that reads it gets end of file instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000)) {
        run.outcome = PrintRun::Outcome::NotStarted;
        run.exitCode = -1;
        run.output = process.errorString();
        return run;
    }
    if (!process.waitForFinished(m_timeoutMs)) {
        process.kill();
        // Gives the killed process up to two seconds to go, so that the QProcess is not destroyed
        // while it still runs.
        process.waitForFinished(2000);
        run.outcome = PrintRun::Outcome::TimedOut;
        run.exitCode = -1;
        return run;
    }
    // Trimmed first, so the last 300 characters kept are not spent on trailing line ends.
    run.output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().right(300);
    // Asked before the exit code, which Qt does not hold valid after a crash.
    if (process.exitStatus() == QProcess::CrashExit) {
        run.outcome = PrintRun::Outcome::Crashed;
        run.exitCode = -1;
        return run;
    }
    run.exitCode = process.exitCode();
    run.outcome = run.exitCode == 0 ? PrintRun::Outcome::Printed : PrintRun::Outcome::Failed;
    return run;
}

PrintRun GuardedPrinterProgram::print(const QString& pdfPath, const QString& printerAddress)
{
    try {
        return m_program.print(pdfPath, printerAddress);
    } catch (const std::exception& e) {
        return PrintRun{.outcome = PrintRun::Outcome::Crashed, .exitCode = 0, .output = QString::fromUtf8(e.what())};
    }
}

}  // namespace korval
