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
#include <functional>

#include "platform/press_stamp.h"

class PromptPort;
class QObject;

void MsgBoxAfterTick(const QString& text, int style, const QString& title = QString());
void ShowFormAfterTick(const QString& formName, const QVariantMap& args);
// The message of an abort that switched the heater off, kept as MsgBoxAfterTick keeps it. Until the
// operator has answered it nothing switches the heater on again (AbortMessageUnanswered).
void AbortMsgBoxAfterTick(const QString& text, int style, const QString& title);
// An abort's message is kept or showing, not yet answered.
bool AbortMessageUnanswered();

// A change the program makes to a window the operator sees: its texts, a caption, which buttons
// it offers, whether they are enabled, its closing. A click or a key means what the window showed
// when it was given, so a change asked inside a tick is made only once the tick has returned and
// the clicks and keys the operator gave while it ran (held on the window system's queue) have
// reached the window as it was. Asked outside a tick it is made at once, behind any still waiting.
// Changes are made in the order asked.
void ChangeShownWindow(std::function<void()> change);
// What a window's logic calls on each of its changes: the window's refresh, made as
// ChangeShownWindow makes a change, while the window lives.
std::function<void()> RefreshShownWindow(QObject* window, std::function<void()> refresh);
// A change that waited its turn and fails as it is made (throws a std::exception) strands none
// behind it: they are made in their order, then the failure is told through the handler installed
// (the program's error reporter), else on stderr. Returns the handler it replaces. A change made
// at once fails as the call that asked it.
using ShownWindowChangeFailed = std::function<void(const QString& what)>;
ShownWindowChangeFailed SetShownWindowChangeFailed(ShownWindowChangeFailed handler);

// The tick's layer, as each tick returns: what was kept or changed is shown from the event loop.
void TickReturned();
// After a tick: what the operator gave while it ran (clicks and keys held on the window system's
// queue) is delivered first, then the windows take the changes the tick made, then the windows
// kept are shown, one after the other in the order they were asked for, unless a tick is under
// way, a series saves or a kept window still waits. The event loop runs it after a tick; tests
// run it where their event loop would.
void ShowWindowsKeptFromTicks();
// The windows kept that wait to be shown.
int WindowsKeptFromTicks();

// The window system delivers the operator's input (platform/press_stamp.h): the windows' input
// filter tells it here before the window takes it. Each is stamped with the program's state the
// windows showed. A press given while the windows did not yet show a tick's changes (whatever the
// order in which the platform delivers it and the tick's return) acts on the window as it was when
// pressed: the changes wait for its release.
void InputGiven(PressStamp::Input input, int which);
// A road that ends the program, the heater safe already: every window kept or held back is shown
// now, one after the other in the order asked, inside a tick or a keeping scope alike, and from
// then on nothing is kept or held back, so the end's own message follows them.
void ShowWindowsKeptBeforeTheEnd();

// While one lives, a window that only tells (an OK-only message box, answered OK at once, or the
// general message form), shown now or after the tick, is held back, whether or not the heater is
// driven: a result is written whole before anything its save met is shown, and a series that
// goes on heating goes on meanwhile. What is held back shows once the scope has ended and the
// tick has returned, in the order asked, unless it is taken (Take) to be told in one window
// instead: what a series met on its way to a step that could not start is told with the series'
// end.
class MessagesAfterTick {
  public:
    MessagesAfterTick();
    ~MessagesAfterTick();
    MessagesAfterTick(const MessagesAfterTick&) = delete;
    MessagesAfterTick& operator=(const MessagesAfterTick&) = delete;

    // The texts held back by this scope so far, in the order asked; they are not shown.
    QStringList Take();

  private:
    PromptPort* outer_;
    PromptPort* keeping_;
    int depth_;  // of the scopes alive, this one's
};
