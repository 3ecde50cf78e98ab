#pragma once
#include <QString>

// The termination dialog "frmTerminateTest": it confirms the end of a test (test
// mode, shown by the state machine on a stop request) or of the program (exit
// mode, the window was asked to close). The form shows these texts and passes
// its two buttons on.
struct TerminationTexts {
    QString caption;
    QString query;         // LabelQuery
    QString saveOrNot[2];  // lblSaveOrNot(0), lblSaveOrNot(1)
};

namespace TerminationDialog {
// The texts for the mode chosen by gbExitRequest when the dialog is activated.
TerminationTexts Activate();
// Yes: in exit mode ends the program in order (does not return); in test mode the next tick
// finishes (5) or aborts (-5) the test as the texts last activated said
// (modUtils::AnswerStopRequest).
void Yes();
// No: the program goes on; in test mode the next tick takes the answer, and the test goes on.
void No();
// Whether the dialog stays on the screen, both buttons grey, while Yes ends the program
// (defined in each program library; Orvalis_MC takes it away first).
bool StaysUpWhileSessionEnds();
}  // namespace TerminationDialog
