#pragma once
// The operator's answers kept for the tick. What a window asks while work runs (the Stop question,
// the gauge zeroing's warm-up, the thermocouple deviation list) is answered between the ticks, and
// the main window's close box clicked under a modal window waits for it to go: each answer is kept
// here as its window takes it, with what the window showed when it was given (the press's stamp),
// and the tick it is for takes it as that tick begins (the close box once the modal window has
// gone), never in the middle of a step. One answer is kept for each asker, in the order given.
#include <QVariant>

class AnswersForTheTick {
  public:
    enum class Asker {
        StopQuestion,        // the termination dialog's Yes or No
        Warmup,              // the warm-up's Start Now or Cancel
        DeviationList,       // Continue or Finish, on the question the list asked
        CloseBoxUnderModal,  // a window's close box (`which`: the window) clicked under a modal one
    };
    // Kept for the tick; one kept before and not yet taken gives way to it.
    static void Keep(Asker asker, QVariant answer, int which = 0);
    // Kept unless an answer waits already (the first one holds); false when one did.
    static bool KeepFirst(Asker asker, QVariant answer, int which = 0);
    // The answer waiting (invalid: none), left waiting.
    static QVariant Kept(Asker asker, int which = 0);
    // The answer waiting (invalid: none), no longer kept.
    static QVariant Take(Asker asker, int which = 0);
    // The question has gone unanswered: nothing of it waits.
    static void Drop(Asker asker, int which = 0);
};
