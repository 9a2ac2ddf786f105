#pragma once
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

// A person who signs in. `password` holds an Argon2id hash string (see
// password_hash.h), never the typed text: the readers hash a clear value on
// receipt and the writers never write one.
struct User {
    std::optional<QString> id{};
    QString name{};      // shown in lists, copied into shifts and documents
    QString username{};  // login name, unique
    QStringList roles{};
    QString password{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static User fromMap(const Json& row);
    Json toMap() const;
    // "roles" must be an array in the document.
    static User fromServer(const Json& document);
    // The user's only cloud document, for both create and update; "roles" as
    // the comma-joined text of the row.
    Json toServerUpdate() const;

    friend bool operator==(const User&, const User&) = default;
};

}  // namespace korval
