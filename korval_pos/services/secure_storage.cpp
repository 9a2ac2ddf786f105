/*
 * Keeps secrets under string keys in memory, in a JSON file, or in the system keyring with such a
 * file behind it. The file store caches nothing between calls: it loads the whole file, and a
 * change writes the whole map back. The keyring store posts a job to its own thread and blocks on
 * a future; the outcome decides whether the call ends there or goes on to the file. Once the
 * keyring has counted as unavailable, later calls go straight to the file.
 */
#include "korval_pos/services/secure_storage.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>

namespace korval {

// --- MemorySecureStorage ---

std::optional<QString> MemorySecureStorage::read(const QString& key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

bool MemorySecureStorage::write(const QString& key, const QString& value)
{
    // A refused write leaves the value already under the key as it was.
    if (m_refuseWrites) return false;
    m_values.insert(key, value);
    return true;
}

bool MemorySecureStorage::remove(const QString& key)
{
    m_values.remove(key);
    return true;
}

// --- FileSecureStorage ---

FileSecureStorage::FileSecureStorage(QString path) : m_path(std::move(path)) {}

// An absent file gives an empty map, so the first write can create one. None means the file could
// not be read, and write and remove then stop before saving.
std::optional<QHash<QString, QString>> FileSecureStorage::load() const
{
    QHash<QString, QString> values;
    QFile file(m_path);
    if (!file.exists()) return values;
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("[secureStorage] cannot read ") + m_path);
        return std::nullopt;
    }
    const auto parsed = parseJson(file.readAll().toStdString());
    // An unreadable file is refused rather than replaced: it may hold the only copy.
    if (!parsed || !parsed->is_object()) {
        logLine(QStringLiteral("[secureStorage] unreadable file ") + m_path);
        return std::nullopt;
    }
    for (const auto& [key, value] : parsed->items())
        if (value.is_string()) values.insert(qs(key), qs(value.get<std::string>()));
    return values;
}

// Replaces the whole content, so values must also hold the entries that did not change.
bool FileSecureStorage::save(const QHash<QString, QString>& values) const
{
    Json object = Json::object();
    QStringList keys = values.keys();
    // A QHash has no fixed order; sorting makes the same values give the same text.
    keys.sort();
    for (const QString& key : keys) object[ss(key)] = ss(values.value(key));

    OwnerOnlySaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string text = dumpJson(object);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        // A short write must not reach commit, or a cut-off JSON text could take the place of the
        // stored secrets.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> FileSecureStorage::read(const QString& key)
{
    const auto values = load();
    if (!values) return std::nullopt;
    const auto it = values->constFind(key);
    if (it == values->constEnd()) return std::nullopt;
    return *it;
}

bool FileSecureStorage::write(const QString& key, const QString& value)
{
    auto values = load();
    if (!values) return false;
    values->insert(key, value);
    if (save(*values)) return true;
    logLine(QStringLiteral("[secureStorage] cannot write ") + m_path);
    return false;
}

bool FileSecureStorage::remove(const QString& key)
{
    auto values = load();
    if (!values) return false;
    // An absent key already meets the promise, so the file is not rewritten, nor created if
    // missing.
    if (!values->remove(key)) return true;
    return save(*values);
}

// --- KeychainSecureStorage ---

QString KeychainSecureStorage::defaultFallbackPath() { return appSupportPath(QStringLiteral("secure_store.json")); }

// An empty service takes the application name at this moment, so a name set later has no effect on
// this object.
KeychainSecureStorage::KeychainSecureStorage(QString service, QString fallbackPath)
    : m_service(service.isEmpty() ? QCoreApplication::applicationName() : std::move(service)),
      m_fallback(fallbackPath.isEmpty() ? defaultFallbackPath() : std::move(fallbackPath))
{
}

// The flag is not cleared again in this class, so one unavailable answer moves the object to the
// file for good. The wait for a silent keyring is thus not repeated on later calls.
void KeychainSecureStorage::markDown(const QString& reason)
{
    m_keyringDown = true;
    logLine(QStringLiteral("[secureStorage] no keyring available (") + reason +
            QStringLiteral("); keeping secrets in ") + m_fallback.path());
}

KeychainSecureStorage::~KeychainSecureStorage()
{
    if (!m_worker) return;
    // Unanswered jobs go with their parent once the thread has ended.
    m_worker->quit();
    // Destroying a QThread that still runs aborts the process, so the thread must have ended
    // before m_worker is released.
    m_worker->wait();
}

QObject* KeychainSecureStorage::jobParent()
{
    if (!m_worker) {
        m_worker = std::make_unique<QThread>();
        m_worker->setObjectName(QStringLiteral("keyring"));
        // Created without a parent, since Qt refuses to move an object that has one to another
        // thread. The finished connection below deletes it instead.
        m_jobParent = new QObject;
        m_jobParent->moveToThread(m_worker.get());
        QObject::connect(m_worker.get(), &QThread::finished, m_jobParent, &QObject::deleteLater);
        m_worker->start();
    }
    return m_jobParent;
}

// The job is created on the keyring's thread, where its parent lives, and its finished handler
// fulfils the promise there. The lambda holds copies of key, value and service because it may run
// after this call has returned.
KeychainSecureStorage::Answer KeychainSecureStorage::run(Op op, const QString& key, const QString& value)
{
    // Shared with the job: it may answer after this call has stopped waiting.
    auto answered = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = answered->get_future();
    QObject* parent = jobParent();
    QMetaObject::invokeMethod(
        parent,
        [parent, answered, op, key, value, service = m_service] {
            QKeychain::Job* job = nullptr;
            switch (op) {
            case Op::Read: job = new QKeychain::ReadPasswordJob(service, parent); break;
            case Op::Write: {
                auto* w = new QKeychain::WritePasswordJob(service, parent);
                w->setTextData(value);
                job = w;
                break;
            }
            case Op::Delete: job = new QKeychain::DeletePasswordJob(service, parent); break;
            }
            job->setKey(key);
            // Keeps qtkeychain from storing the secret unencrypted by itself; without a keyring it
            // reports an error, and the choice of the file stays with this class.
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [answered, op](QKeychain::Job* j) {
                Answer a;
                switch (j->error()) {
                case QKeychain::NoError:
                    a.outcome = Outcome::Done;
                    // The cast holds only for a read, as the other two operations create different
                    // job types.
                    if (op == Op::Read) a.text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
                    break;
                case QKeychain::EntryNotFound: a.outcome = Outcome::NotFound; break;
                case QKeychain::AccessDenied:
                case QKeychain::AccessDeniedByUser:
                case QKeychain::CouldNotDeleteEntry:
                    a.outcome = Outcome::Refused;
                    a.text = j->errorString();
                    break;
                // Errors not listed above count as an absent keyring and lead to the file, unlike
                // a refusal, which read and write do not pass on to it.
                default:
                    a.outcome = Outcome::Unavailable;
                    a.text = j->errorString();
                    break;
                }
                answered->set_value(std::move(a));
            });
            job->start();
        },
        Qt::QueuedConnection);
    // With the default of 10000 the caller blocks for at most about ten seconds, then gets the
    // same outcome as for a missing keyring.
    if (answer.wait_for(std::chrono::milliseconds(m_timeoutMs)) != std::future_status::ready)
        return Answer{.outcome = Outcome::Unavailable, .text = QStringLiteral("no answer")};
    return answer.get();
}

// The keyring is asked first, so its value wins over one in the file. Not found and unavailable
// both go on to the file; a refusal ends the call with none.
std::optional<QString> KeychainSecureStorage::read(const QString& key)
{
    if (!m_keyringDown) {
        const Answer a = run(Op::Read, key);
        switch (a.outcome) {
        case Outcome::Done: return a.text;
        case Outcome::NotFound: break;  // may have been kept while the keyring was away
        case Outcome::Refused:
            logLine(QStringLiteral("[secureStorage] keyring refused to read ") + key + QStringLiteral(": ") + a.text);
            return std::nullopt;
        case Outcome::Unavailable: markDown(a.text); break;
        }
    }
    return m_fallback.read(key);
}

// The value ends up in one place: the file is written only when the keyring is down, and a refusal
// returns false without touching it.
bool KeychainSecureStorage::write(const QString& key, const QString& value)
{
    if (!m_keyringDown) {
        const Answer a = run(Op::Write, key, value);
        switch (a.outcome) {
        case Outcome::Done:
            // Drop a copy left in the file while the keyring was away.
            m_fallback.remove(key);
            return true;
        case Outcome::NotFound:
        case Outcome::Refused:
            logLine(QStringLiteral("[secureStorage] keyring refused to write ") + key + QStringLiteral(": ") + a.text);
            return false;
        case Outcome::Unavailable: markDown(a.text); break;
        }
    }
    return m_fallback.write(key, value);
}

// Both places are tried, even after a refusal, because either may hold a copy. An entry the
// keyring does not have counts as cleared.
bool KeychainSecureStorage::remove(const QString& key)
{
    bool keyringClear = true;
    if (!m_keyringDown) {
        const Answer a = run(Op::Delete, key);
        if (a.outcome == Outcome::Unavailable) markDown(a.text);
        else if (a.outcome == Outcome::Refused) keyringClear = false;
    }
    const bool fileClear = m_fallback.remove(key);
    return keyringClear && fileClear;
}

}  // namespace korval
