#pragma once
// The sequencer's output procedures on the simulated instrument: the boards, a
// simulated chiller on COM 3, the virtual clock, a recording main window and the
// test log, with every change of the heater lines and the lamp recorded with its time.
#include <QStringList>
#include <vector>

#include "core/test_log.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/instrument/das_test_env.h"

struct LineChange {
    qint64 ms;  // virtual-clock time of the change
    int line;
    bool level;
    bool operator==(const LineChange&) const = default;
};

inline void PrintTo(const LineChange& c, std::ostream* os) {
    *os << "{" << c.ms << " ms, line " << c.line << (c.level ? " on}" : " off}");
}

class HeaterRig : public ChillerRig {
  protected:
    static constexpr int kFirstLine = Sim::kStageA;
    static constexpr int kLastLine = Sim::kHeatersLine;

    void SetUp() override {
        SetUpInstrumentParams();
        SysParams[kSp_ChillerControl] = 1.0;
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
        chiller_ = &Chiller(Sim::ChillerModel::PolyScience);
        modDasCalls::InitializeDAS();
        modFileUtils::SetTestLogValuesSource([] {
            modFileUtils::TestLogValues v;
            v.powerCmd = gPowerCmd;
            v.heatersOn = gbHeatersOn;
            return v;
        });
        for (int line = kFirstLine; line <= kLastLine; ++line) levels_[line] = Level(line);
        clock.AddListener([this](qint64 advanced) { Sample(clock.MonotonicMs() - advanced); });
        changes.clear();
    }
    void TearDown() override {
        modFileUtils::SetTestLogValuesSource(nullptr);
        modDasCalls::ResetDasState();
    }

    static bool Level(int line) { return Sim::TheInstrument().AuxLineLevel(line); }

    // The changes so far, also those made since the clock last moved; times relative
    // to `from`.
    std::vector<LineChange> Changes(qint64 from = 0) {
        Sample(clock.MonotonicMs());
        std::vector<LineChange> out = changes;
        for (LineChange& c : out) c.ms -= from;
        return out;
    }
    void ForgetChanges() {
        Sample(clock.MonotonicMs());
        changes.clear();
    }

    // Test-log lines that contain the text.
    QStringList TestLogLines(const QString& text) const { return LogLines("TestLog.txt").filter(text); }

    // A test running in `state` (logged as the state machine does) with the heater power
    // stage on and the line changes forgotten.
    void RunningTestWithStageOn(short state = 2) {
        gTestState = state;
        modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("GateControl3: "));
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
        ForgetChanges();
    }

    std::vector<LineChange> changes;
    Sim::SimChiller* chiller_ = nullptr;
    EndRecorder end_;

  private:
    void Sample(qint64 at) {
        for (int line = kFirstLine; line <= kLastLine; ++line) {
            const bool level = Level(line);
            if (level == levels_[line]) continue;
            levels_[line] = level;
            changes.push_back({at, line, level});
        }
    }
    bool levels_[8] = {};
    Sim::ScopedSimulation sim_{clock};
};
