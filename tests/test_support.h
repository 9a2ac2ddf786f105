#pragma once
// Shared test fixtures.
#include <QString>
#include <QTemporaryDir>

namespace korval::test {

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

QString readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& content);

}  // namespace korval::test
