#pragma once
// The one app-wide state: the options kept in the settings store (language, layouts,
// invoice options, quick amounts, device mode and primary link, LAN server switch),
// the shell's state (device record, logo, signed-in user, current shift), and the
// pending catalogue import, the scale devices and the push of the scale file after
// scale items change. Every change emits changed(); views redraw on it.
#include "korval_pos/services/lan/scale_push.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/invoice_options_details.h"
#include "korval_shared/models/pos_printer.h"
#include "korval_shared/models/scale_device.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/user.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace korval {

class DatabaseService;
class LocalShared;
class SellTabsProvider;
class SecureStorage;

class AppProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kScalePushDelayMs = 1500;

    explicit AppProvider(QObject* parent = nullptr);
    ~AppProvider() override;

    // Loads the stored options. A stored value of the wrong form keeps its default and
    // logs a warning. secure keeps the scale devices' passwords; without one the
    // system keyring is used.
    AppProvider& init(DatabaseService& database, LocalShared& settings, SecureStorage* secure = nullptr);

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

    // The device record as loaded from its row (none before pairing): read at init and
    // whenever the database service reloads it; a saved row replaces it once its write
    // has committed.
    const std::optional<Device>& device() const { return m_device; }
    // Replaces the loaded copy (the stored row is left as it is).
    void setDevice(const std::optional<Device>& device);
    const std::optional<User>& user() const { return m_user; }
    // The current shift: at init the one an earlier run left open (of any user).
    const std::optional<Session>& session() const { return m_session; }
    // The shop's logo file named by the device record, read whenever the record is loaded.
    const std::optional<QByteArray>& logo() const { return m_logo; }
    // The first printer of the cache marked primary, or none.
    std::optional<PosPrinter> primaryPrinter() const;
    // The parent accounts of all customers ("125") and of all suppliers ("211").
    std::optional<Account> customers() const;
    std::optional<Account> suppliers() const;
    // A shift belongs to its user: signing in makes the user's own open shift the
    // current one, opening one when the user has none (a refused one leaves no current
    // shift; a database failure signs nobody in). None signs out and leaves the shift open.
    void setUser(const std::optional<User>& user);
    void setSession(const std::optional<Session>& session);
    // The user holds one of the role keys.
    bool hasAnyRole(const QStringList& roles) const;

    const InvoiceOptionsDetails& invoiceOptions() const { return m_invoiceOptions; }
    // Refused, nothing stored, for the value rules' reasons (order number counter,
    // global discount percent, quick presets).
    Outcome<Done> setInvoiceOptions(const InvoiceOptionsDetails& options);

    bool isCategorized() const { return m_isCategorized; }
    bool isBuyCategorized() const { return m_isBuyCategorized; }
    void setIsCategorized(bool on);
    void setIsBuyCategorized(bool on);

    // Sorted by whole-number value; held in the order added. An amount that is not
    // one from 0 to 999,999,999.99 is refused and not stored; one already held is kept once.
    QStringList quicks() const;
    Outcome<Done> addQuick(const QString& amount);
    void removeQuick(const QString& amount);

    // The sell tabs: one list for the app's life, so tabs survive leaving the sell
    // screen. They read the database given to init.
    SellTabsProvider& sellTabs() const { return *m_sellTabs; }

    bool hasFees() const { return m_hasFees; }
    void refreshHasFees();

    // Scale devices, in list order. Changing them or the two switches needs
    // "settingsManage"; a login with a control character is refused, and a list whose
    // password secure storage would not keep is not stored (SaveFailed). An index out
    // of range is refused (RecordMissing) and changes nothing.
    std::vector<ScaleDevice> scaleDevices() const { return m_scaleDevices; }
    Outcome<Done> addScaleDevice(const User& actor, const ScaleDevice& device);
    Outcome<Done> updateScaleDevice(const User& actor, int index, const ScaleDevice& device);
    Outcome<Done> removeScaleDevice(const User& actor, int index);
    bool scaleAutoSyncEnabled() const;
    Outcome<Done> setScaleAutoSyncEnabled(const User& actor, bool on);
    bool scaleAutoSyncOnPrice() const;
    Outcome<Done> setScaleAutoSyncOnPrice(const User& actor, bool on);

    // The scale side; none until the scale transfer is installed.
    void setScaleTransfer(std::shared_ptr<ScaleTransfer> transfer) { m_scaleTransfer = std::move(transfer); }
    // Sends the scale file built from every scale unit with a PLU code of the items to
    // the enabled devices. done gets the results (none when no device is enabled or no
    // unit has a code; at once then). Never fails: a failure is logged and gives none.
    void pushScaleDataToDevices(ScalePushDone done = {});
    // A scale unit changed: with a switch on, the push runs once the changes have
    // paused for the delay (a newer change restarts the wait).
    void scheduleScalePush();
    bool isScalePushPending() const;
    void setScalePushDelayMs(int ms);

signals:
    void changed();
    void localeChanged();

private:
    void notify() { emit changed(); }
    Outcome<Done> storeScaleDevices(const User& actor, std::vector<ScaleDevice> devices);
    void loadLogo();
    SecureStorage& secureStorage();

    DatabaseService* m_database = nullptr;
    std::optional<Device> m_device;
    std::optional<QByteArray> m_logo;
    std::optional<User> m_user;
    std::optional<Session> m_session;
    LocalShared* m_settings = nullptr;
    std::optional<QString> m_locale;
    bool m_isCategorized = false;
    bool m_isBuyCategorized = false;
    InvoiceOptionsDetails m_invoiceOptions;
    QStringList m_quicks;
    std::optional<QString> m_pendingImportFile;
    bool m_hasFees = false;
    SellTabsProvider* m_sellTabs;  // a child
    std::vector<ScaleDevice> m_scaleDevices;
    SecureStorage* m_secure = nullptr;
    std::unique_ptr<SecureStorage> m_ownSecure;
    std::shared_ptr<ScaleTransfer> m_scaleTransfer;
    QTimer* m_scalePushTimer;
};

}  // namespace korval
