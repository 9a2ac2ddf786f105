#include "korval_pos/services/integrity_check.h"

#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sqlite_log.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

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
    // A record without its file is of another one: a new file starts its own.
    if (!QFileInfo::exists(m_path) || !file.open(QIODevice::ReadOnly)) return;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    m_checkedAt = QDateTime::fromString(record.value(QStringLiteral("checkedAt")).toString(), Qt::ISODateWithMs);
    m_damage = record.value(QStringLiteral("damage")).toString();
    m_damageAnswered = record.value(QStringLiteral("damageAnswered")).toString();
    const QJsonObject closed = record.value(QStringLiteral("closed")).toObject();
    m_closedSize = closed.value(QStringLiteral("size")).toInteger(-1);
    m_closedStamp = closed.value(QStringLiteral("stamp")).toString();
    m_closedCounters = closed.value(QStringLiteral("counters")).toObject();
    const QString stamp = modifiedStamp(m_path);
    const QString closedAs = record.value(QStringLiteral("closedAs")).toString();
    const bool closedAsItIs = !closedAs.isEmpty() && closedAs == stamp;
    const bool recent = m_checkedAt.isValid() && m_checkedAt <= now && m_checkedAt.secsTo(now) < kCheckEverySeconds;
    // A file found damaged is checked again at every start until a check finds it whole.
    m_due = !(closedAsItIs && recent) || !m_damage.isEmpty();

    // Changed since it was closed: still what it was, or less?
    const QFileInfo info(m_path);
    if (m_closedSize > 0 && info.size() == 0) {
        m_problem = Problem::Emptied;
        m_detail = QString::number(m_closedSize);
    } else if (!closedAsItIs) {
        QStringList behind;
        if (!m_closedStamp.isEmpty() && !stamp.isEmpty() && stamp.toLongLong() < m_closedStamp.toLongLong())
            behind << QStringLiteral("modified before it was last closed");
        if (!m_closedCounters.isEmpty()) {
            const QJsonObject counters = countersOf(m_path);
            for (auto it = m_closedCounters.constBegin(); it != m_closedCounters.constEnd(); ++it) {
                const qint64 was = it.value().toInteger();
                const qint64 is = counters.value(it.key()).toInteger(-1);
                if (is < was) behind << QStringLiteral("%1 %2 < %3").arg(it.key()).arg(is).arg(was);
            }
        }
        if (!behind.isEmpty()) {
            m_problem = Problem::Older;
            m_detail = behind.join(QStringLiteral(", "));
        }
    }
    if (m_problem == Problem::None && !m_damage.isEmpty() && m_damage != m_damageAnswered) {
        m_problem = Problem::Damaged;
        m_detail = m_damage;
    }
}

QJsonObject FileHealth::countersOf(const QString& databasePath)
{
    QJsonObject out;
    try {
        const std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(databasePath);
        const auto row = db->queryOne(QStringLiteral(
            "SELECT currentSell AS sell, currentBuy AS buy, currentBond AS bond, currentJournalEntry AS journal "
            "FROM device LIMIT 1"));
        if (!row) return out;
        for (const char* key : {"sell", "buy", "bond", "journal"}) {
            const Json value = row->value(key, Json());
            bool ok = false;
            const qint64 n = value.is_string() ? QString::fromStdString(value.get<std::string>()).toLongLong(&ok) : 0;
            if (ok) out.insert(QString::fromLatin1(key), n);
        }
    } catch (const std::exception&) {
        // An unreadable file has no counters to compare.
    }
    return out;
}

void FileHealth::failed(const QString& report)
{
    m_damage = report;
    if (report != m_damageAnswered) {
        m_problem = Problem::Damaged;
        m_detail = report;
    }
    write(!m_open);
}

void FileHealth::answered()
{
    if (m_problem == Problem::Damaged) m_damageAnswered = m_damage;
    if (m_problem == Problem::Emptied || m_problem == Problem::Older) {
        // The file as it is now is the one the next close describes.
        m_closedSize = -1;
        m_closedStamp.clear();
        m_closedCounters = {};
    }
    m_problem = Problem::None;
    m_detail.clear();
    // Not as closed: a file answered for is checked whole at its next start.
    write(false);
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
    m_damage.clear();
    m_damageAnswered.clear();
    if (m_problem == Problem::Damaged) {
        m_problem = Problem::None;
        m_detail.clear();
    }
    write(!m_open);
}

void FileHealth::write(bool closed)
{
    QJsonObject record;
    if (m_checkedAt.isValid()) record.insert(QStringLiteral("checkedAt"), m_checkedAt.toUTC().toString(Qt::ISODateWithMs));
    if (closed) {
        const QString stamp = modifiedStamp(m_path);
        record.insert(QStringLiteral("closedAs"), stamp);
        // Only a session's close says what the file holds: a record written before any
        // session (an answer given before opening) keeps what it knew.
        if (m_open) {
            m_closedSize = QFileInfo(m_path).size();
            m_closedStamp = stamp;
            if (!m_counters.isEmpty()) m_closedCounters = m_counters;
        }
    }
    if (!m_damage.isEmpty()) record.insert(QStringLiteral("damage"), m_damage);
    if (!m_damageAnswered.isEmpty()) record.insert(QStringLiteral("damageAnswered"), m_damageAnswered);
    if (m_closedSize > 0 || !m_closedStamp.isEmpty()) {
        QJsonObject mark{{QStringLiteral("size"), m_closedSize}, {QStringLiteral("stamp"), m_closedStamp}};
        if (!m_closedCounters.isEmpty()) mark.insert(QStringLiteral("counters"), m_closedCounters);
        record.insert(QStringLiteral("closed"), mark);
    }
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
    // Reading every page takes seconds of a core at a large shop: the till's threads come
    // first. The lowest share rather than the idle class: on a machine that is never idle
    // the check still ends.
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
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
    // The till's sales meanwhile went to the log, which could not start again while the
    // check read: copied back and cut now that the check has let go of the file.
    checkpointLog(m_path, kCutPatienceMs);
    // Queued to the receiver's thread; dropped when the receiver is gone first.
    QMetaObject::invokeMethod(
        &m_receiver, [this, report, untrusted] { m_done(report, untrusted); }, Qt::QueuedConnection);
}

}  // namespace korval
