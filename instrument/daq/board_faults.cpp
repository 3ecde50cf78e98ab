// A failure of the data-acquisition board or module, the same in both programs: the
// heater is safe and the running test has ended before the operator reads about it, and
// an output that refuses its writes stays a fault until it takes one again.
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/logs.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

namespace modDasCalls {

namespace {

struct RefusingOutput {
    QString name;
    bool told = false;  // the operator has read about it
    QString message;    // what they read
};

// A failure the program cannot run past, met while a running test is being ended for
// another: the program ends once that fault has been told.
struct DeferredEnd {
    QString message;
};

bool gReporting = false;   // a fault is being reported: one met meanwhile is only logged
bool gEndingTest = false;  // the running test is being ended for a fault
std::optional<QString> gDeferredEnd;
int gBoardCallDepth = 0;   // open BoardCall scopes
bool gToldInCall = false;  // a message was shown within the outermost scope
std::vector<RefusingOutput> gRefusing;

void ResetBoardFaultGlobals() {
    gReporting = false;
    gEndingTest = false;
    gDeferredEnd.reset();
    gBoardCallDepth = 0;
    gToldInCall = false;
    gRefusing.clear();
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetBoardFaultGlobals);

struct Reporting {
    Reporting() { gReporting = true; }
    ~Reporting() { gReporting = false; }
};

RefusingOutput& Refusing(const QString& output) {
    for (RefusingOutput& r : gRefusing)
        if (r.name == output) return r;
    gRefusing.push_back({output, false, QString()});
    return gRefusing.back();
}

// Ends a running test or calibration step (the caller holds Reporting).
void EndRunningTest() {
    const std::function<void()>& endRunningTest = modUtils::FaultEndsRunningTest();
    if (!endRunningTest) return;
    // Ending the test drives the outputs again: a board that keeps failing must not keep
    // the operator from being told.
    gEndingTest = true;
    try {
        endRunningTest();
    } catch (const DeferredEnd& end) {
        if (!gDeferredEnd) gDeferredEnd = end.message;
    } catch (const std::exception&) {
    }
    gEndingTest = false;
}

// Ends the program when a failure met while ending the test asked for it, once the operator
// has been told of the failure being reported.
void EndIfDeferred() {
    if (!gDeferredEnd) return;
    EndProgram(1, *std::exchange(gDeferredEnd, std::nullopt));
}

void LogRecord(const QString& record) {
    if (!gsLogPath.isEmpty()) modFileUtils::ErrorLog(record);  // no log folder before start-up knows it
}

}  // namespace

QString WithSwitchOffWarning(const QString& message) {
    if (!HeaterSwitchOffRefused()) return message;
    return message +
           QStringLiteral("\r\nThe heater could not be switched off: switch the Conduvant off now!");
}

namespace {
// When the message shows: now; kept to show once the tick has returned; or as the program's
// last (ShowFatalMessage).
enum class Shown { Now, AfterTick, BeforeTheEnd };

// The safe state, the running test ended, the records, then the message.
void Report(const QString& message, int style, const QString& title, const QString& record, Shown shown) {
    const bool afterTick = shown == Shown::AfterTick;
    EnterSafeState();
    // The program ends for it: an end that comes while the test is ended or the message waits
    // still ends as this failure.
    if (shown == Shown::BeforeTheEnd) KeepFatalEnd(1, message);
    const QString text = WithSwitchOffWarning(message);
    const QString logged = record.isEmpty() ? text : record;
    if (gReporting) {
        LogRecord(logged);
        return;
    }
    {
        Reporting reporting;
        EndRunningTest();
        if (!afterTick && !ClaimBoardMessage()) {
            // Met on the way of a failure already told in this call of the board: one
            // failure, one message.
            LogRecord(logged);
        } else {
            modFileUtils::TestLog(modFileUtils::kTl_Elapsed, text);
            LogRecord(logged);
            if (afterTick)
                AbortMsgBoxAfterTick(text, style, title);
            else if (shown == Shown::BeforeTheEnd)
                ShowFatalMessage(text, style, title);
            else
                MsgBox(text, style, title);
        }
    }
    EndIfDeferred();
}
}  // namespace

void ReportBoardFault(const QString& message, int style, const QString& title, const QString& record) {
    Report(message, style, title, record, Shown::Now);
}

void ReportBoardFaultAfterTick(const QString& message, int style, const QString& title) {
    Report(message, style, title, QString(), Shown::AfterTick);
}

void EndOnBoardFault(const QString& message, int style, const QString& title, const QString& record) {
    if (gEndingTest) {
        // The fault being reported is told first; then the program ends.
        EnterSafeState();
        KeepFatalEnd(1, message);
        LogRecord(record.isEmpty() ? message : record);
        throw DeferredEnd{message};
    }
    Report(message, style, title, record, Shown::BeforeTheEnd);
    EndProgram(1, message);
}

bool ClaimBoardMessage() {
    if (gBoardCallDepth == 0) return true;
    return !std::exchange(gToldInCall, true);
}

BoardCall::BoardCall() {
    if (gBoardCallDepth++ == 0) gToldInCall = false;
}
BoardCall::~BoardCall() { --gBoardCallDepth; }

void OutputRefused(const QString& output, const QString& message, int style, const QString& title) {
    RefusingOutput& refusing = Refusing(output);
    bool told = refusing.told;
    for (const RefusingOutput& other : gRefusing)
        if (other.told && other.message == message) told = true;  // the same failure of the board
    if (told) {
        // A lasting fault is told once; a test that meets it all the same still ends.
        EnterSafeState();
        if (!gReporting) {
            {
                Reporting reporting;
                EndRunningTest();
            }
            EndIfDeferred();
        }
        return;
    }
    refusing.told = true;
    refusing.message = message;
    ReportBoardFault(message, style, title);
}

QString AnalogOutputName(int channel) {
    return channel == 0 ? QStringLiteral("analog output 0 (heater drive)")
                        : QStringLiteral("analog output 1 (pressure regulator)");
}

void NoteOutputRefused(const QString& output) { Refusing(output); }

void NoteOutputsTold() {
    for (RefusingOutput& r : gRefusing) r.told = true;
}

void OutputAnswered(const QString& output) {
    std::erase_if(gRefusing, [&output](const RefusingOutput& r) { return r.name == output; });
}

QStringList RefusingOutputs() {
    QStringList names;
    for (const RefusingOutput& r : gRefusing) names.append(r.name);
    return names;
}

}  // namespace modDasCalls
