/*
 * Checks the step from the application to a print queue in two halves. The first runs
 * `ExternalPrinterProgram` against small shell scripts written into a temporary folder and
 * compares the returned `PrintRun` with what the script did. The second starts the real
 * `pos_printer` script with a fake `lp` ahead of the system's on the PATH. Both halves learn what
 * was passed on from `args.txt`, which the recording script leaves beside itself and
 * `recordedArguments` reads back.
 */
#include "korval_test_paths.h"
#include "korval_pos/services/printing/printer_program.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korval;

namespace {

// Writes an executable shell script into `dir`.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    test::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A stand-in that writes its argument count, then each argument on its own line.
const QByteArray kRecorder = "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$(dirname \"$0\")/args.txt\"\n";

QStringList recordedArguments(const QTemporaryDir& dir)
{
    QStringList lines = test::readFile(dir.filePath(QStringLiteral("args.txt"))).split(QLatin1Char('\n'));
    // The last `echo` ends in a newline, so splitting leaves an empty piece at the end. Just one
    // is dropped, so an empty final argument would still show.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TEST(PrinterProgramTest, ProgramLivesBesideTheExecutable)
{
    const QString expected = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pos_printer"));
    EXPECT_EQ(ExternalPrinterProgram::defaultProgramPath(), expected);
    EXPECT_EQ(ExternalPrinterProgram().programPath(), expected);
}

TEST(PrinterProgramTest, ReceivesExactlyThePathAndTheAddressWithoutAShell)
{
    QTemporaryDir dir;
    ExternalPrinterProgram program(script(dir, "pos_printer", kRecorder + "exit 0\n"));
    // Spaces, quotes and shell characters arrive untouched, as two arguments.
    const QString pdf = dir.filePath(QStringLiteral("my invoice $(id).pdf"));
    // A shell would split this at the semicolon and at unquoted spaces; the recorded count of 2
    // shows that it went through as one argument.
    const QString address = QStringLiteral("Kitchen 'Two'; rm -rf /tmp/x");
    const PrintRun run = program.print(pdf, address);
    EXPECT_TRUE(run.ok());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(recordedArguments(dir), (QStringList{QStringLiteral("2"), pdf, address}));
}

TEST(PrinterProgramTest, ExitCodeErrorOutputAndMissingOrHangingPrograms)
{
    QTemporaryDir dir;
    const PrintRun failed =
        ExternalPrinterProgram(script(dir, "failing", "echo 'lp: printer offline' >&2\nexit 7\n")).print("a.pdf", "P");
    EXPECT_EQ(failed.outcome, PrintRun::Outcome::Failed);
    EXPECT_EQ(failed.exitCode, 7);
    EXPECT_EQ(failed.output, QStringLiteral("lp: printer offline"));

    const PrintRun missing = ExternalPrinterProgram(dir.filePath(QStringLiteral("absent"))).print("a.pdf", "P");
    EXPECT_EQ(missing.outcome, PrintRun::Outcome::Missing);
    EXPECT_FALSE(missing.ok());

    // Here the file exists but has no execute right, and the outcome is still `Missing` rather
    // than `Failed`.
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    test::writeFile(notExecutable, "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(ExternalPrinterProgram(notExecutable).print("a.pdf", "P").outcome, PrintRun::Outcome::Missing);

    // `exec` replaces the shell with `sleep`, so stopping the started process leaves no child
    // behind. The limit of 300 runs out long before the ten seconds do.
    const PrintRun hung = ExternalPrinterProgram(script(dir, "hanging", "exec sleep 10\n"), 300).print("a.pdf", "P");
    EXPECT_EQ(hung.outcome, PrintRun::Outcome::TimedOut);
}

TEST(PosPrinterScriptTest, ShippedBesideTheApplication)
{
    const QFileInfo shipped(QFileInfo(QStringLiteral(KORVAL_APP_BINARY)).dir().filePath(QStringLiteral("pos_printer")));
    ASSERT_TRUE(shipped.exists());
    EXPECT_TRUE(shipped.isExecutable());
    EXPECT_EQ(test::readFile(shipped.filePath()),
              test::readFile(QStringLiteral(KORVAL_SOURCE_DIR "/tools/pos_printer/pos_printer")));
}

TEST(PosPrinterScriptTest, HandsTheFileToLpAndPassesItsStatusOn)
{
    // A fake lp first on the PATH records its arguments; its exit status is chosen per run.
    QTemporaryDir bin;
    script(bin, "lp", kRecorder + "exit ${FAKE_LP_STATUS:-0}\n");
    const QString program = QStringLiteral(KORVAL_SOURCE_DIR "/tools/pos_printer/pos_printer");
    const QString pdf = bin.filePath(QStringLiteral("ticket 1.pdf"));
    test::writeFile(pdf, "%PDF-1.4");

    const auto runScript = [&](const QStringList& args, const QString& lpStatus = QStringLiteral("0")) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Put in front, so the script finds the fake `lp` first, while the rest of the PATH still
        // supplies tools such as `dirname` that the fake needs.
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("FAKE_LP_STATUS"), lpStatus);
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(10000);
        return p.exitCode();
    };

    EXPECT_EQ(runScript({pdf, QStringLiteral("Office Printer")}), 0);
    // The order turns round on the way: file then printer go in; `-d`, printer, file come out,
    // three arguments in total.
    EXPECT_EQ(recordedArguments(bin), (QStringList{QStringLiteral("3"), QStringLiteral("-d"), QStringLiteral("Office Printer"), pdf}));
    EXPECT_EQ(runScript({pdf, QStringLiteral("Office Printer")}, QStringLiteral("1")), 1);

    // Clears the record of the runs above; otherwise the check that `lp` stayed idle would find
    // their file.
    QFile::remove(bin.filePath(QStringLiteral("args.txt")));
    EXPECT_EQ(runScript({pdf}), 2);
    EXPECT_EQ(runScript({pdf, QString()}), 2);
    EXPECT_EQ(runScript({bin.filePath(QStringLiteral("absent.pdf")), QStringLiteral("P")}), 3);
    EXPECT_FALSE(QFile::exists(bin.filePath(QStringLiteral("args.txt"))));  // lp never ran
}
