#include "platform/windows_after_tick.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <algorithm>
#include <deque>
#include <exception>
#include <utility>
#include <vector>

#include "platform/global_state.h"
#include "platform/press_stamp.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"

namespace {

struct KeptWindow {
    bool form = false;
    QString text;  // the message, or the form's name
    int style = 0;
    QString title;
    QVariantMap args;
    int keptBy = 0;      // the MessagesAfterTick (its depth) that holds it back; 0: none
    bool abort = false;  // an abort's message: nothing switches the heater on until it is answered
    bool operator==(const KeptWindow& o) const {
        return form == o.form && text == o.text && style == o.style && title == o.title && args == o.args;
    }
};

std::deque<KeptWindow> gKept;
std::vector<KeptWindow> gShowing;            // shown and not yet answered, nested
std::deque<std::function<void()>> gChanges;  // to shown windows, waiting for the held input
bool gPosted = false;                        // a showing is posted to the event loop
int gScopes = 0;                             // MessagesAfterTick alive: what only tells is held back
bool gEnding = false;                        // the program ends: nothing is kept any more
bool gDelivering = false;                    // the input held during a tick is being delivered

void ResetWindowsAfterTick() {
    gKept.clear();
    gShowing.clear();
    gChanges.clear();
    gPosted = false;
    gScopes = 0;
    gEnding = false;
    gDelivering = false;
}

// The form that shows a message and its title, and asks nothing.
const QString kGeneralMessage = QStringLiteral("frmGeneralMessage");

// A window that only tells: an OK-only message box, or the general message form.
bool OnlyTells(const KeptWindow& w) {
    return w.form ? w.text == kGeneralMessage : (w.style & Vb::kButtonMask) == Vb::vbOKOnly;
}
QString TextOf(const KeptWindow& w) {
    return w.form ? w.args.value(QStringLiteral("message")).toString() : w.text;
}

void Post();

// Nothing waits for the event loop after a tick: no window kept, no change, and the windows show the
// program's state as it is.
bool NothingWaits() { return gKept.empty() && gChanges.empty() && !PressStamp::ShownStateBehind(); }

// Held back when a MessagesAfterTick lives and the window only tells: kept in its turn among
// the windows kept, by the innermost scope.
bool HeldBack(KeptWindow w) {
    if (gEnding || gScopes == 0 || !OnlyTells(w)) return false;
    w.keptBy = gScopes;
    gKept.push_back(w);
    return true;
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetWindowsAfterTick);

void Show(const KeptWindow& w) {
    gShowing.push_back(w);
    if (w.form)
        prompt().ShowForm(w.text, w.args);
    else
        prompt().MsgBox(w.text, w.style, w.title);
    const auto shown = std::find(gShowing.begin(), gShowing.end(), w);
    if (shown != gShowing.end()) gShowing.erase(shown);
    // Those kept while it waited come next.
    Post();
}

// The kept windows are shown, and the changes made, from the event loop, once the tick that
// asked for them is over.
void Post() {
    if (NothingWaits() || gPosted || !QCoreApplication::instance()) return;
    gPosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            gPosted = false;
            ShowWindowsKeptFromTicks();
        },
        Qt::QueuedConnection);
}

// A kept window shows now only where nothing is under way that it would hold or come before:
// no tick (its steps and checks would wait for the operator), no series saving, no window
// asked earlier still waiting or showing, no input held during a tick still being delivered (a
// window asked by a handler of that input comes after the tick's changes).
bool MayShowNow() {
    return gEnding || (!TickMark::InTick() && gScopes == 0 && gShowing.empty() && !gDelivering);
}

bool KeptOrShowing(const KeptWindow& w) {
    return std::find(gKept.begin(), gKept.end(), w) != gKept.end() ||
           std::find(gShowing.begin(), gShowing.end(), w) != gShowing.end();
}

void Ask(const KeptWindow& w) {
    if (KeptOrShowing(w) || HeldBack(w)) return;
    if (MayShowNow() && gKept.empty()) return Show(w);
    // Behind windows kept already, so the operator reads them one at a time in the order they
    // came.
    gKept.push_back(w);
    Post();
}

// The port while MessagesAfterTick lives: an OK-only message box is held back and answered OK,
// the general message form held back; everything else goes to the port outside as it was
// asked.
class KeepingPort : public PromptPort {
  public:
    explicit KeepingPort(PromptPort& outer) : outer_(outer) {}
    int MsgBox(const QString& text, int style, const QString& title) override {
        if (gEnding || (style & Vb::kButtonMask) != Vb::vbOKOnly) return outer_.MsgBox(text, style, title);
        MsgBoxAfterTick(text, style, title);
        return Vb::vbOK;
    }
    QString InputBox(const QString& p, const QString& title, const QString& defaultText) override {
        return outer_.InputBox(p, title, defaultText);
    }
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override {
        const KeptWindow form{true, formName, 0, QString(), args};
        if (!gEnding && OnlyTells(form)) {
            Ask(form);
            return QVariant();
        }
        return outer_.ShowForm(formName, args);
    }
    void ShowModeless(const QString& formName, const QVariantMap& args) override {
        outer_.ShowModeless(formName, args);
    }
    void Beep() override { outer_.Beep(); }
    void CloseForm(const QString& formName) override { outer_.CloseForm(formName); }
    void SetBusyPointer(bool busy) override { outer_.SetBusyPointer(busy); }

    PromptPort& Outer() const { return outer_; }

  private:
    PromptPort& outer_;
};

}  // namespace

void MsgBoxAfterTick(const QString& text, int style, const QString& title) {
    Ask({false, text, style, title, {}});
}

void ShowFormAfterTick(const QString& formName, const QVariantMap& args) {
    Ask({true, formName, 0, QString(), args});
}

void AbortMsgBoxAfterTick(const QString& text, int style, const QString& title) {
    KeptWindow w{false, text, style, title, {}};
    w.abort = true;
    Ask(w);
}

bool AbortMessageUnanswered() {
    const auto abort = [](const KeptWindow& w) { return w.abort; };
    return std::any_of(gKept.begin(), gKept.end(), abort) ||
           std::any_of(gShowing.begin(), gShowing.end(), abort);
}

namespace {
// A click or key the operator gave while the tick ran waits on the window system's queue (the
// tick's waits let in no user input): it reaches what it was given to (the Stop button, the
// main window's keys), as that window showed it, before the tick's changes are made and before a
// kept window opens over it. No timer runs meanwhile, so no tick either.
void DeliverHeldInput() {
    if (gEnding || gDelivering) return;
    gDelivering = true;
    // Woken first: a platform may look at its input only when the event loop was woken since it last
    // took posted calls (xcb under glib), and this pass runs from such a call.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) loop->wakeUp();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    gDelivering = false;
}

ShownWindowChangeFailed& ChangeFailedHandler() {
    static ShownWindowChangeFailed handler;
    return handler;
}

// The changes waiting, in the order asked; one asked meanwhile (by a click just delivered) waits
// its turn behind them. Then the windows show the program's state as it is. One that fails
// strands none behind it: they are made, then it is told.
void MakeChanges() {
    QStringList failed;
    while (!gChanges.empty() && !TickMark::InTick()) {
        const std::function<void()> change = std::move(gChanges.front());
        gChanges.pop_front();
        try {
            change();
        } catch (const std::exception& e) {
            failed << QString::fromUtf8(e.what());
        }
    }
    if (!TickMark::InTick()) PressStamp::StateShown();
    for (const QString& what : failed) {
        if (ChangeFailedHandler())
            ChangeFailedHandler()(what);
        else
            qWarning("A change to a window shown failed: %s", qPrintable(what));
    }
}
}  // namespace

ShownWindowChangeFailed SetShownWindowChangeFailed(ShownWindowChangeFailed handler) {
    return std::exchange(ChangeFailedHandler(), std::move(handler));
}

void ChangeShownWindow(std::function<void()> change) {
    if (!TickMark::InTick() && gChanges.empty()) return change();
    gChanges.push_back(std::move(change));
    Post();
}

std::function<void()> RefreshShownWindow(QObject* window, std::function<void()> refresh) {
    return [guard = QPointer<QObject>(window), refresh = std::move(refresh)] {
        ChangeShownWindow([guard, refresh] {
            if (guard) refresh();
        });
    };
}

void TickReturned() {
    PressStamp::TickReturned();
    Post();
}

void ShowWindowsKeptFromTicks() {
    // Called from inside a tick's wait, it leaves everything: the tick's return shows it.
    if (TickMark::InTick() || NothingWaits()) return;
    DeliverHeldInput();
    // A button pressed during the tick and still held acts on its release, on the window as it was
    // when pressed: the changes wait for the release (InputGiven), and the kept windows with
    // them.
    if (PressStamp::PressBehindHeld() && !gEnding) return;
    MakeChanges();
    // Called from a save that keeps them or a kept window's own wait, it leaves the kept
    // windows: the save's end or the window's answer shows them.
    while (!gKept.empty() && MayShowNow()) {
        const KeptWindow w = gKept.front();
        gKept.pop_front();
        Show(w);
    }
}

int WindowsKeptFromTicks() { return int(gKept.size()); }

void InputGiven(PressStamp::Input input, int which) {
    const bool heldBehind = PressStamp::PressBehindHeld();
    // Inside a tick only a window of the tick's own takes input (its waits let in none): it shows
    // what is current.
    const bool changesWait =
        !TickMark::InTick() && (gDelivering || !gChanges.empty() || PressStamp::ShownStateBehind());
    PressStamp::Given(input, which, changesWait);
    // The changes left for a release are made once it has reached its window.
    if (heldBehind && !PressStamp::PressBehindHeld()) Post();
}

void ShowWindowsKeptBeforeTheEnd() {
    gEnding = true;
    MakeChanges();
    // The keeping scopes' ports give way to the one outside them (a port installed meanwhile,
    // as the end on a signal installs, stays).
    while (const auto* keeping = dynamic_cast<const KeepingPort*>(&prompt()))
        SetPromptPort(&keeping->Outer());
    while (!gKept.empty()) {
        const KeptWindow w = gKept.front();
        gKept.pop_front();
        Show(w);
    }
}

MessagesAfterTick::MessagesAfterTick()
    : outer_(&prompt()), keeping_(new KeepingPort(prompt())), depth_(++gScopes) {
    SetPromptPort(keeping_);
}

MessagesAfterTick::~MessagesAfterTick() {
    // A port installed meanwhile (the program ending on a signal installs its own) stays.
    if (&prompt() == keeping_) SetPromptPort(outer_);
    delete keeping_;
    // What it held back is shown in its turn (an outer scope holds it on), from the event loop,
    // never from here: a scope may end as the program unwinds.
    for (KeptWindow& w : gKept)
        if (w.keptBy == depth_) w.keptBy = depth_ - 1;
    if (gScopes > 0) --gScopes;
    Post();
}

QStringList MessagesAfterTick::Take() {
    QStringList texts;
    for (const KeptWindow& w : gKept)
        if (w.keptBy == depth_) texts << TextOf(w);
    std::erase_if(gKept, [this](const KeptWindow& w) { return w.keptBy == depth_; });
    return texts;
}
