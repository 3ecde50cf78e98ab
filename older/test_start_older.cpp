// The older program's steps of the test start.
#include "core/main_window.h"
#include "instrument/chiller/chiller_control.h"
#include "older/chiller_older.h"
#include "older/test_init_older.h"
#include "sequencer/termination.h"
#include "sequencer/test_start.h"

namespace modUtils {

// A PCM test's chiller is left alone until the hardware is prepared for the pre-heat.
bool PrepareChillerForStart() { return gbPCMTest || SetChillerOnOff(true); }

// The older window has no enable methods for Start and Stop: their looks are set here.
// Browse Data waits for the commanded temperature.
void SetButtonsForRunningTest() {
    MainWindowServices& w = frmMainSvc();
    w.SetEnabled(MainCtl::SonicClickStartBtn, false);
    w.SetEnabled(MainCtl::CmdBtnDocs, false);
    w.SetEnabled(MainCtl::ComboTestType, false);
    w.SetEnabled(MainCtl::SonicClickStopTestBtn, true);
    w.SetEnabled(MainCtl::SonicClickTestTabHelpBtn, false);
    w.SetEnabled(MainCtl::SonicClickAboutBtn, false);
}

void GreyBrowseDataForRunningTest() { frmMainSvc().SetEnabled(MainCtl::SonicClickBrowseDataBtn, false); }

bool PrepareHardwareForTest() {
    if (modControl::okTestInit()) return true;
    TerminateTest(false);
    return false;
}

}  // namespace modUtils
