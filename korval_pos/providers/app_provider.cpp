#include "korval_pos/providers/app_provider.h"

#include "korval_pos/services/database_service.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace korval {

namespace {

const QString kLocale = QStringLiteral("locale");
const QString kDeviceMode = QStringLiteral("deviceMode");
const QString kInvoiceOptions = QStringLiteral("invoiceOptions");
const QString kQuicks = QStringLiteral("quicks");
const QString kIsCategorized = QStringLiteral("isCategorized");
const QString kIsBuyCategorized = QStringLiteral("isBuyCategorized");
const QString kPosServerEnabled = QStringLiteral("posServerEnabled");

void warnWrongForm(const QString& key, const QString& why)
{
    logLine(QStringLiteral("[AppProvider] Stored \"%1\" is unreadable, using defaults: %2").arg(key, why));
}

// A flag stored under the key; a value of another form keeps the default.
bool storedFlag(const LocalShared& settings, const QString& key)
{
    if (settings.value(key) == nullptr) return false;
    if (auto flag = settings.getBool(key)) return *flag;
    warnWrongForm(key, QStringLiteral("not a flag"));
    return false;
}

}  // namespace

AppProvider::AppProvider(QObject* parent) : QObject(parent) {}

AppProvider& AppProvider::init(DatabaseService& database, LocalShared& settings)
{
    m_database = &database;
    m_settings = &settings;
    m_isCategorized = storedFlag(settings, kIsCategorized);
    m_isBuyCategorized = storedFlag(settings, kIsBuyCategorized);

    if (settings.value(kInvoiceOptions) != nullptr) {
        try {
            const std::optional<QString> text = settings.getString(kInvoiceOptions);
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
        if (*code == QLatin1String("ar") || *code == QLatin1String("en"))
            m_locale = *code;
        else
            warnWrongForm(kLocale, *code);
    }

    if (auto text = settings.getString(kQuicks)) {
        m_quicks = text->isEmpty() ? QStringList() : text->split(QLatin1Char(','));
    }
    refreshHasFees();
    return *this;
}

DatabaseService& AppProvider::database() const
{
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
    if (m_locale) return *m_locale == QLatin1String("ar") ? UiLanguage::Arabic : UiLanguage::English;
    // The system's preferred languages, matched by language code; English when none is.
    for (const QString& tag : QLocale::system().uiLanguages()) {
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
    emit localeChanged();
    notify();
}

std::optional<QString> AppProvider::deviceMode() const
{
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
    if (primaryDeviceId) settings().setString(QStringLiteral("primaryDeviceId"), *primaryDeviceId);
    settings().setString(QStringLiteral("primaryDeviceName"), primaryDeviceName);
    if (primaryHost) settings().setString(QStringLiteral("primaryHost"), *primaryHost);
    notify();
}

bool AppProvider::posServerEnabled() const { return settings().getBool(kPosServerEnabled).value_or(false); }

void AppProvider::setPosServerEnabled(bool enabled)
{
    settings().setBool(kPosServerEnabled, enabled);
    if (posServerSwitch) posServerSwitch(enabled && isPrimary());
    notify();
}

const std::optional<Device>& AppProvider::device() const { return database().device; }
const std::optional<User>& AppProvider::user() const { return database().user; }
const std::optional<Session>& AppProvider::session() const { return database().session; }

void AppProvider::setUser(const std::optional<User>& user)
{
    database().setUser(user);
    notify();
}

void AppProvider::setSession(const std::optional<Session>& session)
{
    database().setSession(session);
    notify();
}

bool AppProvider::hasAnyRole(const QStringList& roles) const
{
    const std::optional<User>& current = user();
    if (!current) return false;
    return std::any_of(roles.begin(), roles.end(), [&](const QString& r) { return current->roles.contains(r); });
}

void AppProvider::setInvoiceOptions(const InvoiceOptionsDetails& options)
{
    settings().setString(kInvoiceOptions, options.toString());
    m_invoiceOptions = options;
    notify();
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
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    return sorted;
}

void AppProvider::addQuick(const QString& amount)
{
    if (m_quicks.contains(amount)) return;
    m_quicks.append(amount);
    settings().setString(kQuicks, m_quicks.join(QLatin1Char(',')));
    notify();
}

void AppProvider::removeQuick(const QString& amount)
{
    if (!m_quicks.removeOne(amount)) return;
    settings().setString(kQuicks, m_quicks.join(QLatin1Char(',')));
    notify();
}

void AppProvider::refreshHasFees()
{
    try {
        // Counted here until the fee definitions have their own data access.
        const auto row = database().database().queryOne(
            QStringLiteral("SELECT COUNT(*) AS n FROM fee_definitions WHERE isActive = 1"));
        const bool has = row && row->value("n", 0LL) > 0;
        if (has == m_hasFees) return;
        m_hasFees = has;
        notify();
    } catch (const std::exception&) {
        // the flag keeps its value
    }
}

}  // namespace korval
