#pragma once
// Every test case starts from the program's start values: the one fixture that
// resets all globals, installed by each test program's main().
#include <gtest/gtest.h>

#include "platform/global_state.h"

class GlobalResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetAllGlobals(); }
};

inline void InstallGlobalReset() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalResetListener);
}
