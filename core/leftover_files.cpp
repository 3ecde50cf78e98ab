#include "core/leftover_files.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/live_update.h"
#include "core/logs.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "platform/partial_file_name.h"

namespace modFileUtils {

namespace {

// The files rewritten through a temporary file beside them, by their path below the data
// root (the parameter file and its backups are found without regard to case). Files with
// names of the operator's, in the data folders, are left out.
QRegularExpression RewrittenFiles() {
    const QString stem = QRegularExpression::escape(SysFileStem());
    const QStringList files = {
        QRegularExpression::escape(modIO::kSettingsFileName),
        "(?i:" + stem + "\\.dat)",
        "(?i:" + stem + "[0-9]*\\.bak)",
        QStringLiteral("Psykra/Psykra_Offsets\\.ini"),
        QStringLiteral("LogFiles/HobbsMeter [0-9]*\\.dat"),
        QStringLiteral("Calib-[0-9]*/PressRegCal\\.txt"),
        "LiveUpdate/" + QRegularExpression::escape(modLiveUpdate::kVersionPageName),
        QStringLiteral("LiveUpdate/Orvalis[0-9]*\\.zip(?:\\.sig)?"),
        QStringLiteral("RuderOz/RuderOz_[0-9]{8}\\.zip"),
        // A baseline and its check file, written under their partial name until the last point
        // is saved (data/baseline_file.h), and that name's own rewrites.
        "Data/ZOV Baseline[^/]*/[^/]+_(?:ZEVOD|CHK)\\.txt(?:" +
            QRegularExpression::escape(kPartialFileInfix) +
            QStringLiteral("[A-Za-z0-9]{%1})?").arg(kPartialFileSuffixLength),
    };
    return QRegularExpression(QRegularExpression::anchoredPattern("(?:" + files.join(")|(?:") + ")"));
}

// The kind of the entry itself, a link not followed.
bool Is(const QString& path, mode_t kind) {
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

QStringList RemoveLeftoverTempFiles(const QString& root) {
    static const QRegularExpression temporary(
        QRegularExpression::anchoredPattern("(.+)" + QRegularExpression::escape(kPartialFileInfix) +
                                            QStringLiteral("[A-Za-z0-9]{%1}").arg(kPartialFileSuffixLength)));
    const QRegularExpression rewritten = RewrittenFiles();
    const QDir top(root);
    // The root and its own folders (no link to a folder elsewhere): where those files lie.
    QStringList folders{QString()};
    for (const QString& name : top.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (Is(top.filePath(name), S_IFDIR)) folders << name + '/';
    // The baseline folders inside the data folder.
    const QDir data(top.filePath(QStringLiteral("Data")));
    if (Is(data.path(), S_IFDIR))
        for (const QString& name :
             data.entryList({QStringLiteral("ZOV Baseline*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (Is(data.filePath(name), S_IFDIR)) folders << "Data/" + name + '/';
    QStringList removed;
    for (const QString& folder : folders) {
        for (const QString& name :
             QDir(top.filePath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QRegularExpressionMatch match = temporary.match(name);
            if (!match.hasMatch() || !rewritten.match(folder + match.captured(1)).hasMatch()) continue;
            const QString path = top.filePath(folder + name);
            if (!Is(path, S_IFREG) || !QFile::remove(path)) continue;
            removed << folder + name;
            ErrorLogIfWritable("Removed a leftover temporary file: " + folder + name);
        }
    }
    return removed;
}

}  // namespace modFileUtils
