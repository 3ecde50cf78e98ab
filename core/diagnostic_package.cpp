/*
 * Packs the instrument's logs, baseline and calibration folders and parameter files into one zip
 * archive. OpenZip reads an existing archive whole into memory through libzip, takes each added
 * file as an in-memory buffer (parameter files without their Password lines), and on Close reads
 * the rebuilt archive back from its source and writes it over the file in one step. AddToZipFile
 * makes sure an archive exists, then opens it, adds one file or folder tree and closes it.
 * MakeDiagnosticPackage calls it once per item, so the archive is read and rewritten for each
 * item, and updates the progress window after each one.
 */
#include "core/diagnostic_package.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <list>

#include "core/folders.h"
#include "core/globals.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/text_file.h"

namespace modShellZipUnzip {

namespace {

// The end-of-central-directory record of an archive without members.
const QByteArray kEmptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

// The reason is stored only when the caller gave a place for it; returning false lets callers
// write `return Failed(...)`.
bool Failed(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

QString ZipError(zip_t* zip) { return QString::fromLocal8Bit(zip_strerror(zip)); }

// The parameter files, and any copy of one in a packed folder, go into the package
// without the password key.
bool MayHoldPassword(const QString& name) {
    // The suffix is matched without regard to case, so "Setup.INI" and a packed "old.bak" both
    // count.
    for (const char* suffix : {".dat", ".ini", ".bak"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

// Splitting on '\n' and joining on '\n' keeps any "\r" at line ends, so the kept lines come out
// byte for byte as they went in.
QByteArray WithoutPassword(const QByteArray& bytes) {
    QByteArrayList kept;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // A line is dropped when the text before its first '=' is "Password" once trimmed, in any
        // case: "  password = x" goes, while "PasswordHint=y" and a line without '=' stay.
        if (eq >= 0 && line.left(eq).trimmed().compare("Password", Qt::CaseInsensitive) == 0) continue;
        kept << line;
    }
    return kept.join('\n');
}

// An archive being added to: the bytes of each member are held until it is closed. It is
// built in memory and written whole as every rewrite is, under the program's own temporary
// name (libzip's own rewrite would leave a temporary file of its naming when cut short).
class OpenZip {
  public:
    explicit OpenZip(const QString& path) : path_(path) {
        QFile file;
        if (!TextFile::OpenChecked(file, path, TextFile::Use::Read, &why_)) return;
        // The archive's bytes are held in held_, a list whose elements never move, because the
        // buffer source reads them in place (freep 0) for as long as the archive is open.
        const QByteArray& archive = held_.emplace_back(file.readAll());
        if (file.error() != QFileDevice::NoError) {
            why_ = file.errorString();
            return;
        }
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
        if (source_) zip_ = zip_open_from_source(source_, 0, &error);
        // On a failed open the source is released here and source_ cleared, so the destructor does
        // not release it a second time; ok() then stays false with libzip's reason.
        if (zip_) {
            zip_source_keep(source_);  // read again once the archive is closed
        } else {
            why_ = QString::fromLocal8Bit(zip_error_strerror(&error));
            if (source_) zip_source_free(source_);
            source_ = nullptr;
        }
        zip_error_fini(&error);
    }
    // An archive that Close did not write (after a failed add, say) is discarded, so the file on
    // disk is left untouched; zip_source_free drops the reference taken by zip_source_keep.
    ~OpenZip() {
        if (zip_) zip_discard(zip_);
        if (source_) zip_source_free(source_);
    }
    OpenZip(const OpenZip&) = delete;
    OpenZip& operator=(const OpenZip&) = delete;

    bool ok() const { return zip_ != nullptr; }
    QString why() const { return why_; }

    bool AddFolder(const QString& name) {
        if (zip_dir_add(zip_, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0) return true;
        return Fail(ZipError(zip_));
    }

    // The file is read whole and, for parameter files, filtered before it is added; libzip reads
    // the buffer only when the archive is closed, so the bytes must stay in held_ until then.
    bool AddFile(const QString& path, const QString& name) {
        QFile file;
        QString reason;
        if (!TextFile::OpenChecked(file, path, TextFile::Use::Read, &reason)) return Fail(reason);
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) return Fail(file.errorString());
        if (MayHoldPassword(name)) bytes = WithoutPassword(bytes);
        const QByteArray& held = held_.emplace_back(std::move(bytes));
        zip_source_t* source = zip_source_buffer(zip_, held.constData(), zip_uint64_t(held.size()), 0);
        if (!source) return Fail(ZipError(zip_));
        // ZIP_FL_OVERWRITE lets a member replace an existing one of the same name; when the add
        // fails, the new source was not taken by the archive and is freed here.
        if (zip_file_add(zip_, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return Fail(ZipError(zip_));
        }
        return true;
    }

    // Writes the archive.
    bool Close() {
        if (zip_close(zip_) != 0) return Fail(ZipError(zip_));
        zip_ = nullptr;
        QByteArray bytes;
        if (zip_source_open(source_) < 0) return Fail(SourceError());
        // The size is found by seeking to the end, then the whole source is read back; size -1
        // marks a failed seek or a short read, and the file is rewritten only from a complete
        // read.
        zip_int64_t size = -1;
        if (zip_source_seek(source_, 0, SEEK_END) == 0) size = zip_source_tell(source_);
        if (size >= 0 && zip_source_seek(source_, 0, SEEK_SET) == 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(source_, bytes.data(), zip_uint64_t(size)) != size) size = -1;
        }
        zip_source_close(source_);
        if (size < 0) return Fail(SourceError());
        return TextFile::RewriteBytes(path_, bytes, &why_);
    }

  private:
    bool Fail(const QString& reason) {
        why_ = reason;
        return false;
    }
    QString SourceError() { return QString::fromLocal8Bit(zip_error_strerror(zip_source_error(source_))); }

    QString path_;
    zip_source_t* source_ = nullptr;
    zip_t* zip_ = nullptr;
    std::list<QByteArray> held_;  // members' bytes stay in place until the archive is written
    QString why_;
};

// The folder's files and sub-folders under prefix ("" or "name/"); links are skipped.
bool AddFolderTree(OpenZip& zip, const QString& folder, const QString& prefix) {
    if (!prefix.isEmpty() && !zip.AddFolder(prefix)) return false;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;
        const QString name = prefix + base.relativeFilePath(path);
        if (info.isDir() ? !zip.AddFolder(name + "/") : !zip.AddFile(path, name)) return false;
    }
    return true;
}

}  // namespace

// A file or a dangling link already at the path gives false, so an existing archive is never
// replaced by an empty one; AddToZipFile ignores this result because it only needs an archive to
// exist.
bool CreateEmptyZip(const QString& zipPath) {
    if (QFileInfo::exists(zipPath) || QFileInfo(zipPath).isSymLink()) return false;
    return TextFile::RewriteBytes(zipPath, kEmptyZip);
}

bool AddToZipFile(const QString& sourcePath, const QString& zipPath, QString* why) {
    const QFileInfo source(sourcePath);
    // A link, or a path that is neither a file nor a folder, is reported as not found before the
    // archive is touched.
    if (source.isSymLink() || !(source.isFile() || source.isDir()))
        return Failed(why, "Not found: " + sourcePath);
    CreateEmptyZip(zipPath);
    OpenZip zip(zipPath);
    if (!zip.ok()) return Failed(why, zip.why());
    bool added = false;
    if (source.isFile())
        added = zip.AddFile(sourcePath, source.fileName());
    else if (sourcePath.endsWith('/'))
        added = AddFolderTree(zip, sourcePath, QString());
    else
        added = AddFolderTree(zip, sourcePath, source.fileName() + "/");
    // why receives the reason of whichever step failed, whether opening, adding or closing.
    if (!added || !zip.Close()) return Failed(why, zip.why());
    return true;
}

}  // namespace modShellZipUnzip

namespace modRuderOz {

namespace {

const QString kForm = QStringLiteral("frmSystemRuderOz");
const QString kTitle = QStringLiteral("RuderOz Diagnostics");
const QString kDefaultSupportEmail = QStringLiteral("support@orvalis.com");

// Each call shows the window again with the whole text so far. CloseEnabled false keeps the window
// from being closed while the package is built.
void ShowProgress(const QString& text, bool closeEnabled) {
    prompt().ShowModeless(kForm,
                          {{QStringLiteral("Text1"), text}, {QStringLiteral("CloseEnabled"), closeEnabled}});
}

// The instrument's folder of that name below the common data root, found without
// regard to case.
QString CommonDataEntry(const QString& relative) {
    // Any trailing "/" is cut, then each part is looked up without regard to case: "Data/ZOV
    // Baseline12" finds "Data" first, then "ZOV Baseline12" inside it.
    QString path = gsCommonDataPath.chopped(gsCommonDataPath.endsWith('/') ? 1 : 0);
    for (const QString& part : relative.split('/')) path = TextFile::FindNoCase(path, part);
    return path;
}

}  // namespace

QString PackageFolder() { return gsCommonDataPath + "RuderOz"; }

// MMddyyyy is zero-padded, so every package made on one day has the same name.
QString PackageName(const QDate& day) {
    return "RuderOz_" + day.toString(QStringLiteral("MMddyyyy")) + ".zip";
}

QString SupportEmail() {
    const QString address = modIO::ReadIniValue(modIO::SettingsFilePath(), QStringLiteral("General"),
                                                QStringLiteral("SupportEmail"))
                                .trimmed();
    // A blank or missing setting gives the built-in address.
    return address.isEmpty() ? kDefaultSupportEmail : address;
}

bool MakeDiagnosticPackage(bool calibrationStepRuns) {
    if (calibrationStepRuns) {
        MsgBox(QStringLiteral("RuderOz is only available when Calibration procedures are stopped!"),
               Vb::vbExclamation);
        return false;
    }

    const QString folder = PackageFolder();
    if (!QDir().mkpath(folder)) {
        MsgBox("The folder " + folder + " could not be created. No diagnostic package was made.",
               Vb::vbExclamation, kTitle);
        return false;
    }
    // Every earlier package matching RuderOz*.zip is deleted, in any case, so only the new one
    // remains; one failed delete stops the build before anything is written.
    for (const QString& old : TextFile::ListNoCase(folder, QStringLiteral("RuderOz*.zip"))) {
        if (!QFile::remove(old)) {
            MsgBox("The older package " + old + " could not be deleted. No diagnostic package was made.",
                   Vb::vbExclamation, kTitle);
            return false;
        }
    }
    const QString archive = folder + "/" + PackageName(AppClock().Now().date());

    QString text = QStringLiteral(">>> Creating Diagnostic RuderOz Zip File <<<");
    ShowProgress(text, false);

    const QString serial = modFileUtils::SerialText();
    // The trailing "/" is cut so that AddToZipFile stores the log folder under its own name
    // instead of spreading its contents at the top of the archive.
    const QString logFolder = gsLogPath.chopped(gsLogPath.endsWith('/') ? 1 : 0);
    struct Item {
        QString path;
        const char* step;
    };
    const Item items[] = {
        {logFolder, "Adding Logfiles directory..."},
        {CommonDataEntry("Data/ZOV Baseline" + serial), "Adding Baseline directory..."},
        {CommonDataEntry("Calib-" + serial), "Adding Calib directory..."},
        {modFileUtils::SysFilePath(), "Adding VEVUravized.dat file..."},
        {modIO::SettingsFilePath(), "Adding Orvalis.ini file..."},
    };
    QString why;
    bool written = modShellZipUnzip::CreateEmptyZip(archive);
    if (!written) why = "Could not create " + archive;
    bool first = true;
    // After the first failure the remaining items are not added, but their steps are still
    // appended, so the text lists every step.
    for (const Item& item : items) {
        // A folder or file the instrument does not have yet is simply not in the package.
        if (written && QFileInfo::exists(item.path))
            written = modShellZipUnzip::AddToZipFile(item.path, archive, &why);
        text += (first ? "\r\n\r\n" : "\r\n") + QString::fromLatin1(item.step);
        first = false;
        ShowProgress(text, false);
    }

    // A failed package is deleted so that no partial archive is left behind, and the window is
    // shown again with its close box enabled.
    if (!written) {
        QFile::remove(archive);
        MsgBox("The diagnostic package " + archive + " could not be written: " + why, Vb::vbExclamation,
               kTitle);
        ShowProgress(text, true);
        return false;
    }
    text += "\r\n\r\nCreating File: " + archive;
    text += "\r\n\r\n>>> Email this RuderOz Zip file to: " + SupportEmail() + " <<<";
    ShowProgress(text, true);
    return true;
}

}  // namespace modRuderOz
