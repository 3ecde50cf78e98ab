#pragma once
// The plain logs beside the test log, in the log folder: the error log, the power
// log, the operating-hours file (which keeps the sleeve reminder in step) and the
// thermocouple-error log. Each call opens, writes and closes its file and reports
// its own failures; callers never see one.
#include <QString>
#include <array>
#include <vector>

// Operating hours last read from the operating-hours file.
extern float gHobbsHours;

namespace modFileUtils {

// Appends text + (" " + ErrorLogFolderText(), when not empty) + " " + gsDataFileName + " " + date +
// " " + time to "ErrorLog.txt", starting the file afresh when it has grown above 50,000 bytes.
void ErrorLog(const QString& text);
// The same line, dropped unreported when it cannot be written: for what is noted before the
// log folder is made, which nothing then may stop.
void ErrorLogIfWritable(const QString& text);
// What the error-log line carries between the text and the data file name, after a blank:
// nothing, the older program the data folder.
QString ErrorLogFolderText();

// The power history as the heater loop keeps it: row 0 unused, columns 1..5
// (elapsed s, Tslope, power command, thickness, Tc1 - Tc3).
using PowerHistoryTable = std::vector<std::array<float, 6>>;
// Writes columns 1..4 of rows 1..last into a new power log ("PowerLog.txt", or
// "PowerLog" + n + ".txt" with the first n for which no file exists yet).
void SavePowerHistory(const PowerHistoryTable& table);

// Adds the minutes (a text holding a number) to "HobbsMeter <serial>.dat" and returns
// the hours with two decimals, or "" after a reported failure. Nothing is written when
// nothing is added. Pulls SleeveExpiration down to the hours + 79 when it is more than
// 80 hours ahead.
QString HobbsMeterUpdate(const QString& minutes);

// The thermocouple error table: line 0..m by field 0..6; lines 1..m, fields 1..6 are printed.
using TcErrorTable = std::vector<std::array<short, 7>>;
// Appends one block to "TcErrorLog.txt" and notes the trip in the test log.
void WriteTcErrorFile(const TcErrorTable& table);

}  // namespace modFileUtils
