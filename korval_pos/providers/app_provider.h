#pragma once
// The one app-wide state: the options kept in the settings store (language, layouts,
// invoice options, quick amounts, device mode and primary link, LAN server switch),
// what the database service holds for the session (device, user, shift), and the
// pending catalogue import. Every change emits changed(); views redraw on it.
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/invoice_options_details.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/user.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korval {

class DatabaseService;
class LocalShared;

class AppProvider : public QObject {
    Q_OBJECT
public:
    explicit AppProvider(QObject* parent = nullptr);

    // Loads the stored options. A stored value of the wrong form keeps its default and
    // logs a warning.
    AppProvider& init(DatabaseService& database, LocalShared& settings);

    DatabaseService& database() const;
    LocalShared& settings() const;

    // The chosen language ("ar" or "en"), none when nothing is stored.
    const std::optional<QString>& locale() const { return m_locale; }
    // What the views show: the chosen language, else the system's preferred one when
    // it is Arabic, else English.
    UiLanguage language() const;
    bool isArabic() const { return language() == UiLanguage::Arabic; }
    void setLocale(const QString& code);

    std::optional<QString> deviceMode() const;
    bool isPos() const { return deviceMode() == QLatin1String("POS"); }
    bool isPrimary() const { return deviceMode() == QLatin1String("PRIMARY"); }
    void setDeviceMode(const QString& mode);

    std::optional<QString> primaryDeviceName() const;
    std::optional<QString> primaryHost() const;
    void setPrimaryLink(const std::optional<QString>& primaryDeviceId, const QString& primaryDeviceName,
                        const std::optional<QString>& primaryHost);

    bool posServerEnabled() const;
    // Stores the switch; the LAN server follows through posServerSwitch (set by start-up).
    void setPosServerEnabled(bool enabled);
    std::function<void(bool run)> posServerSwitch;

    const std::optional<QString>& pendingImportFile() const { return m_pendingImportFile; }
    void setPendingImportFile(const QString& path) { m_pendingImportFile = path; }
    void clearPendingImportFile() { m_pendingImportFile.reset(); }

    const std::optional<Device>& device() const;
    const std::optional<User>& user() const;
    const std::optional<Session>& session() const;
    // Signing in opens the user's shift when none is open; none signs out and leaves
    // the shift open.
    void setUser(const std::optional<User>& user);
    void setSession(const std::optional<Session>& session);
    // The user holds one of the role keys.
    bool hasAnyRole(const QStringList& roles) const;

    const InvoiceOptionsDetails& invoiceOptions() const { return m_invoiceOptions; }
    void setInvoiceOptions(const InvoiceOptionsDetails& options);

    bool isCategorized() const { return m_isCategorized; }
    bool isBuyCategorized() const { return m_isBuyCategorized; }
    void setIsCategorized(bool on);
    void setIsBuyCategorized(bool on);

    // Sorted by whole-number value; held in the order added.
    QStringList quicks() const;
    void addQuick(const QString& amount);
    void removeQuick(const QString& amount);

    bool hasFees() const { return m_hasFees; }
    void refreshHasFees();

signals:
    void changed();
    void localeChanged();

private:
    void notify() { emit changed(); }

    DatabaseService* m_database = nullptr;
    LocalShared* m_settings = nullptr;
    std::optional<QString> m_locale;
    bool m_isCategorized = false;
    bool m_isBuyCategorized = false;
    InvoiceOptionsDetails m_invoiceOptions;
    QStringList m_quicks;
    std::optional<QString> m_pendingImportFile;
    bool m_hasFees = false;
};

}  // namespace korval
