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
#include "sequencer/power_law.h"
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

TargetMath::HeaterLimits HeaterLimits() { return {gConst[13], gConst[3], gConst[15]}; }

const QString kLimitedResult = QStringLiteral("Result saved at a limited sample temperature");

// Test seconds between two looks of the set-point search at a command it found out of reach:
// the target correction's cadence.
constexpr int kLookAgainSec = 90;
// An estimate that moved by no more than this fraction of itself since the last look has settled.
constexpr float kSettledEstimate = 0.02f;

// A command the set-point search found out of reach, pegged or only near a bound. The search
// decides on the estimate of its moment, which early in heating may be far from the sample's own
// (the power still falls), so the sample is not held pegged on such a finding: its chiller set
// point is applied, the test heats on toward the command, and the search looks again until an
// estimate has settled. Once decided, the finding stands and is looked at again while it does.
struct OutOfReach {
    bool pending = false;   // found on an estimate not yet settled: the sample not held pegged
    bool standing = false;  // decided: a pegged sample held pegged below or above its command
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

// The sample is held pegged (the flag already set): the target of its bound, on the network of
// the present estimate.
void TargetOfPeggedSample() {
    if (gTsampPegged == 1)
        SetTc1Target(Tc1Max());
    else
        SetTc1Target(
            TargetMath::PeggedAboveTarget(TempComd, gChillerSetPt, CurrentNetwork(), PowerLaw::kMinPower));
}

// The chiller to a set point the search gave (0 none); the target follows the one in force (the
// chiller may keep another: a fixed one, or the dew-point floor).
void ApplySearchSetPt(short sp) {
    if (sp <= 0 || sp == gChillerSetPt) return;
    modUtils::ChillerSetOk(sp);
    SetTc1Target(TargetMath::RuleN(TempComd, gChillerSetPt));
}

TargetMath::SearchResult Search(float R, const TargetMath::SearchInputs& in) {
    const auto tsw = [R](short sp, TargetMath::HeaterAt heater) {
        TargetMath::TsW t{};
        GetTsW(sp, R, t.ts, t.w, heater == TargetMath::HeaterAt::Max, false);
        // GetTsW has set the network up for R.
        if (heater == TargetMath::HeaterAt::Floor)
            t = TargetMath::TsWAt(sp, CurrentNetwork(), false, PowerLaw::kMinPower, HeaterLimits());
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
        float target = 0;
        if (gbMacroTest) {
            if (gbPCMBaking && gbSecondModel)
                gPCMMeltTemp =
                    static_cast<short>(Vb::CInt(gMacroParams[kMacroPCMMeltTemperature].toDouble()));
            // A macro test applies its own set point here.
            modUtils::ChillerSetOk(modUtils::MinChillerSetPt());
            target = TargetMath::RuleN(TempComd, gChillerSetPt);
        } else if (gbPCMBaking) {
            target = gbSecondModel ? gPCMMeltTemp + 15 : Tc1Max() - 10;
        } else {
            target = TargetMath::RuleN(TempComd, gChillerSetPt);
        }
        SetTc1Target(target);
        TestLog(modFileUtils::kTl_InitTc1Target, Vb::Format(gChillerSetPt, QStringLiteral("#")));
    } catch (const std::exception& e) {
        Report("modControl.SetInitTc1TargetTemp", e);
    }
}

void SetTc1Target(float target) { gTc1Target = TargetMath::LimitTarget(target, Tc1Max()); }

void NewTc1TargetTemp() {
    if (gbMacroTest) return;
    try {
        const float r = CalcFinalR(false);
        CalcNetworkR(r, false);
        if (gTsampPegged == 1 || gTsampPegged == -1) {
            TargetOfPeggedSample();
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
            SetTc1Target(*d);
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
        // Without a sample result the network has nothing to search over. A finding out of reach,
        // pegged or near a bound, is taken on an estimate not yet settled.
        if (r != 0 && !TsAchievable(r, TempComd, sp)) {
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
        ApplySearchSetPt(sp);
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
        // Every decision stands on a settled estimate: until then the finding stands as it is.
        if (!settled) return false;
        const TargetMath::SearchInputs in = SearchInputsFor(TempComd);
        TargetMath::SearchResult res = Search(r, in);
        const QString found = "TsAchievable: TsDesired " + Vb::Format(TempComd, QStringLiteral("#")) +
                              "C at Rs " + Vb::Format(r, QStringLiteral("0.000")) + "C/W";
        const bool decided = gOutOfReach.standing;
        if (!res.reachable) {
            gOutOfReach.pending = false;
            gOutOfReach.standing = true;
            // Near a bound the sample stays as it is: a pegged one held, another heated on.
            if (res.pegged == 0 || (decided && res.pegged == gTsampPegged)) {
                if (!decided) TestLog(modFileUtils::kTl_Elapsed, found + " out of reach, a settled estimate");
                return false;
            }
            TestLog(modFileUtils::kTl_Elapsed, found + " out of reach, a settled estimate");
            TestLog(modFileUtils::kTl_Elapsed, SetPtForUnreachableSample(in, res));
            ApplySearchSetPt(res.newSetPt);
            frmMainSvc().SetTsampPegged(res.pegged);
            TargetOfPeggedSample();
            return false;
        }
        // In reach: the finding ends, and a sample held pegged is let go. The set point the search
        // gives now is taken only where a settled finding had held the sample (the chiller moved
        // on an unsettled one stays where it went).
        const bool held = gTsampPegged != 0;
        gOutOfReach = {};
        TestLog(modFileUtils::kTl_Elapsed,
                found + (held ? " within reach (Sample temp no longer pegged)" : " within reach"));
        if (!held) return false;
        frmMainSvc().SetTsampPegged(0);
        if (decided) ApplySearchSetPt(res.newSetPt);
        // Heating starts again toward the command, from the target rule N gives for the set point
        // in force; its corrections take it on from there.
        SetTc1Target(TargetMath::RuleN(TempComd, gChillerSetPt));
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
        const TargetMath::TsW t = TargetMath::TsWAt(SetPt, CurrentNetwork(), bMax, normal, HeaterLimits());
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
