// The older program's steps of the temperature targets and estimates: a pegged sample
// moves the chiller to the end of its range, baseline tests run at the default set
// point, and a reset of the thickness adjustment keeps the last value.
#include "older/targets_older.h"

#include <cmath>

#include "core/globals.h"
#include "core/main_window.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"
#include "sequencer/thickness_adjustment.h"

namespace modControl {

// The older models have no surface test.
bool SetReferenceTestComd() {
    if (!gbBaseLineTest) return false;
    TempComd = 0;
    frmMainSvc().TestTempCommandDisplay(TempComd);
    modUtils::ChillerSetOk(gChillerDefaultSetPt);
    return true;
}

QString PeggedSampleText(short pegged) {
    return pegged > 0
               ? QStringLiteral("Sample pegged-low: sample temperature < commanded sample temperature.")
               : QStringLiteral("Sample pegged-hi: sample temperature > commanded sample temperature.");
}

void LogTc1TargetKept(float) {}

QString SetPtForUnreachableSample(const TargetMath::SearchInputs& in, TargetMath::SearchResult& res) {
    QString text;
    if (in.fixedSetPt) {
        res.newSetPt = in.defaultSetPt;
        text = QStringLiteral(
            "TsAchievable: Sample temp pegged due to user-selected FIXED chiller set pt. option");
    } else if (!res.beyondMax) {
        res.newSetPt = in.minSetPt;
        text = QStringLiteral("TsAchievable: TsDesired < TsMin (Sample temp pegged higher than desired)");
    } else {
        res.newSetPt = in.maxSetPt;
        text = QStringLiteral("TsAchievable: TsDesired > TsMax (Sample temp pegged lower then desired)");
    }
    if (res.newSetPt == in.setPt) res.newSetPt = 0;
    return text;
}

}  // namespace modControl

namespace modUtils {

// The gauge keeps the last correction until the first update after the reset.
float ThickTempAdjAfterReset() { return gThickTempAdj; }

float ChannelNoise(const ReadSet& readSet, const ChannelMeans& means, short channel) {
    const int n = readSet.Scans();
    if (n <= 0) return 0;
    double sum = 0;
    for (int scan = 1; scan <= n; ++scan) {
        const double d = double(readSet(channel, scan)) - double(means[size_t(channel)]);
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum / n));
}

}  // namespace modUtils
