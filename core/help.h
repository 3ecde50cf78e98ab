#pragma once
// Context help, the manuals viewer's list and the start-up test for a PDF reader.
// Help pages are HTML beside the program (gsHelpFile), one anchor per context
// number; documents open in the desktop's programs, never through a shell.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// A PDF reader was found at start-up; the manuals viewer works only with it.
extern bool gbPdfReader;

namespace modHelp {

// Help context numbers of the windows and buttons.
constexpr int kHelpMain = 10;
constexpr int kHelpRuderOz = 20;
constexpr int kHelpTestTab = 40;
constexpr int kHelpCalibrationTab = 50;
constexpr int kHelpPlottingTab = 60;
constexpr int kHelpPlottingSetupTab = 70;
constexpr int kHelpSetupTab = 80;
constexpr int kHelpMacroCompare = 170;
constexpr int kHelpThickness = 200;
constexpr int kHelpMoisture = 220;
constexpr int kHelpDemoMode = 240;
constexpr int kHelpRegionalSettings = 300;
constexpr int kHelpVideoMode = 310;
constexpr int kHelpWarnings = 320;
constexpr int kHelpPassword = 330;
constexpr int kHelpPdfReader = 340;
constexpr int kHelpSpreadsheet = 350;
constexpr int kHelpManuals = 360;
constexpr int kHelpDataStorage = 370;
constexpr int kHelpGaugeZeroing = 380;
constexpr int kHelpChiller = 390;
constexpr int kHelpTcCalibration = 400;
constexpr int kHelpAmbientSensor = 410;
constexpr int kHelpCompressionWizard = 420;
constexpr int kHelpTsampEstimator = 430;
constexpr int kHelpConverterWindow = 440;
constexpr int kHelpPressureRange = 450;
constexpr int kHelpTemperatureWait = 460;

// The help page of a context: gsHelpFile with the context's anchor.
QUrl HelpUrl(int context);
// Records the context in gHelpContext and opens the help page there. A missing help
// file, or no program to show it, is reported to the operator.
void ShowHelp(int context);

// Opens a URL in the desktop's program for it; false when nothing could be started.
// The forms library installs QDesktopServices; without an opener nothing opens.
using UrlOpener = std::function<bool(const QUrl& url)>;
void SetUrlOpener(UrlOpener opener);
bool OpenUrl(const QUrl& url);

// A PDF viewer is installed on this machine (one of the usual ones on PATH).
bool PdfReaderInstalled();

// The manuals folder's entries as the viewer lists them: every file name without
// its last four characters, sorted.
QStringList ManualEntries();
// The document of an entry: "App" and "Doc" entries are ".pdf", "Uti" entries ".xls";
// empty for any other entry.
QString ManualPath(const QString& entry);

}  // namespace modHelp
