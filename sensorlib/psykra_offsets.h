#pragma once
// The offsets file "Psykra_Offsets.ini": fixed corrections added to the converted readings,
// shared by every program of the station that uses the library.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Psykra {

struct Offsets {
    double internal = 0.0;  // degrees Celsius, sensor temperature
    double external = 0.0;  // degrees Celsius, external probe
    double humidity = 0.0;  // percent relative humidity
};

// The programs' data root: $ORVALIS_DATA_ROOT, else $XDG_DATA_HOME/Orvalis, else
// ~/.local/share/Orvalis (read directly, the library has no Qt).
std::string DataRoot();
// <data root>/Psykra/Psykra_Offsets.ini
std::string OffsetsFilePath();

// The file written when there is none.
std::string DefaultOffsetsText();
// Creates the folder and the default file when the file does not exist; an existing file is
// never touched. Failures are ignored: the offsets are then 0.
void EnsureOffsetsFile(const std::string& path);

// A key's value as the Windows profile reader finds it (first matching section, names
// without regard to case, blanks around the value dropped); none when missing.
std::optional<std::string> ProfileValue(std::string_view text, std::string_view section,
                                        std::string_view key);
// Beyond this no offset (degrees Celsius or percent relative humidity) is a correction.
constexpr double kMaxOffset = 100.0;

// A key's number; 0.0 when the key is missing, empty or not a number. A number that is
// not finite or beyond kMaxOffset either way is refused as well: 0.0, and problem says why.
double ReadOffsetValue(std::string_view text, std::string_view section, std::string_view key,
                       std::string* problem = nullptr);
// The three offsets; problems gets one line for each refused value.
Offsets ParseOffsets(std::string_view text, std::vector<std::string>* problems = nullptr);

// EnsureOffsetsFile, then the three offsets; all 0 when the file cannot be read or is
// no regular file (a FIFO or device at the path is never opened). A refused value is
// reported on the standard error output, naming the file.
Offsets LoadOffsets(const std::string& path);

}  // namespace Psykra
