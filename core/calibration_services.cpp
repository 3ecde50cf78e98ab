#include "core/calibration_services.h"

namespace {
// No calibration installed: every step does nothing and the thermocouple step
// reports an abort, so the read-set processing puts the calibration back to idle.
class NullCalibration final : public CalibrationServices {
  public:
    void VoltageCal() override {}
    void I_Cal() override {}
    void GaugeCalib(bool) override {}
    bool CalTcOk() override { return false; }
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
