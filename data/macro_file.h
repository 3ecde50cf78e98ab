#pragma once
// Macro tests: after every saved test its parameters and results are stored as one
// section, named after the data file, of the data folder's macro file ("MacroTest_Eng.dat"
// or "MacroTest_Met.dat" by the unit system). A macro test reads a section back and runs
// with its settings. Between uses the file is read-only.
#include <QString>
#include <QStringList>
#include <array>

namespace modFileUtils {

// gsDataFolder + the current units' macro file name.
QString GetMacroFileName();

// The keys of a section in file order with their gMacroParams slots.
struct MacroKey {
    const char* key;
    int slot;
    bool text;  // read as text; otherwise as the leading number
};
const std::array<MacroKey, 15>& MacroKeys();

// bRead: section gsDataFileName's "FileLock" into gMacroParams slot 14; else slot 14
// written as that key (full operation only). True on success; failures are reported.
bool ReadWriteMacroFileLock(bool bRead);

// bRead: reads section gsDataFileName into gMacroParams and, unless bQuiet, applies it to
// the station. Not bRead: stores the finished test as that section, unless an exclusion
// applies (logged). True on success or when nothing was to be stored.
bool ReadWriteMacroFile(bool bRead, bool bQuiet);

// bSave: captures the finished test into gMacroParams; otherwise applies gMacroParams to
// the system parameters and the main window. False (after its message) when it could not.
bool SetMacroParams(bool bSave);

// Splits a pressure-batch macro's lists into the batch values and the parent results.
void ParseMacroLists();

// gMacroListing := the section names of the current units' macro file, sorted without
// regard to case (names equal but for case keep their file order).
void MakeMacroListing();

// The ten lines of the macro information window for gMacroParams.
QStringList MacroInfoLines();

// The macro information window on each activation: refused (after its message) on a
// partial sample area; otherwise section gsDataFileName read quietly and described.
struct MacroInfoView {
    bool shown = false;
    bool lockEnabled = false;  // locking is for full operation
    bool read = false;         // false: the window keeps what it showed
    QString label, text, lockCaption;
};
MacroInfoView MacroInfoActivate();
// The Lock/Unlock button with its caption; True when the lock was written (the window is
// then activated again).
bool MacroInfoLockClick(const QString& caption);

void ResetMacroFileGlobals();  // tests

}  // namespace modFileUtils
