#pragma once
// The thermocouple calibration on the simulated instrument, tick by tick: a serial
// calibrator on its port (or the manual one, a hand-set source), its lead put where the
// calibration tells the operator, and an operator who acts on the calibration's windows
// between two ticks, as the window system lets them.
#include <memory>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_tab.h"
#include "calibration/tc_calibration.h"
#include "calibration/tc_calibration_forms.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "platform/serial_peer.h"
#include "sim/sim_calibrators.h"
#include "sim/stock_calibration.h"
#include "tests/calibration/step_rig.h"
#include "tests/support/tc_cal_operator.h"
#include "tests/support/tc_channel_cases.h"

class TcCalibrationRig : public CalibrationStepRig, protected TcCalOperator {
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

  public:
    // What both programs' cases ask of a rig (tests/support/tc_channel_cases.h): the
    // thermocouple reading high, its calibrator connected (the serial one a Martel 8001), the
    // parameter file written and its CAL button pressed.
    void BeginChannel(bool manual, short tc) {
        SetErrors([tc](Sim::SensorErrors& e) { e.tcOffset[size_t(tc - 1)] = TcChannel::kOffsetError; });
        if (manual)
            ConnectManual(tc);
        else
            Connect(modTcComm::kTcCalMartel8001);
        ASSERT_TRUE(modFileUtils::ReadWriteSysFile(false));
        PressCal(tc);
    }
    bool RunUntilDone(const std::function<bool()>& done, int seconds) {
        TickUntil(done, seconds);
        return done();
    }
    // The Calibration tab, over the recording main window.
    CalibrationTab& Tab() { return tab_; }
    VirtualClock& Clock() { return boards_.clock; }

  protected:
    std::function<void()> operator_ = [this] { FollowTheInstructions(); };
    CalibrationTab tab_{window_};
    std::unique_ptr<Sim::SimCalibrator> calibrator_;
    std::unique_ptr<Sim::CalibratorLead> lead_;  // unplugged before its calibrator goes

  private:
    ScopedSerialPortFactory factory_;
};
