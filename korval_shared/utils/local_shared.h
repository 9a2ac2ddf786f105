#pragma once
// The settings store: one JSON object of all settings, kept in memory and written
// whole to "store.tw" on every change.
#include "korval_shared/utils/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace korval {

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

    // Reads the file (an unreadable one is kept as "store.tw.bak" and replaced by the
    // empty store), folds dotted keys to their last segment and writes the file back.
    void load();

    // Typed getters: none for a missing key or a value of another type; never convert.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    const Json* value(const QString& key) const;

    // Store the value and rewrite the file; true once written. A failed write throws
    // std::runtime_error (the value stays in memory).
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
