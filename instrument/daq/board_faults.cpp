// A failure of the data-acquisition board or module, the same in both programs: the
// heater is safe and the running test has ended before the operator reads about it.
#include <exception>

#include "core/globals.h"
#include "core/logs.h"
#include "core/test_log.h"
#include "instrument/daq/das_calls.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"

namespace modDasCalls {

namespace {
std::function<void()> gEndRunningTest;
bool gReporting = false;  // a fault is being reported: one met meanwhile is only logged

void ResetBoardFaultGlobals() {
    gEndRunningTest = nullptr;
    gReporting = false;
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetBoardFaultGlobals);

struct Reporting {
    Reporting() { gReporting = true; }
    ~Reporting() { gReporting = false; }
};
}  // namespace

void SetBoardFaultHook(std::function<void()> endRunningTest) { gEndRunningTest = std::move(endRunningTest); }

void ReportBoardFault(const QString& message, int style, const QString& title, const QString& record) {
    EnterSafeState();
    const QString logged = record.isEmpty() ? message : record;
    if (gReporting) {
        if (!gsLogPath.isEmpty()) modFileUtils::ErrorLog(logged);
        return;
    }
    Reporting reporting;
    if (gEndRunningTest) {
        // Ending the test drives the outputs again: a board that keeps failing must not
        // keep the operator from being told.
        try {
            gEndRunningTest();
        } catch (const std::exception&) {
        }
    }
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, message);
    if (!gsLogPath.isEmpty()) modFileUtils::ErrorLog(logged);  // no log folder before start-up knows it
    MsgBox(message, style, title);
}

void EndOnBoardFault(const QString& message, int style, const QString& title, const QString& record) {
    ReportBoardFault(message, style, title, record);
    EndProgram(1, message);
}

}  // namespace modDasCalls
