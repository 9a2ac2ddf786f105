#pragma once
// User passwords are kept only as Argon2id hash strings (libsodium's
// crypto_pwhash_str form, "$argon2id$..."). Neither a password nor its hash is
// ever logged or shown.
#include <QString>

#include <cstddef>

namespace korval {

struct PasswordHashLimits {
    unsigned long long opsLimit;
    std::size_t memLimit;

    // What logins use: fast enough to sign in, costly to guess against.
    static PasswordHashLimits interactive();
    // The cheapest libsodium allows; only for tests.
    static PasswordHashLimits minimum();
};

// A fresh salted hash string of the password's UTF-8 bytes. Throws
// std::runtime_error when hashing fails (out of memory); the message never
// carries the password.
QString hashPassword(const QString& password, const PasswordHashLimits& limits = PasswordHashLimits::interactive());

// True when the typed text (UTF-8 bytes, nothing trimmed) is the password of the
// hash. Anything that is not a hash string verifies nothing.
bool verifyPassword(const QString& hash, const QString& typed);

// True when the text is an Argon2id hash string that verifyPassword can check.
bool isPasswordHash(const QString& text);

// The form a password is stored in: the text itself when it already is a hash,
// else its hash.
QString storedPasswordForm(const QString& passwordOrHash);

}  // namespace korval
