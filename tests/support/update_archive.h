#pragma once
// Update archives as the maker would publish them, made by the tests: a throw-away
// Ed25519 key pair, detached signatures, and zip archives built entry by entry with
// their names exactly as given.
#include <openssl/evp.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A fresh Ed25519 key pair (empty when OpenSSL could not make one).
Key NewKey();
// The key's public half as PEM, as the update key file holds it.
QByteArray PublicPem(EVP_PKEY* key);
// The detached signature of data.
QByteArray Sign(EVP_PKEY* key, const QByteArray& data);

struct Entry {
    const char* name;
    QByteArray bytes;
    bool link = false;  // a symbolic link to bytes
};
// A zip archive of the entries, written by libzip as given (no names cleaned), UTF-8.
// A name ending in "/" is a folder entry.
QByteArray BuildZip(const std::vector<Entry>& entries);

// An installer that leaves "ran.txt" in the folder it runs in.
inline const QByteArray kSetupScript = "#!/bin/sh\necho ran > ran.txt\n";

// The names of the files in dir, sorted.
QStringList FilesIn(const QString& dir);
