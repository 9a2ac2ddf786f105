#include "korval_shared/utils/local_shared.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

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

namespace {

// The encoded file is small (tens of keys); anything much larger is not a settings file
// and is not read into memory.
constexpr qint64 kStoreMaxBytes = 1024 * 1024;

// The settings object a file holds, or none when it cannot be read as one.
std::optional<Json> readStore(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kStoreMaxBytes) return std::nullopt;
    const QByteArray data = file.read(kStoreMaxBytes + 1);
    if (data.size() > kStoreMaxBytes) return std::nullopt;
    const auto text = StoreCodec::decode(QString::fromLatin1(data));
    if (!text) return std::nullopt;
    auto parsed = parseJson(*text, kStoreMaxBytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// Keeps an unreadable, non-empty file for inspection instead of losing it to the empty
// store. Moved, not copied: it may be large.
void keepUnreadable(const QString& path, const QString& backup)
{
    if (QFileInfo(path).size() == 0) return;  // nothing worth keeping
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(path).toStdString(), QFile::encodeName(backup).toStdString(), error);
    if (error) logLine(QStringLiteral("Settings store: could not keep ") + backup + QStringLiteral(": ") +
                       QString::fromStdString(error.message()));
}

}  // namespace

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
    if (QFile::exists(m_path)) {
        std::optional<Json> stored = readStore(m_path);
        if (!stored) {
            const QString backup = m_path + QStringLiteral(".bak");
            if ((stored = readStore(backup))) {
                // A backup that can be read is never replaced by what cannot.
                logLine(QStringLiteral("Settings store: unreadable file, settings taken from ") + backup);
            } else {
                keepUnreadable(m_path, backup);
                logLine(QStringLiteral("Settings store: unreadable file replaced by empty settings"));
            }
        }
        if (stored) {
            for (const auto& [key, val] : stored->items()) {
                const auto dot = key.rfind('.');
                m_map[dot == std::string::npos ? key : key.substr(dot + 1)] = val;
            }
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
    const auto fail = [this](const QFileDevice& file) {
        throw SettingsWriteError("cannot write " + m_path.toStdString() + ": " + file.errorString().toStdString());
    };
    // Written beside and renamed over the old file, and only once every byte is known
    // to be written: a full disk leaves the old file as it was. Unbuffered, so that a
    // failing write is seen here rather than lost in a flush at commit.
    OwnerOnlySaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(file);
    const QByteArray data = StoreCodec::encode(dumpJsonQ(m_map)).toLatin1();
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        fail(file);
    }
    if (!file.commit()) fail(file);
}

}  // namespace korval
