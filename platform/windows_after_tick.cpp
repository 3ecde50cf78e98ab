#include "platform/windows_after_tick.h"

#include <QCoreApplication>
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"

namespace {

struct KeptWindow {
    bool form = false;
    QString text;  // the message, or the form's name
    int style = 0;
    QString title;
    QVariantMap args;
    bool operator==(const KeptWindow&) const = default;
};

std::deque<KeptWindow> gKept;
std::vector<KeptWindow> gShowing;  // shown and not yet answered, nested
bool gPosted = false;              // a showing is posted to the event loop
int gKeepingScopes = 0;            // MessagesAfterTick alive: every OK-only message is kept

void ResetWindowsAfterTick() {
    gKept.clear();
    gShowing.clear();
    gPosted = false;
    gKeepingScopes = 0;
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetWindowsAfterTick);

void Post();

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

// The kept windows are shown from the event loop, once the tick that asked for them is over.
void Post() {
    if (gKept.empty() || gPosted || !QCoreApplication::instance()) return;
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
// asked earlier still waiting or showing.
bool MayShowNow() { return !TickMark::InTick() && gKeepingScopes == 0 && gShowing.empty(); }

void Ask(const KeptWindow& w) {
    if (std::find(gKept.begin(), gKept.end(), w) != gKept.end() ||
        std::find(gShowing.begin(), gShowing.end(), w) != gShowing.end())
        return;
    if (MayShowNow() && gKept.empty()) return Show(w);
    // Behind windows kept already, so the operator reads them one at a time in the order they
    // came.
    gKept.push_back(w);
    Post();
}

// The port while MessagesAfterTick lives: an OK-only message box is kept, everything else goes
// to the port outside as it was asked.
class KeepingPort : public PromptPort {
  public:
    explicit KeepingPort(PromptPort& outer) : outer_(outer) {}
    int MsgBox(const QString& text, int style, const QString& title) override {
        if ((style & Vb::kButtonMask) != Vb::vbOKOnly) return outer_.MsgBox(text, style, title);
        MsgBoxAfterTick(text, style, title);
        return Vb::vbOK;
    }
    QString InputBox(const QString& p, const QString& title, const QString& defaultText) override {
        return outer_.InputBox(p, title, defaultText);
    }
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override {
        return outer_.ShowForm(formName, args);
    }
    void ShowModeless(const QString& formName, const QVariantMap& args) override {
        outer_.ShowModeless(formName, args);
    }
    void Beep() override { outer_.Beep(); }
    void CloseForm(const QString& formName) override { outer_.CloseForm(formName); }
    void SetBusyPointer(bool busy) override { outer_.SetBusyPointer(busy); }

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

void TickReturned() { Post(); }

void ShowWindowsKeptFromTicks() {
    // Called from inside a tick's wait, a save that keeps them or a kept window's own wait, it
    // leaves them: the tick's return, the save's end or the window's answer shows them.
    while (!gKept.empty() && MayShowNow()) {
        const KeptWindow w = gKept.front();
        gKept.pop_front();
        Show(w);
    }
}

int WindowsKeptFromTicks() { return int(gKept.size()); }

MessagesAfterTick::MessagesAfterTick() : outer_(&prompt()), keeping_(new KeepingPort(prompt())) {
    ++gKeepingScopes;
    SetPromptPort(keeping_);
}

MessagesAfterTick::~MessagesAfterTick() {
    // A port installed meanwhile (the program ending on a signal installs its own) stays.
    if (&prompt() == keeping_) SetPromptPort(outer_);
    delete keeping_;
    if (gKeepingScopes > 0) --gKeepingScopes;
    Post();
}
