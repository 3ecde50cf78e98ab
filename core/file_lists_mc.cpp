// Orvalis_MC's steps of the file lists; the older program has its own
// (older/main_window_older.cpp).
#include "core/file_lists.h"
#include "core/globals.h"

namespace modFileUtils {

QString BaselineToRestore(const QString& comboText, bool useRemembered) {
    if (comboText == QLatin1String("None") || comboText.isEmpty() || useRemembered) return gsBaseLineFile;
    return comboText;
}

}  // namespace modFileUtils
