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
// The texts of the mode chosen by gbExitRequest: in test mode what Yes does as the tick last
// worked it out (modUtils::CurrentStopOffer), never worked out here.
TerminationTexts Texts();
// Yes: in exit mode ends the program in order (does not return), keeping what is finished;
// in test mode the next tick does what the texts said Yes does as it was pressed, or asks
// again when that no longer holds (modUtils::AnswerStopRequest).
void Yes();
// No: the program goes on; in test mode the next tick takes the answer, and the test goes on; in
// exit mode a Stop given while the question was up is kept, and the next tick asks it.
void No();
// Whether the dialog stays on the screen, both buttons grey, while Yes ends the program
// (defined in each program library; Orvalis_MC takes it away first).
bool StaysUpWhileSessionEnds();
}  // namespace TerminationDialog
