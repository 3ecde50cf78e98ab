#include "calibration/tc_calibration_forms.h"

#include <cmath>

#include "calibration/calibration_globals.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

namespace modTcCal {

// ---- frmTcCalType ---------------------------------------------------------------------

const QStringList& TcCalTypeChoice::TypeNames() {
    static const QStringList names{"EuroTron Unical", "Martel 8001", "Martel 8010", "Additel 221A",
                                   "Piecal (manual)"};
    return names;
}

void TcCalTypeChoice::Form_Activate() {
    selected_ = gTcCalType >= 0 && gTcCalType < TypeNames().size() ? gTcCalType : 0;
    gbUserAbort = true;
}

void TcCalTypeChoice::OK_Click(int chosen) {
    selected_ = chosen;
    if (chosen != gTcCalType &&
        MsgBox(QStringLiteral("Do you really want to change the Tc Calibrator Type?"), Vb::vbYesNo,
               QStringLiteral("Tc Calibrator Change Alert")) == Vb::vbYes)
        gTcCalType = short(chosen);
    gbUserAbort = false;
}

// ---- Settling waits -------------------------------------------------------------------

std::function<void(TcCalSettlingWait&)>& TcCalSettlingWait::WhileWaiting() {
    static std::function<void(TcCalSettlingWait&)> hook;
    return hook;
}

void TcCalSettlingWait::Changed() {
    if (onChanged) onChanged();
}

QString TcCalSettlingWait::CountdownText(int secondsLeft) {
    const int minutes = secondsLeft / 60;
    return "Warm-up Left:   " + Vb::Format(minutes, "#") + ":" + Vb::Format(secondsLeft - 60 * minutes, "00");
}

void TcCalSettlingWait::Continue_Click() {
    if (!manual_ || started_) return;
    started_ = true;
    c_.continueEnabled = false;
    c_.instructionsShown = false;
    c_.waitLine = QString(36, QLatin1Char(' ')) + "... Please wait ...";
    Changed();
}

bool TcCalSettlingWait::Run() {
    prompt().SetBusyPointer(false);
    gbUserAbort = true;
    aborted_ = false;
    started_ = !manual_;
    c_.countdownVisible = started_;
    if (!manual_) gbCalib = true;
    qint64 deadline = AppClock().MonotonicMs() + kSettlingSeconds * 1000LL;
    for (;;) {
        if (WhileWaiting()) WhileWaiting()(*this);
        if (!started_) deadline = AppClock().MonotonicMs() + kSettlingSeconds * 1000LL;
        c_.countdownVisible = started_;
        const int left = int(std::ceil(double(deadline - AppClock().MonotonicMs()) / 1000.0));
        c_.countdown = CountdownText(std::max(left, 0));
        Changed();
        if (left <= 0 || aborted_ || (!manual_ && !gbCalib)) break;
        modUtils::Delay(0.5f);
    }
    gbUserAbort = aborted_;
    return aborted_;
}

// ---- Deviation list -------------------------------------------------------------------

TcCalDeviationForm& TcCalDeviation() {
    static TcCalDeviationForm form;
    return form;
}

void TcCalDeviationForm::Changed() {
    if (onChanged) onChanged();
}

void TcCalDeviationForm::Open(bool manual, short channel, const QStringList& headLines) {
    channel_ = channel;
    lastListedPoint = 0;
    pressed_ = false;
    c_ = Controls();
    c_.open = true;
    c_.manual = manual;
    c_.title = "Thermocouple #" + QString::number(channel) + " Calibration Deviations";
    c_.list = headLines;
    if (manual) {
        c_.buttonCaption = QStringLiteral("Continue");
        c_.message = QStringLiteral("... Please wait ...");
    } else {
        gbUserAbort = true;
        c_.buttonCaption = QStringLiteral("Abort Cal");
        c_.abortVisible = false;
    }
    prompt().ShowModeless(manual ? QStringLiteral("frmTcCalSetupMan") : QStringLiteral("frmTcCalSetup"), {});
    Changed();
}

void TcCalDeviationForm::Close() {
    if (!c_.open) return;
    c_.open = false;
    prompt().CloseForm(c_.manual ? QStringLiteral("frmTcCalSetupMan") : QStringLiteral("frmTcCalSetup"));
    Changed();
}

void TcCalDeviationForm::AddLine(const QString& line) {
    c_.list << line;
    Changed();
}

void TcCalDeviationForm::SetList(const QStringList& lines) {
    c_.list = lines;
    c_.selected = int(lines.size()) - 1;
    Changed();
}

void TcCalDeviationForm::WaitForButton() {
    while (!pressed_ && c_.open) {
        if (whileWaiting) whileWaiting(*this);
        if (pressed_ || !c_.open) break;
        modUtils::Delay(0.1f);
    }
}

bool TcCalDeviationForm::FinishThisCal() {
    c_.buttonEnabled = true;
    c_.buttonCaption = QStringLiteral("Finish");
    pressed_ = false;
    Changed();
    WaitForButton();
    Close();
    return false;
}

bool TcCalDeviationForm::SetManualCalTemp(float t, bool redo) {
    const QString prompt = "Set Calibrator to " + Vb::Format(t, "0.0") + " " + QString::fromUtf8("°C");
    c_.message = redo ? "Calibrator temperature is NOT set to " + Vb::Format(t, "0.0") + " " +
                            QString::fromUtf8("°C") + "\r\n" + prompt + " now."
                      : prompt;
    gbUserAbort = false;
    pressed_ = false;
    c_.buttonEnabled = true;
    Changed();
    WaitForButton();
    if (gbUserAbort) {
        gCalibState = 10;
        Close();
        return false;
    }
    return pressed_;
}

bool TcCalDeviationForm::FinishThisCalManual() {
    c_.buttonEnabled = true;
    c_.buttonCaption = QStringLiteral("Finish");
    c_.message = QStringLiteral("Calibration Completed");
    c_.abortVisible = false;
    gbUserAbort = false;
    pressed_ = false;
    Changed();
    WaitForButton();
    const bool pressed = pressed_ && !gbUserAbort;
    Close();
    return pressed;
}

void TcCalDeviationForm::Continue_Click() {
    if (!c_.open || !c_.buttonEnabled) return;
    pressed_ = true;
    if (c_.manual) {
        c_.message = QStringLiteral("... Please wait ...");
        c_.buttonEnabled = false;
        Changed();
        return;
    }
    // The serial form's one button: Finish after the last point, else Abort Cal.
    if (gCalDone[size_t(channel_ + 2)]) {
        gbUserAbort = false;
    } else {
        gbUserAbort = true;
        gCalibState = 10;
    }
    Close();
}

void TcCalDeviationForm::Abort_Click() {
    if (!c_.open) return;
    gbUserAbort = true;
    // Only a waiting member takes it; it ends the wait.
    pressed_ = true;
}

}  // namespace modTcCal
