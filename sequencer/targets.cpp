#include "sequencer/targets.h"

#include <cmath>
#include <optional>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/vb_format.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/power_loop.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/target_math.h"

namespace modControl {
namespace {

using modFileUtils::TestLog;

void Report(const char* procedure, const std::exception& e) {
    const auto* err = dynamic_cast<const OrvalisError*>(&e);
    modUtils::ReportError(modUtils::kReportShow, QString::fromLatin1(procedure),
                          err ? err->Description() : QString::fromLocal8Bit(e.what()));
}

TargetMath::Network CurrentNetwork() {
    return {gNetRTotal, gNetRCoreToSample, gNetRHeaterToSample, gNetRSampleToCoolant, gNetRRatio};
}

float Tc1Max() { return gConst[13]; }

const QString kLimitedResult = QStringLiteral("Result saved at a limited sample temperature");

// Test seconds between two looks of the set-point search at a command it found out of reach:
// the target correction's cadence.
constexpr int kLookAgainSec = 90;
// An estimate that moved by no more than this fraction of itself since the last look has settled.
constexpr float kSettledEstimate = 0.02f;

// A command the set-point search found out of reach. The search decides on the estimate of its
// moment, which early in heating may be far from the sample's own (the power still falls), so the
// sample is not held pegged on such a finding: its chiller set point is applied, the test heats on
// toward the command, and the search looks again until an estimate has settled. Once decided, the
// sample held pegged, it looks again should the estimate move past the decision's margin.
struct OutOfReach {
    bool pending = false;   // found on an estimate not yet settled: the sample not held pegged
    bool standing = false;  // decided: the sample held pegged below or above its command
    int lastLookSec = 0;    // test seconds of the finding or the last look
    float lastR = 0;        // the estimate it looked at
};
OutOfReach gOutOfReach;
void ResetOutOfReach() { gOutOfReach = {}; }
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] const bool kOutOfReachStart = RegisterGlobals(&ResetOutOfReach);

TargetMath::SearchInputs SearchInputsFor(short tsDesired) {
    TargetMath::SearchInputs in{};
    in.tsDesired = tsDesired;
    in.setPt = gChillerSetPt;
    in.maxSetPt = modUtils::ChillerMaxSetPt();
    in.minSetPt = modUtils::MinChillerSetPt();
    in.defaultSetPt = gChillerDefaultSetPt;
    in.fixedSetPt = SysParamNum(kSp_ChillerFixedTemp) == 1;
    return in;
}

TargetMath::SearchResult Search(float R, const TargetMath::SearchInputs& in) {
    const auto tsw = [R](short sp, bool atMax) {
        TargetMath::TsW t{};
        GetTsW(sp, R, t.ts, t.w, atMax, false);
        return t;
    };
    const auto uncertainty = [R](float w) { return modUtils::KUncertainty(R, w); };
    return TargetMath::SearchSetPt(in, tsw, uncertainty);
}

}  // namespace

void SetTempComd() {
    try {
        frmMainSvc().SetTsampPegged(0);
        ResetOutOfReach();
        if (frmMainSvc().StatusText(1).startsWith(kLimitedResult)) frmMainSvc().SetStatusText(1, QString());
        if (SetReferenceTestComd()) return;
        const double t = SysParamNum(gbTempBatch ? kSp_Batch + gBatchIndex : kSp_SampleTemp);
        TempComd = static_cast<short>(Vb::CInt(t));
        frmMainSvc().TestTempCommandDisplay(TempComd);
    } catch (const std::exception& e) {
        Report("modControl.SetTempComd", e);
    }
}

void SetInitTc1TargetTemp() {
    if (gbBaseLineTest) return;
    try {
        if (gbMacroTest) {
            if (gbPCMBaking && gbSecondModel)
                gPCMMeltTemp =
                    static_cast<short>(Vb::CInt(gMacroParams[kMacroPCMMeltTemperature].toDouble()));
            // A macro test applies its own set point here.
            modUtils::ChillerSetOk(modUtils::MinChillerSetPt());
            gTc1Target = TargetMath::RuleN(TempComd, gChillerSetPt);
        } else if (gbPCMBaking) {
            gTc1Target = gbSecondModel ? gPCMMeltTemp + 15 : Tc1Max() - 10;
        } else {
            gTc1Target = TargetMath::RuleN(TempComd, gChillerSetPt);
        }
        gTc1Target = TargetMath::LimitTarget(gTc1Target, Tc1Max());
        TestLog(modFileUtils::kTl_InitTc1Target, Vb::Format(gChillerSetPt, QStringLiteral("#")));
    } catch (const std::exception& e) {
        Report("modControl.SetInitTc1TargetTemp", e);
    }
}

void NewTc1TargetTemp() {
    if (gbMacroTest) return;
    try {
        const float r = CalcFinalR(false);
        CalcNetworkR(r, false);
        if (gTsampPegged == 1 || gTsampPegged == -1) {
            if (gTsampPegged == 1)
                gTc1Target = Tc1Max() - 5;
            else
                gTc1Target = PowerForR(r) * gNetRTotal + gChillerSetPt + 2;
            TestLog(modFileUtils::kTl_NewTc1Target, PeggedSampleText(gTsampPegged));
            PwrAdjPID(true);
            return;
        }
        const QString estimate = GetSampleTempText(1, false, false);
        const float ts = static_cast<float>(Vb::Val(estimate));
        const float dT = TempComd - ts;
        // Without an estimate of the sample temperature there is nothing to correct from.
        const std::optional<float> d =
            estimate.isEmpty()
                ? std::nullopt
                : TargetMath::CorrectedTarget(gTc1Target, gReadings[1][3], dT, CurrentNetwork(), Tc1Max());
        if (d) {
            gTc1Target = *d;
            TestLog(modFileUtils::kTl_NewTc1Target, QString());
            TestLog(modFileUtils::kTl_Elapsed, "DelSampTemp= " + Vb::Format(dT, QStringLiteral("0.0")));
            TestLog(modFileUtils::kTl_Elapsed, "Teststate= " + Vb::Format(gTestState, QStringLiteral("#")));
        } else {
            LogTc1TargetKept(dT);
        }
    } catch (const std::exception& e) {
        Report("modControl.NewTc1TargetTemp", e);
    }
}

void AchieveSampleTemp() {
    try {
        const float r = CalcFinalR(false);
        short sp = 0;
        // Without a sample result the network has nothing to search over.
        if (r != 0 && !TsAchievable(r, TempComd, sp) && gOutOfReach.standing) {
            gOutOfReach = {true, false, gElapsedSec, r};
            frmMainSvc().SetTsampPegged(0);
            TestLog(modFileUtils::kTl_Elapsed, "TsAchievable: Rs " + Vb::Format(r, QStringLiteral("0.000")) +
                                                   "C/W not yet settled: sample temp not held pegged");
        }
        if (sp <= 0 || sp == gChillerSetPt) {
            NewTc1TargetTemp();
            return;
        }
        TestLog(modFileUtils::kTl_Elapsed,
                "AchieveSampleTemp NewSetPt: " + Vb::Format(sp, QStringLiteral("#")));
        modUtils::ChillerSetOk(sp);
        // The chiller may keep another set point (a fixed one, or the dew-point floor):
        // the target follows the one in force.
        gTc1Target = TargetMath::LimitTarget(TargetMath::RuleN(TempComd, gChillerSetPt), Tc1Max());
        TestLog(modFileUtils::kTl_Elapsed,
                QStringLiteral("Transition to Test State 20 in AchieveSampleTemp  "));
    } catch (const std::exception& e) {
        Report("modControl.AchieveSampleTemp", e);
    }
}

bool TsAchievable(float R, short TsDesired, short& newSetPt) {
    newSetPt = 0;
    bool reachable = false;
    try {
        TestLog(modFileUtils::kTl_Elapsed,
                "TsAchievable Rs, Ts desired: " + Vb::Format(R, QStringLiteral("0.000")) + "C/W, " +
                    Vb::Format(TsDesired, QStringLiteral("#")) + "C");
        const TargetMath::SearchInputs in = SearchInputsFor(TsDesired);
        TargetMath::SearchResult res = Search(R, in);
        if (!res.reachable) {
            frmMainSvc().SetTsampPegged(res.pegged);
            TestLog(modFileUtils::kTl_Elapsed, SetPtForUnreachableSample(in, res));
            if (res.pegged != 0) {
                gOutOfReach.standing = true;
                gOutOfReach.lastR = R;
            }
        }
        reachable = res.reachable;
        newSetPt = res.newSetPt;
    } catch (const std::exception& e) {
        Report("modControl.TsAchievable", e);
    }
    return reachable;
}

bool LookAgainAtReach() {
    if (!(gOutOfReach.pending || gOutOfReach.standing) || gbMacroTest) return false;
    // A test clock started again (a batch step's) counts from its new start.
    if (gElapsedSec < gOutOfReach.lastLookSec) gOutOfReach.lastLookSec = gElapsedSec;
    if (gElapsedSec - gOutOfReach.lastLookSec < kLookAgainSec) return false;
    gOutOfReach.lastLookSec = gElapsedSec;
    try {
        const float r = CalcFinalR(false);
        if (r <= 0) return false;
        const bool settled = std::fabs(r - gOutOfReach.lastR) <= kSettledEstimate * r;
        gOutOfReach.lastR = r;
        const TargetMath::SearchResult res = Search(r, SearchInputsFor(TempComd));
        const QString at = "C at Rs " + Vb::Format(r, QStringLiteral("0.000")) + "C/W";
        const QString desired = "TsAchievable: TsDesired " + Vb::Format(TempComd, QStringLiteral("#"));
        if (gOutOfReach.pending) {
            if (res.reachable) {
                gOutOfReach.pending = false;
                TestLog(modFileUtils::kTl_Elapsed, desired + at + " within reach");
            } else if (settled) {
                // Decided on a settled estimate: from here the sample is held pegged.
                gOutOfReach.pending = false;
                TestLog(modFileUtils::kTl_Elapsed, desired + at + " out of reach, a settled estimate");
                if (res.pegged != 0) {
                    gOutOfReach.standing = true;
                    frmMainSvc().SetTsampPegged(res.pegged);
                }
            }
            return false;
        }
        // Decided and pegged: in reach once the estimate has moved past the decision's margin
        // (only near a bound, not pegged, on a settled estimate).
        if (!res.reachable && !(settled && res.pegged == 0)) return false;
        TestLog(modFileUtils::kTl_Elapsed, desired + at + " within reach (Sample temp no longer pegged)");
        gOutOfReach.standing = false;
        frmMainSvc().SetTsampPegged(0);
        if (res.reachable && res.newSetPt > 0 && res.newSetPt != gChillerSetPt)
            modUtils::ChillerSetOk(res.newSetPt);
        // Heating starts again toward the command, from the target rule N gives for the set point
        // in force; its corrections take it on from there.
        gTc1Target = TargetMath::LimitTarget(TargetMath::RuleN(TempComd, gChillerSetPt), Tc1Max());
        SetForState23(true, 2);
        return true;
    } catch (const std::exception& e) {
        Report("modControl.LookAgainAtReach", e);
        return false;
    }
}

void GetTsW(float SetPt, float R, float& Ts, float& W, bool bMax, bool bDefaultNet) {
    try {
        if (R == 0) R = CalcFinalR(false);
        CalcNetworkR(R, bDefaultNet);
        const float normal = bMax ? 0 : PowerForR(R);
        const TargetMath::TsW t =
            TargetMath::TsWAt(SetPt, CurrentNetwork(), bMax, normal, {gConst[13], gConst[3], gConst[15]});
        Ts = t.ts;
        W = t.w;
    } catch (const std::exception& e) {
        Report("modControl.GetTsW", e);
    }
}

float PowerForR(float R) {
    if (R == 0) R = CalcFinalR(false);
    return TargetMath::PowerForR(R, gConst[3]);
}

void CalcNetworkR(float Rs, bool bDefault) {
    const bool lookUp = gPowerCmd != 0 && !bDefault;
    const float r12 = lookUp ? modUtils::InternalResistanceStats(1, gPowerCmd, false) : gConst[21];
    const float r20 = lookUp ? modUtils::InternalResistanceStats(2, gPowerCmd, false) : gConst[23];
    const TargetMath::Network n = TargetMath::NetworkFor(r12, r20, Rs, gConst[22], gConst[20]);
    gNetRTotal = n.total;
    gNetRCoreToSample = n.coreToSample;
    gNetRHeaterToSample = n.heaterToSample;
    gNetRSampleToCoolant = n.sampleToCoolant;
    gNetRRatio = n.ratio;
    const QString zero3 = QStringLiteral("0.000");
    TestLog(modFileUtils::kTl_CalcRestimates, Vb::Format(r12, zero3) + "/" + Vb::Format(r20, zero3) + "/" +
                                                  Vb::Format(Rs, zero3) + ": R12, R20, Rs");
}

QString SampleTempLimitedText() {
    if (!SampleTempLimited()) return QString();
    const QString comd = Vb::Format(TempComd, "#") + " °C";
    const QString stood = GetSampleTempText(0, false, false) + " °C";
    const QString estimator =
        "The Range Estimator (Setup tab) gives the sample temperatures a sample of its R can be measured at.";
    if (gOutOfReach.standing)
        return "The commanded temperature of " + comd +
               " is out of this sample's reach with the chiller's set points of " +
               Vb::Format(modUtils::MinChillerSetPt(), "#") + " to " +
               Vb::Format(modUtils::ChillerMaxSetPt(), "#") +
               " °C and the heater's limits, so the test held it at " + stood + ". " + estimator;
    return "The sample had not come within 2 °C of its commanded temperature of " + comd +
           " when heating ended, so the test went on with it at " + stood + ". " + estimator;
}

void TellLimitedSampleTemp() {
    if (!SampleTempLimited()) {
        if (frmMainSvc().StatusText(1).startsWith(kLimitedResult)) frmMainSvc().SetStatusText(1, QString());
        return;
    }
    frmMainSvc().SetStatusText(1, kLimitedResult + ": " + GetSampleTempText(0, false, false) + " °C (" +
                                      Vb::Format(TempComd, "#") + " °C commanded)");
}

}  // namespace modControl
