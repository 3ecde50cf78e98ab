#include "platform/program_end.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "platform/crash_signals.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

namespace {
std::function<void()> gSafeStateHook;
unsigned gSafeStatesEntered = 0;
std::function<void()> gCutShort;
bool gCuttingShort = false;
std::atomic<bool (*)()> gCrashSafeState{nullptr};
std::function<void(int, const QString&)> gEndHandler;
bool gEnteringSafeState = false;
// EndProgram has run the safe state on its way out.
bool gEndedInOrder = false;
// The at-exit net has run it.
bool gMadeSafeAtExit = false;
// The end a path that can only end the program has begun (BeginFatalEnd).
std::optional<ProgramEnded> gFatalEnd;
// The end has begun: nothing new starts.
bool gEndBegun = false;

void ResetFatalEnd() {
    gFatalEnd.reset();
    gEndBegun = false;
}
[[maybe_unused]] const bool kFatalEndStart = RegisterGlobals(&ResetFatalEnd);

// Work under way cut short (SetCutShortAtTheEnd); an end met inside it does not start it again.
void CutShortWorkUnderWay() {
    if (!gCutShort || gCuttingShort) return;
    gCuttingShort = true;
    try {
        gCutShort();
    } catch (...) {
    }
    gCuttingShort = false;
}

// The heater safe first, then the failure the end is for kept (an end that comes while the
// operator reads what follows still ends as that failure), work under way cut short, then what
// the operator has not read yet: a save or a step change under way holds back what it met, and
// nothing of it may go with the program.
void BeforeTheEnd(int code, const QString& reason) {
    gEndBegun = true;
    EnterSafeState();
    if (code != 0) KeepFatalEnd(code, reason);
    CutShortWorkUnderWay();
    ShowWindowsKeptBeforeTheEnd();
}

void SafeStateAtExit() {
    if (gEndedInOrder || !gSafeStateHook) return;
    // No window can show any more: whatever the safe state reports goes to stderr.
    SetPromptPort(nullptr);
    EnterSafeState();
    gMadeSafeAtExit = true;
    std::fputs("The program ended without its ordered end: the heater was put in its safe state.\n", stderr);
}

std::terminate_handler gEarlierTerminate;
QtMessageHandler gEarlierMessageHandler;

[[noreturn]] void SafeStateAtTerminate() {
    SafeStateAtExit();
    if (gEarlierTerminate) gEarlierTerminate();
    std::abort();
}

void SafeStateAtFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) SafeStateAtExit();
    if (gEarlierMessageHandler) gEarlierMessageHandler(type, context, text);
}
}  // namespace

void MakeSafeAtExit() {
    static const bool registered = [] {
        gEarlierTerminate = std::set_terminate(&SafeStateAtTerminate);
        gEarlierMessageHandler = qInstallMessageHandler(&SafeStateAtFatalMessage);
        CrashSignals::Install();
        return std::atexit(&SafeStateAtExit) == 0;
    }();
    (void)registered;
}

void SetSafeStateHook(std::function<void()> hook) { gSafeStateHook = std::move(hook); }
void SetCutShortAtTheEnd(std::function<void()> cutShort) { gCutShort = std::move(cutShort); }
void SetCrashSafeState(bool (*writes)()) { gCrashSafeState.store(writes); }
void SetEndHandler(std::function<void(int, const QString&)> handler) { gEndHandler = std::move(handler); }
void ResetEndHandler() { gEndHandler = nullptr; }

void EnterSafeState() {
    // A failure inside the hook that ends the program again must not recurse.
    if (!gSafeStateHook || gEnteringSafeState) return;
    gEnteringSafeState = true;
    ++gSafeStatesEntered;
    try {
        gSafeStateHook();
    } catch (...) {
    }
    gEnteringSafeState = false;
}

unsigned SafeStatesEntered() { return gSafeStatesEntered; }

CrashSafeState EnterSafeStateAtCrash() {
    if (gEndedInOrder || gMadeSafeAtExit) return CrashSafeState::kAlreadySafe;
    bool (*writes)() = gCrashSafeState.load();
    if (!writes) return CrashSafeState::kNoHook;
    return writes() ? CrashSafeState::kMade : CrashSafeState::kRefused;
}

void MarkEndBegun() {
    gEndBegun = true;
    CutShortWorkUnderWay();
}

bool EndBegun() { return gEndBegun; }

void KeepFatalEnd(int code, const QString& reason) {
    if (!gFatalEnd) gFatalEnd = ProgramEnded{code, reason};
}

void KeepEndFailure(const QString& reason) {
    if (!gFatalEnd || gFatalEnd->code == 0 || reason.isEmpty() ||
        gFatalEnd->reason.contains(reason, Qt::CaseInsensitive))
        return;
    gFatalEnd->reason += QStringLiteral("; ") + reason.left(1).toLower() + reason.mid(1);
}

void BeginFatalEnd(int code, const QString& reason) { BeforeTheEnd(code, reason); }

void ShowFatalMessage(const QString& text, int style, const QString& title) {
    BeginFatalEnd(1, text);
    MsgBox(text, style, title);
}

void EndProgramWithMessage(const QString& text, int style, const QString& title, int code) {
    BeginFatalEnd(code, text);
    MsgBox(text, style, title);
    EndProgram(code, text);
}

void EndProgram(int code, const QString& reason) {
    // The heater must never stay on because the program went away.
    BeforeTheEnd(code, reason);
    // An ordered end taken while a fatal message waited is still that failure's end.
    const ProgramEnded end = code == 0 && gFatalEnd ? *gFatalEnd : ProgramEnded{code, reason};
    // A failure's reason stays on stderr, whether or not a window said it.
    if (end.code != 0 && !end.reason.isEmpty()) {
        const QString name = QCoreApplication::applicationName();
        std::fprintf(stderr, "%s%s\n", qPrintable(name.isEmpty() ? name : name + ": "),
                     qPrintable(end.reason));
    }
    gEndedInOrder = true;
    if (gEndHandler) {
        gEndHandler(end.code, end.reason);
        // A handler that returns would let the caller run on; treat it as the test seam.
        throw end;
    }
    std::fflush(nullptr);
    std::exit(end.code);
}
