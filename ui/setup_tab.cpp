/*
 * Loads the Setup tab's controls from the system parameters, lets the operator's control events
 * keep them consistent, and stores them back on leaving. EnterSetupOptions sets values through
 * SelectOption, SetCheck and SetUpDownValue, which run the same Click and Change handlers an
 * operator would, but only when a value actually changes. ExitSetupOptions reads every control
 * back into SysParams, hashes a new password, resets contact pressure when the sample area or kit
 * range moved, and writes the parameter file, ending the program if that write fails. The sample
 * area is kept in square inches and shown as an area or a diameter in inches or centimetres.
 * keptBatch_ and entering_ carry state between loading, editing and leaving.
 */
#include "ui/setup_tab.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

#include "core/file_lists.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/notices.h"
#include "core/password_hash.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"

namespace {

// Every loop over batch entries runs from 0 to this count, indexing BatchUpDown, BatchEntry,
// keptBatch_ and mPrevBatchValue by the same i.
constexpr int kBatchEntries = kSp_BatchCount;
constexpr double kPi = 3.14159;           // the program's own value, in the areas it shows
constexpr double kQuarterPi = 0.7853975;  // kPi / 4
// One square centimetre is 0.155 square inches: multiply cm² by it to get in² (8.561 cm² × 0.155 ≈
// 1.327 in²) and divide in² by it to get cm².
constexpr double kSqInPerSqCm = 0.155;

// Joins the lines of a message box text.
const QString kCrLf = QStringLiteral("\r\n");

// The whole number a stored option index stands for; outside 0..count-1 it is 0.
int OptionIndex(int key, int count) {
    // Rounding is half to even, so with a count of 3 a stored 2.5 gives 2 and a stored 3.4 gives
    // 3, which is out of range and falls back to 0.
    const double v = Vb::RoundHalfEven(SysParamNum(key));
    return v >= 0 && v < count ? static_cast<int>(v) : 0;
}

// A Single as the program writes it, read back as a double (1.327, not 1.32700002).
double AsSingle(double value) { return Vb::StrSingle(static_cast<float>(value)).toDouble(); }

// Rounded through AsSingle so the clamp in SampleAreaFromEntry compares against the same
// Single-precision value the program writes.
double NominalArea() { return AsSingle(gConst[7]); }

// The box that shows an up-down's value.
MainCtl BuddyOf(MainCtl upDown) {
    // Batch up-downs are checked first. Any control not paired here comes back as itself, so
    // writing to its "buddy" writes to the control.
    for (int i = 0; i < kBatchEntries; ++i)
        if (upDown == BatchUpDown(i)) return BatchEntry(i);
    switch (upDown) {
        case MainCtl::TestTempUpDown:
            return MainCtl::TestTemp;
        case MainCtl::SetPtMinUpDn:
            return MainCtl::SetPtMin;
        case MainCtl::StPtDefUpDn:
            return MainCtl::SetPtDefault;
        case MainCtl::SetPtMaxUpDn:
            return MainCtl::SetPtMax;
        case MainCtl::MeltTempUpDn:
            return MainCtl::txtMeltTemp;
        case MainCtl::UpDown3:
            return MainCtl::txtBakeTime;
        default:
            return upDown;
    }
}

// -1 for every up-down that is not a batch up-down; UpDown_Change uses this to decide whether
// PressBatch_Change runs.
int BatchIndexOfUpDown(MainCtl upDown) {
    for (int i = 0; i < kBatchEntries; ++i)
        if (upDown == BatchUpDown(i)) return i;
    return -1;
}

// Limits are set before the value. The buddy box gets its text directly, so no Change handler runs
// for these design values.
void SetUpDownLimits(MainWindowControls& v, MainCtl upDown, int value, int increment, int maximum,
                     int minimum) {
    v.SetUpDownProperty(upDown, UpDn::Min, minimum);
    v.SetUpDownProperty(upDown, UpDn::Max, maximum);
    v.SetUpDownProperty(upDown, UpDn::Increment, increment);
    v.SetValue(upDown, value);
    v.SetText(BuddyOf(upDown), QString::number(value));
}

}  // namespace

// The arguments after the up-down are value, increment, maximum, minimum; for example, the test
// temperature starts at 50 within 5..80 in steps of 1.
void SetupTab::SetDesignValues(MainWindowControls& v) {
    SetUpDownLimits(v, MainCtl::SetPtMinUpDn, 10, 1, 17, modUtils::kLowestChillerSetPt);
    SetUpDownLimits(v, MainCtl::SetPtMaxUpDn, 35, 1, modUtils::kHighestChillerSetPt, 19);
    SetUpDownLimits(v, MainCtl::StPtDefUpDn, 5, 1, modUtils::kHighestChillerSetPt,
                    modUtils::kLowestChillerSetPt);
    SetUpDownLimits(v, MainCtl::TestTempUpDown, 50, 1, 80, 5);
    SetUpDownLimits(v, MainCtl::MeltTempUpDn, 30, 5, 70, 30);
    SetUpDownLimits(v, MainCtl::UpDown3, 1, 1, 2, 1);
    // Placeholder batch range of 0..500 in steps of 10; SetupBatchUpDowns replaces it with the
    // kit's or the temperature range on entering the tab.
    for (int i = 0; i < kBatchEntries; ++i) SetUpDownLimits(v, BatchUpDown(i), 10, 10, 500, 0);
    v.SetText(MainCtl::SampleArea, QStringLiteral("1.327"));
    v.SetText(MainCtl::MaxSampAreaLabel, QStringLiteral("sq. in.   (Max: 1.327 in2)"));
    v.SetText(MainCtl::KitNo, QStringLiteral("(Kit #3 Installed)"));
    v.SetEnabled(MainCtl::SetPtFixed, false);
    for (MainCtl group : {MainCtl::OptUnits, MainCtl::OptThicknessStored, MainCtl::OptBatchType,
                          MainCtl::AreaOrDiaOption, MainCtl::AccuracyOpt})
        v.SetValue(group, 0);
}

// ---- Entering and leaving ---------------------------------------------------------------

void SetupTab::EnterSetupOptions() {
    // While this is set, PressBatch_Change keeps the values in keptBatch_ and
    // TestTempUpDown_Change stays silent, because the changes come from loading rather than from
    // the operator.
    entering_ = true;
    // Cleared so that only temperatures found by this entry's LoadBatchValues are kept and
    // reported.
    keptBatch_ = {};
    modFileUtils::RefreshDataFileSelection();
    UpdateSampleAreaDisplay();
    // The area at entry; ExitSetupOptions compares the stored area with it to decide whether the
    // contact pressure must be reset.
    mSetupEntryArea = SysParamNum(kSp_TestSampleArea);

    // Set before the stored melt temperature is tested against the up-down's limits further down.
    w_.SetUpDownProperty(MainCtl::MeltTempUpDn, UpDn::Max, MainWindowSteps::MeltTempMaximum());

    // A changed selection runs the group's Click as the operator's choice would; for example, a
    // changed batch type clears keptBatch_ and rebuilds the batch up-downs.
    SelectOption(MainCtl::OptThicknessStored, OptionIndex(kSp_ThicknessData, 3));
    SelectOption(MainCtl::OptBatchType, OptionIndex(kSp_BatchType, 2));
    SelectOption(MainCtl::ChillerControl, OptionIndex(kSp_ChillerControl, 2));
    SelectOption(MainCtl::AccuracyOpt, OptionIndex(kSp_AccuracyOption, 2));
    // Not bounded by OptionIndex: the stored value is only truncated to an index.
    SelectOption(MainCtl::OptUnits, static_cast<int>(SysParamNum(kSp_Units)));

    // ShowInBuddy raises no events, so the below-minimum check in TestTempUpDown_Change does not
    // run for the stored temperature.
    ShowInBuddy(MainCtl::TestTempUpDown, Vb::Format(SysParamNum(kSp_SampleTemp), QStringLiteral("#")));
    // The sample temperature applies only to pressure batches (batch type 0).
    EnableTestTempEntry(w_.Value(MainCtl::OptBatchType) == 0);

    ShowInBuddy(MainCtl::SetPtMinUpDn, Vb::Str(SysParamNum(kSp_ChillerMin)));
    ShowInBuddy(MainCtl::SetPtMaxUpDn, Vb::Str(SysParamNum(kSp_ChillerMax)));
    ShowInBuddy(MainCtl::StPtDefUpDn, QString::number(gChillerDefaultSetPt));
    w_.SetValue(MainCtl::SetPtFixed, static_cast<int>(SysParamNum(kSp_ChillerFixedTemp)));

    // Repeated because the option selections above may have changed gbEnglishUnits (through
    // OptUnits_Click) and with it the units of the shown area.
    UpdateSampleAreaDisplay();
    // The batch up-downs take the installed kit's range before the stored values.
    SetupBatchUpDowns();
    LoadBatchValues();

    // PCM is ticked only under serial chiller control, so the manual-control refusal in
    // CheckPCMtesting_Click cannot fire here. The last call leaves the PCM entries enabled only in
    // serial mode, whatever the click did.
    EnablePCMEntry(true);
    const bool serial = w_.Value(MainCtl::ChillerControl) == 1;
    SetCheck(MainCtl::CheckPCMtesting, gbPCMTest && serial);
    EnablePCMEntry(serial);

    // A stored melt temperature or duration outside the up-down's current limits is skipped, and
    // the up-down keeps its value; with a maximum of 70, a stored 75 is not used.
    auto within = [this](MainCtl upDown, int value) {
        return value >= w_.UpDownProperty(upDown, UpDn::Min) && value <= w_.UpDownProperty(upDown, UpDn::Max);
    };
    if (within(MainCtl::MeltTempUpDn, gPCMMeltTemp)) SetUpDownValue(MainCtl::MeltTempUpDn, gPCMMeltTemp);
    if (within(MainCtl::UpDown3, gPCMMeltMinutes)) SetUpDownValue(MainCtl::UpDown3, gPCMMeltMinutes);
    // The boxes are refilled from the up-downs, whether or not the stored values were taken.
    w_.SetText(MainCtl::txtBakeTime, Vb::Format(w_.Value(MainCtl::UpDown3), QStringLiteral("#")));
    w_.SetText(MainCtl::txtMeltTemp, Vb::Format(w_.Value(MainCtl::MeltTempUpDn), QStringLiteral("#")));

    w_.SetValue(MainCtl::CheckBoxCreatePDF, SysParamNum(kSp_PDFdataWrite) == 1 ? 1 : 0);
    // The password is never shown: the box stays empty, and empty leaves it as it is.
    // Its hint says so only when there is a password to keep.
    w_.SetText(MainCtl::TxtPassWord, QString());
    w_.SetHint(MainCtl::TxtPassWord,
               SysParamText(kSp_Password).isEmpty() ? QString() : QStringLiteral("(unchanged)"));
    // Cleared once everything is loaded; the operator then hears of stored temperatures that could
    // not be shown.
    entering_ = false;
    TellOfKeptTemperatures();
}

void SetupTab::ExitSetupOptions() {
    // 0 stands for English units and 1 for metric, matching OptUnits_Click, where index 0 sets
    // gbEnglishUnits.
    SysParams[kSp_Units] = gbEnglishUnits ? 0.0 : 1.0;
    SysParams[kSp_ThicknessData] = double(w_.Value(MainCtl::OptThicknessStored));

    // Entries above 0 close up from the first batch value on.
    QStringList batch;
    for (int i = 0; i < kBatchEntries; ++i) {
        const QString text = w_.Text(BatchEntry(i));
        // An empty entry falls back to its kept stored text. With kept "18" in entry 1 and entries
        // "", "200", "0", "150", the stored list becomes 18, 200, 150 in slots 0 to 2, and "0"
        // fills the rest.
        const double v = Vb::Val(text.isEmpty() ? keptBatch_[size_t(i)] : text);
        if (v > 0) batch << Vb::Str(v);
    }
    for (int i = 0; i < kBatchEntries; ++i) SysParams[kSp_Batch + i] = i < batch.size() ? batch[i] : "0";

    SysParams[kSp_BatchType] = w_.Value(MainCtl::OptBatchType) == 0 ? 0.0 : 1.0;
    // An emptied sample temperature was refused: the stored one stays.
    if (!w_.Text(MainCtl::TestTemp).isEmpty())
        SysParams[kSp_SampleTemp] = Vb::Val(w_.Text(MainCtl::TestTemp));
    // Clamped between a third of the nominal area and the nominal area.
    SysParams[kSp_TestSampleArea] = SampleAreaFromEntry(true);

    const QString password = w_.Text(MainCtl::TxtPassWord);
    // An empty box keeps the stored hash. If hashing gives an empty result, the stored hash also
    // stays. The box is cleared so the same text is not hashed again on the next exit.
    if (!password.isEmpty()) {
        const QString hash = PasswordHash::Hash(password);
        if (!hash.isEmpty()) SysParams[kSp_Password] = hash;
        w_.SetText(MainCtl::TxtPassWord, QString());
    }

    // Truncated toward zero, so an entry of 18.7 is stored as 18.
    SysParams[kSp_ChillerMin] = std::trunc(Vb::Val(w_.Text(MainCtl::SetPtMin)));
    SysParams[kSp_ChillerMax] = std::trunc(Vb::Val(w_.Text(MainCtl::SetPtMax)));
    // The default set point is kept both in the global, which EnterSetupOptions shows, and in
    // SysParams.
    gChillerDefaultSetPt = static_cast<short>(std::trunc(Vb::Val(w_.Text(MainCtl::SetPtDefault))));
    SysParams[kSp_ChillerDefaultTemp] = double(gChillerDefaultSetPt);
    SysParams[kSp_ChillerFixedTemp] = double(w_.Value(MainCtl::SetPtFixed));
    SysParams[kSp_ChillerControl] = w_.Value(MainCtl::ChillerControl) == 0 ? 0.0 : 1.0;
    SysParams[kSp_AccuracyOption] = w_.Value(MainCtl::AccuracyOpt) == 0 ? 0.0 : 1.0;

    // Runs after the units and thickness mode are stored, since it follows the new values.
    w_.UpdateThicknessEntryAndUnits();

    // A new sample area or kit range puts the contact pressure back to the kit's minimum.
    MainWindowState& s = w_.State();
    short maximum = 0, minimum = 0, increment = 0;
    // Fills the kit's current maximum, minimum and increment through its reference arguments.
    modUtils::PressKitLimits(maximum, minimum, increment);
    // Comparing against mSetupEntryArea and the limits held in the state catches an area changed
    // in this visit as well as a kit change.
    if (SysParamNum(kSp_TestSampleArea) != mSetupEntryArea || minimum != s.mPressMin ||
        maximum != s.mPressMax) {
        // SetupPressControls works on these copies through references; the results are written
        // back into the window state.
        short pressMax = short(s.mPressMax), pressMin = short(s.mPressMin);
        modUtils::SetupPressControls(pressMax, pressMin);
        s.mPressMax = pressMax;
        s.mPressMin = pressMin;
        w_.SetValue(MainCtl::PressLok, 0);
        modUtils::SetPressureToKitLimit(false);
        modUtils::SetContactPressure(0);
    }

    // The PCM globals are taken from the boxes, not from the up-downs, truncated to short by the
    // cast.
    gbPCMTest = w_.Value(MainCtl::CheckPCMtesting) == 1;
    gPCMMeltTemp = static_cast<short>(Vb::Val(w_.Text(MainCtl::txtMeltTemp)));
    gPCMMeltMinutes = static_cast<short>(Vb::Val(w_.Text(MainCtl::txtBakeTime)));

    w_.SetMacroSelect();

    // The procedure has reported a failed write; the program cannot go on without its file.
    if (!modFileUtils::ReadWriteSysFile(false, false, modFileUtils::SysFileFailure::kEndsProgram))
        EndProgram(1, QStringLiteral("ExitSetupOptions"));
}

// ---- Sample area and pressure range ---------------------------------------------------

double SetupTab::SampleAreaFromEntry(bool clamp) const {
    // An entry such as 1.3 in the diameter form becomes 1.3 × 1.3 × π/4 ≈ 1.32732, then 1.327
    // after formatting. In metric, a diameter of 2.9 cm gives 6.6052 cm², × 0.155 ≈ 1.02381,
    // giving 1.024.
    double v = Vb::Val(w_.Text(MainCtl::SampleArea));
    if (w_.Value(MainCtl::AreaOrDiaOption) == 1) v = v * v * kQuarterPi;
    if (!gbEnglishUnits) v *= kSqInPerSqCm;
    v = Vb::Val(Vb::Format(v, QStringLiteral("#.000")));
    // Without clamp, the unclamped value lets SetupBatchUpDowns tell a typed but untaken area from
    // the stored one.
    if (clamp) {
        const double nominal = NominalArea();
        const double smallest = AsSingle(gConst[7] * 0.33);
        // An entry that reads as 0 is raised to the smallest allowed area.
        if (v > nominal) v = nominal;
        if (v < smallest) v = smallest;
    }
    return v;
}

void SetupTab::UpdateSampleAreaDisplay() {
    mMinSampleArea = static_cast<float>(gConst[7] * 0.33);
    const double A = gConst[7];
    const double a = SysParamNum(kSp_TestSampleArea);
    const bool diameter = w_.Value(MainCtl::AreaOrDiaOption) == 1;
    QString label;
    QString shown;
    // Four cases: English area, English diameter, metric area, metric diameter, with diameter =
    // √(4a/π). For a stored 1.327 in², they show 1.327, 1.30, 8.561 and 3.30.
    if (gbEnglishUnits && !diameter) {
        label = "sq. in.   (Max = " + Vb::Format(A, QStringLiteral("0.000")) + " in2)";
        shown = Vb::Format(a, QStringLiteral("0.000"));
    } else if (gbEnglishUnits) {
        label = "in      (Max Dia. = " + Vb::Format(std::sqrt(4 * A / kPi), QStringLiteral("0.00")) + " in)";
        shown = Vb::Format(std::sqrt(4 * a / kPi), QStringLiteral("0.00"));
    } else if (!diameter) {
        label = "sq. cm   (Max = " + Vb::Format(A / kSqInPerSqCm, QStringLiteral("0.000")) + " cm2)";
        shown = Vb::Format(a / kSqInPerSqCm, QStringLiteral("0.000"));
    } else {
        label =
            "cm    (Max Dia. = " + Vb::Format(std::sqrt(4 * A / kSqInPerSqCm / kPi), QStringLiteral("0.00")) +
            " cm)";
        shown = Vb::Format(std::sqrt(4 * a / kSqInPerSqCm / kPi), QStringLiteral("0.00"));
    }
    w_.SetText(MainCtl::MaxSampAreaLabel, label);
    w_.SetText(MainCtl::SampleArea, shown);
    // The kit number is shown as a whole number.
    w_.SetText(MainCtl::KitNo, "Kit " + Vb::Format(gPressKit, QStringLiteral("0")) + " Installed");
}

// The box is refilled from the stored area in the new form; typed text that was not yet taken is
// replaced, not converted.
void SetupTab::AreaOrDiaOption_Click(int) { UpdateSampleAreaDisplay(); }

void SetupTab::SampleArea_LostFocus() {
    const QString text = w_.Text(MainCtl::SampleArea);
    // The caret of a box that has lost the focus is at its end.
    const modUtils::NumericEntry checked = modUtils::CheckNumericEntry(text, int(text.size()));
    // The corrected text is written back before the area is read from the box.
    if (checked.beep) {
        w_.SetText(MainCtl::SampleArea, checked.text);
        prompt().Beep();
    }
    // Compared after clamping and rounding, so retyping the same area in another form or unit does
    // not rebuild the batch.
    const double before = SysParamNum(kSp_TestSampleArea);
    SysParams[kSp_TestSampleArea] = SampleAreaFromEntry(true);
    UpdateSampleAreaDisplay();
    // Only a new area gives a new pressure range; passing through the box keeps the batch.
    if (SysParamNum(kSp_TestSampleArea) != before) SetupBatchUpDowns();
}

void SetupTab::OptUnits_Click(int index) {
    // Stored at once; the batch units label (psi or kPa) and the area display follow
    // gbEnglishUnits.
    gbEnglishUnits = index == 0;
    SysParams[kSp_Units] = double(index);
    RefreshPressureRange();
}

void SetupTab::RefreshPressureRange() {
    // SetupBatchUpDowns refreshes mPressMax and mPressMin from the kit limits before
    // SetupPressControls receives them. Under pressure batches it also empties every batch entry.
    UpdateSampleAreaDisplay();
    SetupBatchUpDowns();
    MainWindowState& s = w_.State();
    short pressMax = short(s.mPressMax), pressMin = short(s.mPressMin);
    modUtils::SetupPressControls(pressMax, pressMin);
    s.mPressMax = pressMax;
    s.mPressMin = pressMin;
}

void SetupTab::SonicClickRangeSelectBtn_Click() {
    const short installed = gPressKit;
    prompt().ShowForm(QStringLiteral("frmPressureRange"), {});
    // The range is new only with a new kit: refreshing the batch up-downs empties the
    // batch entries, which a look at the dialog must not cost.
    if (gPressKit != installed) RefreshPressureRange();
}

// ---- Batch values ----------------------------------------------------------------------

void SetupTab::OptBatchType_Click(int index) {
    // Only pressure batches (index 0) use the sample temperature. Kept temperatures belong to the
    // old type, so they are dropped before the up-downs are rebuilt.
    EnableTestTempEntry(index == 0);
    keptBatch_ = {};
    SetupBatchUpDowns();
}

void SetupTab::EnableTestTempEntry(bool enabled) {
    for (MainCtl c : {MainCtl::TestTemp, MainCtl::DegCLab, MainCtl::TestTempUpDown})
        w_.SetEnabled(c, enabled);
}

void SetupTab::SetupBatchUpDowns() {
    // Index 0 of the batch type means pressure; any other index means temperature in °C.
    const bool pressure = w_.Value(MainCtl::OptBatchType) == 0;
    w_.SetText(MainCtl::LabelBatchUnits, !pressure        ? QStringLiteral("\u00B0C")
                                         : gbEnglishUnits ? QStringLiteral("psi")
                                                          : QStringLiteral("kPa"));
    if (pressure) {
        MainWindowState& s = w_.State();
        // The current state values are the starting point; PressKitLimits overwrites them with the
        // kit's limits.
        short maximum = short(s.mPressMax), minimum = short(s.mPressMin), increment = short(mPressIncrement);
        modUtils::PressKitLimits(maximum, minimum, increment);
        s.mPressMax = maximum;
        s.mPressMin = minimum;
        mPressIncrement = increment;
        // An area typed but not yet taken would give the wrong range.
        const bool enabled = SampleAreaFromEntry(false) == SysParamNum(kSp_TestSampleArea);
        for (int i = 0; i < kBatchEntries; ++i) {
            const MainCtl upDown = BatchUpDown(i);
            w_.SetUpDownProperty(upDown, UpDn::Min, 0);
            w_.SetUpDownProperty(upDown, UpDn::Increment, mPressIncrement);
            w_.SetUpDownProperty(upDown, UpDn::Max, s.mPressMax);
            // Each up-down is put to 0, and UpDown_Change then runs PressBatch_Change, which
            // leaves the entry empty.
            w_.SetValue(upDown, 0);
            w_.SetEnabled(upDown, enabled);
            UpDown_Change(upDown);
        }
    } else {
        // One step range starts 5 below the minimum test temperature. With a minimum of 20 the
        // up-downs start at 15, and PressBatch_Change shows them empty until they reach 20.
        const int minimum = static_cast<int>(gMinTestTemp) - 5;
        for (int i = 0; i < kBatchEntries; ++i) {
            const MainCtl upDown = BatchUpDown(i);
            w_.SetUpDownProperty(upDown, UpDn::Min, minimum);
            w_.SetUpDownProperty(upDown, UpDn::Increment,
                                 w_.UpDownProperty(MainCtl::TestTempUpDown, UpDn::Increment));
            w_.SetUpDownProperty(upDown, UpDn::Max, w_.UpDownProperty(MainCtl::TestTempUpDown, UpDn::Max));
            w_.SetValue(upDown, minimum);
            w_.SetEnabled(upDown, true);
            UpDown_Change(upDown);
        }
    }
}

// Runs after SetupBatchUpDowns, so each minimum is already the current range's. SetUpDownValue
// clamps every value and raises events only when it changes.
void SetupTab::LoadBatchValues() {
    const bool pressure = w_.Value(MainCtl::OptBatchType) == 0;
    for (int i = 0; i < kBatchEntries; ++i) {
        const MainCtl upDown = BatchUpDown(i);
        const double s = Vb::Val(SysParamText(kSp_Batch + i));
        const int minimum = w_.UpDownProperty(upDown, UpDn::Min);
        int value;
        // For pressure batches, a stored 0 gives the up-down's minimum, which SetupBatchUpDowns
        // set to 0.
        if (pressure)
            value = s == 0 ? minimum : static_cast<int>(s);
        else
            value = s >= gMinTestTemp ? static_cast<int>(s) : minimum;
        SetUpDownValue(upDown, value);
        // A stored temperature below a minimum that has risen is not used, but kept.
        if (!pressure && s > 0 && s < gMinTestTemp) keptBatch_[size_t(i)] = SysParamText(kSp_Batch + i);
    }
}

void SetupTab::PressBatch_Change(int index) {
    // The guard makes a call nested inside this one return at once; an index outside the batch
    // entries is ignored.
    if (mbBatchEditGuard || index < 0 || index >= kBatchEntries) return;
    mbBatchEditGuard = true;
    try {
        const MainCtl entry = BatchEntry(index);
        const MainCtl upDown = BatchUpDown(index);
        // An operator's edit replaces any kept stored temperature; during loading, the kept value
        // stays.
        if (!entering_) keptBatch_[size_t(index)].clear();
        // Negative values become 0, and values are capped at the up-down's maximum.
        int v = Vb::CInt(Vb::Val(w_.Text(entry)));
        if (v < 0) v = 0;
        v = std::min(v, w_.UpDownProperty(upDown, UpDn::Max));
        if (w_.Value(MainCtl::OptBatchType) == 1) {
            w_.SetValue(upDown, v);
            // The step below the minimum stands for no batch step.
            w_.SetText(entry, v < gMinTestTemp ? QString() : QString::number(v));
        } else {
            // Values below the kit minimum snap by direction. With a minimum of 40 and steps of
            // 10, stepping up from 0 to 10 jumps to 40, and stepping down from 40 to 30 drops to
            // 0. A below-minimum value equal to the previous one stays.
            short increment = 0;
            const int minimum = modUtils::PressKitMinimum(increment);
            int& previous = mPrevBatchValue[size_t(index)];
            if (v < minimum) {
                if (previous < v)
                    v = minimum;  // stepped up from empty
                else if (v < previous)
                    v = 0;  // stepped down from the minimum
            }
            w_.SetValue(upDown, v);
            // With the "#" format, 0 shows as an empty entry.
            w_.SetText(entry, Vb::Format(v, QStringLiteral("#")));
            previous = v;
        }
    } catch (const std::exception&) {
    }
    mbBatchEditGuard = false;
}

// ---- Chiller -------------------------------------------------------------------------------

void SetupTab::SetPtMaxUpDn_Change() {
    // The default set point's maximum follows the maximum box; a maximum of 30 caps the default at
    // 30.
    w_.SetUpDownProperty(MainCtl::StPtDefUpDn, UpDn::Max, Vb::CInt(Vb::Val(w_.Text(MainCtl::SetPtMax))));
}

void SetupTab::SetPtMinUpDn_Change() {
    // Likewise, its minimum follows the minimum box.
    w_.SetUpDownProperty(MainCtl::StPtDefUpDn, UpDn::Min, Vb::CInt(Vb::Val(w_.Text(MainCtl::SetPtMin))));
}

void SetupTab::ChillerControl_Click(int index) {
    try {
        if (index == 1) {
            if (gbStartingUp) return;  // start-up selects the stored mode itself
            // -1 stands for no chiller found. It is still -1 afterwards if the utility found none
            // or MayStart refused to open it.
            gChillerType = -1;
            // The utility switches the chiller and sends it set points: it opens only while
            // nothing runs, and owns the instrument while it is open. Refused, no chiller is found.
            if (modUtils::MayStart(modUtils::Starting::ChillerTest, modUtils::AskedBy::Operator)) {
                const modUtils::InstrumentOwner owner(QStringLiteral("Chiller Test Utility"));
                prompt().ShowForm(QStringLiteral("frmChillerTest"), {});
            }
            if (gChillerType != -1) {
                ShowInBuddy(MainCtl::SetPtMaxUpDn,
                            Vb::Format(modChiller::ChillerSetPtLimit(true), QStringLiteral("#")));
                ShowInBuddy(MainCtl::SetPtMinUpDn,
                            Vb::Format(modChiller::ChillerSetPtLimit(false), QStringLiteral("#")));
                // A found chiller gets its set point limits from ChillerSetPtLimit and a default
                // set point of 18.
                gChillerDefaultSetPt = 18;
                ShowInBuddy(MainCtl::StPtDefUpDn, QStringLiteral("18"));
                MainWindowSteps::RecordChillerControlMode(true);
            } else {
                // Selecting option 0 runs ChillerControl_Click(0), which switches to manual
                // control, before manual mode is recorded.
                gChillerComPort = 0;
                SelectOption(MainCtl::ChillerControl, 0);
                MainWindowSteps::RecordChillerControlMode(false);
            }
        } else {
            MainWindowSteps::UseManualChillerControl();
        }
    } catch (const std::exception& e) {
        // Errors are reported and not passed on, so the option stays as it was set.
        modUtils::ReportError(0, QStringLiteral("Chiller Control"), QString::fromUtf8(e.what()));
    }
}

// ---- PCM, PDF and password -------------------------------------------------------------

void SetupTab::CheckPCMtesting_Click() {
    // Set just before the SetCheck below, whose change runs this handler again; that one nested
    // call only clears the guard.
    if (mbPcmClickGuard) {
        mbPcmClickGuard = false;
        return;
    }
    const bool checked = w_.Value(MainCtl::CheckPCMtesting) == 1;
    if (checked && w_.Value(MainCtl::ChillerControl) == 0) {
        MsgBox(QStringLiteral("PCM Testing is not allowed with Manual Chiller Control"), Vb::vbOKOnly,
               QStringLiteral("PCM Testing Requires Serial Mode"));
        mbPcmClickGuard = true;
        EnablePCMEntry(false);
        SetCheck(MainCtl::CheckPCMtesting, false);
        return;
    }
    EnablePCMEntry(checked);
    // Thickness option 2 is unavailable while PCM testing is ticked.
    w_.SetOptionEnabled(MainCtl::OptThicknessStored, 2, !checked);
}

void SetupTab::EnablePCMEntry(bool enabled) {
    for (MainCtl c :
         {MainCtl::LabelMeltDegC, MainCtl::LabelBakeMin, MainCtl::LabelMeltTemp, MainCtl::LabelMeltDuration,
          MainCtl::txtMeltTemp, MainCtl::txtBakeTime, MainCtl::MeltTempUpDn, MainCtl::UpDown3})
        w_.SetEnabled(c, enabled);
}

void SetupTab::CheckBoxCreatePDF_Click() {
    // Stored as soon as it is clicked, unlike most settings, which are stored on leaving the tab.
    SysParams[kSp_PDFdataWrite] = w_.Value(MainCtl::CheckBoxCreatePDF) == 1 ? 1.0 : 0.0;
}

void SetupTab::TxtPassWord_Change() {
    // Any blank refuses the whole entry: the box is emptied, and an empty box leaves the password
    // unchanged on exit.
    if (!modOperationMode::EntryHasBlank(w_.Text(MainCtl::TxtPassWord))) return;
    MsgBox(QStringLiteral("No spaces allowed in Password"), Vb::vbCritical, QStringLiteral("0"));
    w_.SetText(MainCtl::TxtPassWord, QString());
}

void SetupTab::TestTempUpDown_Change() {
    const QString text = w_.Text(MainCtl::TestTemp);
    // An empty entry or one at or above the minimum is left alone. A lower value is emptied, so
    // ExitSetupOptions keeps the stored temperature.
    if (text.isEmpty() || Vb::Val(text) >= gMinTestTemp) return;
    w_.SetText(MainCtl::TestTemp, QString());
    if (!entering_)
        MsgBox("The sample temperature cannot be set below the minimum test temperature of " +
                   Vb::Format(gMinTestTemp, QStringLiteral("0")) + QStringLiteral("\u00B0C."),
               Vb::vbExclamation, QStringLiteral("Sample Temperature Control"));
}

void SetupTab::TellOfKeptTemperatures() {
    // Entries are numbered from 1 in the message, for example "Batch value 2: 18°C".
    QStringList kept;
    for (int i = 0; i < kBatchEntries; ++i)
        if (!keptBatch_[size_t(i)].isEmpty())
            kept << "Batch value " + QString::number(i + 1) + ": " + keptBatch_[size_t(i)] +
                        QStringLiteral("\u00B0C");
    if (kept.isEmpty()) return;
    MsgBox("The minimum test temperature is now " + Vb::Format(gMinTestTemp, QStringLiteral("0")) +
               QStringLiteral("\u00B0C. These stored temperatures lie below it and are not used;") +
               " they are kept unless changed here:" + kCrLf + kept.join(kCrLf),
           Vb::vbExclamation, QStringLiteral("Minimum Test Temperature"));
}

// ---- Control events --------------------------------------------------------------------------

void SetupTab::OptionClick(MainCtl group, int index) {
    // Only these groups act on a click; the rest are read in ExitSetupOptions.
    switch (group) {
        case MainCtl::OptUnits:
            OptUnits_Click(index);
            break;
        case MainCtl::OptBatchType:
            OptBatchType_Click(index);
            break;
        case MainCtl::AreaOrDiaOption:
            AreaOrDiaOption_Click(index);
            break;
        case MainCtl::ChillerControl:
            ChillerControl_Click(index);
            break;
        default:
            break;  // the other groups are read when the tab is left
    }
}

void SetupTab::CheckClick(MainCtl box) {
    if (box == MainCtl::CheckPCMtesting) CheckPCMtesting_Click();
    if (box == MainCtl::CheckBoxCreatePDF) CheckBoxCreatePDF_Click();
}

void SetupTab::UpDown_Change(MainCtl upDown) {
    // The buddy text is written first, because the handlers that follow read the boxes, not the
    // up-down.
    w_.SetText(BuddyOf(upDown), QString::number(w_.Value(upDown)));
    const int batch = BatchIndexOfUpDown(upDown);
    if (batch >= 0) PressBatch_Change(batch);
    if (upDown == MainCtl::TestTempUpDown) TestTempUpDown_Change();
    if (upDown == MainCtl::SetPtMaxUpDn) SetPtMaxUpDn_Change();
    if (upDown == MainCtl::SetPtMinUpDn) SetPtMinUpDn_Change();
}

void SetupTab::SelectOption(MainCtl group, int index) {
    // An unchanged selection raises no Click.
    if (w_.Value(group) == index) return;
    w_.SetValue(group, index);
    OptionClick(group, index);
}

void SetupTab::SetCheck(MainCtl box, bool checked) {
    // An unchanged check raises no Click.
    if ((w_.Value(box) == 1) == checked) return;
    w_.SetValue(box, checked ? 1 : 0);
    CheckClick(box);
}

void SetupTab::SetUpDownValue(MainCtl upDown, int value) {
    // Clamped first, so with limits 30..70 a value of 75 becomes 70; events follow only if that
    // differs from the current value.
    value = qMax(w_.UpDownProperty(upDown, UpDn::Min), qMin(w_.UpDownProperty(upDown, UpDn::Max), value));
    if (w_.Value(upDown) == value) return;
    w_.SetValue(upDown, value);
    UpDown_Change(upDown);
}

void SetupTab::ShowInBuddy(MainCtl upDown, const QString& text) {
    // Empty text leaves the up-down's value as it was. No Change handler runs, so limits that
    // depend on this box, such as the default set point's, stay as they were.
    w_.SetText(BuddyOf(upDown), text);
    if (!text.isEmpty()) w_.SetValue(upDown, static_cast<int>(Vb::Val(text)));
}

// ---- Tool buttons -----------------------------------------------------------------------------

void SetupTab::CmdBtnDocs_Click() { prompt().ShowForm(QStringLiteral("frmSystemDocumentation"), {}); }

void SetupTab::SonicClickDataStoreBtn_Click() {
    // Opens as a form and returns after it closes.
    prompt().ShowForm(QStringLiteral("frmDataStorageOptions"), {});
}

void SetupTab::SonicClickBrowseDataBtn_Click() {
    try {
        // Cancelling, or a form with no registration, gives an empty path, so nothing is opened.
        const QString path =
            prompt()
                .ShowForm(QStringLiteral("CommonDialog1"),
                          {{QStringLiteral("InitDir"), gsDataFolder},
                           {QStringLiteral("Filter"),
                            QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|PDF "
                                           "Files (*.pdf)|*.pdf|")},
                           {QStringLiteral("FilterIndex"), 1}})
                .toString();
        // The chosen file opens in its desktop program; nothing goes through a shell.
        // Where no program could be started for it, the operator is told so.
        if (!path.isEmpty() && !modHelp::OpenUrl(QUrl::fromLocalFile(path)))
            MsgBox("No program on this computer could open the file " + path, Vb::vbExclamation,
                   QStringLiteral("Browse Data"));
    } catch (const std::exception&) {
    }
}

void SetupTab::btnCalc_Click() {
    // Sets the request only while the converter is not already shown.
    if (!gbConverterVisible) gbShowConverter = true;
}

void SetupTab::SonicClickRangeEstimatorBtn_Click() {
    // Opens as a form and returns after it closes.
    prompt().ShowForm(QStringLiteral("frmTsampEstimator"), {});
}

// Opened without waiting for the window to close.
void SetupTab::SonicClickAboutBtn_Click() { prompt().ShowModeless(QStringLiteral("frmAbout"), {}); }
