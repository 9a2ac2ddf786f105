#include "korval_shared/utils/local_shared.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/log.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <stdexcept>

namespace korval {

QString StoreCodec::encode(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> StoreCodec::decode(const QString& encoded)
{
    QByteArray data = encoded.trimmed().toLatin1();
    // Standard-alphabet text decodes the same way.
    data.replace('+', '-').replace('/', '_');
    const auto result =
        QByteArray::fromBase64Encoding(data, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    const QString text = QString::fromUtf8(*result);
    if (text.toUtf8() != *result) return std::nullopt;  // not valid UTF-8
    return text;
}

LocalShared::LocalShared(QString path) : m_path(std::move(path)) {}

LocalShared& LocalShared::getInstance()
{
    static std::unique_ptr<LocalShared> instance;
    if (!instance) {
        auto store = std::make_unique<LocalShared>(appSupportPath(QStringLiteral("store.tw")));
        store->load();
        instance = std::move(store);
    }
    return *instance;
}

void LocalShared::load()
{
    m_map = Json::object();
    QFile file(m_path);
    if (file.exists()) {
        std::optional<Json> parsed;
        if (file.open(QIODevice::ReadOnly)) {
            if (const auto text = StoreCodec::decode(QString::fromLatin1(file.readAll()))) parsed = parseJson(*text);
            file.close();
        }
        if (parsed && parsed->is_object()) {
            for (const auto& [key, val] : parsed->items()) {
                const auto dot = key.rfind('.');
                m_map[dot == std::string::npos ? key : key.substr(dot + 1)] = val;
            }
        } else {
            // Keep what could not be read instead of losing it to the empty store.
            const QString backup = m_path + QStringLiteral(".bak");
            QFile::remove(backup);
            if (!QFile::copy(m_path, backup)) logLine(QStringLiteral("Settings store: could not keep ") + backup);
            logLine(QStringLiteral("Settings store: unreadable file replaced by empty settings"));
        }
    }
    write();
}

std::optional<QString> LocalShared::getString(const QString& key) const
{
    const Json* v = value(key);
    if (!v || !v->is_string()) return std::nullopt;
    return qs(v->get<std::string>());
}

std::optional<bool> LocalShared::getBool(const QString& key) const
{
    const Json* v = value(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<double> LocalShared::getDouble(const QString& key) const
{
    const Json* v = value(key);
    if (!v || !v->is_number_float()) return std::nullopt;
    return v->get<double>();
}

const Json* LocalShared::value(const QString& key) const
{
    const auto it = m_map.find(ss(key));
    return it == m_map.end() ? nullptr : &*it;
}

bool LocalShared::setString(const QString& key, const QString& value) { return setValue(key, Json(ss(value))); }
bool LocalShared::setBool(const QString& key, bool value) { return setValue(key, Json(value)); }
bool LocalShared::setDouble(const QString& key, double value) { return setValue(key, Json(value)); }

bool LocalShared::setValue(const QString& key, const Json& value)
{
    m_map[ss(key)] = value;
    write();
    return true;
}

bool LocalShared::remove(const QString& key)
{
    m_map.erase(ss(key));
    write();
    return true;
}

void LocalShared::write() const
{
    // Written beside and renamed over the old file, so an interrupted write loses nothing.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + m_path.toStdString() + ": " + file.errorString().toStdString());
    file.write(StoreCodec::encode(dumpJsonQ(m_map)).toLatin1());
    if (!file.commit())
        throw std::runtime_error("cannot write " + m_path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace korval
