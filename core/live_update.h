#pragma once
// Live update: the version page and the update archive fetched from the maker's update
// server into the update folder (gsCommonDataPath + "LiveUpdate/"), and what the
// live-update window shows while it does so. Downloads go over https only, with the
// server's certificate checked and a time limit; a failed one leaves no file behind.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>

namespace modLiveUpdate {

// The update folder, with a trailing "/".
QString UpdateFolder();
// The server's base address: the settings file's [General] UpdateServer, else the maker's.
QString UpdateServer();
QString VersionPageUrl();
inline const QString kVersionPageName = QStringLiteral("Orvalis_Version.htm");
// The archive's address on the server; its signature is the same + ".sig".
QString ArchiveUrl(const QString& archiveName);

// Versions: three numbers separated by points ("2.1.4", "11.9.0"). Empty when the text
// is no such version.
QList<int> VersionParts(const QString& text);
// <0, 0 or >0 as version a is older than, the same as or newer than b, number by
// number; a text that is no version counts as 0.0.0.
int CompareVersions(const QString& a, const QString& b);
// The running version: gsVersion without blanks on its left and its leading "v".
QString RunningVersion();
// Pages of this size or more are no version page.
constexpr qsizetype kMaxVersionPage = 300;
// The version the page announces after its first "Ver. " (any letter case); "" when
// the page holds no marker or no well-formed version right after it.
QString ServerVersion(const QByteArray& page);
// "Orvalis" + the version's numbers + ".zip" (2.1.4 gives "Orvalis214.zip").
QString ArchiveName(const QString& serverVersion);

// One download as the transport ends it.
// Certificate: the server's certificate was refused; NoTls: no secure connection came
// about for another reason (a server that speaks no TLS, no common protocol).
enum class Outcome { Done, NotHttps, Certificate, NoTls, TimedOut, TooLarge, Failed };
struct DownloadResult {
    Outcome outcome = Outcome::Failed;
    QString detail;  // the transport's own words, for the failure message
};
// Bytes received so far and the total (0 while unknown).
using Progress = std::function<void(qint64 received, qint64 total)>;
// Fetches url into the open device, at most maxBytes, within timeLimitSecs, never
// from a cache. The program's transport is libcurl; tests put a fake in its place.
using Transport = std::function<DownloadResult(const QString& url, QIODevice& into, qint64 maxBytes,
                                               int timeLimitSecs, const Progress& progress)>;
DownloadResult CurlTransport(const QString& url, QIODevice& into, qint64 maxBytes, int timeLimitSecs,
                             const Progress& progress);
// Replaces the transport (tests); an empty one puts libcurl back.
void SetTransport(Transport transport);

// Whom libcurl trusts and how long the downloads may take. The program keeps the start
// values: the system's certificate store and the limits below. Tests trust their own
// certificate authority and shorten the limits.
struct DownloadSettings {
    QString caFile;                      // certificates trusted instead of the system's; "" for those
    int pageTimeLimitSecs = 30;          // the version page and the signature, whole transfer
    int archiveTimeLimitSecs = 30 * 60;  // the archive, whole transfer
};
void SetDownloadSettings(const DownloadSettings& settings);

// Fetches an https address into path (replacing a file there). Anything but https is
// refused before the transport is asked. Whatever the outcome, only a complete file
// is left at path; on failure nothing is.
DownloadResult Download(const QString& url, const QString& path, qint64 maxBytes, int timeLimitSecs,
                        const Progress& progress = {});
// What the operator is told of a failed download of the named file.
QString FailureText(const QString& fileName, const DownloadResult& result);

// What the live-update window shows, and what its buttons do. The window draws this
// state after each change and counts the seconds while timing is on.
class LiveUpdate {
  public:
    LiveUpdate();  // the window's load

    QString TxtCurrentVersion;
    QString TxtUpdateVersion;
    QString Text1;  // the message
    QString ModeCaption;
    bool ModeEnabled = true;
    bool CancelEnabled = true;
    QString Status;  // shown as "Status: " + this
    int Seconds = 0;
    bool Timing = false;  // the seconds counter runs
    qint64 Received = 0;  // the running download's bytes so far and total (0: unknown)
    qint64 Total = 0;

    // The mode button, by its caption. True when the window is to close.
    bool ModeClicked();
    void CheckForUpdate();
    void DownloadUpdate();

    // One second of the running check or download.
    void Tick();
    // Runs after each change of the state while a check or download runs.
    std::function<void()> onChange;

  private:
    void Changed();
    void Fail(const QString& message);
    Progress ShowProgress();
    QString serverVersion_;  // as the page announced it
};

constexpr qint64 kMaxArchiveBytes = qint64(512) * 1024 * 1024;

}  // namespace modLiveUpdate
