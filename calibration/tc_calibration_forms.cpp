#include "calibration/tc_calibration_forms.h"

#include <algorithm>
#include <cmath>

#include "calibration/calibration_globals.h"
#include "core/globals.h"
#include "platform/answers_for_the_tick.h"
#include "platform/clock.h"
#include "platform/press_stamp.h"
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

namespace {
QString SettlingFormName(bool manual) {
    return manual ? QStringLiteral("frmTcCalWaitMan") : QStringLiteral("frmTcCalWait");
}
QString DeviationFormName(bool manual) {
    return manual ? QStringLiteral("frmTcCalSetupMan") : QStringLiteral("frmTcCalSetup");
}
// A window left open by a channel that ended otherwise (the serial list after a calibrator
// fault) answers no one.
bool ChannelRuns() { return gCalibState == 4; }
}  // namespace

TcCalSettlingWait& TcCalSettling() {
    static TcCalSettlingWait wait;
    return wait;
}

void TcCalSettlingWait::Changed() {
    if (onChanged) onChanged();
}

QString TcCalSettlingWait::CountdownText(int secondsLeft) {
    const int minutes = secondsLeft / 60;
    return "Warm-up Left:   " + Vb::Format(minutes, "#") + ":" + Vb::Format(secondsLeft - 60 * minutes, "00");
}

void TcCalSettlingWait::ShowCountdown() {
    c_.countdownVisible = deadlineMs_.has_value();
    if (!deadlineMs_) {
        c_.countdown = CountdownText(kSettlingSeconds);
        return;
    }
    const double left = std::ceil(double(*deadlineMs_ - AppClock().MonotonicMs()) / 1000.0);
    c_.countdown = CountdownText(std::max(int(left), 0));
}

void TcCalSettlingWait::Open(bool manual, short channel) {
    c_ = Controls();
    c_.open = true;
    c_.manual = manual;
    c_.channel = channel;
    aborted_ = false;
    deadlineMs_.reset();
    if (!manual) deadlineMs_ = AppClock().MonotonicMs() + kSettlingSeconds * 1000LL;
    ShowCountdown();
    gbUserAbort = true;
    prompt().SetBusyPointer(false);
    prompt().ShowModeless(SettlingFormName(manual), {{QStringLiteral("channel"), channel}});
    Changed();
}

void TcCalSettlingWait::Close() {
    if (!c_.open) return;
    c_.open = false;
    prompt().CloseForm(SettlingFormName(c_.manual));
    prompt().SetBusyPointer(false);
    Changed();
}

bool TcCalSettlingWait::CountedDown() {
    if (!c_.open || !deadlineMs_) return false;
    ShowCountdown();
    Changed();
    return AppClock().MonotonicMs() >= *deadlineMs_;
}

void TcCalSettlingWait::Continue_Click() {
    if (!c_.open || !c_.manual || deadlineMs_) return;
    deadlineMs_ = AppClock().MonotonicMs() + kSettlingSeconds * 1000LL;
    c_.continueEnabled = false;
    c_.instructionsShown = false;
    c_.waitLine = QString(36, QLatin1Char(' ')) + "... Please wait ...";
    ShowCountdown();
    Changed();
}

void TcCalSettlingWait::Abort_Click() {
    // Given while the window still showed, as the tick that ended the wait closed it: the
    // operator aborted the channel, whose wait the deviation list has taken over meanwhile. The
    // list of the aborted channel has nothing to show: it closes before it has shown.
    if (!c_.open) {
        TcCalDeviation().Abort_Click();
        return TcCalDeviation().Close();
    }
    if (!c_.manual) prompt().SetBusyPointer(true);
    aborted_ = true;
    gbUserAbort = true;
}

// ---- Deviation list -------------------------------------------------------------------

namespace {
// The question the deviation list asks, as a part of the state the windows show.
const int kQuestionShown =
    PressStamp::AddStatePart([] { return QByteArray::number(TcCalDeviation().controls().question); });
}  // namespace

TcCalDeviationForm& TcCalDeviation() {
    static TcCalDeviationForm form;
    return form;
}

void TcCalDeviationForm::Changed() {
    if (onChanged) onChanged();
}

void TcCalDeviationForm::Open(bool manual, short channel, const QStringList& headLines) {
    lastListedPoint = 0;
    aborted_ = false;
    askingFinish_ = false;
    // Numbered on from the window before, so a click given there answers nothing here.
    const int asked = c_.question;
    c_ = Controls();
    c_.question = asked + 1;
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
    prompt().ShowModeless(DeviationFormName(manual), {});
    Changed();
}

void TcCalDeviationForm::Close() {
    if (!c_.open) return;
    c_.open = false;
    prompt().CloseForm(DeviationFormName(c_.manual));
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

void TcCalDeviationForm::Ask() {
    ++c_.question;
    c_.buttonEnabled = true;
    Changed();
}

void TcCalDeviationForm::FinishThisCal() {
    askingFinish_ = true;
    c_.buttonCaption = QStringLiteral("Finish");
    Ask();
}

void TcCalDeviationForm::SetManualCalTemp(float t, bool redo) {
    const QString prompt = "Set Calibrator to " + Vb::Format(t, "0.0") + " " + QString::fromUtf8("°C");
    c_.message = redo ? "Calibrator temperature is NOT set to " + Vb::Format(t, "0.0") + " " +
                            QString::fromUtf8("°C") + "\r\n" + prompt + " now."
                      : prompt;
    gbUserAbort = false;
    Ask();
}

void TcCalDeviationForm::FinishThisCalManual() {
    askingFinish_ = true;
    c_.buttonCaption = QStringLiteral("Finish");
    c_.message = QStringLiteral("Calibration Completed");
    c_.status.clear();
    c_.abortVisible = false;
    gbUserAbort = false;
    Ask();
}

void TcCalDeviationForm::SetStatus(const QString& status) {
    c_.status = status;
    Changed();
}

TcCalDeviationForm::Answer TcCalDeviationForm::answer() const {
    if (aborted_) return Answer::Aborted;
    const QVariant answered = AnswersForTheTick::Kept(AnswersForTheTick::Asker::DeviationList);
    return answered.isValid() && answered.toInt() == c_.question ? Answer::Pressed : Answer::Waiting;
}

void TcCalDeviationForm::Continue_Click() {
    if (!c_.open || !c_.buttonEnabled) return;
    if (!ChannelRuns()) return Close();
    const PressStamp::Seen seen = PressStamp::WhatTheInputSaw(kQuestionShown);
    // Sent by code past the window system, it answers nothing.
    if (seen == PressStamp::Seen::Unvouched) return;
    const bool onTheQuestion = seen != PressStamp::Seen::BeforeShown;
    if (c_.manual) {
        // Taken once, for the prompt it was given on; given on one the window showed before,
        // it answers nothing.
        if (!onTheQuestion) return;
        AnswersForTheTick::Keep(AnswersForTheTick::Asker::DeviationList, c_.question);
        c_.message = QStringLiteral("... Please wait ...");
        c_.buttonEnabled = false;
        Changed();
        return;
    }
    // The serial form's one button: Finish when the window showed it (the next tick saves the
    // channel); else it showed Abort Cal, which ends the channel at once, even when a tick has
    // asked for Finish since.
    if (askingFinish_ && onTheQuestion) {
        AnswersForTheTick::Keep(AnswersForTheTick::Asker::DeviationList, c_.question);
    } else {
        aborted_ = true;
        gbUserAbort = true;
        gCalibState = 10;
    }
    Close();
}

void TcCalDeviationForm::Abort_Click() {
    if (!c_.open) return;
    if (!ChannelRuns()) return Close();
    // Kept until the next tick ends the channel, whatever the window asks meanwhile.
    gbUserAbort = true;
    aborted_ = true;
}

void TcCalDeviationForm::CloseBox_Click() {
    if (!c_.open) return;
    gbUserAbort = true;
    aborted_ = true;
    // While the serial form reads its points, as Abort Cal.
    if (!c_.manual && !askingFinish_ && ChannelRuns()) gCalibState = 10;
    Close();
}

}  // namespace modTcCal
