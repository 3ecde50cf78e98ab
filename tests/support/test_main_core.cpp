// main() of the test programs without windows: serial ports, timers and the rest of
// Qt Core want an application object, so every test program has one.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    SetUpTestProgram();
    return RUN_ALL_TESTS();
}
