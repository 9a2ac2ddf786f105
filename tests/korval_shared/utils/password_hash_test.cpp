/*
 * Checks that hashPassword makes salted Argon2id strings, that verifyPassword accepts only the
 * exact password, and that isPasswordHash tells such strings from other text. storedPasswordForm
 * builds on that distinction, keeping a hash as it is and hashing clear text.
 */
#include "korval_shared/utils/password_hash.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// The tests hash many times, so they use the lowest cost except where the default itself is under
// test.
const PasswordHashLimits kFast = PasswordHashLimits::minimum();

TEST(PasswordHash, HashVerifiesOnlyTheExactText)
{
    struct Case {
        const char* label;
        QString password;
        QString typed;
        bool accepted;
    };
    const QString arabic = QStringLiteral("كلمة-سر ١٢٣");
    const Case cases[] = {
        {"same text", QStringLiteral("Secret1"), QStringLiteral("Secret1"), true},
        {"other letter case", QStringLiteral("Secret1"), QStringLiteral("secret1"), false},
        {"trailing blank", QStringLiteral("Secret1"), QStringLiteral("Secret1 "), false},
        {"blanks are kept", QStringLiteral(" pad "), QStringLiteral(" pad "), true},
        {"empty typed", QStringLiteral("Secret1"), QString(), false},
        {"non-ASCII", arabic, arabic, true},
        {"non-ASCII differs", arabic, QStringLiteral("كلمة-سر"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString hash = hashPassword(c.password, kFast);
        EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
        EXPECT_FALSE(hash.contains(c.password));
        EXPECT_EQ(verifyPassword(hash, c.typed), c.accepted);
    }
}

TEST(PasswordHash, EachHashIsSaltedAndDefaultsToInteractiveCost)
{
    const QString a = hashPassword(QStringLiteral("pw"), kFast);
    const QString b = hashPassword(QStringLiteral("pw"), kFast);
    // Password and cost are the same, so only the salt can make the two strings differ. Equality
    // of hashes therefore says nothing about passwords; verifyPassword has to decide.
    EXPECT_NE(a.toStdString(), b.toStdString());
    EXPECT_TRUE(verifyPassword(a, QStringLiteral("pw")));
    EXPECT_TRUE(verifyPassword(b, QStringLiteral("pw")));

    // Without limits the default cost applies: m is in KiB, so 65536 is 64 MiB, with t=2 passes.
    const QString interactive = hashPassword(QStringLiteral("pw"));
    EXPECT_TRUE(interactive.contains(QLatin1String("m=65536,t=2"))) << interactive.toStdString();
    EXPECT_TRUE(verifyPassword(interactive, QStringLiteral("pw")));
}

TEST(PasswordHash, OnlyArgon2idHashStringsCountAsHashes)
{
    const QString real = hashPassword(QStringLiteral("pw"), kFast);
    QString damaged = real;
    // Cuts into the encoded hash at the end while the prefix and parameters stay intact, so
    // looking at the start alone would not catch it.
    damaged.chop(4);
    const struct {
        QString text;
        bool isHash;
    } cases[] = {
        {real, true},
        {QString(), false},
        {QStringLiteral("pw"), false},
        {QStringLiteral("$argon2id$"), false},
        {QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$garbage"), false},
        {damaged, false},
        {QString(real).replace(QLatin1String("$argon2id$"), QLatin1String("$argon2i$")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isPasswordHash(c.text), c.isHash);
        // A clear text stored by mistake never signs anyone in, not even with itself.
        if (!c.isHash) {
            EXPECT_FALSE(verifyPassword(c.text, c.text));
        }
    }
}

TEST(PasswordHash, StoredFormKeepsHashesAndHashesClearText)
{
    const QString hash = hashPassword(QStringLiteral("pw"), kFast);
    // Hashing a hash again would make the original password fail, so a stored value must pass
    // through unchanged.
    EXPECT_EQ(storedPasswordForm(hash).toStdString(), hash.toStdString());

    const QString stored = storedPasswordForm(QStringLiteral("pw"));
    EXPECT_TRUE(isPasswordHash(stored));
    // A fresh salt makes the exact string unpredictable, so the result is checked by verifying it.
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("pw")));
}

}  // namespace
}  // namespace korval
