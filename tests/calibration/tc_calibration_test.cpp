// Thermocouple calibration on the simulated instrument: a calibrator's lead on the
// thermocouple input drives it, and the input reads (1 + slope error) x temperature +
// offset error through the stock factors.
#include "calibration/tc_calibration.h"

#include <gtest/gtest.h>

#include "calibration/cal_record.h"
#include "platform/press_stamp.h"
#include "platform/text_file.h"
#include "tests/calibration/tc_calibration_rig.h"
#include "tests/support/pressed_before_a_change.h"
#include "tests/support/tc_channel_cases.h"

namespace {

using modTcComm::kTcCalManual;

class TcCalibration : public TcCalibrationRig {
  protected:
    // The thermocouple's reading with its present factors, a reference at t wired to it by hand.
    float ReadingAt(int tc, double t) {
        Sim::TheInstrument().SetTcSource(tc, [t] { return t; });
        TickUntil([] { return false; }, 2);
        return gReadings[size_t(tc)][0];
    }
    void RunASerialChannelToItsFinish();
    // The last text the step wrote into the Calibration tab's message box.
    QString CalText() const {
        for (auto it = calls_.calls.rbegin(); it != calls_.calls.rend(); ++it)
            if (it->name == "WriteCalTextMsg") return it->args;
        return QString();
    }
};

TEST_F(TcCalibration, EachSerialCalibratorRecoversSlopeAndOffsetErrors) {
    struct Case {
        short type;
        int tc;
        double slopePercent, offset;
    };
    const Case cases[] = {
        {modTcComm::kTcCalUnical, 1, 2, 1},      {modTcComm::kTcCalMartel8001, 2, -2, -1},
        {modTcComm::kTcCalMartel8010, 3, 2, -1}, {modTcComm::kTcCalAdditel221A, 1, -2, 1},
        {modTcComm::kTcCalUnical, 2, 0, -1},     {modTcComm::kTcCalAdditel221A, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " Tc" << c.tc << " " << c.slopePercent
                                        << " % " << c.offset << " °C");
        StockFactors();
        gCalDone = {};
        SetErrors([&c](Sim::SensorErrors& e) {
            e = Sim::SensorErrors();
            e.tcSlopePercent[size_t(c.tc - 1)] = c.slopePercent;
            e.tcOffset[size_t(c.tc - 1)] = c.offset;
        });
        Connect(c.type);
        PressCal(short(c.tc));
        RunChannel();
        EXPECT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(gCalDone[size_t(c.tc + 2)]);
        EXPECT_EQ(window_.Text(CalButton(c.tc + 2)), "DONE");
        EXPECT_EQ(CalText(), "Tc #" + QString::number(c.tc) + " is done.  Proceed to next thermcouple port.");
        for (double t : {15.0, 55.0, 95.0}) EXPECT_NEAR(ReadingAt(c.tc, t), t, 0.1) << "at " << t;
        // The table's corrected column is (near) zero everywhere.
        const QStringList& table = modTcCal::gTcCalLines[size_t(c.tc)];
        ASSERT_EQ(table.size(), 14);
        for (int line = 2; line < 12; ++line) EXPECT_NEAR(table[line].mid(33).toDouble(), 0, 0.06) << line;
    }
}

TEST_F(TcCalibration, AllThreeChannelsDoneCompleteTheThermocoupleCalibration) {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset = {0.5, -0.5, 0.3}; });
    for (short tc = 1; tc <= 3; ++tc) {
        SCOPED_TRACE(tc);
        Connect(modTcComm::kTcCalUnical);
        PressCal(tc);
        RunChannel();
        EXPECT_TRUE(gCalDone[size_t(tc + 2)]);
    }
    EXPECT_EQ(CalText(), "Tc calibration complete!");
    // The record holds one block a channel, and the parameter file the new offsets.
    QStringList record;
    ASSERT_TRUE(TextFile::ReadLines(modTcCal::GetCalFileName(), record));
    for (int tc = 1; tc <= 3; ++tc)
        EXPECT_EQ(record.filter("Thermocouple #" + QString::number(tc) + " calibration adjusted").size(), 1);
    const auto corrected = gscale;
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    for (int tc = 1; tc <= 3; ++tc)
        EXPECT_FLOAT_EQ(gscale[size_t(kGs_OffsetT1 + tc - 1)], corrected[size_t(kGs_OffsetT1 + tc - 1)]);
    EXPECT_NEAR(gscale[kGs_OffsetT1], -0.5, 0.05);
}

TEST_F(TcCalibration, AFivePercentSlopeErrorIsRejectedAndTheFactorsStay) {
    SetErrors([](Sim::SensorErrors& e) { e.tcSlopePercent[1] = 5; });
    Connect(modTcComm::kTcCalMartel8010);
    const auto before = gscale;
    prompt_
        .ExpectMsgBox("Thermocouple parameter adjustment is excessive and thus aborted.", Vb::vbOK,
                      Vb::vbExclamation, "Tc Parameter Error")
        .ExpectMsgBox("Tc calibration data is invalid.", Vb::vbOK, Vb::vbOKOnly, "Tc Calibration Aborted");
    PressCal(2);
    RunChannel();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gscale, before);
    EXPECT_FALSE(gCalDone[4]);
    EXPECT_FALSE(modTcCal::TcCalDeviation().controls().open);
    EXPECT_FALSE(QDir(modTcCal::CalFolder()).exists());
}

TEST_F(TcCalibration, TheManualCalibratorIsSetByTheOperatorAndAskedAgainWhenOff) {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    ConnectManual(1);
    missOnceAt_ = 30;  // the operator gets the third point wrong the first time
    PressCal(1);
    RunChannel();
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_TRUE(gCalDone[3]);
    EXPECT_EQ(asked_.count(QString::fromUtf8("Set Calibrator to 30.0 °C")), 1);
    EXPECT_EQ(asked_.count(QString::fromUtf8("Calibrator temperature is NOT set to 30.0 °C")), 1);
    ASSERT_FALSE(asked_.isEmpty());
    EXPECT_EQ(asked_.last(), QString::fromUtf8("Set Calibrator to 100.0 °C"));
    manualSetting_ = 50;
    TickUntil([] { return false; }, 2);
    EXPECT_NEAR(gReadings[1][0], 50, 0.1);
    // The record holds the channel's block.
    QStringList record;
    ASSERT_TRUE(TextFile::ReadLines(modTcCal::GetCalFileName(), record));
    EXPECT_TRUE(record.join("\n").contains("Thermocouple #1 calibration adjusted"));
}

TEST_F(TcCalibration, CalibratorFaultsEndTheChannelWithItsMessageAndSaveNothing) {
    struct Case {
        const char* what;
        Sim::CalibratorFault fault;
        int afterTicks;  // -1: from the start
        const char* message;
    };
    const Case cases[] = {
        {"silent at the search", Sim::CalibratorFault::NoReply, -1, "Tc Calibrator not found on COM Ports "},
        {"refusing at the search", Sim::CalibratorFault::Refusal, -1,
         "Tc Calibrator not found on COM Ports "},
        {"silent during the points", Sim::CalibratorFault::NoReply, 3,
         "Problem sending Tc Calibrator command: "},
        {"garbled during the points", Sim::CalibratorFault::GarbledReply, 5,
         "Problem sending Tc Calibrator command: "},
        {"refusing during the points", Sim::CalibratorFault::Refusal, 2,
         "Problem sending Tc Calibrator command: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StockFactors();
        gCalDone = {};
        modTcComm::ResetTcComm();
        Sim::SimCalibrator& sim = Connect(modTcComm::kTcCalAdditel221A);
        SetErrors([](Sim::SensorErrors& e) { e.tcOffset[2] = 1; });
        const auto before = gscale;
        if (c.afterTicks < 0) sim.SetFault(c.fault);
        PressCal(3);
        if (c.afterTicks >= 0) {
            TickUntilThePointsBegin();
            TickUntil([] { return false; }, c.afterTicks);
            ASSERT_EQ(gCalibState, 4);
            sim.SetFault(c.fault);
        }
        RunChannel();
        EXPECT_EQ(gCalibState, 10);
        EXPECT_EQ(gTcCalStep, 3);
        EXPECT_TRUE(CalText().startsWith(c.message)) << CalText().toStdString();
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0);
        EXPECT_FALSE(gCalDone[5]);
        EXPECT_EQ(gscale, before);
        EXPECT_FALSE(QDir(modTcCal::CalFolder()).exists());
        EXPECT_TRUE(TheAcquisitionTimer().Enabled());
        EXPECT_TRUE(prompt_.AllAnswered());
        sim.SetFault(Sim::CalibratorFault::None);
        modTcCal::TcCalDeviation().Close();
    }
}

TEST_F(TcCalibration, AReadingFarFromTheCalibratorEndsTheChannel) {
    struct Case {
        const char* what;
        double offset;
        int tc;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"first point 12 °C off", 12, 1,
         "Error: Thermocouple port reading disagrees with the Tc Calibrator by more than 10 degrees.",
         "Tc Calibration Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(modTcComm::kTcCalMartel8001);
        SetErrors([&c](Sim::SensorErrors& e) { e.tcOffset[size_t(c.tc - 1)] = c.offset; });
        const auto before = gscale;
        prompt_.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbCritical, c.title);
        PressCal(short(c.tc));
        RunChannel();
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(gscale, before);
        EXPECT_FALSE(gCalDone[size_t(c.tc + 2)]);
    }
}

TEST_F(TcCalibration, AnUnconnectedThermocoupleIsReported) {
    Connect(modTcComm::kTcCalUnical);
    Sim::Faults f;
    f.deadTc = 1;  // Tc1's thermocouple input is open
    Sim::TheInstrument().SetFaults(f);
    prompt_.ExpectMsgBox("Tc #1 does not appear to be connected to the Tc calibrator.  Try again.", Vb::vbOK,
                         Vb::vbOKOnly, "Tc Calibration Error");
    PressCal(1);
    RunChannel();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(gCalDone[3]);
}

TEST_F(TcCalibration, AbortCalWhilePointsAreReadEndsTheChannel) {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 1; });
    Connect(modTcComm::kTcCalMartel8001);
    const auto before = gscale;
    PressCal(1);
    TickUntil([] { return modTcCal::gTcCalPoint == 4; });
    ASSERT_EQ(modTcCal::TcCalDeviation().controls().buttonCaption, "Abort Cal");
    modTcCal::TcCalDeviation().Continue_Click();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(gbUserAbort);
    EXPECT_FALSE(modTcCal::TcCalDeviation().controls().open);
    TickUntil([] { return false; }, 3);
    EXPECT_FALSE(gCalDone[3]);
    EXPECT_EQ(gscale, before);
    EXPECT_EQ(modTcCal::gTcCalPoint, 4) << "no point is read after the abort";
    // The operator takes the lead off: Tc1 reads the head again, not the calibrator.
    calibrator_->SetTemperature(80);
    TickUntil([] { return false; }, 2);
    EXPECT_NEAR(gReadings[1][0], Sim::TheInstrument().Now().tc1 + 1, 0.2);
}

// The settling wait counts on the program's clock across the ticks, which go on under its
// window: three minutes from its opening, the manual calibrator's from Continue.
TEST_F(TcCalibration, SettlingWaitsCountThreeMinutesTheManualOneOnlyAfterContinue) {
    struct Case {
        bool manual;
        int continueAfterTicks;  // manual: the operator's Continue
    };
    for (const Case& c : {Case{true, 20}, Case{false, 0}}) {
        SCOPED_TRACE(c.manual);
        Sim::TheInstrument().SetTcSource(1, nullptr);
        if (c.manual)
            ConnectManual(1);
        else
            Connect(modTcComm::kTcCalUnical);
        PressCal(1);
        Tick();
        const modTcCal::TcCalSettlingWait& wait = modTcCal::TcCalSettling();
        ASSERT_TRUE(wait.controls().open);
        EXPECT_EQ(wait.controls().countdownVisible, !c.manual);
        qint64 from = boards_.clock.MonotonicMs();
        if (c.manual) {
            TickUntil([] { return false; }, c.continueAfterTicks);
            EXPECT_EQ(wait.controls().countdown, "Warm-up Left:   3:00") << "no count before Continue";
            modTcCal::TcCalSettling().Continue_Click();
            EXPECT_TRUE(wait.controls().countdownVisible);
            from = boards_.clock.MonotonicMs();
        }
        TickUntil([] { return false; }, 10);
        EXPECT_NE(wait.controls().countdown, "Warm-up Left:   3:00") << "it counts across the ticks";
        EXPECT_TRUE(wait.controls().open);
        TickUntilThePointsBegin();
        EXPECT_FALSE(wait.controls().open);
        EXPECT_EQ(gCalibState, 4);
        // Within a tick of the three minutes (a tick reads its 2400 scans in 2.1 s).
        EXPECT_NEAR(double(boards_.clock.MonotonicMs() - from), 180000, 2500);
        modTcCal::TcCalDeviation().CloseBox_Click();
        Tick();
        ASSERT_EQ(gCalibState, 10);
    }
}

// Abort, "Abort Calibration" and the close box end the channel wherever it waits for the
// operator, at the next tick at the latest: its factors as they were, its windows closed,
// nothing of it run after. An Abort given while no prompt waits is kept for the next tick.
struct OperatorEnd {
    const char* name;
    bool manual;
    // The moment the operator acts, between two ticks.
    bool (*when)();
    // What they do.
    void (*act)();
};

void PrintTo(const OperatorEnd& c, std::ostream* os) { *os << c.name; }

class TcOperatorEnd : public TcCalibration, public testing::WithParamInterface<OperatorEnd> {};

TEST_P(TcOperatorEnd, EndsTheChannelWithinATickAndNothingOfItRunsAfter) {
    const OperatorEnd& c = GetParam();
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    if (c.manual)
        ConnectManual(1);
    else
        Connect(modTcComm::kTcCalMartel8001);
    const auto before = gscale;
    PressCal(1);
    ASSERT_LT(TickUntil([&c, this] {
                  if (c.when()) return c.act(), true;
                  FollowTheInstructions();
                  return false;
              }),
              3600);
    const short point = modTcCal::gTcCalPoint;
    Tick();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(gbUserAbort);
    EXPECT_FALSE(modTcCal::TcCalSettling().controls().open);
    EXPECT_FALSE(modTcCal::TcCalDeviation().controls().open);
    TickUntil([] { return false; }, 5);
    EXPECT_EQ(modTcCal::gTcCalPoint, point) << "no point is read after the abort";
    EXPECT_FALSE(gCalDone[3]);
    EXPECT_EQ(gscale, before);
    EXPECT_FALSE(QDir(modTcCal::CalFolder()).exists());
    EXPECT_EQ(modTcCal::CalibratorLeadChannel(), 0);
    EXPECT_TRUE(prompt_.AllAnswered());
}

bool Settling() { return modTcCal::TcCalSettling().controls().open; }
bool AtPoint(int point) {
    return modTcCal::TcCalDeviation().controls().open && modTcCal::gTcCalPoint == point;
}
bool AskedToSet() {
    const modTcCal::TcCalDeviationForm::Controls& c = modTcCal::TcCalDeviation().controls();
    return c.open && c.message.startsWith("Set Calibrator to 40");
}
bool AtFinish() {
    return modTcCal::TcCalDeviation().controls().open &&
           modTcCal::TcCalDeviation().controls().buttonCaption == "Finish";
}
void Abort() { modTcCal::TcCalSettling().Abort_Click(); }
void AbortList() { modTcCal::TcCalDeviation().Abort_Click(); }
void CloseList() { modTcCal::TcCalDeviation().CloseBox_Click(); }
void AbortCal() { modTcCal::TcCalDeviation().Continue_Click(); }
// Continue given at the 40 °C prompt and taken by a tick: the next prompt is not asked yet.
bool NoPromptWaits() {
    const modTcCal::TcCalDeviationForm::Controls& c = modTcCal::TcCalDeviation().controls();
    return c.open && !c.buttonEnabled && modTcCal::gTcCalPoint == 4;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TcOperatorEnd,
    testing::Values(OperatorEnd{"SerialSettlingAbortCalibration", false, &Settling, &Abort},
                    OperatorEnd{"ManualSettlingAbort", true, &Settling, &Abort},
                    OperatorEnd{"SerialPointsAbortCal", false, [] { return AtPoint(3); }, &AbortCal},
                    OperatorEnd{"SerialPointsCloseBox", false, [] { return AtPoint(3); }, &CloseList},
                    OperatorEnd{"ManualSetPromptAbort", true, &AskedToSet, &AbortList},
                    OperatorEnd{"ManualSetPromptCloseBox", true, &AskedToSet, &CloseList},
                    OperatorEnd{"ManualAbortWhileNoPromptWaits", true, &NoPromptWaits, &AbortList},
                    OperatorEnd{"SerialFinishCloseBox", false, &AtFinish, &CloseList},
                    OperatorEnd{"ManualFinishCloseBox", true, &AtFinish, &CloseList}),
    [](const testing::TestParamInfo<OperatorEnd>& info) { return std::string(info.param.name); });

// The manual calibrator's Continue is taken once, for the prompt it was given on: the point
// is read once and the next prompt waits for the operator, however often the answered one was
// pressed, and a Continue given on it later answers nothing.
TEST_F(TcCalibration, TheManualCalibratorsContinueIsTakenOnceForItsPrompt) {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    ConnectManual(1);
    PressCal(1);
    ASSERT_LT(TickUntil([this] {
                  if (AskedToSet()) return true;
                  FollowTheInstructions();
                  return false;
              }),
              3600);
    modTcCal::TcCalDeviationForm& list = modTcCal::TcCalDeviation();
    manualSetting_ = 40;
    list.Continue_Click();
    list.Continue_Click();  // a double click
    const auto nextPromptWaits = [&list] {
        EXPECT_EQ(modTcCal::gTcCalPoint, 5);
        EXPECT_EQ(list.controls().message, QString::fromUtf8("Set Calibrator to 50.0 °C"));
        EXPECT_TRUE(list.controls().buttonEnabled);
        EXPECT_EQ(modTcCal::gTcCalLines[1][6].mid(16).trimmed(), "") << "point 5 read without the operator";
    };
    // Pressed again on that prompt, released once the ticks have asked for the next one.
    PressedBeforeAChange([this] { TickUntil([] { return false; }, 10); }, [&list] { list.Continue_Click(); });
    EXPECT_FALSE(modTcCal::gTcCalLines[1][5].mid(16).trimmed().isEmpty()) << "point 4 not read";
    nextPromptWaits();
    TickUntil([] { return false; }, 10);
    nextPromptWaits();
    EXPECT_TRUE(prompt_.AllAnswered());
}

// The serial calibrator's first channel, its thermocouple 0.8 °C off, run until its deviation list
// asks for Finish.
void TcCalibration::RunASerialChannelToItsFinish() {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    Connect(modTcComm::kTcCalMartel8001);
    PressCal(1);
    ASSERT_LT(TickUntil([this] {
                  if (AtFinish()) return true;
                  FollowTheInstructions();
                  return false;
              }),
              3600);
}

// Another part of what the windows show (another window's question), moved while Finish is down.
int gAnotherWindowsQuestion = 0;
[[maybe_unused]] const int kAnotherWindowsQuestion =
    PressStamp::AddStatePart([] { return QByteArray::number(gAnotherWindowsQuestion); });

// Finish pressed on the serial deviation list as it asks for it; before its release something else
// the windows show moves. The press was given on the question it answers: the channel is finished
// and saved, not taken as "Abort Cal".
TEST_F(TcCalibration, FinishIsTakenWhateverElseMovedWhileItWasDown) {
    const auto before = gscale;
    RunASerialChannelToItsFinish();
    if (HasFatalFailure()) return;
    PressedBeforeAChange([] { ++gAnotherWindowsQuestion; },
                         [] { modTcCal::TcCalDeviation().Continue_Click(); });
    TickUntil([] { return gCalibState == 10; }, 5);
    EXPECT_TRUE(gCalDone[3]) << "Finish was taken as Abort Cal";
    EXPECT_NE(gscale, before) << "the channel's new factors were not kept";
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Finish sent to the serial deviation list by code, past the window system, is no press the stamp can
// vouch for: it neither finishes the channel nor is taken as "Abort Cal"; the list still asks.
TEST_F(TcCalibration, AFinishSentByCodeAnswersNothing) {
    RunASerialChannelToItsFinish();
    if (HasFatalFailure()) return;
    PressStamp::SentPastTheWindowSystem();
    modTcCal::TcCalDeviation().Continue_Click();
    TickUntil([] { return false; }, 5);
    EXPECT_FALSE(gCalDone[3]) << "the channel was finished";
    EXPECT_NE(gCalibState, 10) << "the channel was ended";
    EXPECT_TRUE(AtFinish()) << "the list no longer asks";
}

// Each prompt of the manual calibrator is told from the one before: the status bar names the
// point, and the try when the same point is asked for again.
TEST_F(TcCalibration, EachManualPromptIsToldFromTheOneBefore) {
    ConnectManual(1);
    QStringList shown;  // each prompt: its message and status
    int misses = 2;     // the operator sets 30 °C wrong twice
    operator_ = [this, &shown, &misses] {
        modTcCal::TcCalDeviationForm& list = modTcCal::TcCalDeviation();
        const modTcCal::TcCalDeviationForm::Controls& c = list.controls();
        if (c.open && c.buttonEnabled && c.message.contains("Set Calibrator to ")) {
            shown << c.message + " | " + c.status;
            if (c.message.contains("30.0") && misses > 0) {
                --misses;
                manualSetting_ = 32;
                return list.Continue_Click();
            }
        }
        FollowTheInstructions();
    };
    PressCal(1);
    RunChannel();
    EXPECT_TRUE(gCalDone[3]);
    const QString deg = QString::fromUtf8(" °C");
    const QString notSet =
        "Calibrator temperature is NOT set to 30.0" + deg + "\r\nSet Calibrator to 30.0" + deg;
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[0], "Set Calibrator to 20.0" + deg + " | Point 2 of 10");
    EXPECT_EQ(shown[1], "Set Calibrator to 30.0" + deg + " | Point 3 of 10");
    EXPECT_EQ(shown[2], notSet + " now. | Point 3 of 10, try 2");
    EXPECT_EQ(shown[3], notSet + " now. | Point 3 of 10, try 3");
    for (int i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
}

// A channel ends after its fit: only Finish keeps the new factors and records them. A
// message earlier in the channel (the second model line's last point at 200 °C 11 K off,
// whose fit the limits still take) ends it unfinished with its old slope and offset.
struct ChannelEnd {
    const char* name;
    bool manual;
    double lastPointOff;  // serial, second model line: °C the 200 °C point reads high
    bool finished;
};

void PrintTo(const ChannelEnd& c, std::ostream* os) { *os << c.name; }

class TcChannelEnd : public TcCalibration, public testing::WithParamInterface<ChannelEnd> {};

TEST_P(TcChannelEnd, OnlyAFinishedChannelKeepsItsNewFactors) {
    const ChannelEnd& c = GetParam();
    constexpr int tc = 1;
    if (c.manual) {
        SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
        ConnectManual(tc);
    } else {
        UseSecondModelLineHead();
        Connect(modTcComm::kTcCalMartel8001);
        Sim::TheInstrument().SetTcSource(tc, [this, &c]() -> std::optional<double> {
            if (modTcCal::CalibratorLeadChannel() != tc) return std::nullopt;
            const double t = calibrator_->Temperature();
            return t > 199 ? t + c.lastPointOff : t;
        });
        if (c.lastPointOff > 0)
            prompt_.ExpectMsgBox("Invalid thermocouple readings ... check connections", Vb::vbOK,
                                 Vb::vbExclamation, "Tc Data Error");
    }
    const auto before = gscale;
    PressCal(tc);
    RunChannel();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(modTcCal::TcCalDeviation().controls().open);
    // The fit was made: the table holds its corrected column.
    EXPECT_FALSE(modTcCal::gTcCalLines[tc].last().mid(33).trimmed().isEmpty());
    EXPECT_EQ(gCalDone[tc + 2], c.finished);
    EXPECT_EQ(QDir(modTcCal::CalFolder()).exists(), c.finished);
    if (c.finished)
        EXPECT_NE(gscale[kGs_OffsetT1], before[kGs_OffsetT1]);
    else
        EXPECT_EQ(gscale, before);
}

// While Finish waits, the channel keeps the factors it had: the Calibration tab's Stop
// meanwhile (the channel ended otherwise) writes no half-accepted factors.
TEST_F(TcCalibration, TheNewFactorsWaitForFinish) {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    Connect(modTcComm::kTcCalUnical);
    const auto before = gscale;
    PressCal(1);
    TickUntil(&AtFinish, 400);
    ASSERT_TRUE(AtFinish());
    TickUntil([] { return false; }, 3);
    EXPECT_EQ(gCalibState, 4) << "Finish waits across the ticks";
    EXPECT_EQ(gscale, before);
    // Finish: the next tick puts the new factors in and saves them.
    modTcCal::TcCalDeviation().Continue_Click();
    EXPECT_EQ(gscale, before);
    Tick();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(gCalDone[3]);
    EXPECT_NEAR(gscale[kGs_OffsetT1], before[kGs_OffsetT1] - 0.8, 0.05);
    const float saved = gscale[kGs_OffsetT1];
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    EXPECT_FLOAT_EQ(gscale[kGs_OffsetT1], saved);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TcChannelEnd,
    testing::Values(ChannelEnd{"ManualFinished", true, 0, true}, ChannelEnd{"SerialFinished", false, 0, true},
                    ChannelEnd{"SecondModelLineLastPointElevenKelvinOff", false, 11, false}),
    [](const testing::TestParamInfo<ChannelEnd>& info) { return std::string(info.param.name); });

// Quit while the deviation list waits, the end from outside after an answer, and two channels
// one after the other, as both programs take them.
using TcChannelQuit = TcChannel::QuitTest<TcCalibrationRig>;
TEST_P(TcChannelQuit, NoChangesNothingYesEndsTheChannelWithItsWindows) { CheckQuitWhileTheListWaits(); }
INSTANTIATE_TEST_SUITE_P(Quit, TcChannelQuit, testing::ValuesIn(TcChannel::kQuitCases),
                         TcChannel::QuitCaseName);

using TcChannelFault = TcChannel::FaultTest<TcCalibrationRig>;
TEST_P(TcChannelFault, AFaultEndsTheChannelWithItsWindows) { CheckAFaultEndsTheChannelWithItsWindows(); }
INSTANTIATE_TEST_SUITE_P(Fault, TcChannelFault, testing::ValuesIn(TcChannel::kFaultCases),
                         TcChannel::FaultCaseName);

using TcChannelOrderedEnd = TcChannel::EndTest<TcCalibrationRig>;
TEST_P(TcChannelOrderedEnd, TheOrderedEndKeepsOnlyTheFinishGiven) {
    CheckTheOrderedEndKeepsOnlyTheFinishGiven();
}
INSTANTIATE_TEST_SUITE_P(EndRequest, TcChannelOrderedEnd, testing::ValuesIn(TcChannel::kEndCases),
                         TcChannel::EndCaseName);

using TcTwoChannels = TcChannel::TwoChannelsTest<TcCalibrationRig>;
TEST_P(TcTwoChannels, EachChannelIsSavedByItsOwnFinish) { CheckEachChannelIsSavedByItsOwnFinish(); }
INSTANTIATE_TEST_SUITE_P(OneAfterTheOther, TcTwoChannels, testing::ValuesIn(TcChannel::kTwoChannelsCases),
                         TcChannel::TwoChannelsCaseName);

TEST(TcDeviationTable, DeviationsAreRoundedAndAlignedInSevenColumns) {
    EXPECT_EQ(modTcCal::DeviationText(0.125f), "   0.12");
    EXPECT_EQ(modTcCal::DeviationText(-1.5f), "  -1.50");
    EXPECT_EQ(modTcCal::DeviationText(12.345f), "  12.35");
    EXPECT_EQ(modTcCal::DeviationText(0), "   0.00");
}

TEST(TcFit, AConstantDeviationMovesOnlyTheOffset) {
    std::vector<float> t, d;
    for (int k = 1; k <= 10; ++k) {
        t.push_back(10.0f * k);
        d.push_back(0.7f);
    }
    const modTcCal::TcFit fit = modTcCal::FitTcCorrection(t, d, 40, 0.2f);
    EXPECT_EQ(fit.error, 0);
    EXPECT_NEAR(fit.b, 0, 1e-6);
    EXPECT_FLOAT_EQ(fit.newSlope, 40);
    EXPECT_NEAR(fit.newOffset, 0.2f - 0.7f, 1e-5);
}

// A channel whose factors are off its thermocouple's true ones (the volts it reads are
// (T - trueOffset) / trueSlope) gets the true factors back from the fit, so it reads every
// temperature right; the slope's error is large enough that the offset's division by
// (b + 1) matters.
TEST(TcFit, TheNewFactorsReadTheTrueTemperatures) {
    struct Case {
        float slope, offset;          // the channel's factors before the calibration
        float trueSlope, trueOffset;  // the factors its thermocouple needs
    };
    const Case cases[] = {
        {40, 0, 39, 1},          // b = +2.6 %
        {40, 0, 41, -1},         // b = -2.4 %
        {40, 4, 39.1f, 5},       // b = +2.3 %, an offset already corrected once
        {40.5f, -3, 41.5f, -2},  // b = -2.4 %
        {39, 6, 40.1f, 5.5f},    // b = -2.7 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.slope << " " << c.offset << " -> " << c.trueSlope << " " << c.trueOffset);
        const auto volts = [&c](float celsius) { return (celsius - c.trueOffset) / c.trueSlope; };
        std::vector<float> t, d;
        for (int k = 1; k <= 10; ++k) {
            t.push_back(10.0f * k);
            d.push_back(volts(t.back()) * c.slope + c.offset - t.back());
        }
        const modTcCal::TcFit fit = modTcCal::FitTcCorrection(t, d, c.slope, c.offset);
        ASSERT_EQ(fit.error, 0);
        EXPECT_NEAR(fit.b, c.slope / c.trueSlope - 1, 1e-5);
        EXPECT_NEAR(fit.newSlope, c.trueSlope, 1e-4);
        EXPECT_NEAR(fit.newOffset, c.trueOffset, 1e-3);
        for (float celsius : {0.0f, 35.0f, 100.0f, 200.0f})
            EXPECT_NEAR(volts(celsius) * fit.newSlope + fit.newOffset, celsius, 0.005) << "at " << celsius;
    }
}

TEST(TcFit, TheLimitsRefuseAnExcessiveCorrection) {
    struct Case {
        float slopeErr, offset, oldSlope;
        short error;
    };
    const Case cases[] = {{0.02f, 0, 40, 0}, {0.035f, 0, 40, 2}, {0, 1.1f, 40, 0},
                          {0, 1.25f, 40, 2}, {0, 0, 41.7f, 2},   {0, 25, 40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slopeErr << " " << c.offset << " " << c.oldSlope);
        std::vector<float> t, d;
        for (int k = 1; k <= 10; ++k) {
            t.push_back(10.0f * k);
            d.push_back(c.slopeErr * t.back() + c.offset);
        }
        EXPECT_EQ(modTcCal::FitTcCorrection(t, d, c.oldSlope, 0).error, c.error);
    }
}

}  // namespace
