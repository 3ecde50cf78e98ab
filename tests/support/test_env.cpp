/*
 * Stands in for the operator and the machine in tests. ScriptedPrompt registers itself as the
 * prompt port and answers each prompt from a queue of expectations, failing the test on a
 * mismatch, on a leftover expectation or on a window held inside a heated tick. EndRecorder turns
 * the program's end into a thrown ProgramEnded. TempDataRoot points the environment and folder
 * globals at fresh temporary folders. RunPostedCalls and RunTick either run work directly or go
 * through Qt's own event loop, depending on one file-level flag that a living
 * PostedCallsByTheEventLoop sets.
 */
#include "tests/support/test_env.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "core/globals.h"
#include "platform/global_state.h"
#include "platform/paths.h"
#include "platform/serial_port_map.h"
#include "platform/tick_mark.h"

namespace {
// Names a prompt kind for failure messages; the default branch covers Modeless.
const char* KindName(ExpectedPrompt::Kind k) {
    switch (k) {
        case ExpectedPrompt::Message:
            return "message box";
        case ExpectedPrompt::Input:
            return "input box";
        case ExpectedPrompt::Form:
            return "form";
        default:
            return "modeless form";
    }
}
}  // namespace

ScriptedPrompt::~ScriptedPrompt() {
    // Unregisters first so no prompt reaches an object being destroyed, then reports each
    // expectation still queued as its own failure.
    SetPromptPort(nullptr);
    for (const auto& e : expected_)
        ADD_FAILURE() << "expected " << KindName(e.kind) << " never came: " << e.contains.toStdString();
}

ScriptedPrompt& ScriptedPrompt::ExpectMsgBox(const QString& contains, int answer) {
    expected_.push_back({ExpectedPrompt::Message, contains, answer, std::nullopt, std::nullopt});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::ExpectMsgBox(const QString& contains, int answer, int style,
                                             const QString& title) {
    expected_.push_back({ExpectedPrompt::Message, contains, answer, style, title});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::ExpectInput(const QString& contains, const QString& answer) {
    expected_.push_back({ExpectedPrompt::Input, contains, answer, std::nullopt, std::nullopt});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::ExpectForm(const QString& formName, const QVariant& answer) {
    expected_.push_back({ExpectedPrompt::Form, formName, answer, std::nullopt, std::nullopt});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::ExpectModeless(const QString& formName) {
    expected_.push_back({ExpectedPrompt::Modeless, formName, QVariant(), std::nullopt, std::nullopt});
    return *this;
}

// Every prompt is recorded in seen_ before matching, so Seen() also shows prompts that failed. The
// front expectation is consumed whether or not it matches: with [Message "Done"] queued, an Input
// "Name" fails, drops "Done" and answers an invalid QVariant.
QVariant ScriptedPrompt::Next(ExpectedPrompt::Kind kind, const QString& text, int style, const QString& title,
                              const QVariantMap& args) {
    // A modeless form waits for nobody.
    const bool held = kind != ExpectedPrompt::Modeless && WindowWouldHoldHeatedTick();
    seen_.push_back({kind, text, style, title, args, held});
    if (held && !allowHeldHeatedTick)
        ADD_FAILURE() << KindName(kind) << " \"" << text.toStdString() << "\" (title \""
                      << title.toStdString() << "\") waits inside a tick with the heater driven";
    // onPrompt sees every prompt, including unexpected or mismatched ones, before any answer is
    // chosen.
    if (onPrompt) onPrompt(seen_.back());
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(kind) << ": \"" << text.toStdString() << "\" (title \""
                      << title.toStdString() << "\")";
        return QVariant();
    }
    ExpectedPrompt e = expected_.front();
    expected_.pop_front();
    // Messages and inputs match by substring, forms by exact name: "Heater" matches the message
    // "Heater off" but not the form "frmHeater".
    const bool byText = kind == ExpectedPrompt::Message || kind == ExpectedPrompt::Input;
    const bool matches = e.kind == kind && (byText ? text.contains(e.contains) : text == e.contains);
    if (!matches) {
        ADD_FAILURE() << "unexpected " << KindName(kind) << ": \"" << text.toStdString() << "\"; expected "
                      << KindName(e.kind) << " with \"" << e.contains.toStdString() << "\"";
        return QVariant();
    }
    if (e.style) {
        EXPECT_EQ(*e.style, style) << "style of \"" << text.toStdString() << "\"";
    }
    if (e.title) {
        EXPECT_EQ(e.title->toStdString(), title.toStdString()) << "title of \"" << text.toStdString() << "\"";
    }
    if (whileWaiting) {
        // Copied because whileWaiting may raise further prompts whose push_back into seen_ would
        // invalidate a reference to its last element.
        const SeenPrompt waiting = seen_.back();
        whileWaiting(waiting);
    }
    return e.answer;
}

int ScriptedPrompt::MsgBox(const QString& text, int style, const QString& title) {
    QVariant a = Next(ExpectedPrompt::Message, text, style, title, {});
    // An unexpected or mismatched message box yields an invalid QVariant, answered as vbCancel.
    return a.isValid() ? a.toInt() : Vb::vbCancel;
}
QString ScriptedPrompt::InputBox(const QString& p, const QString& title, const QString&) {
    // An invalid answer converts to an empty string.
    return Next(ExpectedPrompt::Input, p, 0, title, {}).toString();
}
QVariant ScriptedPrompt::ShowForm(const QString& formName, const QVariantMap& args) {
    return Next(ExpectedPrompt::Form, formName, 0, QString(), args);
}
void ScriptedPrompt::ShowModeless(const QString& formName, const QVariantMap& args) {
    // Allowed modeless forms skip the queue and the heated-tick check, and are recorded as not
    // held.
    if (allowedModeless_.contains(formName)) {
        seen_.push_back({ExpectedPrompt::Modeless, formName, 0, QString(), args, false});
        return;
    }
    Next(ExpectedPrompt::Modeless, formName, 0, QString(), args);
}

ScriptedPrompt& ScriptedPrompt::AllowModeless(const QString& formName) {
    allowedModeless_.append(formName);
    return *this;
}

EndRecorder::EndRecorder() {
    // Counts and records before throwing, so the fields hold the call even though the code under
    // test unwinds out of EndProgram.
    SetEndHandler([this](int code, const QString& reason) {
        ++calls;
        lastCode = code;
        lastReason = reason;
        throw ProgramEnded{code, reason};
    });
}
EndRecorder::~EndRecorder() { ResetEndHandler(); }

namespace {
// Every test case starts from the program's start values: the one fixture that
// resets all globals.
class GlobalResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetAllGlobals(); }
};
}  // namespace

// Google Test owns appended listeners, so the new listener is not deleted here.
void SetUpTestProgram() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalResetListener);
    SerialPortMap::SetMachinePortsListed(false);
    // Static so the folders outlive every test and stay valid for the environment variables until
    // the program exits.
    static QTemporaryDir root;
    static QTemporaryDir app;
    qputenv("ORVALIS_DATA_ROOT", root.path().toUtf8());
    qputenv("ORVALIS_APP_DIR", app.path().toUtf8());
}

// The previous variables are saved so the destructor can put back the program-wide folders from
// SetUpTestProgram.
TempDataRoot::TempDataRoot()
    : previousRoot_(qgetenv("ORVALIS_DATA_ROOT")), previousApp_(qgetenv("ORVALIS_APP_DIR")) {
    qputenv("ORVALIS_DATA_ROOT", root_.path().toUtf8());
    qputenv("ORVALIS_APP_DIR", app_.path().toUtf8());
    gsCommonDataPath = Paths::WithSlash(root_.path());
    gsAppPath = Paths::WithSlash(app_.path());
    // Created at once so logging can write to it without making the folder itself.
    gsLogPath = gsCommonDataPath + "LogFiles/";  // as the program lays it out
    QDir().mkpath(gsLogPath);
    gsDataFolder = gsCommonDataPath;
}
TempDataRoot::~TempDataRoot() {
    qputenv("ORVALIS_DATA_ROOT", previousRoot_);
    qputenv("ORVALIS_APP_DIR", previousApp_);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, so a path into a new folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

namespace {
bool gByTheEventLoop = false;
}  // namespace

void RunPostedCalls() {
    // Without the flag, only queued meta-calls are delivered. With it, the whole loop runs, but
    // timers stay out, so ticks run only through RunTick. Inside a tick, user input is held back
    // as well.
    if (!gByTheEventLoop) return QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // A tick's waits let in no user input; the rig runs the ticks itself.
    QCoreApplication::processEvents(
        QEventLoop::X11ExcludeTimers |
        (TickMark::InTick() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents));
}

void RunTick(const std::function<void()>& tick) {
    // Runs directly when the event loop is not in use, or when already inside a tick, where a
    // nested timer pass would not be reached.
    if (!gByTheEventLoop || TickMark::InTick()) return tick();
    // The program's loop is woken often (its input, its posted calls): the pass that runs the tick's
    // timer also takes, after the tick, the window system's input that came during it.
    bool ran = false;
    // A zero-delay single-shot timer plus wakeUp lets a loop pass that might otherwise block run
    // the tick. Input arriving during the tick is taken in the same pass after it.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&ran, &tick] {
        ran = true;
        tick();
    });
    timer.start(0);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) loop->wakeUp();
    while (!ran) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

PostedCallsByTheEventLoop::PostedCallsByTheEventLoop() { gByTheEventLoop = true; }
PostedCallsByTheEventLoop::~PostedCallsByTheEventLoop() { gByTheEventLoop = false; }
