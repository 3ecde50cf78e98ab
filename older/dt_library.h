#pragma once
// The module library's calls as the older program makes them: each turns a failure code
// into a run-time error numbered from the library's error base with the library's own
// text, so the callers' ordinary handlers take library failures; and the conversion of
// volts into D/A counts for the analog outputs.
#include <QString>
#include <cstdint>

#include "instrument/daq/dt/dt_module.h"

namespace olmemdefs {
// The number of an error raised for a library code: the base 0x80040000 plus the code
// taken as a 16-bit integer (a code above 32,767 overflows).
int LibraryErrorNumber(int code);

HBUF AllocBuffer(unsigned flags, unsigned samples);
HBUF CallocBuffer(unsigned flags, unsigned extra, unsigned samples, unsigned sampleSize);
void FreeBuffer(HBUF handle);
void CopySingleChannelFromBuffer(HBUF handle, int position, int channels, float& first, int& count);
// The memory library's text for a code, at most `length` (up to 255) characters.
QString MemErrorText(int code, int length);
[[noreturn]] void RaiseMemError(const char* source, int code);
}  // namespace olmemdefs

namespace oldspdefs {
// Converts a raw buffer into the volts buffer with the encoding, range and resolution
// that the analog-input control reports.
void InputToVolts(const DtAcq32& control, HBUF raw, HBUF volts);
[[noreturn]] void RaiseDspError(const char* source, int code);
}  // namespace oldspdefs

namespace oldadefs {
// D/A counts of a voltage for the analog-output control: clamped to its range, two's
// complement or straight binary, halves to even, full scale one count below the top.
int32_t VoltsToDACounts(const DtAcq32& control, float volts);
}  // namespace oldadefs
