#include "korval_shared/utils/password_hash.h"

#include <QRegularExpression>

#include <sodium.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace korval {

namespace {

void ensureSodium()
{
    // sodium_init is safe to repeat, but a failed start must stop hashing.
    static const int state = sodium_init();
    if (state < 0) throw std::runtime_error("libsodium could not be initialised");
}

// The hash string in the fixed, NUL-padded buffer libsodium reads; false when it
// cannot be one.
bool toHashBuffer(const QString& text, char (&out)[crypto_pwhash_STRBYTES])
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || bytes.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES)) return false;
    if (bytes.contains('\0')) return false;
    std::memset(out, 0, sizeof out);
    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

}  // namespace

PasswordHashLimits PasswordHashLimits::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashLimits PasswordHashLimits::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

QString hashPassword(const QString& password, const PasswordHashLimits& limits)
{
    ensureSodium();
    QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     limits.opsLimit, limits.memLimit);
    sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (rc != 0) throw std::runtime_error("password hashing failed");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& typed)
{
    ensureSodium();
    if (!isPasswordHash(hash)) return false;
    char buffer[crypto_pwhash_STRBYTES];
    if (!toHashBuffer(hash, buffer)) return false;
    QByteArray bytes = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(buffer, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
    sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return ok;
}

bool isPasswordHash(const QString& text)
{
    // Every user read checks its stored hash, and a LAN peer's requests read the same
    // user again and again: the last text found to be a hash is known at once.
    thread_local QString lastHash;
    if (!lastHash.isEmpty() && text == lastHash) return true;
    ensureSodium();
    // The shape libsodium writes: 16-byte salt, 32-byte hash. Its own parser accepts
    // shortened digests, so the lengths are checked here.
    static const QRegularExpression shape(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=\d+,t=\d+,p=\d+\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)"));
    if (!shape.match(text).hasMatch()) return false;
    char buffer[crypto_pwhash_STRBYTES];
    if (!toHashBuffer(text, buffer)) return false;
    // -1 means libsodium cannot parse it as an Argon2id hash string; 0 or 1 only
    // say whether its costs match the ones given.
    const auto limits = PasswordHashLimits::interactive();
    if (crypto_pwhash_str_needs_rehash(buffer, limits.opsLimit, limits.memLimit) == -1) return false;
    lastHash = text;
    return true;
}

QString storedPasswordForm(const QString& passwordOrHash)
{
    return isPasswordHash(passwordOrHash) ? passwordOrHash : hashPassword(passwordOrHash);
}

}  // namespace korval
