// The operator's input once the program's end has begun: the windows shown before it take no click
// or key, what the end shows (its fatal message) takes both. A message that can only end the
// program begins the end before it shows, so while it waits nothing starts and the windows of
// before take no input. Real window-system input through the program's input watch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "platform/program_end.h"
#include "platform/prompt.h"
#include "sequencer/start_gate.h"
#include "tests/support/test_env.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

namespace {

const QString kFatal = QStringLiteral("The parameter file cannot be read.");

class InputInTheEnd : public testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&before_);
        startButton_ = new QPushButton(QStringLiteral("Start"), &before_);
        layout->addWidget(startButton_);
        QObject::connect(startButton_, &QPushButton::clicked, [this] { ++clicks_; });
        before_.show();
        WindowInput::Activate(before_);
        WindowInput::Deliver();
        windows_.SetParent(&before_);
    }
    void TearDown() override { SetPromptPort(&prompt_); }

    QWidget before_;  // a window shown before the end began (the main window)
    QPushButton* startButton_ = nullptr;
    int clicks_ = 0;
    ScriptedPrompt prompt_;
    QtPrompt windows_;  // the program's own windows for its messages
};

// What the operator gives the fatal message's window.
struct Answer {
    const char* what;
    std::function<void(QMessageBox&)> give;
};

// The fatal message shows as a real window once the end has begun; the operator answers it with
// a click on its button, or a key.
TEST_F(InputInTheEnd, TheEndsOwnMessageTakesTheOperatorsClickAndKey) {
    SetPromptPort(&windows_);
    const Answer answers[] = {
        {"OK clicked", [](QMessageBox& box) { WindowInput::Click(*box.button(QMessageBox::Ok)); }},
        {"Enter pressed", [](QMessageBox& box) { WindowInput::Key(box, Qt::Key_Return); }},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        // The operator at the message once it shows; a message still open after a generous wait is
        // closed, which only ends a hang: the test fails.
        QTimer look;
        bool answered = false;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || std::exchange(answered, true)) return;
            WindowInput::Activate(*box);
            a.give(*box);
            QTimer::singleShot(30000, box, [box] {
                ADD_FAILURE() << "the fatal message took no input";
                box->done(QMessageBox::Cancel);
            });
        });
        look.start(10);
        BeginFatalEnd(1, kFatal);
        const int answer = MsgBox(kFatal, Vb::vbCritical, QStringLiteral("Fatal Error"));
        EXPECT_TRUE(answered) << "the message never showed";
        EXPECT_EQ(answer, Vb::vbOK) << "the message was not answered by the operator";
    }
    // The window shown before the end takes none.
    WindowInput::Activate(before_);
    WindowInput::Click(*startButton_);
    WindowInput::Deliver();
    EXPECT_EQ(clicks_, 0);
}

// While the message that ends the program waits, a click on the main window's Start acts on
// nothing and every start is refused as the end refuses it.
TEST_F(InputInTheEnd, AFatalMessageBeginsTheEndBeforeItShows) {
    std::optional<bool> endBegun;
    QString testStart, heaterStage;
    prompt_.ExpectMsgBox(kFatal);
    prompt_.onPrompt = [&](const SeenPrompt&) {
        endBegun = EndBegun();
        WindowInput::Click(*startButton_);
        WindowInput::Deliver();
        testStart = modUtils::StartRefusal(modUtils::Starting::Test, modUtils::AskedBy::Operator);
        heaterStage = modUtils::StartRefusal(modUtils::Starting::HeaterStage, modUtils::AskedBy::Program);
    };
    ShowFatalMessage(kFatal, Vb::vbCritical);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(endBegun, std::optional<bool>(true));
    EXPECT_EQ(clicks_, 0) << "the click under the fatal message reached the main window";
    EXPECT_TRUE(testStart.contains("the program is ending")) << testStart.toStdString();
    EXPECT_TRUE(heaterStage.contains("the program is ending")) << heaterStage.toStdString();
}

}  // namespace
