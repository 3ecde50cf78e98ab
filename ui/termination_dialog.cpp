#include "ui/termination_dialog.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"

namespace TerminationDialog {

namespace {

// A result is kept only from a running test that has converged and is not a baseline
// test. A repeating test waiting for its next loop has saved its result already.
bool SavesResult() { return gTestState != -2 && gConvergence <= gEquilibLimit[0] && !gbBaseLineTest; }

// The dialog is gone: the next stop request shows it again.
void Unloaded() { gbTermDialogShown = false; }

}  // namespace

TerminationTexts Activate() {
    if (gbExitRequest)
        return {QStringLiteral("Application-Exit Request"),
                QStringLiteral("Do you want to exit Orvalis?"),
                {QStringLiteral("(On-going tests will be aborted without data-save)"), QString()}};
    TerminationTexts texts{
        QStringLiteral("Test-Termination Request"), QStringLiteral("Do you want to end this test?"), {}};
    const bool batch = gbPressBatch || gbTempBatch;
    if (SavesResult()) {
        texts.saveOrNot[0] = QStringLiteral("(Test results will be saved to file)");
        if (batch) texts.saveOrNot[1] = QStringLiteral("(Batch-tests will be continuted.)");
    } else {
        texts.saveOrNot[0] = QStringLiteral("(Premature termination ... no data saved)");
        if (batch) texts.saveOrNot[1] = QStringLiteral("(Ongoing batch-tests will be aborted.)");
    }
    return texts;
}

void Yes() {
    if (gbExitRequest) {
        if (!StaysUpWhileSessionEnds()) Unloaded();
        if (!gbDemoMode) modUtils::TerminateTest(true);
        modUtils::TerminateSession();
    }
    // Neither a repeating nor a continuous test goes on.
    gbStopRequest = false;
    gLoopCount = 0;
    gContCount = 0;
    gbStartPending = false;
    gTestState = SavesResult() ? 5 : -5;
    Unloaded();
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("TerminateTestYes/No: "));
}

void No() {
    gbStopRequest = false;
    gbExitRequest = false;
    Unloaded();
}

}  // namespace TerminationDialog
