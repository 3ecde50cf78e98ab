// Any bytes as a logo file: the reader must not read outside the data, and what
// it accepts must carry a size and a colour space a PDF image can use.
#include "pdf/jpeg_info.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    JpegInfo info;
    if (ParseJpeg(bytes, info).isEmpty()) {
        if (info.width <= 0 || info.height <= 0 || info.colorSpace.isEmpty() || info.data != bytes)
            std::abort();
    }
    return 0;
}
