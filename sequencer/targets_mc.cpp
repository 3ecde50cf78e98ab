// Orvalis_MC's steps of the temperature targets; the older program has its own
// (older/targets_older.cpp).
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/vb_format.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"

namespace modControl {

// Baseline takes command 0 and surface 35. Both show it and ask the chiller for 18 °C. Any other
// test returns false before TempComd is written.
bool SetReferenceTestComd() {
    if (!gbBaseLineTest && !gbSurfaceTest) return false;
    TempComd = gbBaseLineTest ? 0 : 35;
    frmMainSvc().TestTempCommandDisplay(TempComd);
    modUtils::ChillerSetOk(18);
    return true;
}

// Only a positive pegged (for example 1) gives the "below" text; 0 and every negative value give
// the "above" text.
QString PeggedSampleText(short pegged) {
    return pegged > 0 ? QStringLiteral("Sample Temp is pegged below the commanded sample temperature.")
                      : QStringLiteral("Sample Temp is pegged above commanded sample temperature.");
}

void LogTc1TargetKept(float dT) {
    // dT is formatted to one decimal and TempComd as a whole number, then the sample temperature
    // text follows the last " / ".
    const QString text = "DelSampTemp, TempComd, SampleTemp1 " + Vb::Format(dT, QStringLiteral("0.0")) +
                         " / " + Vb::Format(TempComd, QStringLiteral("#")) + " / ";
    modFileUtils::TestLog(modFileUtils::kTl_NewTc1Target, text + GetSampleTempText(1, false, true));
}

// Only advice: the chiller stays where it is unless the fixed option names its set point.
QString SetPtForUnreachableSample(const TargetMath::SearchInputs&, TargetMath::SearchResult& res) {
    // beyondMax selects the advice to reset to the chiller's maximum parameter, otherwise its
    // minimum. res is only read, so res.newSetPt keeps whatever the search set.
    return res.beyondMax ? "TsAchievable: TsDesired > TsMax (Sample temp pegged lower then "
                           "desired)\r\nReset Chiller to " +
                               Vb::Format(SysParamNum(kSp_ChillerMax), QStringLiteral("#")) + "°C"
                         : "TsAchievable: TsDesired < TsMin (Sample temp pegged higher than "
                           "desired)\r\nReset Chiller to " +
                               Vb::Format(SysParamNum(kSp_ChillerMin), QStringLiteral("#")) + "°C";
}

}  // namespace modControl
