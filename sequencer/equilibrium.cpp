/*
 * Decides whether a test has reached equilibrium. EquilibPcOk works a convergence figure out of
 * gPowerHistory, pushes it into the 15-slot gConvergenceHistory and keeps the mean in
 * gConvergence. It shows that mean on the main window and logs it, and reports convergence only
 * when every slot is within the limit. BaseTempIsStable compares two base-temperature means. While
 * the base drifts it posts a status message and still calls EquilibPcOk, so the convergence
 * history keeps filling. In both functions an OrvalisError is reported and counts as not
 * converged.
 */
#include "sequencer/equilibrium.h"

#include <algorithm>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "platform/errors.h"
#include "platform/vb_format.h"
#include "sequencer/convergence.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"

namespace modControl {

namespace {
constexpr int kRed = 0x0000FF;  // &HBBGGRR
constexpr int kWindowText = 0x000000;
const QString kBaseDrifts = QStringLiteral("Base-temp. stability is preventing equilibrium.");
}  // namespace

bool EquilibPcOk(float limit) {
    try {
        // Set to 15 first, so an early return or a thrown error leaves it at "not converged".
        gConvergence = Convergence::kNotConverged;
        if (gPowerHistory.size() < 2 || gPowerHistory[1][3] == 0) return false;  // no history yet
        const float c =
            Convergence::Figure(gPowerHistory, gPowerHistRows, Convergence::TimeConstant(gConst[6]));
        // gConvergence holds the mean of the 15 slots, not this tick's figure.
        gConvergence = Convergence::Push(gConvergenceHistory, c);

        MainWindowServices& w = frmMainSvc();
        // The mean is shown only at 14 or below, with the sample temperature close and stage 3 or
        // later. It is red above gEquilibLimit[0].
        if (gConvergence <= 14 && SampleTempClose(false) && modUtils::GetTestStage() >= 3) {
            w.SetText(MainCtl::txtConvergence, Vb::Format(gConvergence, "0.00"));
            w.SetForeColor(MainCtl::txtConvergence, gConvergence > gEquilibLimit[0] ? kRed : kWindowText);
        } else {
            // The value is capped for every other case: a mean of 40 is stored as 15 and the box
            // shows " - ".
            gConvergence = std::min(gConvergence, Convergence::kNotConverged);
            w.SetText(MainCtl::txtConvergence, " - ");
            w.SetForeColor(MainCtl::txtConvergence, kWindowText);
        }
        // Judged on the slots themselves, whichever display branch ran.
        const bool converged = Convergence::AllWithin(gConvergenceHistory, limit);
        modFileUtils::TestLog(modFileUtils::kTl_Convergence, Vb::Format(gConvergence, "0.0"));
        return converged;
    } catch (const OrvalisError& e) {
        gConvergence = Convergence::kNotConverged;
        modUtils::ReportError(modUtils::kReportShow, "modControl.EquilibPcOk", e.Description());
        return false;
    }
}

bool BaseTempIsStable() {
    try {
        MainWindowServices& w = frmMainSvc();
        const float newest = gBaseTempHistory[1];
        const float older = gBaseTempHistory[5];
        // Worked example: 35.2 against 34.5 differs by 0.7 and is stable. An older mean of 0 (no
        // data yet) also counts as stable.
        if (Convergence::BaseStable(newest, older)) {
            // The status is cleared only if it still shows this message, so other status texts
            // stay.
            if (w.StatusText(1) == kBaseDrifts) w.SetStatusText(1, QString());
            modFileUtils::TestLog(modFileUtils::kTl_BaseTemp, QString());
            return true;
        }
        w.SetStatusText(1, kBaseDrifts);
        // The convergence keeps filling while the search waits for the base.
        if (EquilibPcOk(gEquilibLimit[0])) w.SetStatusText(1, kBaseDrifts);
        modFileUtils::TestLog(
            modFileUtils::kTl_BaseTemp,
            kBaseDrifts + " Tc3(1):" + Vb::Format(newest, "0.0") + " Tc3(5):" + Vb::Format(older, "0.0"));
        // False while the base drifts, whatever EquilibPcOk returned.
        return false;
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, "modControl.BaseTempIsStable", e.Description());
        return false;
    }
}

}  // namespace modControl
