#include "core/remote_stores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

#include "core/folders.h"
#include "core/logs.h"
#include "core/settings_file.h"
#include "platform/text_file.h"

namespace modIO {

namespace {

constexpr int kStores = int(std::tuple_size_v<decltype(gsRemoteStore)>);

// One error-log line; the first store has nothing after "j=", as the log always had.
void LogFailure(const QString& why, int j) {
    modFileUtils::ErrorLog("Error: " + why + " j=" + (j == 0 ? QString() : QString::number(j)) +
                           " in WriteRemoteDataFile.");
}

// Copies bytes to one store. The copy goes through a temporary file and a rename, so
// a failed copy leaves the store's earlier copy as it was.
bool CopyToStore(const QString& store, const QString& belowRoot, const QString& firstLevel,
                 const QByteArray& bytes, QString& why) {
    if (!firstLevel.isEmpty() && !QFileInfo(store + firstLevel).isDir() && !QDir(store).mkdir(firstLevel)) {
        why = "Path not found: " + store + firstLevel;
        return false;
    }
    const QString target = store + belowRoot;
    // The path below the root is checked already; this keeps a store's copy in the store
    // whatever the store text holds.
    if (!modFileUtils::PathInside(target, store)) {
        why = "Path outside the store: " + target;
        return false;
    }
    return TextFile::RewriteBytes(target, bytes, &why);
}

}  // namespace

void WriteRemoteDataFile(const QString& sourcePath) {
    bool anyStore = false;
    for (const QString& store : gsRemoteStore) anyStore = anyStore || !store.isEmpty();
    if (!anyStore) return;

    // The file's path below the data root, with "/" between its parts; a file outside
    // the root (or the root itself) is never copied.
    const QString root = modFileUtils::DataRootFolder();
    QString belowRoot;
    QString why;
    if (modFileUtils::PathInside(sourcePath, root))
        belowRoot = QDir(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
                        .relativeFilePath(QDir::cleanPath(QFileInfo(sourcePath).absoluteFilePath()));
    if (belowRoot.isEmpty() || belowRoot == "." || belowRoot.startsWith("..")) {
        why = "File not below the data root: " + sourcePath;
        belowRoot.clear();
    }
    const qsizetype slash = belowRoot.indexOf('/');
    const QString firstLevel = slash < 0 ? QString() : belowRoot.left(slash);

    QByteArray bytes;
    bool readable = false;
    if (!belowRoot.isEmpty()) {
        QFile file;
        readable = TextFile::OpenChecked(file, sourcePath, TextFile::Use::Read, &why);
        if (readable) {
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                why = file.errorString();
                readable = false;
            }
        }
    }

    for (int j = 0; j < kStores; ++j) {
        QString& store = gsRemoteStore[j];
        if (store.isEmpty()) continue;  // a cleared row does not end the list
        if (!store.endsWith('/')) store += '/';
        QString failure = why;
        if (!readable || !CopyToStore(store, belowRoot, firstLevel, bytes, failure)) LogFailure(failure, j);
    }
}

QString GetRemoteStore(int index) { return index >= 0 && index < kStores ? gsRemoteStore[index] : QString(); }

void SetRemoteStore(int index, const QString& folder) {
    if (index >= 0 && index < kStores) gsRemoteStore[index] = folder;
}

}  // namespace modIO
