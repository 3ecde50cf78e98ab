#pragma once
#include <QString>

// Which program this is. Defined once in orvalis_mc and once in orvalis_older:
// the two programs differ by which of the two libraries they link.
namespace modControl {
const char* ProgramName();
// "v" + major + "." + minor + "." + revision of the program's version, built at each use.
QString VersionText();
}  // namespace modControl
