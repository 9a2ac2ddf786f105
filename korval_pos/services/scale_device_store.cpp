/*
 * Keeps the scale devices as a JSON array in the settings, with login passwords in secure storage
 * under a key made from address and port. Migration moves passwords still found in the settings to
 * secure storage, loading joins the two again, and persisting writes both and removes keys no
 * longer used. The functions hold no state between calls and meet only through the settings key
 * and scaleDevicePasswordKey(). A password that secure storage refuses during migration stays in
 * the settings, where loading still finds it.
 */
#include "korval_pos/services/scale_device_store.h"

#include "korval_pos/services/secure_storage.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace korval {

namespace {

const QString kKey = QStringLiteral("scaleDevices");

// The stored array, or none when there is no readable one.
std::optional<Json> storedArray(const LocalShared& store)
{
    const auto text = store.getString(kKey);
    if (!text) return std::nullopt;
    auto parsed = parseJson(*text);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    return parsed;
}

// Address and port as ScaleDevice::fromMap reads them, without its other checks, so
// that a password can be placed even for an element that fails to read.
QString keyOfElement(const Json& element)
{
    Json addressOnly = Json::object();
    addressOnly["ip"] = Read::at(element, "ip");
    addressOnly["port"] = Read::at(element, "port");
    return scaleDevicePasswordKey(ScaleDevice::fromMap(addressOnly));
}

// How log lines name a device: its nickname, else its address.
QString labelOf(const QString& nickname, const QString& ip) { return nickname.isEmpty() ? ip : nickname; }

}  // namespace

// Devices with the same ip and port get the same key and so share one password. For ip `scale1`
// and port 5000 it is `scaleDevice.password/scale1:5000`; changing the format would leave
// passwords already stored out of reach.
QString scaleDevicePasswordKey(const QString& ip, int port)
{
    return QStringLiteral("scaleDevice.password/") + ip + QLatin1Char(':') + QString::number(port);
}

bool scaleLoginHasControlCharacter(const ScaleDevice& device)
{
    const auto hasControl = [](const std::optional<QString>& text) {
        if (!text) return false;
        return std::any_of(text->cbegin(), text->cend(), [](QChar c) {
            // The two separators have Unicode categories of their own, so the control category
            // does not cover them.
            return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        });
    };
    return hasControl(device.username) || hasControl(device.password);
}

int migrateLegacyScalePasswords(LocalShared& store, SecureStorage& secure)
{
    auto array = storedArray(store);
    if (!array) return 0;

    int moved = 0;
    // Kept apart from `moved`, since a null password is erased without being counted. With one
    // text password, one null and one refused, the result is 1 and the array is saved with the
    // refused password still in it.
    bool changed = false;
    for (Json& element : *array) {
        if (!element.is_object() || !element.contains("password")) continue;
        const Json& password = element["password"];
        if (!password.is_null()) {
            const QString key = keyOfElement(element);
            // Written to secure storage before it is erased below, so a refused write leaves the
            // settings copy in place for the next call.
            if (!secure.write(key, Read::textForm(password))) {
                logLine(QStringLiteral("[scale] Could not move the password of scale device ") +
                        labelOf(Read::lenientText(element, "nickname"), Read::lenientText(element, "ip")) +
                        QStringLiteral(" to secure storage"));
                continue;
            }
            ++moved;
        }
        element.erase("password");
        changed = true;
    }
    if (changed) store.setString(kKey, dumpJsonQ(*array));
    return moved;
}

std::vector<ScaleDevice> loadScaleDevices(const LocalShared& store, SecureStorage& secure)
{
    std::vector<ScaleDevice> devices;
    const auto array = storedArray(store);
    if (!array) return devices;

    for (const Json& element : *array) {
        try {
            // Caught below, so an element that is not a map is skipped and logged like one that
            // fromMap() rejects.
            if (!element.is_object()) throw ConversionError("expected a map");
            ScaleDevice device = ScaleDevice::fromMap(element);
            // A password still in the settings value is the newest one known: it is
            // only left there when secure storage refused it.
            if (!device.password) device.password = secure.read(scaleDevicePasswordKey(device));
            devices.push_back(std::move(device));
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[scale] Skipped an unreadable scale device: ") + QString::fromUtf8(e.what()));
        }
    }
    return devices;
}

bool persistScaleDevices(LocalShared& store, SecureStorage& secure, const std::vector<ScaleDevice>& devices)
{
    // Collected before setString() replaces the array, which is the only trace here of devices
    // since dropped or given another address.
    QSet<QString> previousKeys;
    if (const auto previous = storedArray(store)) {
        for (const Json& element : *previous)
            if (element.is_object()) previousKeys.insert(keyOfElement(element));
    }

    // Devices sharing an address share one login: one with a password wins over one
    // without, so the list order cannot wipe it.
    QHash<QString, std::optional<QString>> wanted;
    QHash<QString, QString> labels;
    Json array = Json::array();
    for (const ScaleDevice& device : devices) {
        const QString key = scaleDevicePasswordKey(device);
        if (device.password && !device.password->isEmpty()) {
            // Of several passwords for one key, the last in the list wins: `a`, none, `b` stores
            // `b`.
            wanted[key] = device.password;
            labels[key] = labelOf(device.nickname, device.ip);
        } else if (!wanted.contains(key)) {
            wanted[key] = std::nullopt;
        }
        array.push_back(device.toMap());
    }

    bool allKept = true;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // An empty password was counted as none above, so unless another device supplies one for
        // this key, the stored password is removed.
        if (!it.value()) {
            secure.remove(it.key());
        } else if (!secure.write(it.key(), *it.value())) {
            allKept = false;
            logLine(QStringLiteral("[scale] Could not keep the password of scale device ") +
                    labels.value(it.key()) + QStringLiteral(" in secure storage"));
        }
    }
    for (const QString& key : previousKeys)
        if (!wanted.contains(key)) secure.remove(key);

    // The devices are saved even when a password was refused; the returned value speaks of the
    // password writes alone.
    store.setString(kKey, dumpJsonQ(array));
    return allKept;
}

}  // namespace korval
