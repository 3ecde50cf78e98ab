#pragma once
// The regulator calibration's report as a calibration cut short in its second pass writes it,
// written out here rather than taken from the program's own report function.
#include <QString>
#include <QStringList>

#include "calibration/regulator_calibration.h"
#include "platform/vb_format.h"

namespace RegulatorReport {

// The report's lines from "Deviations After Calibration (psi):" to its cut-short line, `checked`
// points of the second pass entered: those with their deviations, the others not checked.
inline QStringList CutShortEnd(const PressRegCalibration::Data& data, int checked) {
    QStringList lines{"Deviations After Calibration (psi):", QString(33, '-'),
                      "  Command   Comm.Dev   Fdbk.Dev", "  -------   --------   --------"};
    const auto field = [](float v, int width) { return Vb::Format(v, "0.0").rightJustified(width); };
    const char* notChecked[] = {"   10.0   not checked", "   20.0   not checked", "   30.0   not checked",
                                "   40.0   not checked", "   50.0   not checked", "   60.0   not checked"};
    for (int p = 1; p <= PressRegCalibration::kNumPoints; ++p)
        lines << (p <= checked ? field(data[size_t(p)][1], 7) + field(data[size_t(p)][4], 10) +
                                     field(data[size_t(p)][5], 10)
                               : QString(notChecked[p - 1]));
    lines << QString()
          << "Calibration cut short in its second pass after " + QString::number(checked) +
                 " of its 6 points";
    return lines;
}

// Where that part begins in the file, and the file's length with it.
inline constexpr int kAfterCalibrationLine = 29;
inline constexpr int kCutShortReportLines = 45;

}  // namespace RegulatorReport
