#pragma once
#include <QString>

// Where the program keeps its data and finds the files shipped beside it.
namespace Paths {
// $ORVALIS_DATA_ROOT, else the user's data location + "Orvalis"; no trailing separator.
QString DataRoot();
// $ORVALIS_APP_DIR, else the installed share folder, else the build's program folder
// (share/orvalis in the build folder, laid out as installed).
QString AppDir();
// A path with a trailing "/" (the core's folder globals keep one, as the program expects).
QString WithSlash(const QString& dir);
}  // namespace Paths
