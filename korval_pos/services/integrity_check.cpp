#include "korval_pos/services/integrity_check.h"

#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"

#include <QMetaObject>
#include <QTimer>

namespace korval {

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
