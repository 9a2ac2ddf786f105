#pragma once
// The settings store: one JSON object of all settings, kept in memory and written
// whole to "store.tw" on every change.
#include "korval_shared/utils/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <stdexcept>

namespace korval {

// The settings file could not be written (a full disk, no rights); the file on disk is
// unchanged.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's encoding: base64url (with padding) of the UTF-8 JSON text. It hides
// nothing; secrets never go into the store.
struct StoreCodec {
    static QString encode(const QString& text);
    static std::optional<QString> decode(const QString& encoded);
};

class LocalShared {
public:
    // A store over the file at `path`; call load() before use.
    explicit LocalShared(QString path);

    // The process-wide store over "store.tw" in the application-support folder,
    // loaded on the first call. Failures to create or write the file throw.
    static LocalShared& getInstance();

    // Reads the file, folds dotted keys to their last segment and writes the file back.
    // A file that cannot be read (not base64url, not a JSON object, larger than 1 MiB,
    // nested too deep) gives the settings of a readable "store.tw.bak" when there is one;
    // otherwise it is kept as "store.tw.bak" (unless empty) and the store starts empty.
    void load();

    // Typed getters: none for a missing key or a value of another type; never convert.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    const Json* value(const QString& key) const;

    // Store the value and rewrite the file; true once written. A failed write (a full
    // disk included) throws SettingsWriteError and leaves the file as it was; the value
    // stays in memory.
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setDouble(const QString& key, double value);
    bool setValue(const QString& key, const Json& value);
    bool remove(const QString& key);

    const Json& all() const { return m_map; }
    const QString& path() const { return m_path; }

private:
    void write() const;

    QString m_path;
    Json m_map = Json::object();
};

}  // namespace korval
