#include "core/calibration_services.h"

#include "platform/global_state.h"

bool gbTcCalFound;

void ResetCalibrationGlobals() { gbTcCalFound = false; }
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetCalibrationGlobals);

namespace {
// No calibration installed: every step does nothing and the thermocouple step
// reports an abort, so the read-set processing puts the calibration back to idle.
class NullCalibration final : public CalibrationServices {
  public:
    void VoltageCal() override {}
    void I_Cal() override {}
    void EndHeaterStepAfterFault() override {}
    void GaugeCalib(bool) override {}
    void EndGaugeZeroingAfterFault() override {}
    bool CalTcOk() override { return false; }
    void ApplyWaitingFinish() override {}
    void QuitTcChannel() override {}
    void SetGaugeReadingText(const QString&) override {}
    void WriteTcCalTextMsg(const QString&) override {}
    void UnloadGaugeNullWait() override {}
};

NullCalibration gNullCalibration;
CalibrationServices* gCalibration = &gNullCalibration;
}  // namespace

CalibrationServices& calibrationSvc() { return *gCalibration; }
void SetCalibrationServices(CalibrationServices* calibration) {
    gCalibration = calibration ? calibration : &gNullCalibration;
}
