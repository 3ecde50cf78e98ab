#pragma once
// The small procedures every part of the program calls: the error reporter, the
// waits, the numeric-entry guard, the screen check and size, the general message,
// file and folder tests, the day count and the spreadsheet-program test.
// They hold no state of their own (the screen seam aside).
#include <QString>
#include <functional>

class SerialPort;

namespace modUtils {

// ---- Error reporter -------------------------------------------------------------
// Mode 0: log, and show the whole report with the error icon; mode 1: log, and show
// the description alone with the warning icon; any other mode: log only.
constexpr short kReportShow = 0;
constexpr short kReportWarn = 1;
// Writes "Error in " + procedure + ": " + CR + description to the test log (record
// code 12) and shows it by mode. A report shown inside a tick that drives the heater would
// hold every check of the heater until answered: the heater is made safe and the running test
// (or heater calibration step) ended first.
void ReportError(short mode, const QString& procedure, const QString& description);
// The message of an error the program meets. Shown inside a tick that drives the heater it
// would hold every check of the heater until answered: the heater is made safe and the running
// test (or heater calibration step) ended first. ReportError shows its reports so.
int ErrorMsgBox(const QString& text, int style, const QString& title = QString());
// Mode 0 for a failure the test goes on heating after (a write that failed mid-test): logged
// at once and shown once no tick that drives the heater waits for it.
void ReportErrorAfterTick(const QString& procedure, const QString& description);
// What ends the running test or heater calibration step for a fault: an error reported inside
// a heated tick, or a board fault (the sequencer's, installed with it); none: nothing is
// running that could be ended.
void SetFaultEndsRunningTest(std::function<void()> endRunningTest);
const std::function<void()>& FaultEndsRunningTest();

// ---- Waits ------------------------------------------------------------------------
// Waits the given time (fractions allowed), letting window events in on every pass
// unless noEvents is set. Measured on the monotonic clock, so it ends on time
// across midnight and clock changes; 0 or less returns at once.
void Delay(float seconds, bool noEvents = false);
// Whole seconds from now to a deadline given as seconds of the day (it may exceed
// 86400). Rounded halves to even; more than 50000 s ahead counts as lying before
// midnight and more than 50000 s behind as lying after it. Positive while the
// deadline is ahead. An overflow is reported (mode 0) and gives 0.
int TimeLeft(int deadline);
// Waits at least the given number of whole seconds, letting window events in.
void WaitUntil(int seconds);
// The wait for a device's reply that is read once the wait is over: Delay's wait, events
// let in. On the sped-up simulated instrument, while the port has taken nothing in by
// then, it goes on until something comes or the wall time of a Deadline has passed.
void WaitForReply(float seconds, SerialPort& port);

// ---- Numeric entry guard ------------------------------------------------------------
// The entry's text and caret (characters left of it) after a change, and whether
// to beep. A text that is not a number (and is not just "." or "-") loses the
// character left of the caret and the caret moves one place left; with the caret at
// the start nothing can be taken back and only the beep is asked for.
struct NumericEntry {
    QString text;
    int caret = 0;
    bool beep = false;
};
NumericEntry CheckNumericEntry(const QString& text, int caret);

// ---- Screen ------------------------------------------------------------------------
// What the display reports, for ScreenWidth/ScreenHeight and the screen check. The
// forms layer installs a provider that asks the primary screen; without one the
// screen is 1920 x 1080 pixels at 15 twips per pixel (96 dpi).
struct ScreenMetrics {
    double widthPx = 1920;  // as the platform reports the screen
    double heightPx = 1080;
    double physicalWidthPx = 1920;  // the desktop's physical resolution
    double physicalHeightPx = 1080;
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
};
void SetScreenMetricsProvider(std::function<ScreenMetrics()> provider);  // empty: the default
// Screen width or height in twips; physical True takes the physical resolution.
float ScreenWidth(bool physical);
float ScreenHeight(bool physical);
// Start-up screen check: 900 pixels high or more passes; less shows
// "frmSystemVideoModeWarning" and then passes from 768 pixels up. Below that the program can
// only end: its end (kScreenTooSmall) is begun before the notice shows, so that an end request
// while the notice waits still ends as this failure; the caller ends the program.
inline constexpr char kScreenTooSmall[] = "Screen too small";
bool VideoModeOk();

// ---- Messages and forms -------------------------------------------------------------
// Shows "frmGeneralMessage" modally with args "message" and "title"; returns when
// the operator presses Continue.
void ShowGeneralMessage(const QString& message, const QString& title);
// The same message while a test goes on heating: shown once no tick that drives the heater
// waits for it (platform/windows_after_tick.h).
void ShowGeneralMessageAfterTick(const QString& message, const QString& title);
// Start-up test for a spreadsheet program (LibreOffice on this platform); when
// none is found "frmSystemExcelInstallPrompt" is shown modally.
void CheckExcelInstalled();

// Grey look of a disabled button: the forms layer applies these three values, in
// this order, to its button.
struct ButtonLook {
    bool enabled = true;
    int tintBrightness = 20;
    int captionColour = 0xFFFFFF;  // &HBBGGRR
};
ButtonLook ButtonLookFor(bool enabled);

// ---- Files and dates ------------------------------------------------------------------
// True when the path names an existing folder or file (not hidden). The last part
// may hold the wildcards * and ?, matched without regard to case. Never fails.
bool IsDirectory(const QString& path);
// True when the path names an existing ordinary file (not hidden, not a folder);
// wildcards as above. Never fails.
bool IsFile(const QString& path);
// Today minus the date in the text (mm/dd/yyyy, the regional short or long form,
// ISO; a time part rounds to the nearest day). 7000 for a text that is no date or a
// difference outside the 16-bit range.
short DaysSinceDate(const QString& date);
// True when the text is a date in one of the forms DaysSinceDate reads.
bool IsDate(const QString& text);

}  // namespace modUtils
