#pragma once
// A request from outside to end the program (a logout, a shutdown: SIGTERM, SIGHUP) that comes
// while the window of a failure the program cannot go on from waits: the program still ends as
// that failure, status 1 and its reason on stderr, whoever was to answer the window.
#include <gtest/gtest.h>

#include <QString>
#include <csignal>
#include <functional>
#include <string>

#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/signals.h"
#include "sequencer/termination.h"
#include "tests/support/test_env.h"

namespace FatalWindow {

inline constexpr int kEndRequests[] = {SIGTERM, SIGHUP};

inline std::string SignalName(const testing::TestParamInfo<int>& info) { return Signals::Name(info.param); }

// Runs `road` (which shows the window whose text or form name holds `window`, the expected
// prompts scripted on `prompt`) with the program's own handling of end requests, `signal`
// arriving while that window waits; then checks the end.
inline void ExpectTheEndOfTheFailure(ScriptedPrompt& prompt, const EndRecorder& end, int signal,
                                     const QString& window, const QString& reason,
                                     const std::function<void()>& road) {
    const int endsBefore = end.calls;
    std::signal(signal, SIG_DFL);  // as a program started in the foreground
    modUtils::EndSessionOnSignals();
    bool requested = false;
    prompt.whileWaiting = [&](const SeenPrompt& p) {
        if (requested || !p.text.contains(window)) return;
        requested = true;
        ASSERT_EQ(raise(signal), 0);
        EndSignals::HandlePending();
    };
    testing::internal::CaptureStderr();
    try {
        road();
    } catch (const ProgramEnded&) {
    }
    const QString stderrText = QString::fromStdString(testing::internal::GetCapturedStderr());
    // The system's end leaves nobody to answer: the script answers again from here on.
    SetPromptPort(&prompt);
    prompt.whileWaiting = nullptr;
    EndSignals::StopWatching();
    ASSERT_TRUE(requested) << "the window \"" << window.toStdString() << "\" never showed";
    EXPECT_EQ(end.calls, endsBefore + 1) << "the program did not end, or ended twice";
    EXPECT_EQ(end.lastCode, 1);
    EXPECT_TRUE(end.lastReason.contains(reason)) << end.lastReason.toStdString();
    EXPECT_TRUE(stderrText.contains(reason)) << "not on stderr: " << stderrText.toStdString();
}

}  // namespace FatalWindow
