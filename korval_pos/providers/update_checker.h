#pragma once
// The update check: the first 8 s after start, then every hour. No update is known
// until a check finds one.
#include <QObject>
#include <QString>

#include <optional>

class QTimer;

namespace korval {

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstCheckMs = 8000;
    static constexpr int kPeriodMs = 3600 * 1000;

    explicit UpdateChecker(QObject* parent = nullptr);
    void start();
    bool isStarted() const;
    const std::optional<QString>& availableVersion() const { return m_available; }

    // One check; the update source is wired by the cloud part of the system.
    virtual void check() {}

signals:
    void changed();

private:
    QTimer* m_first;
    QTimer* m_periodic;
    std::optional<QString> m_available;
};

}  // namespace korval
