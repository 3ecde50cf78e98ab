/*
 * Builds help-page addresses and opens them through a replaceable URL opener, checks for an
 * installed PDF viewer, and lists and resolves the manuals in the program folder's "Manuals"
 * subfolder. Nothing opens until SetUrlOpener has installed an opener, because OpenUrl fails while
 * it is empty. ShowHelp stores the context in gHelpContext before it checks the file, so the
 * context is recorded even when the help cannot be shown.
 */
#include "core/help.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/globals.h"
#include "core/main_window.h"
#include "platform/global_state.h"
#include "platform/prompt.h"

bool gbPdfReader;

namespace modHelp {
namespace {
UrlOpener gOpener;

// RegisterGlobals is handed this reset. The unused bool only makes that call run during static
// initialisation.
void ResetHelpGlobals() { gbPdfReader = false; }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetHelpGlobals);
}  // namespace

QUrl HelpUrl(int context) {
    QUrl url = QUrl::fromLocalFile(gsHelpFile);
    url.setFragment(QStringLiteral("context-%1").arg(context));
    return url;
}

void ShowHelp(int context) {
    gHelpContext = context;
    if (!QFileInfo(gsHelpFile).isFile()) {
        MsgBox("The help file could not be found: " + gsHelpFile, Vb::vbExclamation, "Orvalis Help");
        return;
    }
    if (!OpenUrl(HelpUrl(context)))
        MsgBox("The help could not be opened: no web browser was found to show " + gsHelpFile,
               Vb::vbExclamation, "Orvalis Help");
}

void SetUrlOpener(UrlOpener opener) { gOpener = std::move(opener); }

// An empty opener gives false here, so ShowHelp reports that no browser was found.
bool OpenUrl(const QUrl& url) { return gOpener && gOpener(url); }

bool PdfReaderInstalled() {
    for (const char* viewer :
         {"evince", "okular", "atril", "xreader", "qpdfview", "mupdf", "zathura", "xpdf"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(viewer)).isEmpty()) return true;
    return false;
}

QStringList ManualEntries() {
    QStringList entries;
    const QFileInfoList files =
        QDir(gsAppPath + "Manuals").entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        entries << file.fileName().chopped(qMin(4, int(file.fileName().size())));
    entries.sort(Qt::CaseInsensitive);
    return entries;
}

QString ManualPath(const QString& entry) {
    const QString prefix = entry.left(3);
    QString extension;
    // The prefix comparison is case-sensitive, so "app..." or "doc..." entries get no path.
    if (prefix == QLatin1String("App") || prefix == QLatin1String("Doc"))
        extension = QStringLiteral(".pdf");
    else if (prefix == QLatin1String("Uti"))
        extension = QStringLiteral(".xls");
    else
        return QString();
    return gsAppPath + "Manuals/" + entry + extension;
}

}  // namespace modHelp
