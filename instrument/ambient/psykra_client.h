#pragma once
// The programs' side of the sensor library libPsykra.so. It is loaded by file name at the first
// call of one of these functions, as the library belongs to the sensor and not to the program:
// $PSYKRA_LIBRARY when set, else "libPsykra.so" beside the program (its folder, then ../bin),
// else the plain name on the system's library path.
#include <QString>

namespace PsykraClient {

// What SetTempUnit and Read return when the library or one of its functions is missing;
// the library's own statuses are 0 (success) to 6.
inline constexpr int kNotLoaded = -1;

int SetTempUnit(double unit);  // 1.0 Celsius, 2.0 Fahrenheit
int Read();
// Values of the last successful Read; 0.0 while the library is not loaded.
double GetTemp();
double GetDewPt();
double GetRH();

// Why the library could not be loaded; empty once it is.
QString LoadError();

}  // namespace PsykraClient
