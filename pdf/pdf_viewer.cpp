/*
 * Holds one launcher for the whole process; Open forwards the path to it and returns false when
 * none is set.
 */
#include "pdf/pdf_viewer.h"

namespace PdfViewer {
namespace {
Launcher gLauncher = nullptr;
}

void SetLauncher(Launcher launcher) { gLauncher = launcher; }

bool Open(const QString& path) { return gLauncher && gLauncher(path); }

}  // namespace PdfViewer
