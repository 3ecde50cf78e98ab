#pragma once
// The sample-temperature range estimator: for a sample resistance, the sample
// temperatures a test can reach over the station's chiller set-point range, on each
// of the two model lines.
#include <QString>
#include <functional>

namespace TsampEstimator {

// The thermal-network estimate (modControl::GetTsW's shape), so a test can see which
// model's constants each estimate ran with.
using Estimate = std::function<void(float setPt, float R, float& Ts, float& W, bool bMax, bool bDefaultNet)>;

// What the Run button leaves in the window's result boxes; a line left out keeps what
// its boxes showed.
struct Result {
    bool accepted = false;   // R was in range
    bool firstLine = false;  // the 9100 line was estimated (R of at least 0.01 K/W)
    QString tsMax9100, tsMin9100, tsMax9200, tsMin9200;
};

// R in K/W; chillerMin and chillerMax the station's set-point limits, °C. Out of range
// R tells the operator. The installed model and its constants are in place again
// afterwards, however the estimate ends.
Result Run(float R, float chillerMin, float chillerMax, const Estimate& estimate);
Result Run(float R, float chillerMin, float chillerMax);

}  // namespace TsampEstimator
