#pragma once
// A parameter file whose chiller limits hold no set point, for both programs' tests: they
// cross (ChillerMin above ChillerMax), or one is missing, empty, not a number or beyond any
// set point the program can set. Every Start, of each kind of test, is refused with one
// message naming the keys and their values, before anything heats and before any question
// about the chiller or the humidity floor; once the limits are put right, the test heats.
// Each program's test runs its own rig through this table.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "core/globals.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/support/test_env.h"

namespace CrossedChillerLimits {

enum class Kind { Test, Baseline, Pcm };

struct Case {
    const char* name;
    Kind kind;
    // As the parameter file's read holds them: a number, nothing for a missing key, the
    // text of an empty or not numeric one.
    QVariant chillerMin, chillerMax;
    const char* named;  // how the message names them
};
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline const Case kCases[] = {
    {"Test", Kind::Test, 40.0, 35.0, "ChillerMin (40°C) lies above ChillerMax (35°C)"},
    {"TestOneDegreeApart", Kind::Test, 36.0, 35.0, "ChillerMin (36°C) lies above ChillerMax (35°C)"},
    {"Baseline", Kind::Baseline, 40.0, 35.0, "ChillerMin (40°C) lies above ChillerMax (35°C)"},
    {"Pcm", Kind::Pcm, 40.0, 35.0, "ChillerMin (40°C) lies above ChillerMax (35°C)"},
    // Each limit missing, empty, not a number, or beyond what the program can set.
    {"ChillerMinMissing", Kind::Test, QVariant(), 35.0, "The system parameter file's ChillerMin is missing."},
    {"ChillerMinEmpty", Kind::Test, QString(), 35.0, "The system parameter file's ChillerMin is empty."},
    {"ChillerMinNotANumber", Kind::Test, QStringLiteral("ten"), 35.0,
     "The system parameter file's ChillerMin (ten) is not a number."},
    {"ChillerMin40000", Kind::Test, 40000.0, 35.0,
     "The system parameter file's ChillerMin (40000) is not a chiller set point the program can set (5°C to "
     "80°C)."},
    {"ChillerMin1e9", Kind::Test, 1e9, 35.0,
     "The system parameter file's ChillerMin (1000000000) is not a chiller set point the program can set "
     "(5°C to 80°C)."},
    {"ChillerMinBelowTheRange", Kind::Test, -20.0, 35.0,
     "The system parameter file's ChillerMin (-20) is not a chiller set point the program can set (5°C to "
     "80°C)."},
    {"ChillerMaxMissing", Kind::Test, 10.0, QVariant(), "The system parameter file's ChillerMax is missing."},
    {"ChillerMaxEmpty", Kind::Test, 10.0, QString(), "The system parameter file's ChillerMax is empty."},
    {"ChillerMaxNotANumber", Kind::Test, 10.0, QStringLiteral("35 C"),
     "The system parameter file's ChillerMax (35 C) is not a number."},
    {"ChillerMax40000", Kind::Test, 10.0, 40000.0,
     "The system parameter file's ChillerMax (40000) is not a chiller set point the program can set (5°C to "
     "80°C)."},
    {"ChillerMax1e9", Kind::Test, 10.0, 1e9,
     "The system parameter file's ChillerMax (1000000000) is not a chiller set point the program can set "
     "(5°C to 80°C)."},
    {"ChillerMaxBelowTheRange", Kind::Test, 10.0, 0.0,
     "The system parameter file's ChillerMax (0) is not a chiller set point the program can set (5°C to "
     "80°C)."},
    // A file without ChillerMax whose ChillerMin lies below 0 °C: both named, one a line.
    {"BothUnsound", Kind::Test, -5.0, QVariant(),
     "The system parameter file's ChillerMin (-5) is not a chiller set point the program can set (5°C to "
     "80°C).\r\nThe system parameter file's ChillerMax is missing."},
    {"BaselineWithoutChillerMax", Kind::Baseline, 10.0, QVariant(),
     "The system parameter file's ChillerMax is missing."},
    {"PcmWithChillerMaxOf40000", Kind::Pcm, 10.0, 40000.0, "ChillerMax (40000) is not a chiller set point"},
};

// The limits of a case in the parameter tables.
inline void Hold(const Case& c) {
    SysParams[kSp_ChillerMin] = c.chillerMin;
    SysParams[kSp_ChillerMax] = c.chillerMax;
}

// The message's last line, after the values it names.
const QString kCorrectThem = QStringLiteral("\r\nCorrect them on the Setup tab before heating.");

inline std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

const QString kTitle = QStringLiteral("Invalid System Parameter File");

// The heater stage closed, current flowing or the drive off 0 V.
inline bool Heating() {
    const Sim::Instrument::State now = Sim::TheInstrument().Now();
    return now.stageOn || now.heaterAmps > 0.001 || std::fabs(now.analogOut[0]) > 0.001;
}

inline int TestLogCount(const QString& part) {
    QStringList lines;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
    return int(lines.filter(part).size());
}

// The table on a program's rig, which says how a second of the program passes, how the
// test tab is set for a kind of test and how the operator presses Start; the rig's
// PressStart answers the warning of a test without a baseline.
template <class Rig>
class Refusal : public Rig, public testing::WithParamInterface<Case> {
  protected:
    virtual void RunOneSecond() = 0;
    virtual void Choose(Kind kind) = 0;
    virtual void PressStartButton() = 0;

    // Seconds of the program until done() holds, at most `seconds`; true when it held.
    bool RunUntilDone(const std::function<bool()>& done, int seconds) {
        for (int s = 0; s < seconds && !done(); ++s) RunOneSecond();
        return done();
    }

    void StartsAreRefusedUntilTheLimitsAreSound() {
        const Case& c = this->GetParam();
        Choose(c.kind);
        Hold(c);
        const short setPt = gChillerSetPt;
        struct AtPrompt {
            bool heating;
            short testState;
            QString text;
        };
        std::vector<AtPrompt> seen;
        this->prompt_.onPrompt = [&seen](const SeenPrompt& p) {
            if (p.kind != ExpectedPrompt::Modeless) seen.push_back({Heating(), gTestState, p.text});
        };

        // Every Start is refused, with the heater off throughout; the scripted operator
        // fails the test on any other question.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(testing::Message() << "attempt " << attempt);
            this->prompt_.ExpectMsgBox(QString::fromUtf8(c.named), Vb::vbOK, Vb::vbExclamation, kTitle);
            PressStartButton();
            bool heated = false;
            for (int s = 0; s < 20; ++s) {
                RunOneSecond();
                heated = heated || Heating();
            }
            ASSERT_TRUE(this->prompt_.AllAnswered());
            EXPECT_FALSE(heated);
            EXPECT_EQ(gTestState, -2);
        }
        ASSERT_EQ(seen.size(), 2u) << "one message a Start, and nothing asked";
        for (const AtPrompt& p : seen) {
            EXPECT_FALSE(p.heating) << "heating while the message waits";
            EXPECT_EQ(p.testState, -2);
            EXPECT_TRUE(p.text.endsWith(kCorrectThem)) << p.text.toStdString();
        }
        EXPECT_EQ(gChillerSetPt, setPt) << "the chiller kept its set point";
        EXPECT_EQ(TestLogCount(QString::fromUtf8(c.named).section(QStringLiteral("\r\n"), 0, 0)), 2);

        // Put right, the limits let the test heat.
        this->prompt_.onPrompt = nullptr;
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ChillerMax] = 35.0;
        Choose(Kind::Test);
        this->PressStart();
        ASSERT_TRUE(RunUntilDone([] { return gTestState == 2; }, 3600));
        EXPECT_TRUE(RunUntilDone([] { return Sim::TheInstrument().Now().heaterAmps > 0.1; }, 60));
        EXPECT_TRUE(this->prompt_.AllAnswered());
    }
};

}  // namespace CrossedChillerLimits
