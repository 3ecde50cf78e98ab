/*
 * Supplies the texts and button actions of the termination dialog in two modes, chosen by
 * gbExitRequest. Texts reads the stop offer that modUtils::CurrentStopOffer holds, and
 * SayWhatYesDoes turns it into the lines under the question. Yes and No pass the answer on through
 * modUtils::AnswerStopRequest, except Yes in exit mode, which ends the session. Unloaded clears
 * gbTermDialogShown so that a later stop request shows the dialog again.
 */
#include "ui/termination_dialog.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"

namespace TerminationDialog {

namespace {

// The dialog is gone: the next stop request shows it again.
void Unloaded() { gbTermDialogShown = false; }

// What Yes does, in the dialog's words.
void SayWhatYesDoes(const modUtils::StopOffer& offer, TerminationTexts& texts) {
    using Offer = modUtils::StopOffer;
    // Lines that are not set stay empty: the second line is filled for save and abort only in a
    // batch, always for the end of a series, and never when nothing is left to stop.
    switch (offer.what) {
        case Offer::kSave:
            texts.saveOrNot[0] = QStringLiteral("(Test results will be saved to file)");
            if (offer.batch) texts.saveOrNot[1] = QStringLiteral("(Batch-tests will be continuted.)");
            break;
        case Offer::kAbort:
            texts.saveOrNot[0] = QStringLiteral("(Premature termination ... no data saved)");
            if (offer.batch) texts.saveOrNot[1] = QStringLiteral("(Ongoing batch-tests will be aborted.)");
            break;
        case Offer::kEndSeries:
            texts.saveOrNot[0] = QStringLiteral("(The results of the finished loops stay saved)");
            texts.saveOrNot[1] = QStringLiteral("(No further loop will be started.)");
            break;
        case Offer::kNothing:
            texts.saveOrNot[0] = QStringLiteral("(The test has ended: nothing is left to stop)");
            break;
    }
}

}  // namespace

TerminationTexts Texts() {
    if (gbExitRequest)
        return {QStringLiteral("Application-Exit Request"),
                QStringLiteral("Do you want to exit Orvalis?"),
                {QStringLiteral("(On-going tests will be aborted without data-save)"), QString()}};
    const modUtils::StopOffer offer = modUtils::CurrentStopOffer();
    TerminationTexts texts{
        QStringLiteral("Test-Termination Request"), QStringLiteral("Do you want to end this test?"), {}};
    SayWhatYesDoes(offer, texts);
    return texts;
}

void Yes() {
    if (gbExitRequest) {
        // A dialog that does not stay up is marked gone before the ordered end begins; one that
        // stays keeps its mark while the session ends.
        if (!StaysUpWhileSessionEnds()) Unloaded();
        modUtils::BeginOrderedEnd();
        // Demo mode has no test results to keep.
        if (!gbDemoMode) modUtils::EndTestKeepingWhatIsFinished(true);
        modUtils::TerminateSession();
    }
    // In test mode the dialog is marked gone before the Yes is handed to the next tick.
    Unloaded();
    modUtils::AnswerStopRequest(true);
}

void No() {
    Unloaded();
    // The test-mode No is passed on and nothing else changes.
    if (!gbExitRequest) return modUtils::AnswerStopRequest(false);
    // A Stop given while the exit question was up is kept: the next tick asks it.
    gbExitRequest = false;
}

}  // namespace TerminationDialog
