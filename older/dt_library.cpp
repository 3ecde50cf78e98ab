/*
 * Each library call returns a code, where nonzero means failure, and each wrapper turns that code
 * into a thrown OrvalisError carrying the library's own text. Callers therefore catch library
 * failures like any other error. Analog-output volts are mapped onto the control's range and
 * resolution.
 */
#include "older/dt_library.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/vb_format.h"

namespace olmemdefs {

namespace {
constexpr int kErrorBase = -2147221504;  // 0x80040000
}  // namespace

int LibraryErrorNumber(int code) {
    // Only codes that fit a 16-bit integer get a number; for example, code 5 gives kErrorBase + 5.
    if (code > 32767 || code < -32768) throw OrvalisError(kErrOverflow, QStringLiteral("Overflow"));
    return kErrorBase + code;
}

QString MemErrorText(int code, int length) {
    char text[256] = {};
    // The zeroed buffer and the capacity of length + 1 (at most 256) leave room for the
    // terminator; length 80 passes 81.
    olDmGetErrorString(code, text, std::min(length, 255) + 1);
    return QString::fromLatin1(text).left(std::min(length, 255));
}

void RaiseMemError(const char*, int code) {
    const int number = LibraryErrorNumber(code);
    throw OrvalisError(number, MemErrorText(code, 80));
}

HBUF AllocBuffer(unsigned flags, unsigned samples) {
    HBUF handle = 0;
    // A zero code leaves the handle the library wrote; any other code throws, so no handle is
    // returned.
    if (const int rc = olDmAllocBuffer(flags, samples, &handle)) RaiseMemError("AllocBuffer", rc);
    return handle;
}

HBUF CallocBuffer(unsigned flags, unsigned extra, unsigned samples, unsigned sampleSize) {
    HBUF handle = 0;
    if (const int rc = olDmCallocBuffer(flags, extra, samples, sampleSize, &handle))
        RaiseMemError("CallocBuffer", rc);
    return handle;
}

void FreeBuffer(HBUF handle) {
    if (const int rc = olDmFreeBuffer(handle)) RaiseMemError("FreeBuffer", rc);
}

void CopySingleChannelFromBuffer(HBUF handle, int position, int channels, float& first, int& count) {
    if (const int rc = olDmCopyChannelFromBuffer(handle, position, channels, &first, &count))
        RaiseMemError("CopySingleChannelFromBuffer", rc);
}

}  // namespace olmemdefs

namespace oldspdefs {

void RaiseDspError(const char*, int code) {
    char text[130] = {};
    // Capacity 129 in a 130-byte zeroed buffer keeps the text terminated.
    olDspGetErrorString(code, text, 129);
    throw OrvalisError(olmemdefs::LibraryErrorNumber(code), QString::fromLatin1(text));
}

void InputToVolts(const DtAcq32& control, HBUF raw, HBUF volts) {
    if (const int rc = olDspInputToVolts(raw, volts, control.Encoding(), control.MinRange(),
                                         control.MaxRange(), control.Resolution()))
        RaiseDspError("InputToVolts", rc);
}

}  // namespace oldspdefs

namespace oldadefs {

int32_t VoltsToDACounts(const DtAcq32& control, float volts) {
    const int32_t n = int32_t(1) << control.Resolution();
    const float lower = control.MinRange();
    const float upper = control.MaxRange();
    // Clamping keeps counts within the converter's codes before scaling.
    if (volts > upper) volts = upper;
    if (volts < lower) volts = lower;
    int32_t counts;
    if (control.Encoding() == Dt::kTwosComplement) {
        counts =
            Vb::CLng(double(n) * (double(volts) - (double(upper) + lower) / 2) / (double(upper) - lower));
        // With resolution 12 on -10..10 V, 10 V scales to 2048, which is one past the top
        // two's-complement code, so it becomes 2047.
        if (counts == n / 2) counts = n / 2 - 1;
    } else {
        counts = Vb::CLng(double(n) * (double(volts) - lower) / (double(upper) - lower));
        // With resolution 12 on -10..10 V, 10 V scales to 4096, which becomes 4095.
        if (counts == n) counts = n - 1;
    }
    return counts;
}

}  // namespace oldadefs
