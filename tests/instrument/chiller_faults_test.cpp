// Every named fault of a simulated chiller, in every family, gives the outcome and
// the message the program promises, and every wait ends (on the virtual clock).
#include <tuple>

#include "tests/instrument/chiller_rig.h"

namespace {

using Sim::ChillerFault;
using Sim::ChillerModel;

const ChillerModel kModels[] = {ChillerModel::MerlinM25, ChillerModel::Thermoflex900,
                                ChillerModel::LytronKodiak, ChillerModel::PolyScience};
const ChillerFault kFaults[] = {ChillerFault::NoReply, ChillerFault::Garbled, ChillerFault::WrongChecksum,
                                ChillerFault::LateReply, ChillerFault::QuestionMark};

QString FamilyName(ChillerModel m) {
    switch (m) {
        case ChillerModel::MerlinM25:
        case ChillerModel::Thermoflex900:
            return "Thermo Fischer";
        case ChillerModel::LytronKodiak:
            return "Lytron";
        case ChillerModel::PolyScience:
            return "PolyScience";
    }
    return {};
}

std::string FaultName(ChillerFault f) {
    switch (f) {
        case ChillerFault::None:
            return "None";
        case ChillerFault::NoReply:
            return "NoReply";
        case ChillerFault::Garbled:
            return "Garbled";
        case ChillerFault::WrongChecksum:
            return "WrongChecksum";
        case ChillerFault::LateReply:
            return "LateReply";
        case ChillerFault::QuestionMark:
            return "QuestionMark";
    }
    return {};
}

bool Silent(ChillerFault f) { return f == ChillerFault::NoReply || f == ChillerFault::LateReply; }

// A Lytron's on/off answer counts unless it begins with "?", so a garbled one switches it.
bool SwitchesAnyway(ChillerModel m, ChillerFault f) {
    return m == ChillerModel::LytronKodiak &&
           (f == ChillerFault::Garbled || f == ChillerFault::WrongChecksum);
}
// A PolyScience answering its status with "?" is one.
bool FoundAnyway(ChillerModel m, ChillerFault f) {
    return m == ChillerModel::PolyScience && f == ChillerFault::QuestionMark;
}

class ChillerFaults : public ChillerRig,
                      public ::testing::WithParamInterface<std::tuple<ChillerModel, ChillerFault>> {
  protected:
    ChillerModel model() const { return std::get<0>(GetParam()); }
    ChillerFault fault() const { return std::get<1>(GetParam()); }
    Sim::SimChiller& FaultyChiller() {
        Sim::SimChiller& c = Chiller(model());
        c.SetFault(fault());
        return c;
    }
    bool SwitchOn() {
        switch (model()) {
            case ChillerModel::LytronKodiak:
                return modChiller::ChillerOnLytronOk(true);
            case ChillerModel::PolyScience:
                return modChiller::ChillerOnPolyScienceOk(true);
            default:
                return modChiller::ChillerOnThermoOk(true);
        }
    }
};

// The search passes the chiller by and falls back to manual control (but for a PolyScience
// answering "?", which is found); the chiller log says whether nothing came or what came
// was not a chiller's answer.
TEST_P(ChillerFaults, SearchFindsNoChiller) {
    FaultyChiller();
    gChillerType = -1;
    gChillerComPort = 0;
    const bool found = FoundAnyway(model(), fault());
    operatorPrompt.ExpectModeless("frmChillerSerialPortWait");
    operatorPrompt.ExpectModeless("frmChillerSerialPortWait");
    if (!found) operatorPrompt.ExpectMsgBox("No response from the Chiller!");
    modChiller::InitialSerialPortTests();
    EXPECT_EQ(gChillerType, found ? 3 : -1);
    EXPECT_EQ(gChillerComPort, found ? 3 : 0);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), found ? 1 : 0);
    const QString family = FamilyName(model());
    if (Silent(fault())) {
        EXPECT_TRUE(Logged("ChillerLog.txt", "No Data Received from " + family + " Chiller"));
        EXPECT_TRUE(Logged("TestLog.txt", "Chiller Error: No Data Received from " + family + " Chiller"));
    } else {
        EXPECT_TRUE(Logged("ChillerLog.txt", " bytes received from " + family + " Chiller"));
        EXPECT_FALSE(Logged("ChillerLog.txt", "No Data Received from " + family + " Chiller"));
    }
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

// Switching fails, records nothing (the Chiller On button stays) and leaves the port closed.
TEST_P(ChillerFaults, SwitchingFails) {
    FaultyChiller();
    const bool switches = SwitchesAnyway(model(), fault());
    frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, true);
    EXPECT_EQ(SwitchOn(), switches);
    EXPECT_EQ(window.controls.Visible(MainCtl::SonicClickChillerOnBtn), !switches);
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

TEST_P(ChillerFaults, ReadingGivesDashes) {
    FaultyChiller();
    EXPECT_EQ(modChiller::ReadChillerTemp(), "--");
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

// A set point goes out unconfirmed: the fault does not stop it.
TEST_P(ChillerFaults, SetPointIsSentAnyway) {
    Sim::SimChiller& chiller = FaultyChiller();
    gChillerSetPt = 22;
    modChiller::SetChillerSetPt(22);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 22);
    EXPECT_EQ(window.StatusText(1), QString::fromUtf8("Chiller Set to 22°C"));
}

// Under serial control a new set point that cannot switch the chiller on ends in manual
// control: the operator is told, the choice is saved, the phase-change test is dropped and
// the operator is asked to set the chiller by hand.
TEST_P(ChillerFaults, ApplyingASetPointFallsBackToManual) {
    Sim::SimChiller& chiller = FaultyChiller();
    gbFullOperation = true;
    gbPCMTest = true;
    gChillerSetPt = 15;  // applied earlier
    if (SwitchesAnyway(model(), fault())) {
        EXPECT_TRUE(modUtils::ChillerSetOk(21));
        EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
        EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 21);
        return;
    }
    operatorPrompt.ExpectMsgBox("No response from the Chiller!", Vb::vbOK, Vb::vbExclamation,
                                "Chiller Serial-Link Check");
    operatorPrompt.ExpectForm("frmChillerSetPt");
    EXPECT_TRUE(modUtils::ChillerSetOk(21));
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
    EXPECT_FALSE(gbPCMTest);
    EXPECT_EQ(gChillerSetPt, 21);
    ASSERT_FALSE(operatorPrompt.Seen().empty());
    EXPECT_EQ(operatorPrompt.Seen().back().args.value("SetPt").toInt(), 21);
    EXPECT_EQ(modFileUtils::ReadIniValue(modFileUtils::SysFilePath(), "SysParams", "ChillerControl"), "0");
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ChillerFaults,
                         ::testing::Combine(::testing::ValuesIn(kModels), ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             const int m = int(std::get<0>(info.param));
                             return std::string("Type") + char('0' + m) + FaultName(std::get<1>(info.param));
                         });

// ---- Replies that come late but within the wait --------------------------------------------

struct LateCase {
    const char* name;
    ChillerModel model;
    qint64 delayMs;
    bool switched;
};

class ChillerLateReply : public ChillerRig, public ::testing::WithParamInterface<LateCase> {};

// Every reply wait lasts its full stated time: an answer just inside it counts, one
// just after it does not.
TEST_P(ChillerLateReply, CountsOnlyWithinTheWait) {
    const LateCase& c = GetParam();
    Sim::SimChiller::Params params;
    params.lateReplyMs = c.delayMs;
    Chiller(c.model, 3, params).SetFault(ChillerFault::LateReply);
    const bool ok = c.model == ChillerModel::PolyScience    ? modChiller::ChillerOnPolyScienceOk(true)
                    : c.model == ChillerModel::LytronKodiak ? modChiller::ChillerOnLytronOk(true)
                                                            : modChiller::ChillerOnThermoOk(true);
    EXPECT_EQ(ok, c.switched);
}

const LateCase kLate[] = {
    {"FramedWithinOneSecond", ChillerModel::Thermoflex900, 950, true},
    {"FramedAfterOneSecond", ChillerModel::Thermoflex900, 1050, false},
    {"LytronWithinOneSecond", ChillerModel::LytronKodiak, 950, true},
    {"LytronAfterOneSecond", ChillerModel::LytronKodiak, 1050, false},
    {"PolyScienceWithinThreeSeconds", ChillerModel::PolyScience, 2950, true},
    {"PolyScienceAfterThreeSeconds", ChillerModel::PolyScience, 3050, false},
};

INSTANTIATE_TEST_SUITE_P(Waits, ChillerLateReply, ::testing::ValuesIn(kLate),
                         [](const auto& info) { return std::string(info.param.name); });

// A framed switch that was acknowledged gives the chiller 3.1 s before going on.
TEST_F(ChillerRig, FramedSwitchWaitsForTheChillerAfterItsAnswer) {
    Chiller(ChillerModel::MerlinM25);
    const double start = Seconds();
    EXPECT_TRUE(modChiller::ChillerOnThermoOk(true));
    EXPECT_GE(Seconds() - start, 1.0 + 3.1);
}

// A chiller whose port has gone is reported under the operation's name; the program goes on.
TEST_F(ChillerRig, AMissingPortIsReportedAndReadsNothing) {
    gChillerType = 3;
    gChillerComPort = 5;  // nothing there
    operatorPrompt.ExpectMsgBox("Error in ReadChillerPolyScience: \rInvalid port number", Vb::vbOK,
                                Vb::vbCritical, QString());
    EXPECT_EQ(modChiller::ReadChillerTemp(), "");
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

}  // namespace
