// main() of the window tests (run with QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/prompt.h"
#include "tests/support/test_env.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Also when the build lists the tests, with no display and no environment set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpTestProgram();
    // A window the program asks for that none registered fails the test that asked.
    SetUnknownFormHandler(
        [](const QString& name) { ADD_FAILURE() << "no window registered for " << name.toStdString(); });
    return RUN_ALL_TESTS();
}
