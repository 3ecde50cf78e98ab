#pragma once
// The operator password is kept only as a salted PBKDF2-SHA256 hash:
// "pbkdf2$<iterations>$<salt, base64>$<hash, base64>".
#include <QByteArray>
#include <QString>

namespace PasswordHash {

constexpr int kIterations = 600000;
constexpr int kSaltBytes = 16;

// A new hash of the password with a fresh random salt; empty when no random
// salt could be had (the caller must then not store anything).
QString Hash(const QString& password);
// The same with a given salt and iteration count (fixtures and tests).
QString HashWithSalt(const QString& password, const QByteArray& salt, int iterations);

// True when the text is a well-formed hash as Hash writes it.
bool IsHash(const QString& text);

// True when entry is the password that stored stands for. A stored text that is
// not a hash is a password from an older file, compared as it is. Both compare
// in constant time.
bool Verify(const QString& entry, const QString& stored);

}  // namespace PasswordHash
