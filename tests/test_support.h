#pragma once
// Shared test fixtures.
#include <QString>
#include <QTemporaryDir>

namespace korval::test {

// Readies a test program before its application object exists: no cloud unless a test
// starts one, the offscreen platform unless another is asked for, GoogleTest's arguments.
void prepareTestProgram(int& argc, char** argv);

// Points the application-support folder at a fresh temporary folder for its lifetime.
class ScopedAppSupportDir {
public:
    ScopedAppSupportDir();
    ~ScopedAppSupportDir();
    QString root() const { return m_dir.path(); }
    QString supportDir() const;  // where the application keeps its files under that root
    QString filePath(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// While it lives, no file of this process can grow past `bytes`, as on a full disk: a
// write beyond comes up short or fails (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
};

// The rights of a file or folder (mode & 0777), -1 when it does not exist.
int fileMode(const QString& path);

// Where the screenshot tests write their pictures (and the document tests their pages):
// <test binary folder>/screenshots, or the folder named by KORVAL_SCREENSHOT_DIR.
QString screenshotDir();

QString readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& content);

}  // namespace korval::test
