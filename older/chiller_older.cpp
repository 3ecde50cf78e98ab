#include "older/chiller_older.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_protocols.h"
#include "platform/prompt.h"
#include "sequencer/safety_checks.h"

namespace {
bool SerialControl() { return SysParamNum(kSp_ChillerControl) == 1; }
}  // namespace

namespace modChiller {

bool SwitchChiller(bool on, bool force) {
    // Under manual control the protocols send nothing and succeed, whatever the type.
    if (!SerialControl()) return true;
    const ChillerDriver* chiller = ChillerDriverOf(gChillerType);
    if (!chiller) return false;
    if (!force && RecordedOnOff(gChillerType) == (on ? 1 : -1)) return true;
    return chiller->switchOn(on);
}

void ChillerOnAtTestStart(short) {
    if (gbCalib) gbPCMTest = false;
    if (!gbPCMTest) {
        if (SerialControl()) {
            SwitchChiller(true, true);
            frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, false);
        } else if (!gbCalib) {
            modUtils::PromptChillerOnOff(true);
        }
    }
    gChillerOffTime = -1;
}

}  // namespace modChiller

namespace modUtils {

bool PromptChillerOnOff(bool state) {
    if (CoolantFlowOk() == state) return true;
    // What the test does next depends on the answer: the test waits for it, asked where the
    // heater is not driven (a test's start or initialisation, a bake's end).
    prompt().ShowForm(QStringLiteral("frmChillerOnOff"), {{QStringLiteral("OnOffStatus"), state}});
    return CoolantFlowOk() == state;
}

bool SetChillerOnOff(bool state) {
    if (!SerialControl()) return PromptChillerOnOff(state);
    if (CoolantFlowOk() == state) return true;
    return modChiller::SwitchChiller(state, true);
}

}  // namespace modUtils
