// Orvalis_MC's chiller switching, judged by the flow switch; the older program has its
// own (older/chiller_older.cpp).
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_protocols.h"
#include "platform/windows_after_tick.h"

namespace modChiller {

bool SwitchChiller(bool on, bool) {
    const short wanted = on ? 1 : -1;
    const short observed = CoolantFlowSwitchState();
    const bool agrees = observed != 0 && observed == wanted;

    bool result = true;
    if (SysParamNum(kSp_ChillerControl) == 1) {
        if (!agrees) {
            const ChillerDriver* chiller = ChillerDriverOf(gChillerType);
            result = chiller && chiller->switchOn(on);
        }
        frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, !on);
        gChillerOffTime = -1;
        if (on) result = result && modUtils::ChillerSetOk(gChillerSetPt);
    } else {
        frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, false);
        // The operator is asked only when the chiller may not be in that state already.
        if (!agrees && gChillerOnState != wanted)
            ShowFormAfterTick(QStringLiteral("frmChillerOnOff"), {{QStringLiteral("OnOffStatus"), on}});
    }
    gChillerOnState = result ? wanted : 0;
    return result;
}

}  // namespace modChiller
