// The older program under manual chiller control asks the operator to switch the chiller on
// as a test starts with the coolant still: the question decides whether the test goes on, so
// the test waits for its answer, asked inside the tick with the heater not driven.
#include <gtest/gtest.h>

#include "sim/instrument.h"
#include "tests/older/older_test_rig.h"

namespace {

class OlderManualChiller : public OlderTestRig, public testing::WithParamInterface<bool> {};

TEST_P(OlderManualChiller, TheStartWaitsForTheOperatorsAnswer) {
    const bool switchesOn = GetParam();
    SysParams[kSp_ChillerControl] = 0.0;
    chiller_.SetCoolantSink(nullptr);
    Sim::TheInstrument().SetCoolantFlowing(false);
    prompt_.ExpectForm("frmChillerOnOff");
    if (switchesOn) {
        // The start goes on once the chiller runs.
        prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        prompt_.ExpectForm("frmChillerManualWarning");
    }
    bool heatedWhenAsked = true;
    prompt_.onPrompt = [switchesOn, &heatedWhenAsked](const SeenPrompt& p) {
        if (p.text != "frmChillerOnOff") return;
        heatedWhenAsked = Sim::TheInstrument().Now().stageOn;
        // The operator switches the chiller on before answering, or does not.
        if (switchesOn) Sim::TheInstrument().SetCoolantFlowing(true);
    };
    window_.StartStop().SonicClickStartBtn_Click();
    RunUntil([] { return Sim::TheInstrument().Now().stageOn && gCurrentCmd > 0.5f; }, 120);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(heatedWhenAsked);
    EXPECT_EQ(Sim::TheInstrument().Now().stageOn, switchesOn)
        << (switchesOn ? "the start failed though the chiller was switched on"
                       : "the test heats without coolant");
    if (!switchesOn) {
        EXPECT_EQ(gTestState, -2);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OlderManualChiller, testing::Bool(),
                         [](const auto& info) { return info.param ? "SwitchedOn" : "LeftOff"; });

}  // namespace
