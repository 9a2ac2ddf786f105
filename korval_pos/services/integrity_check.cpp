#include "korval_pos/services/integrity_check.h"

#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace korval {

namespace {

constexpr qint64 kCheckEverySeconds = 24 * 60 * 60;

// The file's modification time in nanoseconds, as text; empty when it cannot be read.
QString modifiedStamp(const QString& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) return {};
    return QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
}

}  // namespace

FileHealth::FileHealth(QString databasePath, const QDateTime& now) : m_path(std::move(databasePath))
{
    QFile file(recordPath(m_path));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    m_checkedAt = QDateTime::fromString(record.value(QStringLiteral("checkedAt")).toString(), Qt::ISODateWithMs);
    const QString closedAs = record.value(QStringLiteral("closedAs")).toString();
    const bool closedAsItIs = !closedAs.isEmpty() && closedAs == modifiedStamp(m_path);
    const bool recent = m_checkedAt.isValid() && m_checkedAt <= now && m_checkedAt.secsTo(now) < kCheckEverySeconds;
    m_due = !(closedAsItIs && recent);
}

FileHealth::~FileHealth()
{
    if (m_open) write(true);
}

void FileHealth::opened()
{
    m_open = true;
    write(false);
}

void FileHealth::checked(const QDateTime& now)
{
    m_checkedAt = now.toUTC();
    write(!m_open);
}

void FileHealth::write(bool closed)
{
    QJsonObject record;
    if (m_checkedAt.isValid()) record.insert(QStringLiteral("checkedAt"), m_checkedAt.toUTC().toString(Qt::ISODateWithMs));
    if (closed) record.insert(QStringLiteral("closedAs"), modifiedStamp(m_path));
    OwnerOnlySaveFile file(recordPath(m_path));
    if (!file.open(QIODevice::WriteOnly)) return;  // then every start checks
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    file.commit();
}

IntegrityCheck::IntegrityCheck(QString path) : m_path(std::move(path)) {}

IntegrityCheck::~IntegrityCheck()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopped = true;
        if (m_connection) m_connection->interrupt();
    }
    if (m_thread.joinable()) m_thread.join();
}

void IntegrityCheck::start(Done done)
{
    m_done = std::move(done);
    QTimer::singleShot(0, &m_receiver, [this] {
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    });
}

void IntegrityCheck::run()
{
    QString report;
    QStringList untrusted;
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(m_path);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopped) return;
            m_connection = db.get();
        }
        try {
            report = db->quickCheck();
            untrusted = SchemaMigrator::untrustedSearchIndexes(*db);
        } catch (const SqliteError& e) {
            report = QString::fromUtf8(e.what());
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_connection = nullptr;
        if (m_stopped) return;
    } catch (const SqliteError& e) {
        report = QString::fromUtf8(e.what());
    }
    // Queued to the receiver's thread; dropped when the receiver is gone first.
    QMetaObject::invokeMethod(
        &m_receiver, [this, report, untrusted] { m_done(report, untrusted); }, Qt::QueuedConnection);
}

}  // namespace korval
