/*
 * Fills the main window's live readouts on each tick from the global readings and test state.
 * DataToForm1 first refreshes the status caption and stage lights, then greys, blanks or fills the
 * data boxes from the averaging row of the current stage, and ShowThickness writes the gauged
 * thickness. UpdateTestStatus builds the caption from the test state and the loop, continuation
 * and batch counters, and UpdateTestStateUI colours the three stage lights. CalibrationStatusText
 * works out the days left to calibration and sets the calibration or surface-grade label. Every
 * text goes through the MainWindowLogic reference w_, whose SetText raises the control's Change
 * handler when the shown text really changes.
 */
#include "ui/live_display.h"

#include "core/data_services.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/results.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/termination.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"

namespace {

// Days from the stored calibration date until calibration is due. With the warning window, 177
// days since calibration leaves 3 days, which is below 5, so the label reads pending.
constexpr int kCalibrationIntervalDays = 180;
constexpr int kCalibrationWarningDays = 5;
// A repeating test shows its countdown only within the last 900 s before the next loop.
constexpr int kLoopCountdownSeconds = 900;

// Placeholder in txtConvergence while there is no convergence value to show.
const QString kNoValue = QStringLiteral(" - ");

// Formats a reading through Vb::Format with a pattern such as "0.0" (one decimal) or "0.00" (two).
QString Fmt(float value, const char* pattern) { return Vb::Format(value, QString::fromLatin1(pattern)); }

}  // namespace

// The caption and lights are refreshed before any early return, so they stay current in the
// finished and ready states too. calib is read once, so one call writes only to one set of boxes.
void LiveDisplay::DataToForm1(bool clear) {
    try {
        const bool calib = gbCalib;
        auto box = [calib](int i) { return calib ? CalDataBox(i) : TestDataBox(i); };

        UpdateTestStatus(gTestState);
        UpdateTestStateUI();

        // Stage 5 greys the boxes and returns with their values left in place. The ready state
        // (-2) greys them too but still goes on to show its idle readings.
        const short stage = modUtils::GetTestStage();
        if (stage == 5 || gTestState == -2) {
            EnableTestDataUI(QStringLiteral("False"));
            if (stage == 5) return;  // the last values stay, greyed
        } else {
            EnableTestDataUI(QStringLiteral("True"));
        }

        // In test mode a clear, or any negative state other than -5, takes the short path. The
        // ready state shows the idle temperatures and checks power and thermocouples. A clear
        // blanks the boxes. Other negative states leave the boxes untouched. All of these return
        // before the stage readings.
        if (!calib && (clear || (gTestState < 0 && gTestState != -5))) {
            if (gTestState == -2 && !clear) {
                for (int i : {0, 1, 5}) w_.SetText(box(i), QString());
                // In the ready state only boxes 2 and 4 get values, from column 3 of reading rows
                // 1 and 3; boxes 0, 1 and 5 are blanked.
                w_.SetText(box(2), Fmt(gReadings.at(1).at(3), "0.0"));
                w_.SetText(box(4), Fmt(gReadings.at(3).at(3), "0.0"));
                // Power is checked first. The thermocouples are checked only when the tester has
                // power, and the first invalid one calls AbortErrors(6) and returns before the
                // thickness is shown.
                if (modUtils::TesterNotPowered(false)) {
                    if (MsgBox(QStringLiteral("The Conduvant does not seem to be plugged into AC power.\r\n"
                                              "Do you want to terminate Orvalis?"),
                               Vb::vbYesNo, QStringLiteral("Tester Power Problem")) == Vb::vbYes)
                        modUtils::TerminateSession();
                } else {
                    for (short n = 1; n <= 3; ++n) {
                        if (!modUtils::TcAllOk(n)) {
                            modUtils::AbortErrors(6);
                            return;
                        }
                    }
                }
                ShowThickness();
            } else if (clear) {
                // A clear blanks all nine boxes (0 to 8), the timer and the slope, and puts the
                // placeholder back into convergence in the normal text colour.
                for (int i = 0; i <= 8; ++i) w_.SetText(box(i), QString());
                w_.SetText(MainCtl::TimeKeeper, QString());
                w_.SetText(MainCtl::txtConvergence, kNoValue);
                w_.SetForeColor(MainCtl::txtConvergence, VbColour::kWindowText);
                w_.SetText(MainCtl::txtTslope, QString());
            }
            return;
        }

        // The averaging row follows the stage, so the window widens as the test advances.
        const size_t row = calib ? 1 : size_t(stage);
        // Faults are counted only in calibration mode. A total of 1 means one bad thermocouple. A
        // total of 3 is either a low voltage plus one bad thermocouple or three bad ones. Totals
        // of 2, 4 or 5 show no message.
        int faults = 0;  // 2 for a low heater voltage, 1 for each invalid thermocouple
        const float volts = gVIReadings.at(1).at(row);
        if (calib) {
            const bool low = volts < modUtils::MinHeaterVoltage();
            w_.SetForeColor(box(0), low ? VbColour::kRed : VbColour::kWindowText);
            if (low) faults += 2;
        }
        w_.SetText(box(0), Fmt(volts, "0.00"));
        w_.SetText(box(1), Fmt(gVIReadings.at(2).at(row), "0.00"));
        // Thermocouples 1 to 3 fill boxes 2 to 4 (n + 1). In calibration a bad one turns red and
        // counts one fault. In a test each bad one calls AbortErrors(6).
        for (short n = 1; n <= 3; ++n) {
            w_.SetText(box(n + 1), Fmt(gReadings.at(size_t(n)).at(row), "0.0"));
            const bool ok = modUtils::TcAllOk(n);
            if (calib) {
                w_.SetForeColor(box(n + 1), ok ? VbColour::kWindowText : VbColour::kRed);
                if (!ok) ++faults;
            } else if (!ok) {
                // The test ends; the other thermocouples are still shown and checked.
                modUtils::AbortErrors(6);
            }
        }
        ShowThickness();

        if (!calib) {
            w_.SetText(box(5), Fmt(gPowerReadings.at(row + 1), "0.0"));
            // Boxes 6 to 8 and convergence stay blank before the third stage, while gFinalRA is
            // not above 0.0001, or in a baseline test. For example, stage 2 leaves them blank
            // whatever gFinalRA holds.
            if (row < 3 || gFinalRA <= 0.0001f || gbBaseLineTest) {
                for (int i : {6, 7, 8}) w_.SetText(box(i), QString());
                w_.SetText(MainCtl::txtConvergence, kNoValue);
            } else {
                w_.SetText(box(6), modUtils::OutputString(6, 0, true));
                w_.SetText(box(7), modUtils::OutputString(1, 0, true));
                // Recomputes R and RA from the stage row as well.
                w_.SetText(box(8), modControl::GetSampleTempText(0, true, false));
            }
        }

        // bogus is rebuilt on every call, so the message goes away once the faults drop to 0. In
        // test mode faults stays 0, so the message is always empty there.
        QString bogus;
        if (faults == 1)
            bogus = QStringLiteral("These readings suggest a hardware thermocouple disconnection.");
        else if (faults == 3)
            bogus = QStringLiteral("Tester is either turned OFF or the top-cover connector is disconnected.");
        w_.SetText(MainCtl::txtBogus, bogus);
    } catch (const std::exception& e) {
        // The next tick tries again.
        MsgBox(QStringLiteral("Error:") + QString::fromUtf8(e.what()), Vb::vbOKOnly,
               QStringLiteral("Error in DataToForm1"));
    }
}

// The colour is reset to normal first, so a red warning from an earlier tick does not stick. A
// baseline test returns before touching the box at all.
void LiveDisplay::ShowThickness() {
    if (gbBaseLineTest) return;
    w_.SetForeColor(MainCtl::TextBoxThickness, VbColour::kWindowText);
    if (SysParamNum(kSp_ThicknessData) == 0) return;  // a nominal thickness is typed in
    // A head still warm from the last test expands the gauge reading.
    if (gTestState == -2 && !modUtils::HeadTempDecayOk(30))
        w_.SetForeColor(MainCtl::TextBoxThickness, VbColour::kRed);
    // Outside these limits the gauge reads nothing sensible. Compared in single
    // precision, so the limits themselves fall outside in both units.
    const float low = gbEnglishUnits ? -0.004f : -0.01016f;
    // The metric limits are the English ones times 2.54: 0.36 becomes 0.9144 and -0.004 becomes
    // -0.01016. A value outside them leaves the box empty.
    const float high = gbEnglishUnits ? 0.36f : 0.9144f;
    const bool inRange = gThickness > low && gThickness < high;
    w_.SetText(MainCtl::TextBoxThickness, inRange ? Fmt(gThickness, ".0000") : QString());
    // In states 0 to 3 the value just written is blanked again, unless gbKeepThickness (toggled by
    // Alt+F6) is set.
    if (gTestState >= 0 && gTestState <= 3 && !gbKeepThickness)
        w_.SetText(MainCtl::TextBoxThickness, QString());
}

// With a batch count of 3 and gBatchIndex 1, the suffix reads " (2 of 3)". State 10 always shows
// step 1. A count of 0 or less resets the index and empties the suffix, so no caption carries one.
void LiveDisplay::UpdateTestStatus(short flg) {
    const int batchCount = w_.State().mBatchCount;
    if (batchCount <= 0) {
        gBatchIndex = 0;
        gBatchText.clear();
    } else {
        const QString step =
            flg == 10 ? QStringLiteral("1") : Vb::Format(gBatchIndex + 1, QStringLiteral("#"));
        gBatchText = " (" + step + " of " + Vb::Format(batchCount, QStringLiteral("#")) + ")";
    }

    QString text;
    switch (flg) {
        case -1:
        case 0:
        case 1:
            text = gbCalib ? QStringLiteral("Ready to Calibrate") : QStringLiteral("Starting Test");
            break;
        case 2:
        case 3:
        case 4:
        case 20:
        case 30:
        case -4:
            text = gbPCMBaking ? MainWindowSteps::PcmPreHeatCaption() : QStringLiteral("Testing");
            // Loop is prefixed first and Cont second, so a continued loop reads "Cont #2: Loop #3:
            // Testing (1 of 4)".
            if (gLoopCount > 0) text = "Loop #" + Vb::Format(gLoopCount, QStringLiteral("#")) + ": " + text;
            if (gContCount > 0) text = "Cont #" + Vb::Format(gContCount, QStringLiteral("#")) + ": " + text;
            text += gBatchText;
            break;
        case 5:
        case -5:
            // Pressure and temperature batches keep showing "Testing" in the finished states while
            // their batch goes on.
            text = gbPressBatch || gbTempBatch ? QStringLiteral("Testing") : QStringLiteral("Test Finished");
            break;
        case 11:
            text = QStringLiteral("Gauge Zeroing");
            break;
        default:
            // This branch covers the ready state and every other code. In a repeating test, 450 s
            // left shows "Loop Start: 7.5 m". At 0 s or from 900 s on, it shows "Loop Starting".
            if (gLoopCount > 0) {
                const int left = modUtils::TimeLeft(gNextLoopTime);
                text = QStringLiteral("Loop Start");
                if (left > 0 && left < kLoopCountdownSeconds)
                    text += ": " + Vb::Format(left / 60.0, QStringLiteral("0.0")) + " m";
                else
                    text += QStringLiteral("ing");
            } else if (gbPCMTest) {
                text = gBatchText.isEmpty() ? QStringLiteral("PCM Test Ready") : QStringLiteral("PCM Ready");
            } else {
                text = QStringLiteral("Ready");
            }
            text += gBatchText;
            break;
    }

    // The caption control is chosen by calibration mode, like the data boxes.
    w_.SetText(TestStatusCaption(gbCalib), text);
    // The log writes the banner only for a new batch step, so every tick may ask.
    if (text.contains(QLatin1String("Starting Test")) || gBatchIndex > 0)
        modFileUtils::TestLog(modFileUtils::kTl_TestStart, gBatchText);
}

void LiveDisplay::UpdateTestStateUI() {
    try {
        auto set = [this](int first, int second, int third) {
            w_.SetBackColor(StageLight(1), first);
            w_.SetBackColor(StageLight(2), second);
            w_.SetBackColor(StageLight(3), third);
        };
        using namespace VbColour;
        // Ready (-2) shows all lights green, and -1 or 0 shows all red. States 1 and 2 show
        // yellow, red, red; 3 shows green, yellow, red; 4 and -4 show green, green, yellow.
        switch (gTestState) {
            case -2:
                ClearTestStateUI(false);
                break;
            case -1:
            case 0:
                ClearTestStateUI(true);
                break;
            case 1:
            case 2:
                set(kYellow, kRed, kRed);
                break;
            case 20: {
                // Waiting for the chiller: the first light blinks.
                bool& blink = w_.State().mbStageBlink;
                blink = !blink;
                set(blink ? kYellow : kBlack, kRed, kRed);
                break;
            }
            case 3:
                set(kGreen, kYellow, kRed);
                break;
            case 4:
            case -4:
                set(kGreen, kGreen, kYellow);
                break;
            default:
                break;  // finished or aborted: the lights stay as the test left them
        }
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Error UpdateTestStateUI: ") + QString::fromUtf8(e.what()), Vb::vbOKOnly);
    }
}

void LiveDisplay::ClearTestStateUI(bool red) {
    for (int i = 1; i <= 3; ++i) w_.SetBackColor(StageLight(i), red ? VbColour::kRed : VbColour::kGreen);
}

// The comparison ignores case. Any text other than "True", such as "yes", greys the boxes. Only
// TestDataBox is coloured, even in calibration mode, and disabling also blanks box 5.
void LiveDisplay::EnableTestDataUI(const QString& enable) {
    const bool on = enable.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    const int colour = on ? VbColour::kBoxEnabled : VbColour::kBoxDisabled;
    for (int i = 0; i <= 8; ++i) w_.SetBackColor(TestDataBox(i), colour);
    if (!on) w_.SetText(TestDataBox(5), QString());
    w_.SetBackColor(MainCtl::TimeKeeper, colour);
    w_.SetBackColor(MainCtl::txtConvergence, colour);
}

// Shows or hides the diagnostic readouts according to gbDiagDisplay, which Alt+F12 toggles outside
// the idle calibration.
void LiveDisplay::SetOptionalDisplay() {
    for (MainCtl c : {MainCtl::txtTslope, MainCtl::LabelTslope, MainCtl::TesterRH, MainCtl::LabelTesterRH,
                      MainCtl::Press, MainCtl::LabelPress, MainCtl::PressDev, MainCtl::LabelPressDev,
                      TestDataBox(0), MainCtl::LabelTestData0, TestDataBox(1), MainCtl::LabelTestData1,
                      TestDataBox(3), MainCtl::LabelTestData3})
        w_.SetVisible(c, gbDiagDisplay);
}

QString LiveDisplay::CalibrationStatusText() {
    // An empty calibration date is written back to SysParams as a fixed default, so later readers
    // of the parameter see that date.
    if (SysParamText(kSp_CalibrationDate).isEmpty())
        SysParams[kSp_CalibrationDate] = QStringLiteral("01-01-2000");
    const int daysLeft =
        kCalibrationIntervalDays - modUtils::DaysSinceDate(SysParamText(kSp_CalibrationDate));
    // Called before gSurfaceEval is read below.
    MainWindowSteps::ReadSurfaceEvaluation();

    const MainCtl label = MainCtl::LblOutOfCalib;
    // Due or pending returns early with gbCalibDue set, so no surface result is shown then. For
    // example, 180 days since calibration gives 0 days left, which is due.
    if (daysLeft < kCalibrationWarningDays) {
        gbCalibDue = true;
        if (daysLeft <= 0) {
            w_.SetText(label, QStringLiteral("Out-of-Calibration!"));
            w_.SetForeColor(label, VbColour::kRed);
            return QStringLiteral("Calibration DUE!");
        }
        w_.SetText(label, QStringLiteral("Calibration Pending!"));
        w_.SetForeColor(label, VbColour::kDarkYellow);
        return QStringLiteral("Calibration PENDING!");
    }

    gbCalibDue = false;
    // Grades 1 to 3 index B, C and D, and any grade above 3 shows F. Grade 1 is dark yellow and
    // the others are red. With no surface result, the label keeps its earlier text and visibility.
    if (gSurfaceEval[0] != 0) {
        w_.SetText(label, QStringLiteral("Surface Test Needed!"));
        w_.SetForeColor(label, VbColour::kRed);
        w_.SetVisible(label, true);
    } else if (gSurfaceEval[1] > 0) {
        static const char* const kGrades[] = {"A", "B", "C", "D"};
        const short grade = gSurfaceEval[1];
        w_.SetText(label,
                   QStringLiteral("Surface Grade:  ") + QLatin1String(grade <= 3 ? kGrades[grade] : "F"));
        w_.SetForeColor(label, grade == 1 ? VbColour::kDarkYellow : VbColour::kRed);
        w_.SetVisible(label, true);
    }
    return QStringLiteral("Days Remaining to Calibration: ") + QString::number(daysLeft);
}
