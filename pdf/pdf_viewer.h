#pragma once
// Opening a finished PDF in the desktop's viewer. The logic has no Gui module, so
// the program installs the launcher (InstallDesktopPdfViewer, in the forms library);
// without one nothing is opened.
#include <QString>

namespace PdfViewer {
using Launcher = bool (*)(const QString& path);
void SetLauncher(Launcher launcher);  // nullptr: none
// Returns false when no launcher is installed or the viewer could not be started.
bool Open(const QString& path);
}  // namespace PdfViewer

// Installs the QDesktopServices launcher (defined in orvalis_forms).
void InstallDesktopPdfViewer();
