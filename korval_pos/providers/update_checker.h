#pragma once
// The update check: 8 s after start, then every hour. A version is announced while the
// latest published one is strictly newer than the installed one ("version.txt" beside
// the executable); changed() is emitted only when the announced version changes.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace korval {

// Where the latest published version comes from.
class UpdateSource {
public:
    virtual ~UpdateSource() = default;
    // Calls done exactly once: with the published version (trimmed, not empty), or with
    // none on any failure.
    virtual void fetchLatestVersion(std::function<void(std::optional<QString>)> done) = 0;
};

// Nothing is ever published: for tests and an installation without a cloud.
class NoUpdateSource : public UpdateSource {
public:
    void fetchLatestVersion(std::function<void(std::optional<QString>)> done) override { done(std::nullopt); }
};

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstCheckMs = 8000;
    static constexpr int kPeriodMs = 3600 * 1000;

    // source: none gives NoUpdateSource; versionFile: empty gives "version.txt" beside
    // the executable.
    explicit UpdateChecker(std::unique_ptr<UpdateSource> source = nullptr, QString versionFile = {},
                           QObject* parent = nullptr);
    ~UpdateChecker() override;

    void start();
    bool isStarted() const;
    // One check; does nothing while one is running.
    void check();
    bool isChecking() const { return m_checking; }

    const std::optional<QString>& availableVersion() const { return m_available; }
    const QString& installedVersion() const { return m_installed; }

    // Numbers compared part by part ("2.0.10" > "2.0.9"); text from "+" on is ignored,
    // a part that is not a number counts as 0, missing parts as 0; empty texts never.
    static bool isStrictlyNewer(const QString& latest, const QString& installed);
    static std::vector<long long> versionParts(const QString& version);
    // Trimmed at both ends, byte-order marks included.
    static QString trimVersion(const QString& text);

signals:
    void changed();

private:
    void finishCheck(const std::optional<QString>& latest);
    QString readInstalledVersion() const;

    std::unique_ptr<UpdateSource> m_source;
    QString m_versionFile;
    QTimer* m_first;
    QTimer* m_periodic;
    bool m_checking = false;
    std::optional<QString> m_available;
    QString m_installed;
};

}  // namespace korval
