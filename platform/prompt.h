#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QWidget;

// Button sets, icons and answers of the operator message box, with the values
// the program has always used for them.
namespace Vb {
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
    vbMsgBoxSetForeground = 65536,
};
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};
constexpr int kButtonMask = 7;
constexpr int kIconMask = 112;
}  // namespace Vb

// Everything the logic asks of the operator goes through this port; the logic
// never opens a window itself. The program installs the Qt implementation, tests
// a scripted responder.
class PromptPort {
  public:
    virtual ~PromptPort() = default;
    // A modal message box; style is buttons + icon + default button. Returns a vb answer.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    // A modal input box; returns the entry, or an empty text for Cancel.
    virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // A named modal form (e.g. "frmSysparamBackup"), with what it needs to show;
    // returns what the form hands back (its meaning is the form's own).
    virtual QVariant ShowForm(const QString& formName, const QVariantMap& args) = 0;
    // A named modeless form; returns at once.
    virtual void ShowModeless(const QString& formName, const QVariantMap& args) = 0;
    // The system beep.
    virtual void Beep() = 0;
    // Closes a modeless form shown by ShowModeless when it is still open.
    virtual void CloseForm(const QString& /*formName*/) {}
    // The busy pointer over the program's windows during long work, or the normal one.
    virtual void SetBusyPointer(bool /*busy*/) {}
};

PromptPort& prompt();
void SetPromptPort(PromptPort* port);  // nullptr: answers OK/Cancel and logs to stderr (no display)

// Named modal forms: each window registers how it is built and run, under its name;
// the port on real windows runs them. The runner gets the parent window and the
// form's arguments and hands back the form's result.
using FormRunner = std::function<QVariant(QWidget* parent, const QVariantMap& args)>;
void RegisterForm(const QString& formName, FormRunner runner);
// The runner registered under formName, or nullptr.
const FormRunner* FindForm(const QString& formName);
// Every name a window registered under, sorted.
QStringList RegisteredForms();
// A form asked for that no window registered: a fault of the program. It is
// warned of, or handed to the handler a test program sets (nullptr: the warning).
void ReportUnknownForm(const QString& formName);
void SetUnknownFormHandler(std::function<void(const QString&)> handler);

// A window asked for now would wait for the operator inside a tick with the heater driven:
// no tick, and so no check of the heater, would run until it is answered. The instrument
// layer says so through the function it sets here (nullptr: never); each port asks it of
// every window it runs, the program to say so, the tests to fail.
void SetHeaterDrivenInTick(bool (*check)());
bool WindowWouldHoldHeatedTick();

// The busy pointer while it lives (long serial work), the normal one after.
class BusyPointer {
  public:
    BusyPointer() { prompt().SetBusyPointer(true); }
    ~BusyPointer() { prompt().SetBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Shorthand used all over the program.
inline int MsgBox(const QString& text, int style = Vb::vbOKOnly, const QString& title = QString()) {
    return prompt().MsgBox(text, style, title);
}
