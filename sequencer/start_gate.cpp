#include "sequencer/start_gate.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

#include "core/globals.h"
#include "core/main_window.h"
#include "platform/global_state.h"
#include "platform/press_stamp.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"

namespace modUtils {

namespace {

QString gOwner;  // the window that owns the instrument
void ResetOwner() { gOwner.clear(); }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetOwner);

const QString kCrLf = QStringLiteral("\r\n");

struct Refusal {
    QString why;
    bool told = true;  // the operator is told; else it is refused without a word, as ever
};

// Work that a window owning the instrument would take it from: a test or a series, or calibration.
bool WorkRuns() { return gTestState != -2 || gLoopCount > 0 || gbCalib; }

QString WhatStarts(Starting what) {
    switch (what) {
        case Starting::Test:
            return QStringLiteral("The test");
        case Starting::NextLoop:
            return QStringLiteral("The next loop");
        case Starting::CalibrationMode:
            return QStringLiteral("Calibration");
        case Starting::HeaterStep:
        case Starting::ThermocoupleStep:
            return QStringLiteral("The calibration step");
        case Starting::GaugeZeroing:
            return QStringLiteral("The gauge zeroing");
        case Starting::GaugeTable:
            return QStringLiteral("The gauge nonlinear calibration");
        case Starting::RegulatorCalibration:
            return QStringLiteral("The pressure-regulator calibration");
        case Starting::ChillerTest:
            return QStringLiteral("The chiller test utility");
        case Starting::HeaterStage:
            return QStringLiteral("The heater");
    }
    return QString();
}

Refusal Check(Starting what, AskedBy by) {
    const QString subject = WhatStarts(what);
    const QString notStarted =
        what == Starting::HeaterStage ? subject + " was not switched on" : subject + " was not started";
    if (EndBegun()) return {notStarted + ": the program is ending."};
    if (AbortMessageUnanswered())
        return {notStarted + ": the heater was switched off by an abort whose message waits for an answer." +
                kCrLf + "Read the message and answer it first."};
    if (!gOwner.isEmpty())
        return {notStarted + ": the " + gOwner + " window is open and controls the instrument." + kCrLf +
                "Finish or close it first."};
    // A window that would own the instrument does not open while work runs.
    if ((what == Starting::RegulatorCalibration || what == Starting::ChillerTest) && WorkRuns())
        return {subject + " cannot start while a test or a calibration runs." + kCrLf +
                (what == Starting::RegulatorCalibration
                     ? "Start it in the ready state, on the Test tab."
                     : "Start it once the test or the calibration has ended.")};
    // The regulator calibration's window opens from the tick of the Test tab; no other tab runs one.
    if (what == Starting::RegulatorCalibration && frmMainSvc().Tab() != kTabTest)
        return {subject + " cannot start on this tab: its window opens with the readings of the Test tab." +
                kCrLf + "Start it in the ready state, on the Test tab."};
    // A repeating test's loop falls due while its Stop question waits: the loop waits for the answer.
    if (what == Starting::NextLoop && gbTermDialogShown) return {notStarted, false};
    if (what == Starting::HeaterStage && (gbDemoMode || gbTerminatePending)) return {notStarted, false};
    if (by != AskedBy::Operator) return {};
    // Asked for by the program itself (a queued call, a window's own timer), it goes on.
    switch (PressStamp::WhatTheInputSaw()) {
        case PressStamp::Seen::BeforeShown:
            return {notStarted +
                    ": the instrument's state changed as it was asked for, before the window showed "
                    "the change." +
                    kCrLf + "Look at the window, then ask again if it is still wanted."};
        case PressStamp::Seen::Unvouched:
            return {notStarted +
                    ": the input that asked for it did not come from the keyboard or the pointer."};
        case PressStamp::Seen::AsItIsNow:
        case PressStamp::Seen::NoInput:
            return {};
    }
    return {};
}

}  // namespace

QString StartRefusal(Starting what, AskedBy by) { return Check(what, by).why; }

bool MayStart(Starting what, AskedBy by) {
    const Refusal refusal = Check(what, by);
    if (refusal.why.isEmpty()) return true;
    if (refusal.told) MsgBoxAfterTick(refusal.why, Vb::vbExclamation, QStringLiteral("Not Started"));
    return false;
}

bool MayChangeOutputs(const QString& what, AskedBy by) {
    if (gOwner.isEmpty()) return true;
    if (by != AskedBy::Operator) return false;
    const QString text = what + " was not changed: the " + gOwner +
                         " window is open and controls the instrument." + kCrLf + "Finish or close it first.";
    const auto tell = [text] { MsgBoxAfterTick(text, Vb::vbExclamation, QStringLiteral("Not Changed")); };
    // Told once the input that asked has been handled: a window opened inside a control's own press
    // takes its release, and the control goes on as if still pressed (an up-down's arrow repeats).
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, tell, Qt::QueuedConnection);
    else
        tell();
    return false;
}

InstrumentOwner::InstrumentOwner(QString window) : window_(std::move(window)) {
    if (gOwner.isEmpty()) gOwner = window_;
}

InstrumentOwner::~InstrumentOwner() {
    if (gOwner == window_) gOwner.clear();
}

QString InstrumentOwnedBy() { return gOwner; }

QByteArray StateThatPressesActOn() {
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out << gTestState << gbCalib << gCalibState << SeriesWaits() << AbortMessageUnanswered() << EndBegun()
        << gOwner;
    return state;
}

}  // namespace modUtils
