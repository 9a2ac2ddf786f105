#include "korval_pos/services/secure_storage.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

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

bool FileSecureStorage::save(const QHash<QString, QString>& values) const
{
    Json object = Json::object();
    QStringList keys = values.keys();
    keys.sort();
    for (const QString& key : keys) object[ss(key)] = ss(values.value(key));

    OwnerOnlySaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string text = dumpJson(object);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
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
    if (!values->remove(key)) return true;
    return save(*values);
}

// --- KeychainSecureStorage ---

QString KeychainSecureStorage::defaultFallbackPath() { return appSupportPath(QStringLiteral("secure_store.json")); }

KeychainSecureStorage::KeychainSecureStorage(QString service, QString fallbackPath)
    : m_service(service.isEmpty() ? QCoreApplication::applicationName() : std::move(service)),
      m_fallback(fallbackPath.isEmpty() ? defaultFallbackPath() : std::move(fallbackPath))
{
}

void KeychainSecureStorage::markDown(const QString& reason)
{
    m_keyringDown = true;
    logLine(QStringLiteral("[secureStorage] no keyring available (") + reason +
            QStringLiteral("); keeping secrets in ") + m_fallback.path());
}

KeychainSecureStorage::Answer KeychainSecureStorage::run(Op op, const QString& key, const QString& value)
{
    QKeychain::Job* job = nullptr;
    switch (op) {
    case Op::Read: job = new QKeychain::ReadPasswordJob(m_service); break;
    case Op::Write: {
        auto* w = new QKeychain::WritePasswordJob(m_service);
        w->setTextData(value);
        job = w;
        break;
    }
    case Op::Delete: job = new QKeychain::DeletePasswordJob(m_service); break;
    }
    job->setKey(key);
    job->setInsecureFallback(false);
    // The job deletes itself once finished, also when we stop waiting for it.
    job->setAutoDelete(true);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    Answer answer;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        switch (j->error()) {
        case QKeychain::NoError:
            answer.outcome = Outcome::Done;
            if (op == Op::Read) answer.text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
            break;
        case QKeychain::EntryNotFound: answer.outcome = Outcome::NotFound; break;
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
        case QKeychain::CouldNotDeleteEntry:
            answer.outcome = Outcome::Refused;
            answer.text = j->errorString();
            break;
        default:
            answer.outcome = Outcome::Unavailable;
            answer.text = j->errorString();
            break;
        }
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    job->start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        answer.outcome = Outcome::Unavailable;
        answer.text = QStringLiteral("no answer");
    }
    return answer;
}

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
