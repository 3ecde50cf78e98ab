#pragma once
// What ends a thermocouple channel, checked alike in both programs' rigs, the channel Tc1
// reading 0.8 °C high. Quit on the Calibration tab while the deviation list waits (for the
// points, for the manual calibrator to be set, for Finish): answered No it changes nothing, the
// channel runs on and its Finish saves it; answered Yes the channel ends with its windows, its
// factors as they were, and nothing offers a Finish. An end request from outside before the
// tick that would take a Finish the operator gave: the accepted calibration is saved (factors,
// parameter file, record) before the program ends. A fault that ends the calibration step ends
// the channel as Yes does.
//
// The road class (a rig) provides: prompt_, Tab() (the Calibration tab, entered),
// BeginChannel(manual) (Tc1's calibrator connected, serial or manual, the parameter file
// written, and the CAL button pressed), FollowTheInstructions() (the operator between two
// ticks) and RunUntilDone(done, seconds) (the program run until done() holds between two ticks
// or the seconds have passed; whether it held).
#include <gtest/gtest.h>

#include <QStringList>
#include <csignal>
#include <ostream>
#include <string>

#include "calibration/cal_record.h"
#include "calibration/calibration_globals.h"
#include "calibration/calibration_tab.h"
#include "calibration/tc_calibration.h"
#include "calibration/tc_calibration_forms.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/safety_checks.h"
#include "sequencer/termination.h"

namespace TcChannel {

constexpr float kOffsetError = 0.8f;  // °C Tc1 reads high

enum class Waits { ForPoints, ForFinish };

// The deviation list waits: for the points (the serial calibrator at the fourth, the manual
// one asked to be set to it), or for Finish.
inline bool ListWaits(Waits what) {
    const modTcCal::TcCalDeviationForm::Controls& c = modTcCal::TcCalDeviation().controls();
    if (!c.open || !c.buttonEnabled) return false;
    if (what == Waits::ForFinish) return c.buttonCaption == "Finish";
    return c.buttonCaption != "Finish" && modTcCal::gTcCalPoint == 4;
}

// The channel's record block, as the record file holds it.
inline bool Recorded() {
    QStringList record;
    if (modTcCal::GetCalFileName().isEmpty() || !TextFile::ReadLines(modTcCal::GetCalFileName(), record))
        return false;
    return !record.filter("Thermocouple #1 calibration adjusted").isEmpty();
}

// Tc1's offset as the parameter file holds it (read back into the factors).
inline float OffsetInTheParameterFile() {
    EXPECT_TRUE(modFileUtils::ReadWriteSysFile(true));
    return gscale[kGs_OffsetT1];
}

// Saved: done, the factors corrected, in the parameter file and recorded; else all as before.
inline void ExpectSaved(bool saved, float offsetBefore) {
    EXPECT_EQ(gCalDone[3], saved);
    EXPECT_EQ(Recorded(), saved);
    const float expected = saved ? offsetBefore - kOffsetError : offsetBefore;
    EXPECT_NEAR(gscale[kGs_OffsetT1], expected, saved ? 0.05f : 0.0f);
    EXPECT_NEAR(OffsetInTheParameterFile(), expected, saved ? 0.05f : 0.0f);
}

struct QuitCase {
    const char* name;
    bool manual;
    Waits waits;
    bool yes;
};
inline void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
inline std::string QuitCaseName(const testing::TestParamInfo<QuitCase>& info) { return info.param.name; }

inline const QuitCase kQuitCases[] = {
    {"SerialPointsNo", false, Waits::ForPoints, false}, {"SerialPointsYes", false, Waits::ForPoints, true},
    {"SerialFinishNo", false, Waits::ForFinish, false}, {"SerialFinishYes", false, Waits::ForFinish, true},
    {"ManualPromptNo", true, Waits::ForPoints, false},  {"ManualPromptYes", true, Waits::ForPoints, true},
    {"ManualFinishNo", true, Waits::ForFinish, false},  {"ManualFinishYes", true, Waits::ForFinish, true},
};

struct EndCase {
    const char* name;
    bool manual;
    bool finishGiven;
};
inline void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
inline std::string EndCaseName(const testing::TestParamInfo<EndCase>& info) { return info.param.name; }

inline const EndCase kEndCases[] = {
    {"SerialFinishGiven", false, true},
    {"ManualFinishGiven", true, true},
    {"SerialFinishNotGiven", false, false},
};

// The channel begun, the operator following its instructions until its list waits as asked.
template <class Road>
class ChannelRoad : public Road {
  protected:
    void BeginAndWaitForTheList(bool manual, Waits waits) {
        this->BeginChannel(manual);
        if (this->HasFatalFailure()) return;
        offsetBefore_ = gscale[kGs_OffsetT1];
        ASSERT_TRUE(this->RunUntilDone(
            [this, waits] {
                if (ListWaits(waits)) return true;
                this->FollowTheInstructions();
                return false;
            },
            3600));
    }
    float offsetBefore_ = 0;  // Tc1's offset as the channel began
};

template <class Road>
class QuitTest : public ChannelRoad<Road>, public testing::WithParamInterface<QuitCase> {
  protected:
    void CheckQuitWhileTheListWaits() {
        const QuitCase& c = this->GetParam();
        this->BeginAndWaitForTheList(c.manual, c.waits);
        if (this->HasFatalFailure()) return;
        const modTcCal::TcCalDeviationForm::Controls shown = modTcCal::TcCalDeviation().controls();
        const short point = modTcCal::gTcCalPoint;

        this->prompt_.ExpectMsgBox("Not all calibration steps have been completed!",
                                   c.yes ? Vb::vbYes : Vb::vbNo, Vb::vbYesNo | Vb::vbExclamation,
                                   "Incomplete Calibration Alert");
        this->Tab().SonicClickStopCalibBtn_Click();
        EXPECT_TRUE(this->prompt_.AllAnswered());

        const modTcCal::TcCalDeviationForm::Controls& now = modTcCal::TcCalDeviation().controls();
        if (c.yes) {
            EXPECT_EQ(gCalibState, 10);
            EXPECT_FALSE(now.open) << "a window of the ended channel stays";
            EXPECT_FALSE(modTcCal::TcCalSettling().controls().open);
            this->RunUntilDone([] { return false; }, 5);
            EXPECT_EQ(modTcCal::gTcCalPoint, point) << "a point was read after the channel ended";
            EXPECT_FALSE(now.open);
            return ExpectSaved(false, this->offsetBefore_);
        }
        // No: the channel as it was, its list asking what it asked.
        EXPECT_EQ(gCalibState, 4);
        EXPECT_TRUE(now.open);
        EXPECT_EQ(now.buttonCaption, shown.buttonCaption);
        EXPECT_EQ(now.message, shown.message);
        EXPECT_EQ(now.question, shown.question);
        EXPECT_EQ(modTcCal::gTcCalPoint, point);
        // It runs on, and its Finish saves it.
        ASSERT_TRUE(this->RunUntilDone(
            [this] {
                this->FollowTheInstructions();
                return gCalibState == 10;
            },
            3600));
        ExpectSaved(true, this->offsetBefore_);
    }
};

// A fault found while the list waits ends the calibration step: the channel ends with it, as
// Quit's Yes ends it, and nothing is left offering a Finish.
struct FaultCase {
    const char* name;
    bool manual;
    Waits waits;
};
inline void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
inline std::string FaultCaseName(const testing::TestParamInfo<FaultCase>& info) { return info.param.name; }

inline const FaultCase kFaultCases[] = {
    {"SerialPoints", false, Waits::ForPoints},
    {"SerialFinish", false, Waits::ForFinish},
    {"ManualFinish", true, Waits::ForFinish},
};

template <class Road>
class FaultTest : public ChannelRoad<Road>, public testing::WithParamInterface<FaultCase> {
  protected:
    void CheckAFaultEndsTheChannelWithItsWindows() {
        const FaultCase& c = this->GetParam();
        this->BeginAndWaitForTheList(c.manual, c.waits);
        if (this->HasFatalFailure()) return;

        // The heater's voltage seen where none should be.
        this->prompt_.ExpectMsgBox("Heater voltage should be zero but isn't.");
        modUtils::AbortErrors(9);
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_NE(gCalibState, 4);
        EXPECT_FALSE(modTcCal::TcCalDeviation().controls().open) << "the ended channel's list still waits";
        EXPECT_FALSE(modTcCal::TcCalSettling().controls().open);
        ExpectSaved(false, this->offsetBefore_);
    }
};

template <class Road>
class EndTest : public ChannelRoad<Road>, public testing::WithParamInterface<EndCase> {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        ChannelRoad<Road>::TearDown();
    }

    // The end request handled between the Finish (given, or still asked for) and the tick that
    // would take it.
    void CheckTheOrderedEndKeepsTheFinishGiven() {
        const EndCase& c = this->GetParam();
        this->BeginAndWaitForTheList(c.manual, Waits::ForFinish);
        if (this->HasFatalFailure()) return;
        ASSERT_FLOAT_EQ(gscale[kGs_OffsetT1], this->offsetBefore_) << "the new factors wait for Finish";
        if (c.finishGiven) {
            modTcCal::TcCalDeviationForm& list = modTcCal::TcCalDeviation();
            list.Continue_Click(list.controls().question);
            ASSERT_EQ(gCalibState, 4) << "the next tick takes the Finish";
        }

        modUtils::EndSessionOnSignals();
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);
        EndSignals::StopWatching();
        ExpectSaved(c.finishGiven, this->offsetBefore_);
    }
};

}  // namespace TcChannel
