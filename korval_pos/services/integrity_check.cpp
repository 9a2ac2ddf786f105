#include "korval_pos/services/integrity_check.h"

#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sqlite_log.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <sqlite3.h>

#include <QDir>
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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>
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

// A file shorter than its own header says was cut: SQLite would read zeros past its end.
// Said only while no write-ahead log holds pages of it (a checkpoint stopped midway
// leaves the file short, and the log makes it whole).
QString cutShort(const QString& path)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3")) return {};
    const auto number = [&header](int at) {
        quint32 n = 0;
        for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<uchar>(header[at + i]);
        return n;
    };
    quint32 pageSize = (static_cast<uchar>(header[16]) << 8) | static_cast<uchar>(header[17]);
    if (pageSize == 1) pageSize = 65536;
    const quint32 pages = number(28);
    // The header's page count holds only when written with the change it names.
    if (pages == 0 || number(24) != number(92)) return {};
    const qint64 expected = static_cast<qint64>(pages) * pageSize;
    if (file.size() >= expected) return {};
    return QStringLiteral("the file is shorter than its header says: %1 of %2 bytes").arg(file.size()).arg(expected);
}

}  // namespace

FileHealth::FileHealth(QString databasePath, const QDateTime& now) : m_path(std::move(databasePath))
{
    QFile file(recordPath(m_path));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    m_checkedAt = QDateTime::fromString(record.value(QStringLiteral("checkedAt")).toString(), Qt::ISODateWithMs);
    m_damage = record.value(QStringLiteral("damage")).toString();
    m_damageAnswered = record.value(QStringLiteral("damageAnswered")).toString();
    const QJsonObject closed = record.value(QStringLiteral("closed")).toObject();
    m_closedSize = closed.value(QStringLiteral("size")).toInteger(-1);
    m_closedStamp = closed.value(QStringLiteral("stamp")).toString();
    m_closedCounters = closed.value(QStringLiteral("counters")).toObject();
    m_countersFloor = record.value(QStringLiteral("countersFloor")).toObject();
    if (!QFileInfo::exists(m_path)) {
        // A file closed with data is gone: asked about before a new one is made. A record
        // of a file that never held any is of nothing lost: a new file starts its own.
        if (m_closedSize > 0) {
            m_problem = Problem::Missing;
            m_detail = QString::number(m_closedSize);
        }
        return;
    }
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
        QString unreadable = cutShort(m_path);
        const QJsonObject counters = unreadable.isEmpty() ? countersOf(m_path, &unreadable) : QJsonObject();
        if (unreadable.isEmpty() && !m_closedCounters.isEmpty()) {
            for (auto it = m_closedCounters.constBegin(); it != m_closedCounters.constEnd(); ++it) {
                const qint64 was = it.value().toInteger();
                const qint64 is = counters.value(it.key()).toInteger(-1);
                if (is < was) behind << QStringLiteral("%1 %2 < %3").arg(it.key()).arg(is).arg(was);
            }
        }
        if (!unreadable.isEmpty()) {
            // Counters that cannot be read are not behind: the file is damaged.
            m_problem = Problem::Damaged;
            m_detail = unreadable;
            m_unreadable = true;
        } else if (!behind.isEmpty()) {
            m_problem = Problem::Older;
            m_detail = behind.join(QStringLiteral(", "));
        }
    }
    if (m_problem == Problem::None && !m_damage.isEmpty() && m_damage != m_damageAnswered) {
        m_problem = Problem::Damaged;
        m_detail = m_damage;
    }
}

QJsonObject FileHealth::countersOf(const QString& databasePath, QString* error)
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
    } catch (const SqliteError& e) {
        // A damaged file has no counters to compare; nor has one of another make.
        const int code = e.code() & 0xff;
        if (error && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)) *error = QString::fromUtf8(e.what());
    } catch (const std::exception&) {
        // No counters to compare.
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

namespace {

// Each counter at the higher of the two.
void keepHighest(QJsonObject& floor, const QJsonObject& counters)
{
    for (auto it = counters.constBegin(); it != counters.constEnd(); ++it) {
        const qint64 n = it.value().toInteger(-1);
        if (n > floor.value(it.key()).toInteger(-1)) floor.insert(it.key(), n);
    }
}

}  // namespace

void FileHealth::countersRaised()
{
    if (m_countersFloor.isEmpty()) return;
    m_countersFloor = {};
    write(false);
}

void FileHealth::answered()
{
    if (m_problem == Problem::Damaged) m_damageAnswered = m_damage;
    // Carrying on with an older copy: the numbers it has not seen were given all the same.
    if (m_problem == Problem::Older) keepHighest(m_countersFloor, m_closedCounters);
    if (m_problem == Problem::Emptied || m_problem == Problem::Older || m_problem == Problem::Missing) {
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

void FileHealth::restored(const QJsonObject& seen)
{
    keepHighest(m_countersFloor, m_closedCounters);
    keepHighest(m_countersFloor, seen);
    m_damage.clear();
    m_damageAnswered.clear();
    m_closedSize = -1;
    m_closedStamp.clear();
    m_closedCounters = {};
    m_problem = Problem::None;
    m_detail.clear();
    m_unreadable = false;
    write(false);
}

FileHealth::~FileHealth()
{
    if (m_open) write(true);
}

void FileHealth::opened()
{
    m_open = true;
    m_openedSize = QFileInfo(m_path).size();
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
            // A file removed while open closed with what it held all the same: the next
            // start asks about it rather than take the folder for a new shop's.
            const QFileInfo info(m_path);
            if (info.exists()) m_closedSize = info.size();
            else m_closedSize = std::max<qint64>({m_closedSize, m_openedSize, 1});
            m_closedStamp = stamp;
            if (!m_counters.isEmpty()) m_closedCounters = m_counters;
        }
    }
    if (!m_damage.isEmpty()) record.insert(QStringLiteral("damage"), m_damage);
    if (!m_damageAnswered.isEmpty()) record.insert(QStringLiteral("damageAnswered"), m_damageAnswered);
    if (!m_countersFloor.isEmpty()) record.insert(QStringLiteral("countersFloor"), m_countersFloor);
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

namespace ShopFileCopies {

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

// One whole database into another through SQLite's backup API; SQLITE_OK or the error.
int copyPages(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return sqlite3_errcode(to);
    const int rc = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finish : rc;
}

// A new name beside the file: "<name>-<kind>-<stamp>.db", "-2" and on when taken.
QString newCopyPath(const QString& path, const QString& kind)
{
    const QFileInfo source(path);
    const QString stamp = DateTime::now().toQDateTime().toString(kStampFormat);
    const QString base = source.completeBaseName() + QLatin1Char('-') + kind + QLatin1Char('-') + stamp;
    QString target = source.dir().filePath(base + QStringLiteral(".db"));
    for (int n = 2; QFileInfo::exists(target); ++n) target = source.dir().filePath(base + QStringLiteral("-%1.db").arg(n));
    return target;
}

// The copies of one kind beside the file, newest first, with when each was made.
std::vector<Found> copiesOf(const QString& path, const QString& kind)
{
    const QFileInfo file(path);
    const QString prefix = file.completeBaseName() + QLatin1Char('-') + kind + QLatin1Char('-');
    std::vector<Found> out;
    for (const QFileInfo& info : file.dir().entryInfoList({prefix + QStringLiteral("*.db")}, QDir::Files)) {
        QDateTime made = QDateTime::fromString(info.fileName().mid(prefix.size(), kStampFormat.size()), kStampFormat);
        if (!made.isValid()) made = info.lastModified();
        out.push_back({info.filePath(), made});
    }
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) {
        return a.madeAt != b.madeAt ? a.madeAt > b.madeAt : a.path > b.path;
    });
    return out;
}

}  // namespace

QString write(SqliteDatabase& db, const QString& kind)
{
    const QString target = newCopyPath(db.path(), kind);
    makeOwnerOnlyFile(target);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    std::string error;
    if (rc == SQLITE_OK) rc = copyPages(db.handle(), copy);
    if (rc != SQLITE_OK) error = copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        QFile::remove(target);
        throw SqliteError(rc, "database backup failed: " + error);
    }
    return target;
}

QString writeBytes(const QString& path, const QString& kind)
{
    const QString target = newCopyPath(path, kind);
    const auto copyFile = [](const QString& from, const QString& to) {
        QFile in(from);
        OwnerOnlySaveFile out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            throw std::runtime_error(("cannot copy " + from + QStringLiteral(": ") +
                                      (in.isOpen() ? out.errorString() : in.errorString())).toStdString());
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (out.write(chunk) != chunk.size()) throw std::runtime_error(("cannot write " + to).toStdString());
        }
        if (!out.commit()) throw std::runtime_error(("cannot write " + to + QStringLiteral(": ") + out.errorString()).toStdString());
    };
    copyFile(path, target);
    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo(wal).size() > 0) copyFile(wal, target + QStringLiteral("-wal"));
    return target;
}

void prune(const QString& path, const QString& kind, int keep)
{
    const std::vector<Found> copies = copiesOf(path, kind);
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < copies.size(); ++i) QFile::remove(copies[i].path);
}

std::optional<Found> newestSound(const QString& path)
{
    std::vector<Found> all;
    for (const char* kind : {"daily", "backup", "copy"}) {
        std::vector<Found> some = copiesOf(path, QString::fromLatin1(kind));
        all.insert(all.end(), some.begin(), some.end());
    }
    std::stable_sort(all.begin(), all.end(), [](const Found& a, const Found& b) { return a.madeAt > b.madeAt; });
    for (const Found& candidate : all) {
        try {
            if (SqliteDatabase::openReadOnly(candidate.path)->integrityCheck() == QLatin1String("ok")) return candidate;
        } catch (const std::exception&) {
            // not a database: the next one
        }
    }
    return std::nullopt;
}

}  // namespace ShopFileCopies

IntegrityCheck::IntegrityCheck(QString path, int keepCopies) : m_path(std::move(path)), m_keepCopies(keepCopies) {}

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
    QString copied;
    QString copyError;
    const auto stopped = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_stopped;
    };
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(m_path);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopped) return;
            m_connection = db.get();
        }
        try {
            try {
                report = db->integrityCheck();
            } catch (const SqliteError&) {
                // Stopped as the application closes: no other check, and no copy (a
                // quick_check in its place read the whole file again before the close).
                if (stopped()) throw;
                // Pages too damaged to compare: the pages' own check says which.
                report = db->quickCheck();
            }
            untrusted = SchemaMigrator::untrustedSearchIndexes(*db);
        } catch (const SqliteError& e) {
            report = QString::fromUtf8(e.what());
        }
        if (report == QLatin1String("ok") && m_keepCopies > 0 && !stopped()) {
            // A copy known sound, for a later restore; read on this connection, at this
            // thread's priority.
            try {
                copied = ShopFileCopies::write(*db, QStringLiteral("daily"));
                ShopFileCopies::prune(m_path, QStringLiteral("daily"), m_keepCopies);
            } catch (const std::exception& e) {
                copyError = QString::fromUtf8(e.what());
            }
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
        &m_receiver,
        [this, report, untrusted, copied, copyError] {
            m_keptCopy = copied;
            m_copyError = copyError;
            m_done(report, untrusted);
        },
        Qt::QueuedConnection);
}

}  // namespace korval
