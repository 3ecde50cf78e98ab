/*
 * Fetches the update server's version page and update archive over https, and keeps the
 * live-update window's state as the fetches proceed. Download checks the address and the target
 * path, then writes through a ReplacingFile, using libcurl or a transport installed by tests. It
 * commits the file only when the whole transfer succeeded, and removes the target otherwise.
 * LiveUpdate acts on each click by its caption: CheckForUpdate stores the announced version in
 * serverVersion_, and only a newer version sets the "Download!" caption that leads to
 * DownloadUpdate. Every state change runs onChange, and gDownloadSettings is shared by all
 * downloads.
 */
#include "core/live_update.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <memory>

#include "core/globals.h"
#include "core/settings_file.h"
#include "core/utils.h"
#include "platform/global_state.h"
#include "platform/replacing_file.h"
#include "platform/text_file.h"

namespace modLiveUpdate {

namespace {

const QString kDefaultServer = QStringLiteral("https://www.brenmark.com");
const QString kSignatureSuffix = QStringLiteral(".sig");
// The signature download's byte cap, far below the archive's.
constexpr qint64 kMaxSignatureBytes = 4096;

// A function-local static. Until SetTransport installs a non-empty transport, Download uses
// CurlTransport.
Transport& CurrentTransport() {
    static Transport transport;
    return transport;
}

DownloadSettings gDownloadSettings;
void ResetDownloadSettings() { gDownloadSettings = DownloadSettings(); }
// The unused bool only makes this RegisterGlobals call run during static initialisation.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetDownloadSettings);

// What libcurl writes goes to the device, up to the limit.
struct Sink {
    QIODevice* into;
    qint64 maxBytes;
    qint64 written = 0;
    bool tooLarge = false;
    const Progress* progress;
};

// libcurl aborts the transfer when this returns fewer bytes than it was given. For example, with
// maxBytes 299 and 250 bytes already written, a 100-byte chunk gives 350 > 299, so tooLarge is set
// and 0 is returned. A failed device write also returns 0, but leaves tooLarge false.
size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const qint64 bytes = qint64(size * count);
    if (sink->written + bytes > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    if (sink->into->write(data, bytes) != bytes) return 0;
    sink->written += bytes;
    return size_t(bytes);
}

// Returning 0 lets the transfer go on. The Progress may be an empty std::function, so it is tested
// before each call.
int ReportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    if (*sink->progress) (*sink->progress)(qint64(received), qint64(total));
    return 0;
}

// Any code not listed here, including a write-callback abort or an HTTP error status, becomes
// Failed.
Outcome OutcomeOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return Outcome::Done;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Outcome::NotHttps;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return Outcome::Certificate;
        case CURLE_SSL_CONNECT_ERROR:
            return Outcome::NoTls;
        case CURLE_OPERATION_TIMEDOUT:
            return Outcome::TimedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return Outcome::TooLarge;
        default:
            return Outcome::Failed;
    }
}

bool IsHttps(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !parsed.host().isEmpty();
}

}  // namespace

QString UpdateFolder() { return gsCommonDataPath + "LiveUpdate/"; }

QString UpdateServer() {
    QString server = modIO::ReadIniValue(modIO::SettingsFilePath(), QStringLiteral("General"),
                                         QStringLiteral("UpdateServer"))
                         .trimmed();
    if (server.isEmpty()) server = kDefaultServer;
    while (server.endsWith('/')) server.chop(1);
    return server;
}

QString VersionPageUrl() { return UpdateServer() + "/wp-content/versions/" + kVersionPageName; }

QString ArchiveUrl(const QString& archiveName) {
    return UpdateServer() + "/wp-content/downloads/" + archiveName;
}

QList<int> VersionParts(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,4}\\.[0-9]{1,4}\\.[0-9]{1,4}$"));
    QList<int> parts;
    if (!form.match(text).hasMatch()) return parts;
    for (const QString& part : text.split('.')) parts << part.toInt();
    return parts;
}

// Parts missing on either side count as 0. For example, "2.1.4" against "2.10.0" stops at 1 < 10
// and gives -1, and two non-versions give 0.
int CompareVersions(const QString& a, const QString& b) {
    const QList<int> pa = VersionParts(a);
    const QList<int> pb = VersionParts(b);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i] : 0;
        const int y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString RunningVersion() {
    // " v2.1.4" becomes "2.1.4".
    QString version = gsVersion;
    while (version.startsWith(' ')) version.remove(0, 1);
    if (version.startsWith('v')) version.remove(0, 1);
    return version;
}

QString ServerVersion(const QByteArray& page) {
    // The version runs from the marker to the first character that is no digit or
    // point; a letter or digit glued to it means it is something else. A sentence may
    // end with the version: its full stop is no part of it.
    static const QRegularExpression marker(QStringLiteral("Ver\\. ([0-9.]*)([A-Za-z0-9_]?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the first marker is examined. "Ver. 2.1.4." yields "2.1.4" once its full stop is
    // chopped, while "Ver. 2.1.4a" captures "a" and gives "".
    const QRegularExpressionMatch m = marker.match(QString::fromLatin1(page));
    if (!m.hasMatch() || !m.captured(2).isEmpty()) return QString();
    QString version = m.captured(1);
    if (version.endsWith('.')) version.chop(1);
    return VersionParts(version).isEmpty() ? QString() : version;
}

QString ArchiveName(const QString& serverVersion) {
    QString digits;
    // An empty or malformed version adds no digits and gives "Orvalis.zip".
    for (int part : VersionParts(serverVersion)) digits += QString::number(part);
    return "Orvalis" + digits + ".zip";
}

DownloadResult CurlTransport(const QString& url, QIODevice& into, qint64 maxBytes, int timeLimitSecs,
                             const Progress& progress) {
    // Initialised once per process; if the first attempt fails, every later call fails too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) return {Outcome::Failed, QStringLiteral("the download library could not be started")};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return {Outcome::Failed, QStringLiteral("the download library could not be started")};
    // Never a cached copy: the server and any proxy are asked for a fresh one.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    // The header list must outlive curl_easy_perform. Both RAII holders free their resources on
    // every return.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);

    // The callbacks receive pointers to this stack Sink, which stay valid only while
    // curl_easy_perform runs.
    Sink sink{&into, maxBytes, 0, false, &progress};
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Restricts both the first request and any redirect to https. Another scheme yields
    // CURLE_UNSUPPORTED_PROTOCOL, which becomes NotHttps.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // Checks the peer's certificate chain, and the certificate's name against the host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(gDownloadSettings.caFile);
    if (!caFile.isEmpty()) {
        // Only this file's certificates: not the system's folder of them besides.
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeLimitSecs));
    // The connect phase gets at most 20 s of the whole limit: 30 s for the page gives 20 s, and a
    // 5 s limit gives 5 s.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::min(timeLimitSecs, 20)));
    // No signals are used for timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // An HTTP status of 400 or more fails the transfer instead of saving the error page as the
    // file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // A size the server announces in advance above maxBytes is refused before any body arrives,
    // giving TooLarge.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Orvalis");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // The transfer-info callback is only called once progress is switched on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);

    const CURLcode code = curl_easy_perform(c);
    // This is checked first because the write callback's abort reaches here as a write error,
    // which OutcomeOf would call Failed.
    if (sink.tooLarge) return {Outcome::TooLarge, QString()};
    // libcurl's specific message is preferred when it filled the buffer; otherwise the code's
    // general text is used.
    const QString detail = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    return {OutcomeOf(code), code == CURLE_OK ? QString() : detail};
}

void SetTransport(Transport transport) { CurrentTransport() = std::move(transport); }

void SetDownloadSettings(const DownloadSettings& settings) { gDownloadSettings = settings; }

DownloadResult Download(const QString& url, const QString& path, qint64 maxBytes, int timeLimitSecs,
                        const Progress& progress) {
    // Non-https addresses are refused before any file is touched, and the address itself becomes
    // the detail.
    if (!IsHttps(url)) return {Outcome::NotHttps, url};
    const QString refusal = TextFile::Refusal(path, TextFile::Use::Write);
    if (!refusal.isEmpty()) return {Outcome::Failed, path + ": " + refusal};

    DownloadResult result;
    {
        // Written beside the target and renamed over it only when complete.
        ReplacingFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {Outcome::Failed, file.errorString()};
        const Transport& transport = CurrentTransport();
        result = transport ? transport(url, file, maxBytes, timeLimitSecs, progress)
                           : CurlTransport(url, file, maxBytes, timeLimitSecs, progress);
        // A transport, such as a test's fake, may write past maxBytes; the file's size catches
        // that.
        if (result.outcome == Outcome::Done && file.size() > maxBytes)
            result = {Outcome::TooLarge, QString()};
        QString why;
        errno = 0;  // what the transport's network calls left there is no reason
        // Only a Done transfer is committed; any other outcome never reaches CommitComplete.
        if (result.outcome == Outcome::Done && !TextFile::CommitComplete(file, file.pos(), &why))
            result = {Outcome::Failed, why};
    }
    if (result.outcome != Outcome::Done) QFile::remove(path);  // an older copy is no answer either
    return result;
}

// For example, a TimedOut page fetch reads "Unable to download Orvalis_Version.htm from the
// Brenmark update server: the server did not answer in time. Press 'OK' to continue running the
// current version."
QString FailureText(const QString& fileName, const DownloadResult& result) {
    QString reason;
    switch (result.outcome) {
        case Outcome::Done:
            return QString();
        case Outcome::NotHttps:
            reason = "only https addresses are used (" + result.detail + ")";
            break;
        case Outcome::Certificate:
            reason = "the server's certificate could not be verified (" + result.detail + ")";
            break;
        case Outcome::NoTls:
            reason = "no secure connection could be made (" + result.detail + ")";
            break;
        case Outcome::TimedOut:
            reason = QStringLiteral("the server did not answer in time");
            break;
        case Outcome::TooLarge:
            reason = QStringLiteral("the file is larger than expected");
            break;
        case Outcome::Failed:
            reason = result.detail.isEmpty() ? QStringLiteral("the download failed") : result.detail;
            break;
    }
    return "Unable to download " + fileName + " from the Brenmark update server: " + reason +
           ". Press 'OK' to continue running the current version.";
}

// Starts with the check caption, "--" as the update version, and the status Idle.
LiveUpdate::LiveUpdate()
    : TxtCurrentVersion(RunningVersion()),
      TxtUpdateVersion(QStringLiteral("--")),
      Text1(QStringLiteral(
          "Press the 'Check for Update!' button to check the Brenmark Server for Orvalis updates!")),
      ModeCaption(QStringLiteral("Check for Update!")),
      Status(QStringLiteral("Idle")) {}

// Any other caption, which after a check or download is always "OK", closes the window.
bool LiveUpdate::ModeClicked() {
    if (ModeCaption == QLatin1String("Check for Update!")) {
        CheckForUpdate();
        return false;
    }
    if (ModeCaption == QLatin1String("Download!")) {
        DownloadUpdate();
        return false;
    }
    return true;
}

void LiveUpdate::CheckForUpdate() {
    Seconds = 0;
    Timing = true;
    ModeEnabled = false;
    Status = QStringLiteral("Checking for updates...");
    Changed();

    QDir().mkpath(UpdateFolder());
    const QString pagePath = UpdateFolder() + kVersionPageName;
    // The cap of kMaxVersionPage - 1 = 299 bytes makes a page of 300 bytes or more TooLarge, as
    // the header states.
    const DownloadResult result = Download(VersionPageUrl(), pagePath, kMaxVersionPage - 1,
                                           gDownloadSettings.pageTimeLimitSecs, ShowProgress());
    modUtils::Delay(1);
    // An oversized page is reported as an invalid file rather than through FailureText.
    if (result.outcome == Outcome::TooLarge) {
        Text1 = QStringLiteral(
            "Invalid update file received from the Brenmark update server! Press 'OK' to continue running "
            "the "
            "current version.");
        ModeCaption = QStringLiteral("OK");
        ModeEnabled = true;
        CancelEnabled = false;
        Timing = false;
        Changed();
        return;
    }
    if (result.outcome != Outcome::Done) return Fail(FailureText(kVersionPageName, result));

    QFile page(pagePath);
    QByteArray bytes;
    // An unreadable page leaves bytes empty, so no version is found and the "Unable to connect"
    // text follows.
    if (TextFile::OpenChecked(page, pagePath, TextFile::Use::Read)) bytes = page.read(kMaxVersionPage);
    serverVersion_ = ServerVersion(bytes);
    if (!serverVersion_.isEmpty()) TxtUpdateVersion = serverVersion_;
    if (serverVersion_.isEmpty()) {
        Text1 = QStringLiteral(
            "Unable to connect to the Brenmark update server. Press 'OK' to continue running the current "
            "version.");
        ModeCaption = QStringLiteral("OK");
        CancelEnabled = false;
    } else if (CompareVersions(RunningVersion(), serverVersion_) < 0) {
        Text1 = QStringLiteral(
            "There is a newer Orvalis version available. Press 'Download!' to get it, or 'Cancel' to quit.");
        ModeCaption = QStringLiteral("Download!");
        CancelEnabled = true;
    } else {
        Text1 = QStringLiteral(
            "You have the most recent version of Orvalis. No update is required at this time. Press 'OK' to "
            "continue running the current version.");
        ModeCaption = QStringLiteral("OK");
        CancelEnabled = false;
    }
    ModeEnabled = true;
    Timing = false;
    Status = QStringLiteral("Idle");
    Changed();
}

void LiveUpdate::DownloadUpdate() {
    Seconds = 0;
    Timing = true;
    // Relies on serverVersion_ from a check that found a newer version, which is the only way to
    // reach the "Download!" caption.
    const QString name = ArchiveName(serverVersion_);
    Text1 = QStringLiteral("File Download in progress. Please wait!");
    // The caption is already "OK", so after success the next click closes the window.
    ModeCaption = QStringLiteral("OK");
    ModeEnabled = false;
    CancelEnabled = false;
    Status = QStringLiteral("Downloading.....");
    Changed();

    // The archive and its signature beside it; without both there is nothing to install.
    const QString archive = UpdateFolder() + name;
    DownloadResult result = Download(ArchiveUrl(name), archive, kMaxArchiveBytes,
                                     gDownloadSettings.archiveTimeLimitSecs, ShowProgress());
    QString failedName = name;
    // The signature is fetched only after the archive arrived whole, under the page time limit and
    // the 4096-byte cap. failedName names the file that actually failed.
    if (result.outcome == Outcome::Done) {
        failedName = name + kSignatureSuffix;
        result = Download(ArchiveUrl(failedName), archive + kSignatureSuffix, kMaxSignatureBytes,
                          gDownloadSettings.pageTimeLimitSecs, ShowProgress());
    }
    if (result.outcome != Outcome::Done) {
        // Both files are removed, so an archive never stays behind without its signature.
        QFile::remove(archive);
        QFile::remove(archive + kSignatureSuffix);
        return Fail(FailureText(failedName, result));
    }

    Timing = false;
    Status = QStringLiteral("Idle");
    Text1 = QStringLiteral(
        "Update File Download Complete! Press 'OK' to exit Orvalis and continue the update process.");
    ModeEnabled = true;
    CancelEnabled = true;
    Changed();
}

void LiveUpdate::Tick() {
    // Outside a check or download the seconds stop counting, and no redraw is asked for.
    if (!Timing) return;
    ++Seconds;
    Changed();
}

void LiveUpdate::Changed() {
    if (onChange) onChange();
}

void LiveUpdate::Fail(const QString& message) {
    Text1 = message;
    ModeCaption = QStringLiteral("OK");
    ModeEnabled = true;
    CancelEnabled = false;
    Timing = false;
    Status = QStringLiteral("Idle");
    // The progress counters are cleared so the window shows no stale byte counts.
    Received = Total = 0;
    Changed();
}

Progress LiveUpdate::ShowProgress() {
    Received = Total = 0;
    // The lambda captures this and is used only during the synchronous Download call that receives
    // it.
    return [this](qint64 received, qint64 total) {
        Received = received;
        Total = total;
        Changed();
    };
}

}  // namespace modLiveUpdate
