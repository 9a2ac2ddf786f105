#include "korval_pos/providers/update_checker.h"

#include "korval_shared/utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace korval {

UpdateChecker::UpdateChecker(std::unique_ptr<UpdateSource> source, QString versionFile, QObject* parent)
    : QObject(parent),
      m_source(source ? std::move(source) : std::make_unique<NoUpdateSource>()),
      m_versionFile(std::move(versionFile)),
      m_first(new QTimer(this)),
      m_periodic(new QTimer(this))
{
    if (m_versionFile.isEmpty())
        m_versionFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("version.txt"));
    m_first->setSingleShot(true);
    connect(m_first, &QTimer::timeout, this, &UpdateChecker::check);
    connect(m_periodic, &QTimer::timeout, this, &UpdateChecker::check);
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::start()
{
    m_first->start(kFirstCheckMs);
    m_periodic->start(kPeriodMs);  // restarting cancels the earlier period
}

bool UpdateChecker::isStarted() const { return m_periodic->isActive(); }

void UpdateChecker::check()
{
    if (m_checking) return;
    m_checking = true;
    const QPointer<UpdateChecker> self(this);
    try {
        m_source->fetchLatestVersion([self](std::optional<QString> latest) {
            if (self) self->finishCheck(latest);
        });
    } catch (const std::exception& e) {
        logLine(QStringLiteral("UpdateChecker error: ") + QString::fromUtf8(e.what()));
        m_checking = false;
    }
}

void UpdateChecker::finishCheck(const std::optional<QString>& latest)
{
    // No reply: whatever was announced stays announced.
    if (!latest) {
        m_checking = false;
        return;
    }
    m_installed = readInstalledVersion();
    std::optional<QString> candidate;
    const QString version = trimVersion(*latest);
    if (isStrictlyNewer(version, m_installed)) candidate = version;
    m_checking = false;
    if (candidate == m_available) return;
    m_available = candidate;
    emit changed();
}

QString UpdateChecker::readInstalledVersion() const
{
    QFile file(m_versionFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return QString();
    return trimVersion(QString::fromUtf8(file.readAll()));
}

QString UpdateChecker::trimVersion(const QString& text)
{
    static const QChar kBom(0xFEFF);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin).isSpace() || text.at(begin) == kBom)) ++begin;
    while (end > begin && (text.at(end - 1).isSpace() || text.at(end - 1) == kBom)) --end;
    return text.mid(begin, end - begin);
}

std::vector<long long> UpdateChecker::versionParts(const QString& version)
{
    std::vector<long long> parts;
    for (const QString& piece : version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'))) {
        bool ok = false;
        const long long n = piece.toLongLong(&ok);
        parts.push_back(ok ? n : 0);
    }
    return parts;
}

bool UpdateChecker::isStrictlyNewer(const QString& latest, const QString& installed)
{
    if (latest.isEmpty() || installed.isEmpty()) return false;
    const std::vector<long long> a = versionParts(latest);
    const std::vector<long long> b = versionParts(installed);
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const long long x = i < a.size() ? a[i] : 0;
        const long long y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace korval
