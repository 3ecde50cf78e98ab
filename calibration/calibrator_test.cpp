/*
 * Backs the calibrator test window. One function-local static utility holds the controls' state,
 * and each change calls onChanged so the window can redraw. The find button probes for a
 * calibrator through InitTCCalibrator and enables sending only when one answers. The send button
 * passes the entry's whole degrees to SetTCCalTemp.
 */
#include "calibration/calibrator_test.h"

#include <algorithm>

#include "core/globals.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

CalibratorTestUtility& TheCalibratorTestUtility() {
    static CalibratorTestUtility utility;
    return utility;
}

void CalibratorTestUtility::Changed() {
    if (onChanged) onChanged();
}

void CalibratorTestUtility::Form_Activate() {
    c_.status.clear();
    // The window unloads at its end: each opening starts with the up-down as designed.
    c_.upDownValue = kInitial;
    c_.temperatureText = QString::number(c_.upDownValue);
    c_.sendEnabled = false;
    c_.closed = false;
    Changed();
}

void CalibratorTestUtility::UpDnTemp_Change(int value) {
    // Out-of-range arrow values are clamped: 3 becomes 10 and 105 becomes 100. The entry text then
    // follows the clamped value.
    c_.upDownValue = std::clamp(value, kLowest, kHighest);
    c_.temperatureText = QString::number(c_.upDownValue);
    Changed();
}

void CalibratorTestUtility::TempComd_Change(const QString& text) {
    // Typing does not call onChanged, so the box keeps the text exactly as typed.
    c_.temperatureText = text;
    // The arrows step on from the typed number, from the nearer end of their range.
    c_.upDownValue = std::clamp(TemperatureOf(text), kLowest, kHighest);
}

void CalibratorTestUtility::WriteTcCalTextMsg(const QString& text) {
    c_.status = text;
    Changed();
}

void CalibratorTestUtility::SonicClickFindTCCalibratorBtn_Click() {
    c_.sendEnabled = false;
    c_.status = QStringLiteral(" ");
    // Overwrites the blank at once. Only this search text reaches onChanged.
    c_.status = QStringLiteral("... looking for TC Calibrator on COM port ...");
    Changed();
    {
        // The busy pointer is held for the delay and the port search only.
        BusyPointer busy;
        modUtils::Delay(0.3f);
        OpenCommPort();
    }
}

void CalibratorTestUtility::OpenCommPort() {
    try {
        QString text;
        const bool found = modTcComm::InitTCCalibrator(text);
        // Port 0 stands for none found. Sending stays disabled in that case.
        TcCommPortNum = found ? gTcCalComPort : short(0);
        c_.sendEnabled = found;
        c_.status = text;
        Changed();
        modFileUtils::TestLog(modFileUtils::kTl_Timed, text);
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("frmTcCalTest.OpenCommPort"),
                              e.Description());
    }
}

int CalibratorTestUtility::TemperatureOf(const QString& text) {
    // Val reads the leading number, so "12.5" gives 12, "13.5" gives 14 and "abc" gives 0.
    return int(Vb::RoundHalfEven(Vb::Val(text)));
}

void CalibratorTestUtility::SonicClickSendTempBtn_Click(const QString& temperatureText) {
    c_.temperatureText = temperatureText;
    c_.sendEnabled = false;
    c_.status = QStringLiteral(" ... sending ...");
    Changed();
    QString text;
    {
        BusyPointer busy;
        modUtils::Delay(0.3f);
        modTcComm::SetTCCalTemp(float(TemperatureOf(temperatureText)), text);
    }
    // Sending is enabled again whatever the reply, and the status shows the reply text.
    c_.sendEnabled = true;
    c_.status = text;
    Changed();
}

void CalibratorTestUtility::SonicClickExitBtn_Click() {
    // Only flags the close; the window reacts through onChanged.
    c_.closed = true;
    Changed();
}
