// The desktop's own handler for PDF files opens the report; no shell is involved.
#include <QDesktopServices>
#include <QUrl>

#include "pdf/pdf_viewer.h"

void InstallDesktopPdfViewer() {
    PdfViewer::SetLauncher(
        [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}
