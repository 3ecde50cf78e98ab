#include "platform/windows_after_tick.h"

#include <QCoreApplication>
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/global_state.h"
#include "platform/prompt.h"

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

void ResetWindowsAfterTick() {
    gKept.clear();
    gShowing.clear();
    gPosted = false;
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

void Ask(const KeptWindow& w) {
    if (std::find(gKept.begin(), gKept.end(), w) != gKept.end() ||
        std::find(gShowing.begin(), gShowing.end(), w) != gShowing.end())
        return;
    // Behind windows kept already, so the operator reads them in the order they came.
    const bool held = WindowWouldHoldHeatedTick();
    if (!held && gKept.empty()) return Show(w);
    gKept.push_back(w);
    if (!held) Post();
}

}  // namespace

void MsgBoxAfterTick(const QString& text, int style, const QString& title) {
    Ask({false, text, style, title, {}});
}

void ShowFormAfterTick(const QString& formName, const QVariantMap& args) {
    Ask({true, formName, 0, QString(), args});
}

void TickReturned() { Post(); }

void ShowWindowsKeptFromTicks() {
    // A tick that lets events in while it heats keeps them: its own return shows them.
    while (!gKept.empty() && !WindowWouldHoldHeatedTick()) {
        const KeptWindow w = gKept.front();
        gKept.pop_front();
        Show(w);
    }
}

int WindowsKeptFromTicks() { return int(gKept.size()); }
