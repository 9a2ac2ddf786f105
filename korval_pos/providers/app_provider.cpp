/*
 * Holds the app-wide state in memory and mirrors its options into the settings store. init must
 * run first: it takes the database and the settings, loads the stored options, reads the device,
 * logo and open shift, and subscribes to the database's events. Setters then follow one pattern:
 * check the right or the value where there is a rule, store, update the member, and emit changed()
 * so that views redraw. Changes to scale items restart a single-shot timer, and when it runs out
 * the scale file is built from the catalogue and handed to the transfer.
 */
#include "korval_pos/providers/app_provider.h"

#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/scale_unit_topics.h"
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/shop_logo_store.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/scale_device_store.h"
#include "korval_pos/services/secure_storage.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace korval {

namespace {

// Keys of the settings store. Renaming one leaves the value saved under the old key unread, so the
// option falls back to its default.
const QString kLocale = QStringLiteral("locale");
const QString kDeviceMode = QStringLiteral("deviceMode");
const QString kInvoiceOptions = QStringLiteral("invoiceOptions");
const QString kQuicks = QStringLiteral("quicks");
const QString kIsCategorized = QStringLiteral("isCategorized");
const QString kIsBuyCategorized = QStringLiteral("isBuyCategorized");
const QString kPosServerEnabled = QStringLiteral("posServerEnabled");
const QString kScaleAutoSyncEnabled = QStringLiteral("scaleAutoSyncEnabled");
const QString kScaleAutoSyncOnPrice = QStringLiteral("scaleAutoSyncOnPrice");

// Logs and nothing else: the stored value stays in place until the option is next saved.
void warnWrongForm(const QString& key, const QString& why)
{
    logLine(QStringLiteral("[AppProvider] Stored \"%1\" is unreadable, using defaults: %2").arg(key, why));
}

// A flag stored under the key; a value of another form keeps the default.
bool storedFlag(const LocalShared& settings, const QString& key)
{
    // A key that was never stored is the normal first run, so it gives false without a warning.
    if (settings.value(key) == nullptr) return false;
    if (auto flag = settings.getBool(key)) return *flag;
    warnWrongForm(key, QStringLiteral("not a flag"));
    return false;
}

}  // namespace

AppProvider::AppProvider(QObject* parent)
    : QObject(parent), m_sellTabs(new SellTabsProvider(this)), m_scalePushTimer(new QTimer(this))
{
    // Single shot, and QTimer::start() on a running timer starts the wait over: a burst of changes
    // therefore ends in one push after the last of them. With the 1500 ms delay, changes at 0, 400
    // and 900 ms give one push at about 2400 ms.
    m_scalePushTimer->setSingleShot(true);
    m_scalePushTimer->setInterval(kScalePushDelayMs);
    connect(m_scalePushTimer, &QTimer::timeout, this, [this] { pushScaleDataToDevices(); });
}

AppProvider::~AppProvider() = default;

// The database and settings pointers are set early because later steps, such as refreshHasFees,
// reach them through the accessors. Both objects are held by pointer and not owned, as is the
// secure storage, so they must outlive their use here.
AppProvider& AppProvider::init(DatabaseService& database, LocalShared& settings, SecureStorage* secure)
{
    m_database = &database;
    m_sellTabs->attachStore(database.feeDefinitionHelper.get(), database.salesHelper.get());
    // Handed over as functions, not values, so the tabs see the device and user of the moment they
    // ask. Without a device the rate is 0.
    m_sellTabs->setTaxRateSource([this] { return m_device ? m_device->taxPerc : 0.0; });
    m_sellTabs->setActorSource([this] { return m_user; });
    m_settings = &settings;
    m_secure = secure;
    m_isCategorized = storedFlag(settings, kIsCategorized);
    m_isBuyCategorized = storedFlag(settings, kIsBuyCategorized);

    if (settings.value(kInvoiceOptions) != nullptr) {
        try {
            const std::optional<QString> text = settings.getString(kInvoiceOptions);
            // Thrown to share the handler below: a value that is no text, a text that is no JSON
            // and a map that fromMap rejects by throwing all end in default options and one
            // warning.
            if (!text) throw std::runtime_error("not a text");
            const std::optional<Json> parsed = parseJson(*text);
            if (!parsed) throw std::runtime_error("not JSON");
            m_invoiceOptions = InvoiceOptionsDetails::fromMap(*parsed);
        } catch (const std::exception& e) {
            m_invoiceOptions = InvoiceOptionsDetails{};
            warnWrongForm(kInvoiceOptions, QString::fromUtf8(e.what()));
        }
    }

    if (auto code = settings.getString(kLocale)) {
        // Any other code leaves m_locale unset, so language() goes by the system's languages.
        if (*code == QLatin1String("ar") || *code == QLatin1String("en"))
            m_locale = *code;
        else
            warnWrongForm(kLocale, *code);
    }

    if (auto text = settings.getString(kQuicks)) {
        // Splitting an empty text would give a list holding one empty amount, hence the separate
        // case.
        m_quicks = text->isEmpty() ? QStringList() : text->split(QLatin1Char(','));
    }
    // Unreadable devices are skipped (and logged) by the store; the rest are kept.
    if (settings.value(QStringLiteral("scaleDevices")) != nullptr)
        m_scaleDevices = loadScaleDevices(settings, secureStorage());
    // Emits changed() during init if fees exist, as the flag starts out false.
    refreshHasFees();

    m_device = database.deviceHelper->getDevice();
    loadLogo();
    // Nobody is signed in after init, yet an open shift may be loaded below; setUser decides
    // whether it belongs to the person who signs in.
    m_user.reset();
    m_session = database.sessionHelper->openedSessions();

    // Restarted only once the unit's write has committed: a write that rolls back
    // changed nothing on the scales. One switch follows every change of what the scales
    // hold, the other only price changes.
    if (database.databaseListener) {
        // The callbacks are kept by the database's listener and may run after this object is gone;
        // the guarded pointer turns null then, and it is tested again after the commit.
        const QPointer<AppProvider> self(this);
        // Takes the switch as a member function so that it is read at each change. Turning a
        // switch on or off in the settings thus takes effect without subscribing again.
        const auto pushWhen = [self](bool (AppProvider::*switchedOn)() const) {
            return [self, switchedOn] {
                if (!self || !((*self).*switchedOn)()) return;
                self->database().database().afterCommit([self] {
                    if (self) self->m_scalePushTimer->start();  // a running wait starts over
                });
            };
        };
        auto& topics = database.databaseListener->uiCallbacks;
        // Assigned, not appended: callbacks that stood under the topic are replaced, so a second
        // init does not double them.
        topics[ScaleUnitTopics::kChanged] = {pushWhen(&AppProvider::scaleAutoSyncEnabled)};
        topics[ScaleUnitTopics::kPriceChanged] = {pushWhen(&AppProvider::scaleAutoSyncOnPrice)};
    }
    if (database.databaseListener) {
        database.databaseListener->onDeviceUpdated.subscribe([self = QPointer<AppProvider>(this)](const Device& saved) {
            if (!self) return;
            self->database().database().afterCommit([self, saved] {
                if (!self) return;
                self->m_device = saved;
                // A new logo is in place by now; the next document prints it.
                self->loadLogo();
            });
        });
    }
    database.onDeviceLoaded.subscribe([self = QPointer<AppProvider>(this)] {
        if (!self) return;
        // Reads the row again through the helper, then the logo, since the record names the logo
        // file; views are told once both are in place.
        self->m_device = self->database().deviceHelper->getDevice();
        self->loadLogo();
        self->notify();
    });
    return *this;
}

void AppProvider::setDevice(const std::optional<Device>& device)
{
    m_device = device;
    notify();
}

void AppProvider::loadLogo()
{
    // Only the logo file of the application-support folder: a record from elsewhere
    // names no file of the shop's to read.
    m_logo = m_device ? ShopLogoStore(appSupportDir()).read(m_device->logo) : std::nullopt;
}

DatabaseService& AppProvider::database() const
{
    // Throws instead of returning a null reference: a call before init is a programming error and
    // shows itself at once.
    if (!m_database) throw std::logic_error("the app state is not initialised");
    return *m_database;
}

LocalShared& AppProvider::settings() const
{
    if (!m_settings) throw std::logic_error("the app state is not initialised");
    return *m_settings;
}

UiLanguage AppProvider::language() const
{
    // A chosen language wins over the system's. Anything chosen other than "ar" is shown as
    // English.
    if (m_locale) return *m_locale == QLatin1String("ar") ? UiLanguage::Arabic : UiLanguage::English;
    // The system's preferred languages, matched by language code; English when none is.
    for (const QString& tag : QLocale::system().uiLanguages()) {
        // Keeps the part before the first hyphen or underscore: "ar-SA" and "ar_EG" both give
        // "ar". The list is in order of preference, so "fr-FR" followed by "ar-EG" gives Arabic,
        // French matching neither language.
        const QString code = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (code == QLatin1String("ar")) return UiLanguage::Arabic;
        if (code == QLatin1String("en")) return UiLanguage::English;
    }
    return UiLanguage::English;
}

void AppProvider::setLocale(const QString& code)
{
    settings().setString(kLocale, code);
    m_locale = code;
    // Comes before changed(): the window switches language, direction and texts on this signal, so
    // views that redraw on the next one already find the new language.
    emit localeChanged();
    notify();
}

std::optional<QString> AppProvider::deviceMode() const
{
    // Unlike the accessors that throw, this gives none before init, so isPos() and isPrimary() are
    // simply false at that stage.
    return m_settings ? m_settings->getString(kDeviceMode) : std::nullopt;
}

void AppProvider::setDeviceMode(const QString& mode)
{
    settings().setString(kDeviceMode, mode);
    notify();
}

std::optional<QString> AppProvider::primaryDeviceName() const
{
    return settings().getString(QStringLiteral("primaryDeviceName"));
}

std::optional<QString> AppProvider::primaryHost() const { return settings().getString(QStringLiteral("primaryHost")); }

void AppProvider::setPrimaryLink(const std::optional<QString>& primaryDeviceId, const QString& primaryDeviceName,
                                 const std::optional<QString>& primaryHost)
{
    // An id or host that is not given leaves the stored one as it was; the name is written on each
    // call.
    if (primaryDeviceId) settings().setString(QStringLiteral("primaryDeviceId"), *primaryDeviceId);
    settings().setString(QStringLiteral("primaryDeviceName"), primaryDeviceName);
    if (primaryHost) settings().setString(QStringLiteral("primaryHost"), *primaryHost);
    notify();
}

bool AppProvider::posServerEnabled() const { return settings().getBool(kPosServerEnabled).value_or(false); }

void AppProvider::setPosServerEnabled(bool enabled)
{
    settings().setBool(kPosServerEnabled, enabled);
    // The stored switch and the running server can differ: on a device in "POS" mode, enabling
    // stores true but passes false, because the server runs on a primary device alone. The hook
    // may be unset, hence the test.
    if (posServerSwitch) posServerSwitch(enabled && isPrimary());
    notify();
}

std::optional<PosPrinter> AppProvider::primaryPrinter() const
{
    for (const PosPrinter& printer : database().printersCache)
        if (printer.isPrimary) return printer;
    return std::nullopt;
}

std::optional<Account> AppProvider::customers() const
{
    return database().ledger().accountByNo(QString::fromLatin1(FixedAccountNo::customers));
}

std::optional<Account> AppProvider::suppliers() const
{
    return database().ledger().accountByNo(QString::fromLatin1(FixedAccountNo::suppliers));
}

// The shift is settled before m_user changes, so an exception from the database leaves the
// previous user in place. A refused opening is different: it is logged, the user is signed in all
// the same, and there is no current shift.
void AppProvider::setUser(const std::optional<User>& user)
{
    if (user) {
        // Another user's shift is not this user's: their sales go to their own.
        const QString userId = idText(user->id);
        // A shift already current for this user is kept, which lets work go on in the one an
        // earlier run left open. If the current shift is of user 3 and user 5 signs in, user 5's
        // own is looked up.
        if (!m_session || m_session->user != userId) {
            SessionHelper& sessions = *database().sessionHelper;
            // Looked for before opening, so that a user who returns continues the open shift and
            // does not get a second one.
            if (auto own = sessions.getUserActiveSession(userId))
                m_session = std::move(own);
            else if (Outcome<Session> opened = sessions.openShift(*user, *user, DateTime::now()))
                m_session = std::move(*opened);
            else {
                m_session.reset();
                logLine(QStringLiteral("Could not open the shift of user %1").arg(userId));
            }
        }
    }
    // Signing out comes straight here and leaves m_session untouched.
    m_user = user;
    notify();
}

void AppProvider::setSession(const std::optional<Session>& session)
{
    m_session = session;
    notify();
}

bool AppProvider::hasAnyRole(const QStringList& roles) const
{
    const std::optional<User>& current = user();
    if (!current) return false;
    // An empty list of roles gives false: callers that mean "no role needed" must not ask.
    return std::any_of(roles.begin(), roles.end(), [&](const QString& r) { return current->roles.contains(r); });
}

Outcome<Done> AppProvider::setInvoiceOptions(const InvoiceOptionsDetails& options)
{
    // Checked before anything is written, so a refusal leaves both the stored and the loaded
    // options unchanged.
    if (const WriteProblems values = RecordValues::invoiceOptions(options); !values.empty()) {
        logLine(QStringLiteral("[AppProvider] Invoice options refused: ") + values.logText());
        return values.refusals();
    }
    // Written as the text that init parses back through parseJson and fromMap; the two forms must
    // stay in step.
    settings().setString(kInvoiceOptions, options.toString());
    m_invoiceOptions = options;
    notify();
    return Done{};
}

void AppProvider::setIsCategorized(bool on)
{
    m_isCategorized = on;
    settings().setBool(kIsCategorized, on);
    notify();
}

void AppProvider::setIsBuyCategorized(bool on)
{
    m_isBuyCategorized = on;
    settings().setBool(kIsBuyCategorized, on);
    notify();
}

QStringList AppProvider::quicks() const
{
    QStringList sorted = m_quicks;
    // Compared as numbers, since as texts "100" would come before "50". The sort is stable, so
    // amounts that compare equal stay in the order added, and it works on a copy, leaving the
    // stored order alone.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    return sorted;
}

Outcome<Done> AppProvider::addQuick(const QString& amount)
{
    if (const WriteProblems values = RecordValues::quickAmount(amount); !values.empty()) {
        logLine(QStringLiteral("[AppProvider] Quick amount refused: ") + values.logText());
        return values.refusals();
    }
    // An amount already held counts as success, but nothing is written and no signal is sent. The
    // comparison is of texts, not of values.
    if (m_quicks.contains(amount)) return Done{};
    m_quicks.append(amount);
    // The whole list is rewritten as one comma-separated text, such as "50,10,100", in the order
    // added; init splits it at the same sign.
    settings().setString(kQuicks, m_quicks.join(QLatin1Char(',')));
    notify();
    return Done{};
}

void AppProvider::removeQuick(const QString& amount)
{
    // An amount that is not held changes nothing, so there is no write and no redraw.
    if (!m_quicks.removeOne(amount)) return;
    settings().setString(kQuicks, m_quicks.join(QLatin1Char(',')));
    notify();
}

void AppProvider::refreshHasFees()
{
    try {
        const bool has = database().feeDefinitionHelper->countFees() > 0;
        // Views redraw on changed(), so an unchanged answer stays silent.
        if (has == m_hasFees) return;
        m_hasFees = has;
        notify();
    } catch (const std::exception&) {
        // the flag keeps its value
    }
}

// The storage given to init comes first. Otherwise the keyring one is created at the first need
// and kept for the life of this object, so repeated calls share one instance.
SecureStorage& AppProvider::secureStorage()
{
    if (m_secure) return *m_secure;
    if (!m_ownSecure) m_ownSecure = std::make_unique<KeychainSecureStorage>();
    return *m_ownSecure;
}

// The common last step of adding, updating and removing. It receives the complete new list, and
// m_scaleDevices is replaced only after the list has been persisted; until then it is the copy to
// fall back on.
Outcome<Done> AppProvider::storeScaleDevices(const User& actor, std::vector<ScaleDevice> devices)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    // The whole list is checked, not just the device that changed, before the first write.
    for (const ScaleDevice& device : devices)
        if (scaleLoginHasControlCharacter(device)) return Refusal{RefusalCode::ScaleLoginHasLineBreak};
    if (!korval::persistScaleDevices(settings(), secureStorage(), devices)) {
        // The stored list goes back to the one whose passwords are all kept.
        korval::persistScaleDevices(settings(), secureStorage(), m_scaleDevices);
        return Refusal{RefusalCode::SaveFailed, {QStringLiteral("secure storage refused a scale device password")}};
    }
    m_scaleDevices = std::move(devices);
    notify();
    return Done{};
}

Outcome<Done> AppProvider::addScaleDevice(const User& actor, const ScaleDevice& device)
{
    // The change is made on a copy, so a refusal in storeScaleDevices leaves the current list as
    // it is.
    auto devices = m_scaleDevices;
    devices.push_back(device);
    return storeScaleDevices(actor, std::move(devices));
}

Outcome<Done> AppProvider::updateScaleDevice(const User& actor, int index, const ScaleDevice& device)
{
    // Checked here as well as in storeScaleDevices, so a user without the right gets the role
    // refusal whatever the index is and learns nothing about the list.
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    // With two devices the valid indexes are 0 and 1. The size is cast to int so that a negative
    // index is compared as a signed number.
    if (index < 0 || index >= static_cast<int>(m_scaleDevices.size())) return Refusal{RefusalCode::RecordMissing};
    auto devices = m_scaleDevices;
    devices[static_cast<size_t>(index)] = device;
    return storeScaleDevices(actor, std::move(devices));
}

Outcome<Done> AppProvider::removeScaleDevice(const User& actor, int index)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    if (index < 0 || index >= static_cast<int>(m_scaleDevices.size())) return Refusal{RefusalCode::RecordMissing};
    auto devices = m_scaleDevices;
    // Devices after the removed one move down by one: index 2 becomes 1. Indexes taken before the
    // call no longer fit.
    devices.erase(devices.begin() + index);
    return storeScaleDevices(actor, std::move(devices));
}

// Read from the settings at each call, with no copy in a member; a switch that was never stored is
// off.
bool AppProvider::scaleAutoSyncEnabled() const { return settings().getBool(kScaleAutoSyncEnabled).value_or(false); }

Outcome<Done> AppProvider::setScaleAutoSyncEnabled(const User& actor, bool on)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    settings().setBool(kScaleAutoSyncEnabled, on);
    notify();
    return Done{};
}

bool AppProvider::scaleAutoSyncOnPrice() const { return settings().getBool(kScaleAutoSyncOnPrice).value_or(false); }

Outcome<Done> AppProvider::setScaleAutoSyncOnPrice(const User& actor, bool on)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    settings().setBool(kScaleAutoSyncOnPrice, on);
    notify();
    return Done{};
}

// One switch is enough here, whereas the callbacks set in init each test their own.
void AppProvider::scheduleScalePush()
{
    if (!scaleAutoSyncOnPrice() && !scaleAutoSyncEnabled()) return;
    m_scalePushTimer->start();  // a running wait starts over
}

bool AppProvider::isScalePushPending() const { return m_scalePushTimer->isActive(); }

// A wait already running starts over with the new length, as QTimer does when its interval is set
// while active.
void AppProvider::setScalePushDelayMs(int ms) { m_scalePushTimer->setInterval(ms); }

void AppProvider::pushScaleDataToDevices(ScalePushDone done)
{
    // For the early exits and the failure path, where no transfer reports back; the caller may
    // have passed no callback.
    const auto answer = [&done](std::vector<ScalePushResult> results) {
        if (done) done(std::move(results));
    };
    try {
        const bool anyEnabled = std::any_of(m_scaleDevices.begin(), m_scaleDevices.end(),
                                            [](const ScaleDevice& d) { return d.enabled; });
        // Tested before the catalogue is read, so a shop without an enabled scale does not pay for
        // loading its items.
        if (!anyEnabled) return answer({});
        std::vector<ScaleUnitRecord> records;
        for (const Item& item : database().itemHelper->findItemsOfType(QStringLiteral("item"))) {
            for (const ItemUnit& unit : item.units) {
                // Each qualifying unit makes its own record, under its item's name. An item with
                // three units, two of them scale units and one of those without a PLU code, gives
                // one record.
                if (unit.isScaleItem && unit.pluCode && !unit.pluCode->isEmpty())
                    records.push_back(ScaleUnitRecord{item.name, unit});
            }
        }
        if (records.empty()) return answer({});
        // Caught below, so a missing transfer ends as a log line and an empty result. It is tested
        // after the two early exits: with nothing to send, its absence is not logged.
        if (!m_scaleTransfer) throw std::runtime_error("no scale transfer is installed");
        const QString shopName = device() ? device()->shopName : QString();
        const QByteArray bytes = m_scaleTransfer->buildTmsBytes(records, shopName);
        // Gets the full list, disabled devices included. From here on the results come through the
        // transfer, which now holds the callback.
        m_scaleTransfer->pushToAll(m_scaleDevices, bytes, std::move(done));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[AppProvider] scale push failed: ") + QString::fromUtf8(e.what()));
        answer({});
    }
}

}  // namespace korval
