#include "core/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "core/file_lists.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

QString gsBaseLineInUse;

static void ResetFolderGlobals() { gsBaseLineInUse.clear(); }
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] static const bool kStartValues = RegisterGlobals(&ResetFolderGlobals);

namespace modFileUtils {

namespace {

constexpr int kCommonAppData = 35;
// The longest name of one path component the file systems take, in bytes of UTF-8.
constexpr qsizetype kMaxNameBytes = 255;

const QString kIllegalChars = QStringLiteral("!@#$%^&*()+|~;:<>,.{}[]?/='\"\\");

bool IsIllegal(QChar c) { return kIllegalChars.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F; }

// Blanks only, as the old Trim did; tabs and other controls are illegal characters.
QString TrimBlanks(const QString& s) {
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == ' ') ++first;
    while (last > first && s[last - 1] == ' ') --last;
    return s.mid(first, last - first);
}

void WarnIllegalName() {
    MsgBox("ERROR: File or folder name contains all illegal characters.", Vb::vbExclamation, "Illegal Name");
}

// Moves one stock file into the folder (created when missing, the data root with it on
// a fresh machine), replacing a file of the same name; throws on failure so that the
// caller ends the program.
void MoveStockFile(const QString& source, const QString& targetFolder) {
    if (!QFileInfo(source).isFile()) return;
    if (!QFileInfo(targetFolder).isDir() && !QDir().mkpath(targetFolder))
        throw OrvalisError(kErrPathNotFound, "Path not found: " + targetFolder);
    const QString target = targetFolder + "/" + QFileInfo(source).fileName();
    const QString refusal = TextFile::Refusal(target, TextFile::Use::Write);
    if (!refusal.isEmpty())
        throw OrvalisError(kErrPathFileAccess, "Cannot replace " + target + " (" + refusal + ")");
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw OrvalisError(kErrPermissionDenied, "Permission denied: " + target);
    if (!QFile::copy(source, target)) throw OrvalisError(kErrDeviceIO, "Could not copy " + source);
    if (!QFile::remove(source)) throw OrvalisError(kErrPermissionDenied, "Permission denied: " + source);
}

template <typename Moves>
void RunStockMove(const char* procedure, Moves moves) {
    try {
        moves();
    } catch (const OrvalisError& e) {
        EndProgramWithMessage(QString("Error in ") + procedure + ": " + e.Description(), Vb::vbOKOnly);
    }
}

}  // namespace

QString SpecialFolder(int folder) {
    const QString path = folder == kCommonAppData ? Paths::DataRoot() : QString();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        throw OrvalisError(kErrFolderNotFound, "The folder path could not be detected");
    return path;
}

void SetFolderPaths() {
    gsAppPath = Paths::WithSlash(Paths::AppDir());
    gsCommonDataPath = Paths::WithSlash(SpecialFolder(kCommonAppData));
    gsDataFolder = gsCommonDataPath + "Data/";
    gsLogPath = gsCommonDataPath + "LogFiles/";
    // Our own HTML help pages take the place of the compiled help file.
    gsHelpFile = gsAppPath + "help/Orvalis.html";
}

QString SerialText() { return Vb::Format(SysParamNum(kSp_SerialNumber), "#"); }

QString LegalName(const QString& name) {
    QString legal;
    legal.reserve(name.size());
    for (QChar c : name)
        if (!IsIllegal(c)) legal += c;
    return TrimBlanks(legal);
}

bool StripIllegalChars(QString& name) {
    const QString legal = LegalName(name);
    const QString trimmed = TrimBlanks(name);
    if (legal.isEmpty() && !trimmed.isEmpty()) {
        WarnIllegalName();
        name = trimmed.right(1);  // the filter's last character, as removing one at a time leaves it
        return false;
    }
    name = legal;
    return true;
}

QString DataFileSuffix() { return gbBaseLineTest ? "_ZEVOD.txt" : "_TIM.txt"; }

QString DataRootFolder() { return gsCommonDataPath + "Data"; }

QString BaselineFolder() { return DataRootFolder() + "/ZOV Baseline" + SerialText(); }

QString BaselineFilePath(QString& name) {
    if (name.isEmpty()) {
        name = PlainName(frmMainSvc().Text(MainCtl::BaseLineCombo));
        gsBaseLineInUse = name;
    }
    const QString plain = name == "*" ? name : PlainName(name);
    return BaselineFolder() + "/" + plain + "_ZEVOD.txt";
}

QString SurfaceEvalFilePath(bool dataFile) {
    return BaselineFolder() + "/SurfaceEvalTests" + (dataFile ? ".dat" : ".txt");
}

bool okDataFileName() {
    if (TrimBlanks(gsDataFileName).isEmpty()) {
        MsgBox("Empty data file", Vb::vbExclamation);
        return false;
    }
    QString work = gsDataFileName;
    for (const char* marker : {".", "_TIM", "_ZEVOD"}) {
        const qsizetype at = work.indexOf(QLatin1String(marker));
        if (at == 0) {
            MsgBox("Bad file name: " + work, Vb::vbExclamation);
            return false;
        }
        if (at > 0) work.truncate(at);
    }
    if (!StripIllegalChars(work)) return false;
    // A name cut down to nothing (" .txt") would name the bare suffix.
    if (work.isEmpty()) {
        MsgBox("Bad file name: " + gsDataFileName, Vb::vbExclamation);
        return false;
    }
    gsDataFileName = work;

    // The old baseline of the same name stays until the new test saves its first
    // result, so an aborted baseline test loses nothing.
    QString path;
    if (gbBaseLineTest) {
        path = BaselineFilePath(gsDataFileName);
    } else if (gbSurfaceTest) {
        path = SurfaceEvalFilePath(false);
    } else {
        path = gsDataFolder + gsDataFileName + DataFileSuffix();
    }
    // A name the file system cannot hold would fail only when the test writes its data.
    if (!PathInside(path, DataRootFolder()) ||
        QFile::encodeName(QFileInfo(path).fileName()).size() > kMaxNameBytes) {
        WarnIllegalName();
        return false;
    }
    gsDataFilePath = path;
    return true;
}

bool okDataDirectory(const QString& folderPath, const QString& failureEndsProgramAs) {
    // A caller that cannot go on without the folder has its end begun before the warning shows.
    const auto refused = [&failureEndsProgramAs](const std::function<void()>& warn) {
        if (!failureEndsProgramAs.isEmpty()) BeginFatalEnd(1, failureEndsProgramAs);
        warn();
        return false;
    };
    const QString listed = frmMainSvc().Text(MainCtl::DataFolderCombo);
    // A folder entry the filter would change, or a path that leaves the data root, is refused.
    if (LegalName(listed) != TrimBlanks(listed) || !PathInside(folderPath, DataRootFolder()))
        return refused(&WarnIllegalName);
    if (QFileInfo(folderPath).isDir()) return true;
    // The data root itself may be missing on a fresh machine; it lies inside the
    // common data folder, so it is made along with the folder.
    if (!QDir().mkpath(folderPath))
        return refused([&folderPath] {
            MsgBox("Could not create data directory: " + folderPath, Vb::vbExclamation,
                   "Folder Creation Error");
        });
    RefreshDataFolderComboList(MainCtl::DataFolderCombo);
    return true;
}

QString PlainName(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
        out += c;
    }
    while (out.contains(QLatin1String(".."))) out.replace(QLatin1String(".."), QLatin1String("."));
    if (out == ".") out.clear();
    return out;
}

bool PathInside(const QString& path, const QString& root) {
    if (path.isEmpty() || root.isEmpty()) return false;
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    return p == r || p.startsWith(r.endsWith('/') ? r : r + '/');
}

qint64 FileSize(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

void CopyBaseLineFile() {
    RunStockMove("CopyBaseLineFile", [] {
        MoveStockFile(gsCommonDataPath + "StockBaseline_ZEVOD.txt", BaselineFolder());
        MoveStockFile(gsCommonDataPath + "StockBaseline_CHK.txt", BaselineFolder());
    });
}

void CopySurfaceEvalFiles() {
    RunStockMove("CopySurfaceEvalFiles", [] {
        MoveStockFile(gsCommonDataPath + "SurfaceEvalTests.txt", BaselineFolder());
        MoveStockFile(gsCommonDataPath + "SurfaceEvalTests.dat", BaselineFolder());
    });
}

void CopyCalibrationFiles() {
    RunStockMove("CopyCalibrationFiles", [] {
        const QString target = gsCommonDataPath + "Calib-" + SerialText();
        if (!QFileInfo(target).isDir() && !QDir().mkdir(target))
            throw OrvalisError(kErrPathNotFound, "Path not found: " + target);
        for (const char* pattern : {"Cal_*.txt", "Press*.txt"})
            for (const QString& file : TextFile::ListNoCase(gsCommonDataPath, pattern))
                MoveStockFile(file, target);
    });
}

}  // namespace modFileUtils
