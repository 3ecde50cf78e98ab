#pragma once
// The operator's file lists on the main window: data folders, data files, baselines
// and the plotting lists. Listings are sorted by name without regard to case, so the
// lists come out the same on every file system.
#include <QString>
#include <optional>

#include "core/main_window_controls.h"

namespace modFileUtils {
// Fills the combo with the folders below the data root (not the baseline folders),
// keeping its text when that folder is still there.
void RefreshDataFolderComboList(MainCtl combo);
// Fills the baseline list (creating the baseline folder when missing) and sets
// gsBaseLineFile; useRemembered selects the remembered baseline.
void RefreshBaselineComboList(bool useRemembered);
// The baseline the refreshed list selects again if it holds it: the combo's text, or the
// remembered gsBaseLineFile when that text is empty or useRemembered is set. Each program
// library defines it (Orvalis_MC also takes "None" as no choice).
QString BaselineToRestore(const QString& comboText, bool useRemembered);
// Fills the combo with the data-file names of gsDataFolder that end in suffix (or,
// in macro mode, the stored macro tests).
void FillDataFileCombo(MainCtl combo, const QString& suffix);
// Refreshes the baseline list, gsDataFolder, the data-file list, gsDataFileName and
// gsDataFilePath from the main window's folder and file choice.
void RefreshDataFileSelection();
// Fills the list with the names of the folder's files that end in suffix; each item
// gets itemData when given.
void FillFileListBox(MainCtl list, const QString& folder, const QString& suffix,
                     std::optional<int> itemData = std::nullopt);
// The plotting setup tab's folder list, its file list and the transfer button.
void RefreshPlotFileList();
}  // namespace modFileUtils
