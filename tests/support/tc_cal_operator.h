#pragma once
// The operator of a thermocouple calibration, for both programs' rigs: the manual calibrator
// on a thermocouple, set by hand, and what the operator reads in the calibration's windows and
// does between two ticks, as the instructions say.
#include <QRegularExpression>
#include <QStringList>

#include "calibration/calibration_globals.h"
#include "calibration/tc_calibration_forms.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "sim/instrument.h"

class TcCalOperator {
  protected:
    // The manual calibrator on the thermocouple: the operator sets it by hand.
    void ConnectManual(int tc) {
        gTcCalType = modTcComm::kTcCalManual;
        Sim::TheInstrument().SetTcSource(tc, [this] { return manualSetting_; });
    }

    // The manual calibrator set to each temperature asked for (on the settling window, its
    // first point) and Continue; Finish when it is asked for.
    void FollowTheInstructions() {
        modTcCal::TcCalSettlingWait& wait = modTcCal::TcCalSettling();
        if (wait.controls().open && wait.controls().manual && wait.controls().continueEnabled) {
            manualSetting_ = 10;
            wait.Continue_Click();
        }
        modTcCal::TcCalDeviationForm& form = modTcCal::TcCalDeviation();
        const modTcCal::TcCalDeviationForm::Controls& c = form.controls();
        if (!c.open || !c.buttonEnabled) return;
        if (c.buttonCaption == "Finish") return form.Continue_Click();
        const QRegularExpressionMatch set =
            QRegularExpression("Set Calibrator to ([0-9.]+)").match(c.message);
        if (!set.hasMatch()) return;
        asked_ << c.message.section("\r\n", 0, 0);
        const double t = set.captured(1).toDouble();
        manualSetting_ = t == missOnceAt_ ? t + 2 : t;
        if (t == missOnceAt_) missOnceAt_ = -1;
        form.Continue_Click();
    }

    double manualSetting_ = 22;  // the hand-set calibrator
    double missOnceAt_ = -1;     // asked for this temperature, the operator sets it 2 °C off once
    QStringList asked_;          // the manual calibrator's prompts, their first lines
};
