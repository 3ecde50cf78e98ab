#include "instrument/chiller/chiller_control.h"

#include <algorithm>
#include <optional>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_protocols.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"

short gChillerSetPt;
short gChillerOnState;
bool gbWaitingForChiller;
int gChillerOffTime;
bool gbPCMTest;

namespace {

ChillerControlHooks gHooks;

// How deep ChillerSetOk calls are nested: switching the chiller on applies the set
// point again from inside the outer call.
int gSetOkDepth;
// The operator refused the dew-point floor (and the test was ended) during the switch.
bool gbFloorRefused;

struct DepthGuard {
    DepthGuard() { ++gSetOkDepth; }
    ~DepthGuard() { --gSetOkDepth; }
};

short MacroChillerSetPt() {
    const QVariant& v = gMacroParams[kMacroChillerSetPt];
    return short(Vb::CInt(v.typeId() == QMetaType::QString ? Vb::Val(v.toString()) : v.toDouble()));
}

}  // namespace

void SetChillerControlHooks(ChillerControlHooks hooks) { gHooks = std::move(hooks); }

void ResetChillerControl() {
    gChillerSetPt = 0;
    gChillerOnState = 0;
    gbWaitingForChiller = false;
    gChillerOffTime = 0;
    gbPCMTest = false;
    gHooks = ChillerControlHooks();
    gSetOkDepth = 0;
    gbFloorRefused = false;
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetChillerControl);

namespace modChiller {

short CoolantFlowSwitchState() {
    if (SysParamNum(kSp_NoFlowSensorSwitch) != 0 || !gHooks.coolantFlows) return 0;
    return gHooks.coolantFlows() ? 1 : -1;
}

void SetChillerSetPt(short setPoint) {
    if (const ChillerDriver* chiller = ChillerDriverOf(gChillerType)) chiller->setSetPoint(setPoint);
}

QString ReadChillerTemp() {
    const ChillerDriver* chiller = ChillerDriverOf(gChillerType);
    return chiller ? chiller->readTemp() : QString();
}

short ChillerSetPtLimit(bool maximum) {
    const ChillerDriver* chiller = ChillerDriverOf(gChillerType);
    if (!chiller) return 0;
    return maximum ? chiller->maxSetPt : chiller->minSetPt;
}

}  // namespace modChiller

namespace modUtils {

void EndTestForDewPoint(const QString& logText) {
    modFileUtils::TestLog(modFileUtils::kTl_ChillerTemp, logText);
    if (gHooks.terminateTest) gHooks.terminateTest(false);
    gbFloorRefused = true;
}

bool LaterBatchStep() { return gHooks.laterBatchStep && gHooks.laterBatchStep(); }

bool ChillerSetOk(short setPoint) {
    DepthGuard depth;
    const short previousSetPt = gChillerSetPt;
    try {
        if (gbDemoMode) return true;
        if (gChillerDefaultSetPt == 0)
            gChillerDefaultSetPt = short(Vb::CInt(SysParamNum(kSp_ChillerDefaultTemp)));
        ReadAmbientSensor();

        short sp = setPoint;
        short floor = 0;
        if (gbMacroTest) {
            if (MacroChillerSetPt() == 0) gMacroParams[kMacroChillerSetPt] = double(gChillerDefaultSetPt);
            // A set point below the floor raises the macro's own (and lowers its Tc1 target).
            DewPointLimitOk(MacroChillerSetPt(), floor);
            sp = MacroChillerSetPt();
            if (sp == gChillerSetPt) return true;
        } else if (SysParamNum(kSp_ChillerFixedTemp) == 1) {
            if (const std::optional<bool> result = FixedOptionSetPt(setPoint, sp)) return *result;
        } else {
            if (gChillerSetPt == 0) sp = gChillerDefaultSetPt;
            if (!DewPointLimitOk(sp, floor)) {
                EndTestForDewPoint("ChillerSetOk: user-abort: dew point violation");
                return false;
            }
            if (sp < floor) {
                modFileUtils::TestLog(modFileUtils::kTl_ChillerTemp,
                                      "ChillerSetOk: user continuing with set point limited by dewpoint");
                sp = floor;
            }
        }

        if (sp == gChillerSetPt) {
            gbWaitingForChiller = false;
            return true;
        }
        // Inside the outer call's switch-on: the outer call sends gChillerSetPt once the
        // chiller is on, so a floor raised since its own check goes out with it. Applying
        // from here would switch on again and nest without end on a wavering dew point.
        if (gSetOkDepth > 1) {
            gChillerSetPt = sp;
            return true;
        }

        gbWaitingForChiller = true;
        for (;;) {
            gChillerSetPt = sp;
            if (SysParamNum(kSp_ChillerControl) == 0) {
                // A test waits for the coolant to come to the new set point meanwhile.
                if (gbFullOperation || gTestState > -2)
                    ShowFormAfterTick(QStringLiteral("frmChillerSetPt"),
                                      {{QStringLiteral("SetPt"), gChillerSetPt}});
                else
                    gChillerSetPt = 0;
                break;
            }
            gbFloorRefused = false;
            bool switchedOn = false;
            {
                const BusyPointer busy;
                switchedOn = modChiller::SwitchChiller(true);
                if (switchedOn) {
                    Delay(0.2f);
                    modChiller::SetChillerSetPt(gChillerSetPt);
                }
            }
            if (switchedOn) break;
            if (gbFloorRefused) {
                // The operator said No to the floor in the check the switch-on made: the
                // test has been ended and the link is fine. Nothing new was sent.
                gChillerSetPt = previousSetPt;
                gbWaitingForChiller = false;
                return false;
            }
            ResetChillerToManual();
        }
        // The check made while switching on found the set point in place and cleared
        // the flag; the coolant still has to come to the new set point.
        gbWaitingForChiller = true;

        modFileUtils::TestLog(modFileUtils::kTl_Plain, "Chiller: " + ChillerDescription());
        modFileUtils::TestLog(modFileUtils::kTl_ChillerTemp,
                              "Set Pt.: " + Vb::Format(gChillerSetPt, "#") + QString::fromUtf8("°C"));
        return true;
    } catch (const OrvalisError&) {
        ReportErrorAfterTick("modUtils.ChillerSetOk", "Chiller Control Error");
        return false;
    }
}

void ResetChillerToManual() {
    MsgBoxAfterTick(
        "No response from the Chiller!\r\nChiller control reset to 'Manual'\r\n     (see Setup Options)",
        Vb::vbExclamation, "Chiller Serial-Link Check");
    SysParams[kSp_ChillerControl] = 0.0;
    gbPCMTest = false;
    modFileUtils::ReadWriteSysFile(false);
}

QString ChillerDescription() {
    const ChillerDriver* chiller = ChillerDriverOf(gChillerType);
    if (!chiller) return "unspecified manual chiller";
    return QString::fromLatin1(chiller->description) +
           (SysParamNum(kSp_ChillerControl) == 0 ? " - Manual" : " - Serial Connected");
}

}  // namespace modUtils
