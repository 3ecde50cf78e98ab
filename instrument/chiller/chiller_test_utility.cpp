/*
 * Drives the chiller test utility as a small state machine keyed on the action button's caption.
 * "Find Chiller" searches the ports, while "Chiller ON" and "Chiller OFF" switch the found
 * chiller. Each step first greys buttons through EnableDisableItems and opens them again when it
 * ends. Every change to the Controls goes through Changed, so the window repaints from them.
 * gbChillerTestOpen is set by Form_Activate and cleared on Exit or by the destructor.
 * StoreControlMode, LeaveChiller and ResetStatusWithSetPoint are the steps each program fills in.
 */
#include "instrument/chiller/chiller_test_utility.h"

#include "core/globals.h"
#include "core/settings_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/vb_format.h"

ChillerTestUtility::~ChillerTestUtility() {
    // Only a utility that was activated and not left by Exit still holds the flag, so only that
    // one clears it.
    if (open_) gbChillerTestOpen = false;
}

void ChillerTestUtility::Changed() {
    // With no onChanged attached, changes are only stored.
    if (onChanged) onChanged();
}

void ChillerTestUtility::SetStatus(const QString& text) {
    c_.status = text;
    Changed();
}

void ChillerTestUtility::Form_Activate() {
    open_ = true;
    gbChillerTestOpen = true;
    // No chiller is known yet, so the set-point and temperature controls start off and at their
    // defaults.
    EnableDisableItems(0);
}

void ChillerTestUtility::EnableDisableItems(short state) {
    switch (state) {
        case 0:
            EnableSetPointControls(false);
            break;
        case 1:
            EnableActionButtons(false);
            break;
        case 2:
            EnableActionButtons(true);
            break;
        case 3:
            EnableSetPointControls(true);
            break;
        default:
            break;
    }
}

void ChillerTestUtility::EnableActionButtons(bool enabled) {
    c_.actionEnabled = c_.exitEnabled = enabled;
    Changed();
}

void ChillerTestUtility::EnableSetPointControls(bool enabled) {
    c_.setPointControlsEnabled = enabled;
    c_.readEnabled = c_.sendEnabled = enabled;
    // Switching the controls off also resets the set point to "18", the temperature to "--" and
    // the status line, so a new search starts from defaults.
    if (!enabled) {
        c_.setPointText = QStringLiteral("18");
        c_.chillerTempText = QStringLiteral("--");
        ResetStatusWithSetPoint();
    }
    Changed();
}

void ChillerTestUtility::EnableReadSendButton(bool which, bool enabled) {
    (which ? c_.readEnabled : c_.sendEnabled) = enabled;
    Changed();
}

void ChillerTestUtility::FindChiller() {
    SetStatus(QStringLiteral("Searching for Chiller. Please wait..."));
    gChillerType = -1;
    {
        // The search's progress lines reach the status line only while this object exists, that
        // is, for the length of InitialSerialPortTests.
        const ChillerSearchProgress progress([this](const QString& text) { SetStatus(text); });
        modChiller::InitialSerialPortTests();
    }
    EnableDisableItems(2);
    SetStatus(modChiller::ChillerFoundText(gChillerComPort));
    // Stored before the early return, so a search that finds nothing (gChillerType still -1)
    // records its control mode too.
    StoreControlMode();
    if (gChillerType == -1) return;

    // The up-down offers the set points the found model takes.
    c_.setPointMin = modChiller::ChillerSetPtLimit(false);
    c_.setPointMax = modChiller::ChillerSetPtLimit(true);
    // Forced: whatever state the chiller was left in, it starts here switched off.
    if (modChiller::SwitchChiller(false, true)) {
        c_.actionCaption = QStringLiteral("Chiller ON");
        EnableDisableItems(3);
    } else {
        // The caption is still "Find Chiller", so the next click searches again.
        EnableDisableItems(0);
        SetStatus(QStringLiteral("COMM Error: Chiller found but cannot be turned OFF"));
    }
}

void ChillerTestUtility::SwitchFromCaption(bool on) {
    if (modChiller::SwitchChiller(on)) {
        EnableActionButtons(true);
        // The caption offers the opposite step: switching on succeeded, so it reads "Chiller OFF".
        c_.actionCaption = on ? QStringLiteral("Chiller OFF") : QStringLiteral("Chiller ON");
        Changed();
        return;
    }
    // Back to searching, with the way out open.
    c_.actionCaption = QStringLiteral("Find Chiller");
    EnableDisableItems(0);
    // Set after EnableDisableItems(0), whose reset of the status line would otherwise wipe this
    // message.
    SetStatus(QStringLiteral("COMM Error: Trying to turn chiller ") + (on ? "ON" : "OFF"));
    EnableActionButtons(true);
}

void ChillerTestUtility::SonicClickChillerActionBtn_Click() {
    // Action and Exit stay greyed for the whole step; each branch enables them again.
    EnableDisableItems(1);
    const QString caption = c_.actionCaption;
    if (caption == QStringLiteral("Find Chiller"))
        FindChiller();
    else if (caption == QStringLiteral("Chiller ON"))
        SwitchFromCaption(true);
    else if (caption == QStringLiteral("Chiller OFF"))
        SwitchFromCaption(false);
}

void ChillerTestUtility::SonicClickReadBtn_Click() {
    EnableReadSendButton(true, false);
    c_.chillerTempText = modChiller::ReadChillerTemp();
    // The new reading appears through the Changed call made here.
    EnableReadSendButton(true, true);
}

void ChillerTestUtility::SonicClickSendBtn_Click() {
    EnableReadSendButton(false, false);
    // Recorded as the set point in force, as an applied one is: the status line names it,
    // and a later apply of another set point is not taken for one already there.
    gChillerSetPt = short(Vb::CInt(Vb::Val(c_.setPointText)));
    modChiller::SetChillerSetPt(gChillerSetPt);
    EnableReadSendButton(false, true);
}

void ChillerTestUtility::SonicClickExitBtn_Click() {
    // Runs while gbChillerTestOpen is still set; the protocol operations send commands under
    // manual control only while the utility is open.
    LeaveChiller();
    gbChillerTestOpen = false;
    open_ = false;
    // Refresh accepts the window once closed is set.
    c_.closed = true;
    Changed();
}

void ChillerTestUtility::UpDownSetpoint_Change(int value) {
    // Changed triggers Refresh, which blocks the up-down's signals while setting it back, so this
    // call does not repeat.
    c_.setPointText = QString::number(value);
    Changed();
}
