/*
 * Turns an operator password into a self-describing text and checks entries against it. Hash draws
 * a random salt, and HashWithSalt runs PBKDF2-SHA256 and joins the prefix, iteration count, base64
 * salt and base64 hash with "$". Verify parses a stored text back through Split and derives again
 * with the stored salt and count. A stored text that does not parse is compared as a plain
 * password.
 */
#include "core/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>

namespace PasswordHash {

namespace {

constexpr int kHashBytes = 32;
// A file could carry any count; one this high would stall the program at the check.
constexpr int kMaxIterations = 10000000;
const QLatin1String kPrefix("pbkdf2$");

QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data()));
    // PKCS5_PBKDF2_HMAC returns 1 on success; any other result gives an empty array, which
    // HashWithSalt and Verify both treat as failure.
    return ok == 1 ? out : QByteArray();
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Different lengths give false at once; equal lengths go to CRYPTO_memcmp, whose running time
    // does not depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

struct Parts {
    int iterations = 0;
    QByteArray salt, hash;
};

bool Split(const QString& text, Parts& parts) {
    if (!text.startsWith(kPrefix)) return false;
    const QStringList fields = text.mid(kPrefix.size()).split('$');
    if (fields.size() != 3) return false;
    bool ok = false;
    parts.iterations = fields[0].toInt(&ok);
    // A count of 0, a negative count or one above ten million rejects the text, so Verify then
    // falls back to comparing the whole text as a plain password.
    if (!ok || parts.iterations < 1 || parts.iterations > kMaxIterations) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(fields[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(fields[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any base64 error, a salt under 8 bytes or a hash that is not exactly 32 bytes rejects the
    // text. A Hash result with its 16-byte salt carries 24 base64 characters of salt and 44 of
    // hash.
    if (!salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() != kHashBytes) return false;
    parts.salt = salt.decoded;
    parts.hash = hash.decoded;
    return true;
}

}  // namespace

QString HashWithSalt(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray hash = Derive(password.toUtf8(), salt, iterations);
    if (hash.isEmpty()) return QString();
    return kPrefix + QString::number(iterations) + '$' + QString::fromLatin1(salt.toBase64()) + '$' +
           QString::fromLatin1(hash.toBase64());
}

QString Hash(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) return QString();
    return HashWithSalt(password, salt, kIterations);
}

bool IsHash(const QString& text) {
    Parts parts;
    return Split(text, parts);
}

bool Verify(const QString& entry, const QString& stored) {
    Parts parts;
    if (!Split(stored, parts)) return SameBytes(entry.toUtf8(), stored.toUtf8());
    const QByteArray hash = Derive(entry.toUtf8(), parts.salt, parts.iterations);
    return !hash.isEmpty() && SameBytes(hash, parts.hash);
}

}  // namespace PasswordHash
