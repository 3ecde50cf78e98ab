#include "core/file_lists.h"

namespace modFileUtils {
// Stand-in until the full procedure is built: the lists are left as they are.
void RefreshBaselineComboList(bool) {}
// Stand-in until the full procedure is built: the selection is left as it is.
void RefreshDataFileSelection() {}
}  // namespace modFileUtils
