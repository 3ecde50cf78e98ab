#pragma once
// The thermocouple calibration on the simulated instrument, tick by tick: a serial
// calibrator on its port (or the manual one, a hand-set source), its lead put where the
// calibration tells the operator, and an operator who acts on the calibration's windows
// between two ticks, as the window system lets them.
#include <QRegularExpression>
#include <memory>

#include "calibration/calibration_globals.h"
#include "calibration/tc_calibration.h"
#include "calibration/tc_calibration_forms.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "platform/serial_peer.h"
#include "sim/sim_calibrators.h"
#include "sim/stock_calibration.h"
#include "tests/calibration/step_rig.h"

class TcCalibrationRig : public CalibrationStepRig {
  protected:
    static constexpr int kCalibratorPort = 5;

    TcCalibrationRig()
        : factory_([this] {
              return std::make_unique<PeerSerialPort>([this](int port) -> SerialPeer* {
                  return port == kCalibratorPort ? calibrator_.get() : nullptr;
              });
          }) {}

    void SetUp() override {
        CalibrationStepRig::SetUp();
        modTcComm::ResetTcComm();
        gbCalib = true;
        gCalDone = {};
        for (const char* form : {"frmTcCalWait", "frmTcCalWaitMan", "frmTcCalSetup", "frmTcCalSetupMan"})
            prompt_.AllowModeless(form);
    }
    void TearDown() override {
        modTcCal::TcCalSettling().Close();
        modTcCal::TcCalDeviation().Close();
        for (int tc = 1; tc <= 3; ++tc) Sim::TheInstrument().SetTcSource(tc, nullptr);
        modTcComm::ResetTcComm();
        CalibrationStepRig::TearDown();
    }

    // A serial calibrator of the type on its port, its lead put where the calibration
    // tells the operator.
    Sim::SimCalibrator& Connect(short type) {
        lead_.reset();
        calibrator_ = Sim::MakeSimCalibrator(type);
        calibrator_->SetTemperature(22);
        lead_ = std::make_unique<Sim::CalibratorLead>(*calibrator_);
        gTcCalType = type;
        return *calibrator_;
    }
    // The manual calibrator on the thermocouple: the operator sets it by hand.
    void ConnectManual(int tc) {
        gTcCalType = modTcComm::kTcCalManual;
        Sim::TheInstrument().SetTcSource(tc, [this] { return manualSetting_; });
    }
    // The thermocouple's CAL button: the next tick searches for the calibrator.
    void PressCal(short channel) {
        gTcCalChannel = channel;
        gCalibState = 4;
        gTcCalStep = 0;
        modDasCalls::StartADReads();
    }
    // Ticks until the step has ended, the operator acting between ticks; the ticks taken.
    int RunChannel() {
        return TickUntil(
            [this] {
                if (operator_) operator_();
                return gCalibState == 10;
            },
            600);
    }
    // Ticks until the settling wait has run out and the points begin.
    void TickUntilThePointsBegin() {
        ASSERT_LT(
            TickUntil([] { return modTcCal::TcCalDeviation().controls().open || gCalibState == 10; }, 400),
            400);
    }

    // What the operator reads in the windows and does, as the instructions say: the manual
    // calibrator set to each temperature asked for (on the settling window, its first point)
    // and Continue; Finish when it is asked for.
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
    // The thermocouples' factors back at the stock calibration.
    static void StockFactors() {
        const Sim::Calibration& k = Sim::StockCalibration();
        for (int i = kGs_SlopeT1; i < kGs_SlopeT1 + 3; ++i) gscale[size_t(i)] = float(k.scale[size_t(i)]);
        for (int i = kGs_OffsetT1; i < kGs_OffsetT1 + 3; ++i) gscale[size_t(i)] = float(k.scale[size_t(i)]);
    }
    static std::array<float, 6> TcFactors() {
        std::array<float, 6> f{};
        for (int i = 0; i < 3; ++i) {
            f[size_t(i)] = gscale[size_t(kGs_SlopeT1 + i)];
            f[size_t(3 + i)] = gscale[size_t(kGs_OffsetT1 + i)];
        }
        return f;
    }

    std::function<void()> operator_ = [this] { FollowTheInstructions(); };
    double manualSetting_ = 22;  // the hand-set calibrator
    double missOnceAt_ = -1;     // asked for this temperature, the operator sets it 2 °C off once
    QStringList asked_;          // the manual calibrator's prompts, their first lines
    std::unique_ptr<Sim::SimCalibrator> calibrator_;
    std::unique_ptr<Sim::CalibratorLead> lead_;  // unplugged before its calibrator goes

  private:
    ScopedSerialPortFactory factory_;
};
