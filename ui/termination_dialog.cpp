#include "ui/termination_dialog.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "platform/global_state.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"

namespace TerminationDialog {

namespace {

// What the dialog said Yes does to the result, as it was last activated in test mode.
bool gShownSaves;
void ResetShownSaves() { gShownSaves = false; }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetShownSaves);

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
    // A repeating test waiting for its next loop has saved its result already.
    gShownSaves = modUtils::StopSavesResult();
    if (gShownSaves) {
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
    Unloaded();
    modUtils::AnswerStopRequest(true, gShownSaves);
}

void No() {
    Unloaded();
    if (!gbExitRequest) return modUtils::AnswerStopRequest(false, false);
    gbStopRequest = false;
    gbExitRequest = false;
}

}  // namespace TerminationDialog
