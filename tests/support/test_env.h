#pragma once
// What every test program shares: a temporary data root and program folder,
// a prompt responder that fails the test on a prompt it was not told about,
// and a recorder for the program's ending.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/program_end.h"
#include "platform/prompt.h"

// One prompt the test expects: the text must contain `contains`; `answer` is what
// the operator presses (a vb answer for MsgBox, the entry for InputBox, the form's
// result for ShowForm).
struct ExpectedPrompt {
    enum Kind { Message, Input, Form, Modeless } kind = Message;
    QString contains;
    QVariant answer;
    std::optional<int> style;      // checked when set
    std::optional<QString> title;  // checked when set
};

struct SeenPrompt {
    ExpectedPrompt::Kind kind;
    QString text;
    int style = 0;
    QString title;
    QVariantMap args;
    bool heldHeatedTick = false;  // asked inside a tick with the heater driven
};

class ScriptedPrompt : public PromptPort {
  public:
    ScriptedPrompt() { SetPromptPort(this); }
    ~ScriptedPrompt() override;

    ScriptedPrompt& ExpectMsgBox(const QString& contains, int answer = Vb::vbOK);
    ScriptedPrompt& ExpectMsgBox(const QString& contains, int answer, int style, const QString& title);
    ScriptedPrompt& ExpectInput(const QString& contains, const QString& answer);
    ScriptedPrompt& ExpectForm(const QString& formName, const QVariant& answer = QVariant());
    ScriptedPrompt& ExpectModeless(const QString& formName);
    // A modeless status window that may show, refresh and hide any number of times
    // (its calls are still in Seen()).
    ScriptedPrompt& AllowModeless(const QString& formName);

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override;
    void ShowModeless(const QString& formName, const QVariantMap& args) override;
    void Beep() override { ++beeps; }
    void CloseForm(const QString& formName) override { closed.push_back(formName); }
    void SetBusyPointer(bool busy) override {
        this->busy = busy;
        pointerChanges.push_back(busy);
    }

    const std::vector<SeenPrompt>& Seen() const { return seen_; }
    bool AllAnswered() const { return expected_.empty(); }
    int beeps = 0;
    std::vector<QString> closed;       // modeless forms closed, in order
    bool busy = false;                 // the busy pointer shows
    std::vector<bool> pointerChanges;  // every change of the pointer, in order
    // A window (message, input or form) asked inside a tick with the heater driven fails the
    // test: nothing would watch the heater while it waits. A test of the watch over such a
    // tick allows it.
    bool allowHeldHeatedTick = false;
    // Runs as each prompt appears, before it is answered: what the instrument is doing
    // while a message waits for the operator.
    std::function<void(const SeenPrompt&)> onPrompt;
    // Runs while an expected window waits for its answer, once it has been matched: what the
    // program's event loop goes on doing meanwhile (ticks that go on under a window shown
    // outside them). Windows it meets are matched against the expectations after it.
    std::function<void(const SeenPrompt&)> whileWaiting;

  private:
    QVariant Next(ExpectedPrompt::Kind kind, const QString& text, int style, const QString& title,
                  const QVariantMap& args);
    std::deque<ExpectedPrompt> expected_;
    std::vector<SeenPrompt> seen_;
    QStringList allowedModeless_;
};

// What the program's event loop runs between ticks: the calls posted to it, such as the
// windows a tick kept to be shown once it had returned.
void RunPostedCalls();
// While one lives, the platform's own event loop runs them instead, as in the program: in the order
// in which it takes them and the window system's input (outside a tick, the input too); and the
// rigs' ticks (RunTick) run from a timer of that loop, in a pass woken as the program's is.
void RunTick(const std::function<void()>& tick);
class PostedCallsByTheEventLoop {
  public:
    PostedCallsByTheEventLoop();
    ~PostedCallsByTheEventLoop();
    PostedCallsByTheEventLoop(const PostedCallsByTheEventLoop&) = delete;
    PostedCallsByTheEventLoop& operator=(const PostedCallsByTheEventLoop&) = delete;
};

// Records EndProgram calls; EndProgram then throws ProgramEnded out of the code under test.
class EndRecorder {
  public:
    EndRecorder();
    ~EndRecorder();
    int calls = 0;
    int lastCode = 0;
    QString lastReason;
};

// What each test program sets up before its first test: every test case starts
// from the globals' start values, and no test reaches the machine: the serial-port
// search lists no port of the machine's own (a test adds the ports it talks to),
// and the data root and program folder are temporary folders of the program's
// (a test's TempDataRoot takes their place while it lives).
void SetUpTestProgram();

// A fresh data root and program folder for one test, with the core's folder
// globals pointing into them.
class TempDataRoot {
  public:
    TempDataRoot();
    ~TempDataRoot();
    QString root() const { return root_.path(); }   // data root, no trailing slash
    QString appDir() const { return app_.path(); }  // program folder, no trailing slash
    QString file(const QString& relative) const { return root_.path() + "/" + relative; }

  private:
    QTemporaryDir root_;
    QTemporaryDir app_;
    QByteArray previousRoot_;
    QByteArray previousApp_;
};

// Reads a whole file as bytes ("" when missing).
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

#ifdef FIXTURES_DIR
// A file of the test program's fixtures folder.
inline QByteArray Fixture(const QString& name) { return ReadBytes(QStringLiteral(FIXTURES_DIR "/") + name); }

// The file matches the fixture byte for byte; on a difference both are shown as text.
inline void ExpectFileIsFixture(const QString& path, const QString& fixture) {
    const QByteArray written = ReadBytes(path);
    const QByteArray expected = Fixture(fixture);
    EXPECT_TRUE(written == expected) << "written:\n"
                                     << written.toStdString() << "\nexpected (" << fixture.toStdString()
                                     << "):\n"
                                     << expected.toStdString();
}
#endif
