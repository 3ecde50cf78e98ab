#pragma once
// The operator's file lists on the main window: data folders, data files, baselines
// and the plotting lists.
namespace modFileUtils {
// Fills the baseline list (creating the baseline folder when missing) and sets
// gsBaseLineFile; useRemembered selects the remembered baseline.
void RefreshBaselineComboList(bool useRemembered);
// Refreshes the baseline list, gsDataFolder, the data-file list, gsDataFileName and
// gsDataFilePath from the main window's folder and file choice.
void RefreshDataFileSelection();
}  // namespace modFileUtils
