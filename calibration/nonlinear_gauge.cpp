/*
 * Runs the nonlinear gauge table window. The first activation takes the instrument, commands 50
 * psi and starts acquisition. Each Next checks the entered thickness against the reading shown and
 * keeps it as a point. Finish sorts the points by reading and writes the correction table and the
 * system parameter file. Controls mirror what the window shows, and every change is announced
 * through onChanged; Next, Finish and Abandon do nothing once the table is closed.
 */
#include "calibration/nonlinear_gauge.h"

#include <cmath>

#include "core/globals.h"
#include "core/system_file.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"

namespace {
// Read and set only through the two functions below; Close does not clear it.
NonlinearGaugeTable* gOpenTable = nullptr;
}

NonlinearGaugeTable* OpenNonlinearGaugeTable() { return gOpenTable; }
void SetOpenNonlinearGaugeTable(NonlinearGaugeTable* table) { gOpenTable = table; }

void NonlinearGaugeTable::Changed() {
    if (onChanged) onChanged();
}

// Marking the controls closed makes later events return at once; releasing owner_ ends the table's
// hold on the instrument.
void NonlinearGaugeTable::Close() {
    c_.closed = true;
    owner_.reset();
    Changed();
}

void NonlinearGaugeTable::Form_Activate() {
    // Later activations would otherwise zero count_ and the arrays and lose the points taken.
    if (activated_) return;
    activated_ = true;
    // Checked before the instrument is owned, so a refusal takes nothing and Close's reset of
    // owner_ does nothing.
    if (!gbEnglishUnits) {
        MsgBox(QStringLiteral("The nonlinear gauge calibration is made in inch.\r\n"
                              "Select English units in the setup options and start it again."),
               Vb::vbExclamation, QStringLiteral("Gauge Nonlinear Calibration"));
        Close();
        return;
    }
    owner_.emplace(QStringLiteral("Gauge Nonlinear Calibration"));
    count_ = 0;
    ref_ = {};
    reading_ = {};
    c_.entryText.clear();
    c_.countText = QStringLiteral("0");
    c_.countRed = true;
    ShowReading();
    modUtils::SetContactPressure(50);
    modDasCalls::StartADReads();
}

void NonlinearGaugeTable::ShowReading() {
    c_.reading = gGaugeLinear;
    c_.readingText = Vb::Format(gGaugeLinear, ".0000");
    Changed();
}

void NonlinearGaugeTable::cmdBtnNext_Click(const QString& entry, std::optional<float> shownReading) {
    if (c_.closed) return;
    // The arrays have room for kMaxPoints only, so a twelfth entry is dropped and only cleared
    // from the box.
    if (count_ >= kMaxPoints) {
        MsgBox("The table holds " + QString::number(kMaxPoints) + " points: press Finish to store them.",
               Vb::vbExclamation, QStringLiteral("Thickness Measurement Error"));
        c_.entryText.clear();
        Changed();
        return;
    }
    const float ref = static_cast<float>(Vb::Val(entry));
    const float reading = shownReading.value_or(gGaugeLinear);
    // An entry of 0.1000 against a reading of 0.0950 differs by 0.005 and is kept; 0.1200 against
    // it differs by 0.025 and is refused, as is anything below -0.002 or above 0.36.
    if (ref >= kLowest && ref <= kHighest && std::fabs(ref - reading) <= kAgreement) {
        ref_[size_t(count_)] = ref;
        reading_[size_t(count_)] = reading;
        ++count_;
        c_.countText = QString::number(count_);
        c_.countRed = count_ < kMinPoints;
    } else {
        // Acquisition is held while the modal message is up and restarted after it.
        modDasCalls::StopADReads();
        MsgBox(QStringLiteral("Entered value is out-of-range"), Vb::vbExclamation,
               QStringLiteral("Thickness Measurement Error"));
        modDasCalls::StartADReads();
    }
    c_.entryText.clear();
    Changed();
}

void NonlinearGaugeTable::btnEnd_Click() {
    if (c_.closed) return;
    modDasCalls::StopADReads();
    if (count_ < kMinPoints) {
        MsgBox(QStringLiteral("Insufficient number of sample thicknesses (minimum=4)"), Vb::vbExclamation,
               QStringLiteral("Calibration Error"));
        Close();
        return;
    }
    std::array<float, kMaxPoints> correction{};
    // Computed before sorting, so each correction stays paired with its reading: a reference of
    // 0.2000 read as 0.1980 gives +0.0020.
    for (int i = 0; i < count_; ++i) correction[size_t(i)] = ref_[size_t(i)] - reading_[size_t(i)];
    // Sorted by reading; equal readings keep their order.
    for (int i = 1; i < count_; ++i)
        for (int j = i; j > 0 && reading_[size_t(j - 1)] > reading_[size_t(j)]; --j) {
            std::swap(reading_[size_t(j - 1)], reading_[size_t(j)]);
            std::swap(correction[size_t(j - 1)], correction[size_t(j)]);
        }
    // Only the first count_ entries of both rows are written; any later entries keep their old
    // values.
    SysParams[kSp_LDTpts] = double(count_);
    for (int i = 0; i < count_; ++i) {
        gLdtTable[1][size_t(i)] = reading_[size_t(i)];
        gLdtTable[2][size_t(i)] = correction[size_t(i)];
    }
    modFileUtils::ReadWriteSysFile(false);
    Close();
}

// Unlike Finish, nothing is stored: gLdtTable and LDTpts keep their previous values.
void NonlinearGaugeTable::Abandon() {
    if (c_.closed) return;
    modDasCalls::StopADReads();
    Close();
}
