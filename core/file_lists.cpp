/*
 * Fills the main window's folder, baseline, data-file and plot-file lists from the data folders on
 * disk, through frmMainSvc. Each refresh reads the list's current text, clears the list, adds the
 * names found with their suffix cut off, and puts the old text back only under that list's own
 * rule. RefreshDataFileSelection also sets gsDataFolder, gsDataFileName and gsDataFilePath from
 * what the lists then show.
 */
#include "core/file_lists.h"

#include <QDir>
#include <QFileInfo>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace modFileUtils {
namespace {

const QString kDataSuffix = QStringLiteral("_TIM.txt");
const QString kBaselineSuffix = QStringLiteral("_ZEVOD.txt");

// Names of the ordinary, not hidden files of the folder that end in suffix, the suffix
// cut off (an empty suffix keeps the whole name).
QStringList NamesEndingIn(const QString& folder, const QString& suffix) {
    QStringList names;
    for (const QString& path : TextFile::ListNoCase(folder, "*" + suffix)) {
        const QFileInfo file(path);
        if (!file.isFile() || file.isHidden()) continue;
        const QString name = file.fileName();
        // The listing matches without regard to case; the suffix is cut as written.
        if (!name.endsWith(suffix)) continue;
        // With suffix "_TIM.txt", "Run1_TIM.txt" gives "Run1", while "run1_tim.TXT" is listed by
        // the search but skipped here.
        names << name.left(name.size() - suffix.size());
    }
    return names;
}

}  // namespace

void RefreshDataFolderComboList(MainCtl combo) {
    MainWindowServices& w = frmMainSvc();
    // The text is read before the list is cleared, and it is restored only if the same folder is
    // listed again.
    const QString remembered = w.Text(combo);
    w.ListClear(combo);
    QStringList added;
    QDir root(DataRootFolder());
    const QFileInfoList entries =
        root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // Folders whose names begin with "ZOV Baseline" are left out of this list.
        if (entry.fileName().left(12) == QLatin1String("ZOV Baseline")) continue;
        // The first unreadable folder is reported and ends the listing; i is the number of folders
        // already added before it.
        if (!entry.isReadable()) {
            modUtils::ReportError(
                modUtils::kReportShow, "RefreshDataFolderComboList",
                "FFile=" + gsCommonDataPath + "Data/" + entry.fileName() +
                    "    Check property-attributes of this folder.    i=" + Vb::Format(added.size(), "#"));
            break;
        }
        w.ListAddItem(combo, entry.fileName());
        added << entry.fileName();
    }
    if (added.contains(remembered)) w.SetText(combo, remembered);
}

void RefreshBaselineComboList(bool useRemembered) {
    MainWindowServices& w = frmMainSvc();
    const QString wanted = BaselineToRestore(w.Text(MainCtl::BaseLineCombo), useRemembered);
    w.ListClear(MainCtl::BaseLineCombo);
    // "None" is always the first entry, at index 0, and a missing baseline folder that cannot be
    // made ends the program.
    w.ListAddItem(MainCtl::BaseLineCombo, QStringLiteral("None"));
    const QString noFolder = QStringLiteral("Error: Baseline folder cannot be found or created.\r\n");
    if (!okDataDirectory(BaselineFolder(), noFolder))
        EndProgramWithMessage(noFolder, Vb::vbExclamation, QStringLiteral("Baseline Folder"));
    const QStringList names = NamesEndingIn(BaselineFolder(), kBaselineSuffix);
    for (const QString& name : names) w.ListAddItem(MainCtl::BaseLineCombo, name);
    w.SetListIndex(MainCtl::BaseLineCombo, 0);
    // A baseline is only ever the operator's choice ("None" among them): one not listed (gone, or
    // never chosen) is not made up for by taking another in its place.
    if (wanted != QLatin1String("None") && !names.contains(wanted)) return;
    w.SetText(MainCtl::BaseLineCombo, wanted);
    gsBaseLineFile = wanted;
}

void FillDataFileCombo(MainCtl combo, const QString& suffix) {
    MainWindowServices& w = frmMainSvc();
    const QString remembered = w.Text(combo);
    w.ListClear(combo);
    QStringList names;
    if (gbMacroSelect) {
        testDataSvc().MakeMacroListing();
        // The macro listing is read only up to its first empty name.
        for (const QString& name : gMacroListing) {
            if (name.isEmpty()) break;
            names << name;
        }
    } else {
        names = NamesEndingIn(gsDataFolder, suffix);
    }
    for (const QString& name : names) w.ListAddItem(combo, name);
    if (!names.isEmpty()) w.SetListIndex(combo, 0);
    // In full operation a newly typed name survives a refresh; in limited operation
    // only an existing file (or macro test) stays chosen.
    const bool keep = names.contains(remembered) || (!gbMacroSelect && gbFullOperation);
    if (keep) w.SetText(combo, remembered);
}

void RefreshDataFileSelection() {
    MainWindowServices& w = frmMainSvc();
    RefreshBaselineComboList(false);
    const QString folder = w.Text(MainCtl::DataFolderCombo);
    // A blank folder choice leaves gsDataFolder and the data-file values as they were.
    if (folder.trimmed().isEmpty()) return;
    gsDataFolder = gsCommonDataPath + "Data/" + PlainName(folder) + "/";
    RefreshBaselineComboList(false);
    // A baseline test lists every file in the folder, with the whole name, and the path gets no
    // suffix added.
    const QString suffix = gbBaseLineTest ? QString() : kDataSuffix;
    FillDataFileCombo(MainCtl::DataFileCombo, suffix);
    gsDataFileName = w.Text(MainCtl::DataFileCombo).trimmed();
    gsDataFilePath = gsDataFolder + gsDataFileName + suffix;
}

void FillFileListBox(MainCtl list, const QString& folder, const QString& suffix,
                     std::optional<int> itemData) {
    MainWindowServices& w = frmMainSvc();
    w.ListClear(list);
    // Each item gets itemData, or 0 when none is given, and the first item is selected when there
    // is any.
    for (const QString& name : NamesEndingIn(folder, suffix)) w.ListAddItem(list, name, itemData.value_or(0));
    if (w.ListCount(list) > 0) w.SetListIndex(list, 0);
}

void RefreshPlotFileList() {
    MainWindowServices& w = frmMainSvc();
    RefreshDataFolderComboList(MainCtl::cbDataFolder);
    const QString folder = w.Text(MainCtl::cbDataFolder);
    FillFileListBox(MainCtl::LstBoxDirFiles, gsCommonDataPath + "Data/" + PlainName(folder) + "/",
                    kDataSuffix, w.ListIndex(MainCtl::cbDataFolder));
    // The transfer button is enabled only while the list holds at least one file.
    w.SetEnabled(MainCtl::SonicClickXferRightBtn, w.ListCount(MainCtl::LstBoxDirFiles) > 0);
}

}  // namespace modFileUtils
