#pragma once
// What ends a thermocouple channel, checked alike in both programs' rigs, the channel Tc1
// reading 0.8 °C high. Quit on the Calibration tab while the deviation list waits (for the
// points, for the manual calibrator to be set, for Finish): answered No it changes nothing, the
// channel runs on and its Finish saves it; answered Yes the channel ends with its windows, its
// factors as they were, and nothing offers a Finish. An end request from outside before the
// tick that would take a Finish the operator gave: the accepted calibration is saved (factors,
// parameter file, record) before the program ends; a Continue given on a manual calibrator's
// prompt accepts nothing, and the calibration stays as it was. A fault that ends the
// calibration step ends the channel as Yes does. Two channels one after the other: each is
// saved only by its own Finish.
//
// The road class (a rig) provides: prompt_, Tab() (the Calibration tab, entered),
// BeginChannel(manual, tc) (Tc<tc> reading 0.8 °C high, its calibrator connected, serial or
// manual, the parameter file written, and its CAL button pressed), FollowTheInstructions() (the
// operator between two ticks) and RunUntilDone(done, seconds) (the program run until done()
// holds between two ticks or the seconds have passed; whether it held).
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
inline bool Recorded(short tc) {
    QStringList record;
    if (modTcCal::GetCalFileName().isEmpty() || !TextFile::ReadLines(modTcCal::GetCalFileName(), record))
        return false;
    return !record.filter("Thermocouple #" + QString::number(tc) + " calibration adjusted").isEmpty();
}

// A thermocouple's slope and offset.
struct Factors {
    float slope, offset;
};
inline Factors FactorsOf(short tc) {
    return {gscale[size_t(kGs_SlopeT1 + tc - 1)], gscale[size_t(kGs_OffsetT1 + tc - 1)]};
}
// As the parameter file holds them (read back into the factors).
inline Factors InTheParameterFile(short tc) {
    EXPECT_TRUE(modFileUtils::ReadWriteSysFile(true));
    return FactorsOf(tc);
}

// Saved: done, the offset corrected and the slope kept, in the parameter file and recorded;
// else all as before.
inline void ExpectSaved(bool saved, const Factors& before, short tc = 1) {
    SCOPED_TRACE(testing::Message() << "Tc" << tc << (saved ? " saved" : " as before"));
    EXPECT_EQ(gCalDone[size_t(tc + 2)], saved);
    EXPECT_EQ(Recorded(tc), saved);
    const Factors expected{before.slope, saved ? before.offset - kOffsetError : before.offset};
    for (const Factors now : {FactorsOf(tc), InTheParameterFile(tc)}) {
        EXPECT_NEAR(now.slope, expected.slope, saved ? 0.01f * expected.slope : 0.0f);
        EXPECT_NEAR(now.offset, expected.offset, saved ? 0.05f : 0.0f);
    }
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

// Where the list waits when the request comes, and whether the operator answered it.
struct EndCase {
    const char* name;
    bool manual;
    Waits waits;
    bool answered;  // Finish, or Continue on the manual calibrator's prompt
};
inline void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
inline std::string EndCaseName(const testing::TestParamInfo<EndCase>& info) { return info.param.name; }

inline const EndCase kEndCases[] = {
    {"SerialFinishGiven", false, Waits::ForFinish, true},
    {"ManualFinishGiven", true, Waits::ForFinish, true},
    {"SerialFinishNotGiven", false, Waits::ForFinish, false},
    {"ManualPromptContinued", true, Waits::ForPoints, true},
};

// The channel begun, the operator following its instructions until its list waits as asked.
template <class Road>
class ChannelRoad : public Road {
  protected:
    void BeginAndWaitForTheList(bool manual, Waits waits, short tc = 1) {
        this->BeginChannel(manual, tc);
        if (this->HasFatalFailure()) return;
        before_ = FactorsOf(tc);
        ASSERT_TRUE(this->RunUntilDone(
            [this, waits] {
                if (ListWaits(waits)) return true;
                this->FollowTheInstructions();
                return false;
            },
            3600));
    }
    // The button the list shows (Continue, Finish), pressed on what it showed.
    static void PressTheListsButton() {
        modTcCal::TcCalDeviationForm& list = modTcCal::TcCalDeviation();
        list.Continue_Click();
    }
    Factors before_{0, 0};  // the channel's factors as it began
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
            return ExpectSaved(false, this->before_);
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
        ExpectSaved(true, this->before_);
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
        ExpectSaved(false, this->before_);
    }
};

template <class Road>
class EndTest : public ChannelRoad<Road>, public testing::WithParamInterface<EndCase> {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        ChannelRoad<Road>::TearDown();
    }

    // The end request handled between the answer (given, or still asked for) and the tick that
    // would take it.
    void CheckTheOrderedEndKeepsOnlyTheFinishGiven() {
        const EndCase& c = this->GetParam();
        this->BeginAndWaitForTheList(c.manual, c.waits);
        if (this->HasFatalFailure()) return;
        ASSERT_FLOAT_EQ(gscale[kGs_OffsetT1], this->before_.offset) << "the new factors wait for Finish";
        if (c.answered) {
            this->PressTheListsButton();
            ASSERT_EQ(gCalibState, 4) << "the next tick takes the answer";
        }

        modUtils::EndSessionOnSignals();
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);
        EndSignals::StopWatching();
        ExpectSaved(c.answered && c.waits == Waits::ForFinish, this->before_);
    }
};

// Two channels, the second begun once the first is saved: each Finish is answered on its own,
// and the second channel's waits across the ticks until it is pressed.
struct TwoChannelsCase {
    const char* name;
    bool manual;
};
inline void PrintTo(const TwoChannelsCase& c, std::ostream* os) { *os << c.name; }
inline std::string TwoChannelsCaseName(const testing::TestParamInfo<TwoChannelsCase>& info) {
    return info.param.name;
}

inline const TwoChannelsCase kTwoChannelsCases[] = {{"Serial", false}, {"Manual", true}};

template <class Road>
class TwoChannelsTest : public ChannelRoad<Road>, public testing::WithParamInterface<TwoChannelsCase> {
  protected:
    void CheckEachChannelIsSavedByItsOwnFinish() {
        const bool manual = this->GetParam().manual;
        const auto finishTaken = [] { return gCalibState == 10; };
        this->BeginAndWaitForTheList(manual, Waits::ForFinish, 1);
        if (this->HasFatalFailure()) return;
        const Factors first = this->before_;
        this->PressTheListsButton();
        ASSERT_TRUE(this->RunUntilDone(finishTaken, 5));
        ExpectSaved(true, first, 1);

        this->BeginAndWaitForTheList(manual, Waits::ForFinish, 2);
        if (this->HasFatalFailure()) return;
        const Factors second = this->before_;
        // Nobody presses anything for half a minute.
        EXPECT_FALSE(this->RunUntilDone(finishTaken, 30)) << "Tc2 ended with its Finish unanswered";
        EXPECT_TRUE(ListWaits(Waits::ForFinish));
        ExpectSaved(false, second, 2);

        this->PressTheListsButton();
        ASSERT_TRUE(this->RunUntilDone(finishTaken, 5));
        ExpectSaved(true, second, 2);
        ExpectSaved(true, first, 1);
        EXPECT_TRUE(this->prompt_.AllAnswered());
    }
};

}  // namespace TcChannel
