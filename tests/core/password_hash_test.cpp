// The operator password kept as a salted PBKDF2-SHA256 hash.
#include "core/password_hash.h"

#include <gtest/gtest.h>

namespace {

// Checks the stored form of the operator password, written as pbkdf2$iterations$salt$hash with
// base64 salt and hash, and how Verify matches an entry against it. Hash draws a new salt on each
// call and uses PasswordHash::kIterations. HashWithSalt takes the salt and count from the caller,
// so a fixed vector can be compared byte for byte. Verify accepts either that hash form or an
// older plain password, and IsHash decides whether a stored string has the hash form.
TEST(PasswordHash, VerifiesOnlyTheExactPassword) {
    const QString stored = PasswordHash::Hash("Kelvin42");
    ASSERT_TRUE(PasswordHash::IsHash(stored));
    EXPECT_TRUE(stored.startsWith("pbkdf2$" + QString::number(PasswordHash::kIterations) + "$"));
    EXPECT_LT(stored.size(), 100);  // the parameter file returns at most 99 characters
    EXPECT_TRUE(PasswordHash::Verify("Kelvin42", stored));
    // Each wrong entry differs from the password in one way: letter case, a missing last
    // character, a trailing space, or nothing at all.
    for (const char* wrong : {"kelvin42", "Kelvin4", "Kelvin42 ", ""})
        EXPECT_FALSE(PasswordHash::Verify(wrong, stored));
    // A fresh salt each time.
    EXPECT_NE(PasswordHash::Hash("Kelvin42"), stored);
}

TEST(PasswordHash, KnownVector) {
    // Independently computed: PBKDF2-HMAC-SHA256("Kelvin42", bytes 1..16, 1000 rounds).
    const QByteArray salt = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(PasswordHash::HashWithSalt("Kelvin42", salt, 1000),
              "pbkdf2$1000$AQIDBAUGBwgJCgsMDQ4PEA==$9ZVKeram5OrGQYxdDx3XEFHp4IVK1kf/stE2FVEO4ko=");
}

// A stored value without the hash form is matched exactly, so both case and length count.
TEST(PasswordHash, OlderPlainPasswordIsComparedAsItIs) {
    EXPECT_TRUE(PasswordHash::Verify("abc", "abc"));
    EXPECT_FALSE(PasswordHash::Verify("ABC", "abc"));
    EXPECT_FALSE(PasswordHash::Verify("abcd", "abc"));
}

// Every byte counts, the last one too, and an empty password matches only an empty one.
TEST(PasswordHash, EveryCharacterOfEitherFormCounts) {
    const QString hashed =
        PasswordHash::HashWithSalt("Kelvin42", QByteArray::fromHex("0102030405060708"), 1000);
    const QString emptyHashed = PasswordHash::HashWithSalt("", QByteArray::fromHex("0102030405060708"), 1000);
    // The stored hash with its last byte changed: the right password no longer matches.
    QByteArray lastByteChanged = QByteArray::fromBase64(hashed.section('$', 3).toLatin1());
    lastByteChanged.back() = char(lastByteChanged.back() ^ 0x01);
    const QString tampered =
        hashed.section('$', 0, 2) + '$' + QString::fromLatin1(lastByteChanged.toBase64());
    ASSERT_TRUE(PasswordHash::IsHash(tampered));
    const struct {
        const char* what;
        QString entry, stored;
        bool matches;
    } cases[] = {
        {"hashed: the password", "Kelvin42", hashed, true},
        {"hashed: last character differs", "Kelvin43", hashed, false},
        {"hashed: last byte of the stored hash differs", "Kelvin42", tampered, false},
        {"hashed: empty entry, empty password", "", emptyHashed, true},
        {"hashed: empty entry, a password", "", hashed, false},
        {"hashed: an entry, empty password", "Kelvin42", emptyHashed, false},
        {"plain: the password", "Kelvin42", "Kelvin42", true},
        {"plain: last character differs", "Kelvin43", "Kelvin42", false},
        {"plain: empty entry, empty password", "", "", true},
        {"plain: empty entry, a password", "", "Kelvin42", false},
        {"plain: an entry, empty password", "K", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PasswordHash::Verify(c.entry, c.stored), c.matches) << c.what;
}

TEST(PasswordHash, MalformedHashesAreNotHashes) {
    const QString good = "pbkdf2$1000$AQIDBAUGBwgJCgsMDQ4PEA==$9ZVKeram5OrGQYxdDx3XEFHp4IVK1kf/stE2FVEO4ko=";
    ASSERT_TRUE(PasswordHash::IsHash(good));
    // Each bad string breaks one rule of the form: too few fields, an iteration count that is
    // zero, too large or not a number, a character outside base64 in the hash, a shortened hash, a
    // fifth field, or another scheme name.
    for (const QString& bad : {
             QString("pbkdf2$"),
             QString("pbkdf2$abc"),
             QString(good).replace("$1000$", "$0$"),
             QString(good).replace("$1000$", "$99999999$"),
             QString(good).replace("$1000$", "$x$"),
             QString(good).replace("9ZVK", "9Z%K"),
             QString(good).left(good.size() - 8) + "=",
             QString(good) + "$extra",
             "sha1" + good.mid(6),
         })
        EXPECT_FALSE(PasswordHash::IsHash(bad)) << bad.toStdString();
}

}  // namespace
