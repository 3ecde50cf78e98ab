/*
 * Makes update archives and their signatures for tests. A throw-away Ed25519 key signs the archive
 * bytes, and its public half is exported as PEM for the update key file. Archives are written by
 * libzip into a temporary file and read back as bytes, with entry names kept as given and symbolic
 * links marked through Unix attributes.
 */
#include "tests/support/update_archive.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/test_env.h"

// Any OpenSSL failure leaves a Key holding null, which callers can test.
Key NewKey() {
    EVP_PKEY* key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1) key = nullptr;
    return Key(key, &EVP_PKEY_free);
}

QByteArray PublicPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The PEM text is copied out of the memory BIO before the BIO is freed with it.
    return QByteArray(data, int(size));
}

QByteArray Sign(EVP_PKEY* key, const QByteArray& data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signatures are 64 bytes. The one-shot DigestSign with no digest is how OpenSSL signs
    // with this key type, and left() trims to the size it reports.
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    return signature.left(qsizetype(size));
}

QByteArray BuildZip(const std::vector<Entry>& entries) {
    QTemporaryDir dir;
    // libzip writes to a path, so the archive is built inside a temporary folder and read back
    // before that folder is removed.
    const QByteArray path = QFile::encodeName(dir.filePath("built.zip"));
    int error = 0;
    zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const Entry& e : entries) {
        zip_int64_t index = -1;
        if (QByteArray(e.name).endsWith('/')) {
            index = zip_dir_add(zip, e.name, ZIP_FL_ENC_UTF_8);
        } else {
            // With freep 0, libzip neither copies nor frees the buffer, so each entry's bytes must
            // stay alive until zip_close, which the entries vector ensures.
            zip_source_t* source =
                zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
            index = zip_file_add(zip, e.name, source, ZIP_FL_ENC_UTF_8);
        }
        EXPECT_GE(index, 0) << e.name;
        // The top 16 bits of the external attributes hold the Unix mode: S_IFLNK|0777 makes the
        // entry a symbolic link whose target is its bytes.
        if (e.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    EXPECT_EQ(zip_close(zip), 0);
    return ReadBytes(QFile::decodeName(path));
}

QStringList FilesIn(const QString& dir) {
    // Includes hidden files but no folders, sorted by name.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
