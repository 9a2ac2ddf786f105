#pragma once
// Secret key-value storage of the operating-system user: passwords of scale devices
// and the link of a POS terminal to its primary. Calls block until answered.
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QObject;
class QThread;

namespace korval {

class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    // The value under key; none when there is none or it cannot be reached.
    virtual std::optional<QString> read(const QString& key) = 0;
    // True once the value is kept.
    virtual bool write(const QString& key, const QString& value) = 0;
    // True when no value remains under key (also when there was none).
    virtual bool remove(const QString& key) = 0;
};

// For tests and for code that must not reach the system keyring.
class MemorySecureStorage : public SecureStorage {
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    const QHash<QString, QString>& values() const { return m_values; }
    // Makes every write fail, to test callers' handling of a refusing store.
    void setRefuseWrites(bool refuse) { m_refuseWrites = refuse; }

private:
    QHash<QString, QString> m_values;
    bool m_refuseWrites = false;
};

// A JSON object of key to value in one file that only its owner may read or write
// (0600). The last resort where the system offers no keyring.
class FileSecureStorage : public SecureStorage {
public:
    explicit FileSecureStorage(QString path);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    const QString& path() const { return m_path; }

private:
    std::optional<QHash<QString, QString>> load() const;
    bool save(const QHash<QString, QString>& values) const;

    QString m_path;
};

// The system keyring (through qtkeychain). When no keyring service answers, it falls
// back for the rest of the process to a FileSecureStorage in the application-support
// folder. A keyring that answers but refuses access gets no fallback: the secret is
// then not kept at all rather than kept in a file the user did not agree to.
// The keyring is asked on a thread of the storage's own; the caller's thread waits for
// the answer without running its events (no timer, socket or queued slot of the caller
// runs in the middle of a call).
class KeychainSecureStorage : public SecureStorage {
public:
    // service: the keyring's service name; fallbackPath: the file used without one.
    explicit KeychainSecureStorage(QString service = {}, QString fallbackPath = {});
    ~KeychainSecureStorage() override;
    KeychainSecureStorage(const KeychainSecureStorage&) = delete;
    KeychainSecureStorage& operator=(const KeychainSecureStorage&) = delete;

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    bool usingFallback() const { return m_keyringDown; }
    // Skips the keyring from now on, as if none had answered.
    void forceFallback() { m_keyringDown = true; }
    // How long one keyring call may take before the keyring counts as absent.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    static QString defaultFallbackPath();

private:
    enum class Outcome { Done, NotFound, Unavailable, Refused };
    struct Answer {
        Outcome outcome = Outcome::Unavailable;
        QString text;
    };
    enum class Op { Read, Write, Delete };
    Answer run(Op op, const QString& key, const QString& value = {});
    void markDown(const QString& reason);
    // The keyring's thread, started on first use; its jobs are children of the returned
    // object, which lives there.
    QObject* jobParent();

    std::unique_ptr<QThread> m_worker;
    QObject* m_jobParent = nullptr;
    QString m_service;
    FileSecureStorage m_fallback;
    bool m_keyringDown = false;
    int m_timeoutMs = 10000;
};

}  // namespace korval
