#include "ui/termination_dialog.h"

namespace TerminationDialog {
TerminationTexts Activate() { return {}; }
void Yes() {}
void No() {}
}  // namespace TerminationDialog
