/*
 * Picks the program's data and shipped-file folders, each from its environment variable when set
 * and non-empty, else a fallback, and cleans every result with QDir::cleanPath; WithSlash then
 * adds the trailing "/" that cleaning drops.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Paths {

QString DataRoot() {
    const QString env = qEnvironmentVariable("ORVALIS_DATA_ROOT");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(base + "/Orvalis");
}

QString AppDir() {
    const QString env = qEnvironmentVariable("ORVALIS_APP_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    const QString installed = QStringLiteral(ORVALIS_INSTALL_SHARE);
    // The installed share folder is used only when it exists as a folder; otherwise the build's
    // program folder is returned without any check.
    if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    return QDir::cleanPath(QStringLiteral(ORVALIS_BUILD_APP_DIR));
}

QString WithSlash(const QString& dir) { return dir.endsWith('/') ? dir : dir + '/'; }

}  // namespace Paths
