// main() of the window tests: offscreen, with the look of the pictures pinned.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/prompt.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "ui/operator_input.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    PinThePlatformForPictures();
    QApplication app(argc, argv);
    WatchOperatorInput(app);
    PinTheLookForPictures();
    SetUpTestProgram();
    // A window the program asks for that none registered fails the test that asked.
    SetUnknownFormHandler(
        [](const QString& name) { ADD_FAILURE() << "no window registered for " << name.toStdString(); });
    return RUN_ALL_TESTS();
}
