#pragma once
// Windows that tell the operator of something while a test goes on: a write that failed
// mid-test, a chiller to be set by hand, a humidity that limits the chiller, the heater watch's
// abort. Asked for inside a tick, such a window would hold the tick, and every check of the
// heater with it, until it is answered; it is kept instead and shown once the tick has
// returned, from the event loop, so the ticks go on while it waits. Kept windows show one at a
// time, in the order they were asked for. Asked for outside a tick with none kept before it,
// it shows at once. What it hands back is not waited for. A window already kept or showing is
// not kept again: a write that fails at every result is told once at a time.
#include <QString>
#include <QStringList>
#include <QVariantMap>

class PromptPort;

void MsgBoxAfterTick(const QString& text, int style, const QString& title = QString());
void ShowFormAfterTick(const QString& formName, const QVariantMap& args);

// The tick's layer, as each tick returns: what was kept is shown from the event loop.
void TickReturned();
// Shows the windows kept, one after the other in the order they were asked for, unless a tick
// is under way, a series saves or a kept window still waits. The event loop runs it after a
// tick; tests run it where their event loop would.
void ShowWindowsKeptFromTicks();
// The windows kept that wait to be shown.
int WindowsKeptFromTicks();

// While one lives, a message box that asks nothing (OK only) is kept and answered OK at once,
// whether or not the heater is driven: what a series that goes on heating meets as it saves
// (a failed report, spreadsheet or data file) waits for the operator outside the ticks, and
// the series, with every check of the heater, goes on. Kept windows show once it has ended.
class MessagesAfterTick {
  public:
    MessagesAfterTick();
    ~MessagesAfterTick();
    MessagesAfterTick(const MessagesAfterTick&) = delete;
    MessagesAfterTick& operator=(const MessagesAfterTick&) = delete;

  private:
    PromptPort* outer_;
    PromptPort* keeping_;
};

// While one lives, a window that only tells (an OK-only message box, shown now or after the
// tick, or the general message form) is collected instead of shown: what a series meets on its
// way to its next step is told in the one window that says the series has ended, when the step
// could not start (Take). What was not taken is kept as the scope ends, to show once the tick
// has returned, as it was asked and in the order asked.
class CollectedMessages {
  public:
    CollectedMessages();
    ~CollectedMessages();
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;

    // The texts collected so far, in the order asked; they are not shown.
    QStringList Take();

  private:
    PromptPort* outer_;
    PromptPort* collecting_;
    int depth_;  // of the scopes alive, this one's
};
