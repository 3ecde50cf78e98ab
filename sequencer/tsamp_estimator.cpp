#include "sequencer/tsamp_estimator.h"

#include "core/globals.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/power_law.h"
#include "sequencer/targets.h"

namespace TsampEstimator {

namespace {

void UseModel(int code) {
    SysParams[kSp_TesterModel] = double(code);
    ModGlobals::SetModelConstants();
}

// Puts the installed model back when the estimate is done, also after an error.
class InstalledModel {
  public:
    InstalledModel() : code_(static_cast<int>(SysParamNum(kSp_TesterModel))) {}
    ~InstalledModel() { UseModel(code_); }
    InstalledModel(const InstalledModel&) = delete;
    InstalledModel& operator=(const InstalledModel&) = delete;
    int Code() const { return code_; }

  private:
    int code_;
};

// Upper and lower sample temperature on the model in use, "#". The lower is the heater's floor's,
// as the set-point search judges reach: the sample rises above the coolant in proportion to the
// power, from what the normal power gives.
void Range(const Estimate& estimate, float R, float chillerMin, float chillerMax, QString& tsMax,
           QString& tsMin) {
    float ts = 0, w = 0;
    estimate(chillerMax, R, ts, w, true, true);
    tsMax = Vb::Format(ts, QStringLiteral("#"));
    estimate(chillerMin, R, ts, w, false, true);
    if (w > PowerLaw::kMinPower) ts = chillerMin + (ts - chillerMin) * PowerLaw::kMinPower / w;
    tsMin = Vb::Format(ts, QStringLiteral("#"));
}

}  // namespace

Result Run(float R, float chillerMin, float chillerMax, const Estimate& estimate) {
    Result r;
    if (R < 0.005f || R > 8.0f) {
        MsgBox(QStringLiteral("Sample Resistance out-of-range"));
        return r;
    }
    r.accepted = true;
    const InstalledModel installed;
    if (R >= 0.01f) {
        // The 9100 and 9101 keep their own constants; every other code estimates as a 9100.
        UseModel(installed.Code() > 9101 ? 9100 : installed.Code());
        Range(estimate, R, chillerMin, chillerMax, r.tsMax9100, r.tsMin9100);
        r.firstLine = true;
    }
    UseModel(9201);
    Range(estimate, R, chillerMin, chillerMax, r.tsMax9200, r.tsMin9200);
    return r;
}

Result Run(float R, float chillerMin, float chillerMax) {
    return Run(R, chillerMin, chillerMax, &modControl::GetTsW);
}

}  // namespace TsampEstimator
