// Orvalis_MC's steps of the finish of a test; the older program has its own
// (older/test_finish_older.cpp).
#include "core/data_services.h"
#include "core/file_lists.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "platform/prompt.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/test_finish.h"

namespace modControl {

// The chiller and the heater power stage stay as the finished step left them.
bool PrepareBatchStepHardware() { return true; }

bool LoopKeepsTestRunning() { return gLoopCount != 0; }

void ForgetAbortedBaselineName() {
    MainWindowServices& w = frmMainSvc();
    w.ListClear(MainCtl::DataFileCombo);
    w.SetText(MainCtl::DataFileCombo, QString());
}

void BookSavedResult() {
    MainWindowServices& w = frmMainSvc();
    if (gbBaseLineTest && gTestState == 5) {
        modFileUtils::RefreshBaselineComboList(true);
        gbReTickSurface = true;  // a surface evaluation follows a baseline
    } else if (gbSurfaceTest && gTestState == 5) {
        w.ClearTestStateUI(false);
        testDataSvc().okReadWriteSurfaceEval(false);
        prompt().ShowForm(QStringLiteral("frmSurfaceQualResults"), {{QStringLiteral("ForDataEval"), true}});
        w.SetText(MainCtl::DataFileCombo, QString());
    } else if (gbSurfaceTest) {
        gbSurfaceTest = false;
        w.SetValue(MainCtl::SurfaceTestCheckBox, 0);
        w.SurfaceTestHit();
    }
}

}  // namespace modControl
