#pragma once
// Character widths of a Type1 font from its Adobe Font Metrics file, laid out by
// Windows-1252 code, the encoding the writer declares for every font.
#include <QString>
#include <array>

namespace Afm {

// Width of each code 0..255 in thousandths of the font size (0 where the font has
// no glyph). Returns false when the file cannot be read.
using WidthTable = std::array<int, 256>;
bool ReadWidths(const QString& path, WidthTable& widths);
// The same, read once per process: a file is read again only when its size or
// modification time has changed since.
bool Widths(const QString& path, WidthTable& widths);

}  // namespace Afm
