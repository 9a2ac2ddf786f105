/*
 * Builds scale devices from stored settings or from the device form, and writes them back to
 * settings. Both sources pass port text through one parser, which gives 0 for anything unusable.
 * The password can be read from a map but is not written to one, so a round trip through toMap and
 * fromMap loses it.
 */
#include "korval_shared/models/scale_device.h"

#include "korval_shared/utils/value_readers.h"

#include <limits>

namespace korval {

namespace {

int portFromText(const QString& text)
{
    // The range test must come before the cast: 3000000000 doesn't fit an int and gives 0, as
    // "abc" does.
    const auto v = Read::parseInteger(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(*v);
}

}  // namespace

ScaleDevice ScaleDevice::fromMap(const Json& map)
{
    const Json& enabled = Read::at(map, "enabled");
    if (!enabled.is_null() && !enabled.is_boolean()) throw ConversionError("field \"enabled\": expected a boolean");

    const Json& username = Read::at(map, "username");
    const Json& password = Read::at(map, "password");
    // The port goes through its text form, so it may be stored as the number 21 or as the text
    // "21".
    return ScaleDevice{
        .nickname = Read::lenientText(map, "nickname"),
        .ip = Read::lenientText(map, "ip"),
        .port = Read::at(map, "port").is_null() ? 0 : portFromText(Read::textForm(Read::at(map, "port"))),
        .enabled = enabled.is_null() ? true : enabled.get<bool>(),
        .username = username.is_null() ? std::nullopt : std::optional(Read::textForm(username)),
        .password = password.is_null() ? std::nullopt : std::optional(Read::textForm(password)),
    };
}

Json ScaleDevice::toMap() const
{
    Json m = Json::object();
    m["nickname"] = jText(nickname);
    m["ip"] = jText(ip);
    m["port"] = port;
    m["enabled"] = enabled;
    if (username) m["username"] = jText(*username);
    return m;
}

ScaleDevice ScaleDevice::fromForm(const FormInput& form)
{
    QString ip = form.address.trimmed();
    // The custom text is parsed only when no listed port was chosen.
    int port = form.chosenPort ? *form.chosenPort : portFromText(form.customPort);

    // "host:port" in the address wins over the port field. The host alone is kept:
    // the address is later used as a bare host for the connection.
    // An address with more than one colon is IPv6 and carries no port this way.
    const int colon = ip.indexOf(QLatin1Char(':'));
    if (colon >= 0 && ip.count(QLatin1Char(':')) == 1) {
        // "scale:21" gives port 21 and host "scale". With "scale:abc" the parsed port is 0, so the
        // address stays whole and the form's port stands.
        const int fromAddress = portFromText(ip.mid(colon + 1));
        if (fromAddress > 0) {
            port = fromAddress;
            ip = ip.left(colon).trimmed();
        }
    }

    // Tested after the address is parsed, so a port typed there also decides whether the login is
    // kept. For other ports the username and password are dropped. The password is not trimmed,
    // since spaces may belong to it.
    const bool ftp = port == FtpPort;
    const QString user = form.username.trimmed();
    return ScaleDevice{
        .nickname = form.nickname.trimmed(),
        .ip = ip,
        .port = port,
        .enabled = form.editedEnabled.value_or(true),
        .username = ftp && !user.isEmpty() ? std::optional(user) : std::nullopt,
        .password = ftp && !form.password.isEmpty() ? std::optional(form.password) : std::nullopt,
    };
}

}  // namespace korval
