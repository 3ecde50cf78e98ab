#pragma once
// Where the program keeps its files, how data-file and folder names are checked
// and turned into paths, and the moves of the stock files an installation leaves.
// Folder globals (gsAppPath, gsCommonDataPath, gsDataFolder, gsLogPath, gsHelpFile)
// live in core/globals.h; each folder path ends in "/".
#include <QString>

#include "core/utils.h"

// The baseline name last taken from the main window's baseline list.
extern QString gsBaseLineInUse;

namespace modFileUtils {

// Sets the folder globals from the data root and the program folder. Creates nothing.
// Throws OrvalisError 513 when the data root cannot be found.
void SetFolderPaths();
// The common data root (no trailing "/"); folder 35 is the only one the program asks
// for. Throws OrvalisError 513 ("The folder path could not be detected") when the
// folder does not exist.
QString SpecialFolder(int folder);

// The instrument serial number as file and folder names carry it ("" for 0).
QString SerialText();

// Checks gsDataFileName: cuts it at ".", "_TIM" or "_ZEVOD", strips illegal
// characters and sets gsDataFileName and gsDataFilePath. Warns and returns false
// when the name cannot be used.
bool okDataFileName();
// Trims the name and removes illegal characters (the 29 of the file system of old,
// and control characters). False, with the "Illegal Name" warning, when nothing
// legal remains.
bool StripIllegalChars(QString& name);
// What the filter above leaves of a name, without a word to the operator ("" when
// nothing legal remains).
QString LegalName(const QString& name);
// "_ZEVOD.txt" for a baseline test, else "_TIM.txt".
QString DataFileSuffix();
// Makes sure the data folder exists (creating it when missing) and lies inside the
// data root; warns and returns false otherwise. A caller that can only end the program without it
// names that end's reason: the end is begun (BeginFatalEnd) before the warning.
bool okDataDirectory(const QString& folderPath, const QString& failureEndsProgramAs = QString());

// The data root: every data folder and the baseline folder lie below it.
QString DataRootFolder();
// gsCommonDataPath + "Data/ZOV Baseline" + serial (no trailing "/").
QString BaselineFolder();
// The baseline file of the name; an empty name is taken from the main window's
// baseline list (and remembered in gsBaseLineInUse). "*" gives the search pattern.
QString BaselineFilePath(QString& name);
// The surface-evaluation file: ".dat" for the data file, else ".txt".
QString SurfaceEvalFilePath(bool dataFile);

// A name that may become one component of a path: no separators, no control
// characters, no "..". Text from the operator or from files passes through here.
QString PlainName(const QString& text);
// True when path, made absolute and cleaned, lies inside root (or is root itself).
bool PathInside(const QString& path, const QString& root);

// An ordinary (not hidden) file exists; the file name may hold the wildcards * and ?.
inline bool IsFile(const QString& path) { return modUtils::IsFile(path); }
// Size in bytes, 0 when the file is absent or unreadable.
qint64 FileSize(const QString& path);

// Start-up moves of the stock files into their working folders; a failure tells the
// operator and ends the program (the stock file stays and is tried again next start).
void CopyBaseLineFile();
void CopySurfaceEvalFiles();
void CopyCalibrationFiles();

}  // namespace modFileUtils
