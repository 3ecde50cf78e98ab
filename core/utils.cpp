#include "core/utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QVariantMap>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "core/test_log.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/serial_port.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"

namespace modUtils {

namespace {

constexpr int kDateFailure = 7000;

std::function<ScreenMetrics()> gScreenProvider;

ScreenMetrics Screen() { return gScreenProvider ? gScreenProvider() : ScreenMetrics{}; }

// One pass of a wait that lets events in. The real clock's DoEvents returns at once
// when nothing is pending; a short sleep then keeps the wait from spinning a core.
void EventsPass(Clock& clock) {
    const qint64 before = clock.MonotonicMs();
    clock.DoEvents();
    if (clock.MonotonicMs() == before) std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void WaitMs(double wanted, bool events) {
    // Whole milliseconds, the clock's resolution: 0.4f asks for 400 ms, not 400.000006.
    if (!(wanted > 0.5) || !std::isfinite(wanted)) return;
    const qint64 ms = std::llround(std::min(wanted, 1e15));
    Clock& clock = AppClock();
    const qint64 start = clock.MonotonicMs();
    if (events) {
        clock.DoEventsUntil(start + ms);
        return;
    }
    while (clock.MonotonicMs() - start < ms) clock.PassTime();
}

// The path split into its folder and its last part ("" after a trailing separator).
// Paths built with "\" as of old are accepted.
std::pair<QString, QString> SplitPath(const QString& path) {
    QString p = path;
    p.replace('\\', '/');
    const int slash = p.lastIndexOf('/');
    if (slash < 0) return {".", p};
    return {slash == 0 ? "/" : p.left(slash), p.mid(slash + 1)};
}

// A listing of the path finds an entry: names compared without regard to case,
// wildcards * and ? in the last part, hidden and special files left out.
bool ListingFinds(const QString& path, bool folders) {
    if (path.isEmpty()) return false;
    const auto [dir, name] = SplitPath(path);
    if (name.isEmpty()) {
        // A folder path with its trailing separator lists the folder's own entries.
        return folders ? QFileInfo(dir).isDir() : ListingFinds(dir + "/*", false);
    }
    const QDir d(dir);
    if (!d.exists()) return false;
    QString pattern = name;
    pattern.replace('[', "[[]");  // brackets are plain characters in a file name
    const QDir::Filters filters = (folders ? QDir::Files | QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot;
    return !d.entryList({pattern}, filters).isEmpty();
}

// A date text as the run time read dates: the program's own mm/dd/yyyy first, then
// the regional forms, then ISO; a time may follow.
std::optional<QDateTime> ReadDateText(const QString& text) {
    const QString t = text.simplified();
    if (t.isEmpty()) return std::nullopt;
    const QLocale locale;  // the system's regional settings (unless a test sets others)
    const QStringList dateForms = {"M/d/yyyy",
                                   "M-d-yyyy",
                                   "M/d/yy",
                                   "M-d-yy",
                                   locale.dateFormat(QLocale::ShortFormat),
                                   locale.dateFormat(QLocale::LongFormat),
                                   "yyyy-M-d",
                                   "yyyy/M/d",
                                   "MMM d, yyyy",
                                   "MMMM d, yyyy",
                                   "d MMM yyyy"};
    const QStringList timeForms = {"", " H:mm:ss", " H:mm", " h:mm:ss AP", " h:mm AP"};
    for (const QString& dateForm : dateForms) {
        for (const QString& timeForm : timeForms) {
            const QString form = dateForm + timeForm;
            QDateTime when = QDateTime::fromString(t, form);
            if (!when.isValid()) when = locale.toDateTime(t, form);
            if (!when.isValid()) continue;
            // Two-digit years 00 to 29 are this century, as the run time read them.
            if (!form.contains("yyyy") && when.date().year() < 1930) when = when.addYears(100);
            return when;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {
std::function<void()> gEndRunningTest;

void ResetReportHook() { gEndRunningTest = nullptr; }
[[maybe_unused]] const bool kReportHookStart = RegisterGlobals(&ResetReportHook);

QString Report(const QString& procedure, const QString& description) {
    const QString report = "Error in " + procedure + ": " + QChar('\r') + description;
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, report);
    return report;
}
}  // namespace

void SetFaultEndsRunningTest(std::function<void()> endRunningTest) {
    gEndRunningTest = std::move(endRunningTest);
}

const std::function<void()>& FaultEndsRunningTest() { return gEndRunningTest; }

int ErrorMsgBox(const QString& text, int style, const QString& title) {
    if (WindowWouldHoldHeatedTick()) {
        EnterSafeState();
        try {
            if (gEndRunningTest) gEndRunningTest();
        } catch (const std::exception&) {
            // An output that failed on the way has been told; the heater is as safe as it can be.
        }
    }
    return MsgBox(text, style, title);
}

void ReportError(short mode, const QString& procedure, const QString& description) {
    const QString report = Report(procedure, description);
    if (mode == kReportShow)
        ErrorMsgBox(report, Vb::vbCritical | Vb::vbOKOnly);
    else if (mode == kReportWarn)
        ErrorMsgBox(description, Vb::vbExclamation | Vb::vbOKOnly);
}

void ReportErrorAfterTick(const QString& procedure, const QString& description) {
    MsgBoxAfterTick(Report(procedure, description), Vb::vbCritical | Vb::vbOKOnly);
}

namespace {
// A change to a window shown that failed after its tick is reported as an error met there.
[[maybe_unused]] const bool kShownWindowChangeReports =
    (SetShownWindowChangeFailed(
         [](const QString& what) { ReportErrorAfterTick(QStringLiteral("ChangeShownWindow"), what); }),
     true);
}  // namespace

void Delay(float seconds, bool noEvents) { WaitMs(double(seconds) * 1000.0, !noEvents); }

int TimeLeft(int deadline) {
    try {
        int r = Vb::CLng(double(deadline) - AppClock().SecondsOfDay());
        if (r > 50000) r -= 86400;
        if (r < -50000) r += 86400;
        return r;
    } catch (const OrvalisError& e) {
        ReportError(kReportShow, "modUtils.TimeLeft", e.Description());
        return 0;
    }
}

void WaitUntil(int seconds) { WaitMs(double(seconds) * 1000.0, true); }

void WaitForReply(float seconds, SerialPort& port) {
    const Deadline deadline(std::llround(double(seconds) * 1000.0));
    Delay(seconds);
    Clock& clock = AppClock();
    while (!deadline.Passed() && port.InBufferCount() == 0) EventsPass(clock);
}

NumericEntry CheckNumericEntry(const QString& text, int caret) {
    NumericEntry r{text, caret, false};
    if (text.isEmpty() || text == "." || text == "-" || Vb::IsNumeric(text)) return r;
    r.beep = true;
    caret = std::min<int>(caret, text.size());
    if (caret <= 0) return r;
    r.text = text.left(caret - 1) + text.mid(caret);
    r.caret = caret - 1;
    return r;
}

void SetScreenMetricsProvider(std::function<ScreenMetrics()> provider) {
    gScreenProvider = std::move(provider);
}

float ScreenWidth(bool physical) {
    const ScreenMetrics s = Screen();
    return float((physical ? s.physicalWidthPx : s.widthPx) * s.twipsPerPixelX);
}

float ScreenHeight(bool physical) {
    const ScreenMetrics s = Screen();
    return float((physical ? s.physicalHeightPx : s.heightPx) * s.twipsPerPixelY);
}

bool VideoModeOk() {
    const double pixels = ScreenHeight(true) / Screen().twipsPerPixelY;
    if (pixels >= 900) return true;
    const bool ok = pixels >= 768;
    if (!ok) BeginFatalEnd(1, kScreenTooSmall);
    prompt().ShowForm("frmSystemVideoModeWarning", {});
    return ok;
}

void ShowGeneralMessage(const QString& message, const QString& title) {
    prompt().ShowForm("frmGeneralMessage", {{"message", message}, {"title", title}});
}

void ShowGeneralMessageAfterTick(const QString& message, const QString& title) {
    ShowFormAfterTick("frmGeneralMessage", {{"message", message}, {"title", title}});
}

void CheckExcelInstalled() {
    for (const char* program : {"soffice", "libreoffice", "localc"})
        if (!QStandardPaths::findExecutable(program).isEmpty()) return;
    prompt().ShowForm("frmSystemExcelInstallPrompt", {});
}

ButtonLook ButtonLookFor(bool enabled) {
    return enabled ? ButtonLook{true, 20, 0xFFFFFF} : ButtonLook{false, 50, 0x808080};
}

bool IsDirectory(const QString& path) { return ListingFinds(path, true); }

bool IsFile(const QString& path) { return ListingFinds(path, false); }

bool IsDate(const QString& text) { return ReadDateText(text).has_value(); }

short DaysSinceDate(const QString& date) {
    const std::optional<QDateTime> when = ReadDateText(date);
    if (!when) return kDateFailure;
    QDate day = when->date();
    if (when->time().msecsSinceStartOfDay() >= 12 * 3600 * 1000) day = day.addDays(1);
    const qint64 days = day.daysTo(AppClock().Now().date());
    if (days < -32768 || days > 32767) return kDateFailure;
    return short(days);
}

}  // namespace modUtils
