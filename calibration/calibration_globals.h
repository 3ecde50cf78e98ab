#pragma once
// The calibration's shared state: the done flags of the calibration buttons, the working
// record of the steps, the current levels and the record lines of the heater steps.
// gbCalib, gCalibState and gTcCalStep live in core/globals.h.
#include <QString>
#include <array>

// Done flag of each calibration button: 0 heater voltage, 1 heater current, 2 gauge
// zeroing (no button shows it), 3..5 thermocouples 1..3; 6 has no button.
extern std::array<bool, 7> gCalDone;

// The steps' working record.
struct CalWork {
    short VWaitHeadTemp = 0;  // the voltage step waits for the head to cool before switching on
    // Current step: 0 not started, -20 waiting for the head to cool, 1..5 the level to
    // set at the next tick, -1..-5 that level is set and waits for the operator's press.
    short ILevel = 0;
    bool ICalRecordOpen = false;  // a current record holds a saved scale and is not filed yet
};
extern CalWork gCalWork;

extern short gTcCalChannel;                 // thermocouple being calibrated, 1..3
extern std::array<float, 6> gIcalLevels;    // current levels 1..5, A
extern std::array<QString, 21> gVCalLines;  // voltage record lines 1..20
extern std::array<QString, 21> gICalLines;  // current record lines 1..20
extern short gICalNextLine;                 // element of gICalLines for the next level's line
extern QString gCalFilePath;                // the record of this visit; empty until its first line

// Voltage, current and the three thermocouples are done (gauge zeroing is not needed).
bool CalibrationFinished();

void ResetCalibrationStepGlobals();  // tests
