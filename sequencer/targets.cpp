#include "sequencer/targets.h"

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
#include "platform/vb_format.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/power_loop.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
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

}  // namespace

void SetTempComd() {
    try {
        frmMainSvc().SetTsampPegged(0);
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
        if (r != 0) TsAchievable(r, TempComd, sp);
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
        TargetMath::SearchInputs in{};
        in.tsDesired = TsDesired;
        in.setPt = gChillerSetPt;
        in.maxSetPt = modUtils::ChillerMaxSetPt();
        in.minSetPt = modUtils::MinChillerSetPt();
        in.defaultSetPt = gChillerDefaultSetPt;
        in.fixedSetPt = SysParamNum(kSp_ChillerFixedTemp) == 1;
        const auto tsw = [R](short sp, bool atMax) {
            TargetMath::TsW t{};
            GetTsW(sp, R, t.ts, t.w, atMax, false);
            return t;
        };
        const auto uncertainty = [R](float w) { return modUtils::KUncertainty(R, w); };
        TargetMath::SearchResult res = TargetMath::SearchSetPt(in, tsw, uncertainty);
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
    if (gTsampPegged == 0 || gbBaseLineTest) return QString();
    return "The sample could not be brought to the commanded temperature of " + Vb::Format(TempComd, "#") +
           " °C: it stood at " + GetSampleTempText(0, false, false) + " °C.";
}

void TellLimitedSampleTemp() {
    if (gTsampPegged == 0 || gbBaseLineTest) return;
    frmMainSvc().SetStatusText(1, kLimitedResult + ": " + GetSampleTempText(0, false, false) + " °C (" +
                                      Vb::Format(TempComd, "#") + " °C commanded)");
}

}  // namespace modControl
