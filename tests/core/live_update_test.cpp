// Live update: versions compared part by part, what the window shows for each answer
// of the server, and downloads that fail leaving nothing behind. The server is a fake
// transport; the real one is only shown refusing what is not https.
#include "core/live_update.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QMap>

#include "core/globals.h"
#include "core/settings_file.h"
#include "tests/support/test_env.h"

namespace {

using modLiveUpdate::Outcome;

// One answer of the fake server: the bytes it sends, then how the transfer ends.
struct Answer {
    // The defaults make a bare QByteArray an answer that completes.
    Answer(const QByteArray& body = {}, Outcome outcome = Outcome::Done, const QString& detail = {})
        : body(body), outcome(outcome), detail(detail) {}
    QByteArray body;
    Outcome outcome;
    QString detail;
};

class FakeServer {
  public:
    FakeServer() {
        // The fake transport records each URL. For a URL it does not know it fails with "404 " and
        // the URL. Otherwise it writes the body even when the outcome is a failure, and reports
        // progress once as received equals total, the body's size. The two numeric arguments are
        // ignored.
        modLiveUpdate::SetTransport([this](const QString& url, QIODevice& into, qint64, int,
                                           const modLiveUpdate::Progress& progress) {
            requested << url;
            if (!answers.contains(url)) return modLiveUpdate::DownloadResult{Outcome::Failed, "404 " + url};
            const Answer& a = answers[url];
            into.write(a.body);  // a failed transfer may have sent part of the file
            if (progress) progress(a.body.size(), a.body.size());
            return modLiveUpdate::DownloadResult{a.outcome, a.detail};
        });
    }
    // Gives SetTransport an empty function when the fake server goes away.
    ~FakeServer() { modLiveUpdate::SetTransport({}); }
    QMap<QString, Answer> answers;
    QStringList requested;
};

// The settings store this address with a trailing slash. The expected URLs have none, so a doubled
// slash in a request would show as an unknown URL.
const QString kServer = QStringLiteral("https://updates.example.test");
const QString kPageUrl = kServer + "/wp-content/versions/Orvalis_Version.htm";
const QString kArchiveUrl = kServer + "/wp-content/downloads/Orvalis214.zip";

const QString kNewer = QStringLiteral(
    "There is a newer Orvalis version available. Press 'Download!' to get it, or 'Cancel' to quit.");
const QString kCurrent = QStringLiteral(
    "You have the most recent version of Orvalis. No update is required at this time. Press 'OK' to continue "
    "running the current version.");
const QString kNoAnswer = QStringLiteral(
    "Unable to connect to the Brenmark update server. Press 'OK' to continue running the current version.");
const QString kInvalid = QStringLiteral(
    "Invalid update file received from the Brenmark update server! Press 'OK' to continue running the "
    "current "
    "version.");

class LiveUpdateTest : public ::testing::Test {
  protected:
    // Each test gets its own data root, clock and fake server, an existing update folder, and this
    // server in the settings.
    void SetUp() override {
        QDir().mkpath(root.file("LiveUpdate"));
        modIO::WriteIniValue(modIO::SettingsFilePath(), "General", "UpdateServer", kServer + "/");
    }
    QStringList UpdateFiles() const {
        // Only file names are listed, sorted by name, so the lists compare in a stable order.
        return QDir(root.file("LiveUpdate")).entryList(QDir::Files, QDir::Name);
    }

    TempDataRoot root;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    FakeServer server;
};

// Only the sign of the result is compared. "1.2.10" against "1.2.9" compares 10 with 9 and gives
// 1, and "1.2.0" equals "1.02.0" because each part is compared as a number.
TEST(LiveUpdateVersions, CompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"2.1.4", "2.1.4", 0},    {"2.1.3", "2.1.4", -1}, {"2.1.4", "2.0.9", 1},
        {"11.8.1", "2.0.0", 1},  // read character by character this was 1.. against 2..
        {"11.8.1", "11.9.0", -1}, {"1.2.10", "1.2.9", 1}, {"1.2.0", "1.02.0", 0},
        {"0.9.9", "1.0.0", -1},
    };
    for (const Case& c : cases) {
        const int got = modLiveUpdate::CompareVersions(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " against " << c.b;
    }
}

// The cases show the marker "Ver. " matched whatever its case, with the space required. A version
// counts only as three numeric parts, optionally followed by one full stop. The first marker wins.
// The archive name joins the digits, so 11.9.0 gives Orvalis1190.zip.
TEST(LiveUpdateVersions, PageAnnouncesAVersionOnlyAfterItsMarker) {
    struct Case {
        QByteArray page;
        const char* version;
        const char* archive;
    };
    const Case cases[] = {
        {"<html><body>Orvalis Ver. 2.1.4</body></html>\r\n", "2.1.4", "Orvalis214.zip"},
        {"orvalis ver. 2.0.0", "2.0.0", "Orvalis200.zip"},
        {"\"VER. 11.9.0\",2010", "11.9.0", "Orvalis1190.zip"},
        {"Ver. 2.1.4,Ver. 3.0.0", "2.1.4", "Orvalis214.zip"},
        {"Latest release: Ver. 2.1.4.", "2.1.4", "Orvalis214.zip"},  // the sentence's full stop
        {"<p>Orvalis Ver. 2.1.4.</p>", "2.1.4", "Orvalis214.zip"},
        {"", "", ""},
        {"<html>Service unavailable 2.1.4</html>", "", ""},
        {"Ver.2.1.4", "", ""},
        {"Ver. x.y.z", "", ""},
        {"Ver. 2/1/4", "", ""},
        {"Ver. ../../x", "", ""},
        {"Ver. 11.9.", "", ""},
        {"Ver. 2.1.4b", "", ""},
        {"Ver. 2..4", "", ""},
        {"Ver. 2.1", "", ""},
        {"Ver. 2.1.4.7", "", ""},
        {"Ver. 2.1.4..", "", ""},
        {"Ver. 2.1.", "", ""},
        {"Ver. 2.1.4.b", "", ""},
    };
    for (const Case& c : cases) {
        const QString version = modLiveUpdate::ServerVersion(c.page);
        EXPECT_EQ(version, c.version) << c.page.constData();
        // An archive name is asked for only when a version was found.
        if (!version.isEmpty()) {
            EXPECT_EQ(modLiveUpdate::ArchiveName(version), c.archive);
        }
    }
}

TEST(LiveUpdateVersions, RunningVersionDropsBlanksAndItsV) {
    // The blanks and the "v" are dropped: "  v3.0.12" gives "3.0.12".
    gsVersion = "  v3.0.12";
    EXPECT_EQ(modLiveUpdate::RunningVersion(), "3.0.12");
}

TEST_F(LiveUpdateTest, TheWindowOpensIdle) {
    gsVersion = "v2.1.3";
    const modLiveUpdate::LiveUpdate form;
    EXPECT_EQ(form.TxtCurrentVersion, "2.1.3");
    EXPECT_EQ(form.TxtUpdateVersion, "--");
    EXPECT_EQ(form.Status, "Idle");
    EXPECT_EQ(form.ModeCaption, "Check for Update!");
    EXPECT_EQ(form.Text1,
              "Press the 'Check for Update!' button to check the Brenmark Server for Orvalis updates!");
}

// The 299-byte page is accepted and the 300-byte one is refused. After the refusal the status
// stays "Checking for updates..." and the page is not kept. A transfer that fails also leaves no
// page, while the page is kept for every other answer.
TEST_F(LiveUpdateTest, EachAnswerOfTheServerGivesItsMessage) {
    struct Case {
        const char* name;
        const char* running;
        Answer page;
        const char* updateVersion;
        QString message;
        const char* caption;
        bool cancel;
        const char* status;
        bool pageKept;
    };
    // This is the smallest page announcing 2.1.4. The size cases pad it with blanks to exactly 299
    // and 300 bytes.
    const QByteArray marked = "Orvalis Ver. 2.1.4";
    const QString failed = "Unable to download Orvalis_Version.htm from the Brenmark update server: ";
    const QString goOn = ". Press 'OK' to continue running the current version.";
    const Case cases[] = {
        {"newer", "v2.1.3", {marked}, "2.1.4", kNewer, "Download!", true, "Idle", true},
        {"same", "v2.1.4", {marked}, "2.1.4", kCurrent, "OK", false, "Idle", true},
        {"older", "v2.1.4", {"ver. 2.0.9"}, "2.0.9", kCurrent, "OK", false, "Idle", true},
        {"running 11.8.1, server 2.0.0",
         "v11.8.1",
         {"Ver. 2.0.0"},
         "2.0.0",
         kCurrent,
         "OK",
         false,
         "Idle",
         true},
        {"two digits on the server",
         "v1.2.9",
         {"Ver. 1.2.10"},
         "1.2.10",
         kNewer,
         "Download!",
         true,
         "Idle",
         true},
        {"garbled page",
         "v2.1.3",
         {"<html>Service unavailable</html>"},
         "--",
         kNoAnswer,
         "OK",
         false,
         "Idle",
         true},
        {"no version after the marker",
         "v2.1.3",
         {"Ver. ../../x"},
         "--",
         kNoAnswer,
         "OK",
         false,
         "Idle",
         true},
        {"empty page", "v2.1.3", {""}, "--", kNoAnswer, "OK", false, "Idle", true},
        {"299 bytes",
         "v2.1.3",
         {marked + QByteArray(299 - marked.size(), ' ')},
         "2.1.4",
         kNewer,
         "Download!",
         true,
         "Idle",
         true},
        {"300 bytes",
         "v2.1.3",
         {marked + QByteArray(300 - marked.size(), ' ')},
         "--",
         kInvalid,
         "OK",
         false,
         "Checking for updates...",
         false},
        {"server down",
         "v2.1.3",
         {"", Outcome::Failed, "Failed to connect to updates.example.test port 443: Connection refused"},
         "--",
         failed + "Failed to connect to updates.example.test port 443: Connection refused" + goOn,
         "OK",
         false,
         "Idle",
         false},
        {"slow server",
         "v2.1.3",
         {"Orvalis Ve", Outcome::TimedOut, "Operation timed out"},
         "--",
         failed + "the server did not answer in time" + goOn,
         "OK",
         false,
         "Idle",
         false},
        {"certificate of another CA",
         "v2.1.3",
         {"", Outcome::Certificate, "SSL certificate problem: unable to get local issuer certificate"},
         "--",
         failed +
             "the server's certificate could not be verified (SSL certificate problem: unable to get local "
             "issuer "
             "certificate)" +
             goOn,
         "OK",
         false,
         "Idle",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gsVersion = c.running;
        server.answers[kPageUrl] = c.page;
        // A page left from an earlier check is never read as this one's answer.
        WriteBytes(root.file("LiveUpdate/Orvalis_Version.htm"), "Ver. 9.9.9");
        modLiveUpdate::LiveUpdate form;
        EXPECT_FALSE(form.ModeClicked());
        EXPECT_EQ(form.TxtUpdateVersion, c.updateVersion);
        EXPECT_EQ(form.Text1, c.message);
        EXPECT_EQ(form.ModeCaption, c.caption);
        EXPECT_TRUE(form.ModeEnabled);
        EXPECT_EQ(form.CancelEnabled, c.cancel);
        EXPECT_EQ(form.Status, c.status);
        EXPECT_FALSE(form.Timing);
        EXPECT_EQ(UpdateFiles(), c.pageKept ? QStringList{"Orvalis_Version.htm"} : QStringList{});
        // A kept page must hold exactly the bytes served. Otherwise it must be gone, which reads
        // back as empty.
        EXPECT_EQ(ReadBytes(root.file("LiveUpdate/Orvalis_Version.htm")), c.pageKept ? c.page.body : "");
    }
    ASSERT_FALSE(server.requested.isEmpty());
    // The first URL requested must be exactly the page's, with no doubled slash from the setting's
    // trailing slash.
    EXPECT_EQ(server.requested.first(), kPageUrl);
}

TEST_F(LiveUpdateTest, TheArchiveAndItsSignatureAreFetchedOrNothingIsKept) {
    struct Case {
        const char* name;
        Answer archive;
        Answer signature;
        QString message;
        bool cancel;
        QStringList files;
    };
    const QString failed =
        "Unable to download %1 from the Brenmark update server: %2. Press 'OK' to continue "
        "running the current version.";
    const QByteArray zip = "PK\x03\x04 the archive";
    // These signature bytes are only stored; this test never checks them against the archive.
    const QByteArray signature(64, 's');
    const Case cases[] = {
        {"complete",
         {zip},
         {signature},
         "Update File Download Complete! Press 'OK' to exit Orvalis and continue the update process.",
         true,
         {"Orvalis214.zip", "Orvalis214.zip.sig", "Orvalis_Version.htm"}},
        {"truncated archive",
         {zip.left(6), Outcome::Failed, "Transferred a partial file"},
         {signature},
         failed.arg("Orvalis214.zip", "Transferred a partial file"),
         false,
         {"Orvalis_Version.htm"}},
        {"slow server",
         {zip.left(6), Outcome::TimedOut, "Operation timed out"},
         {signature},
         failed.arg("Orvalis214.zip", "the server did not answer in time"),
         false,
         {"Orvalis_Version.htm"}},
        {"certificate for another host",
         {"", Outcome::Certificate, "SSL: no alternative certificate subject name matches target host name"},
         {signature},
         failed.arg("Orvalis214.zip",
                    "the server's certificate could not be verified (SSL: no alternative "
                    "certificate subject name matches target host name)"),
         false,
         {"Orvalis_Version.htm"}},
        {"no signature",
         {zip},
         {"", Outcome::Failed, "The requested URL returned error: 404"},
         failed.arg("Orvalis214.zip.sig", "The requested URL returned error: 404"),
         false,
         {"Orvalis_Version.htm"}},
    };
    gsVersion = "v2.1.3";
    // The server announces 2.1.4 to a running 2.1.3, so every case is offered the download.
    server.answers[kPageUrl] = {"Ver. 2.1.4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answers[kArchiveUrl] = c.archive;
        server.answers[kArchiveUrl + ".sig"] = c.signature;
        // An older archive is put in place first. Each expected file list shows it was replaced by
        // the new one or removed when the transfer failed.
        WriteBytes(root.file("LiveUpdate/Orvalis214.zip"), "an older archive");
        modLiveUpdate::LiveUpdate form;
        std::vector<std::pair<qint64, qint64>> progress;
        // Every change of the window records the progress pair, and a complete download must have
        // reported the archive's full size as both received and total.
        form.onChange = [&] { progress.emplace_back(form.Received, form.Total); };
        form.ModeClicked();
        ASSERT_EQ(form.ModeCaption, "Download!");
        // The second click downloads and keeps the window open for its message.
        EXPECT_FALSE(form.ModeClicked());
        EXPECT_EQ(form.Text1, c.message);
        EXPECT_EQ(form.ModeCaption, "OK");
        EXPECT_TRUE(form.ModeEnabled);
        EXPECT_EQ(form.CancelEnabled, c.cancel);
        EXPECT_EQ(form.Status, "Idle");
        EXPECT_FALSE(form.Timing);
        EXPECT_EQ(UpdateFiles(), c.files);
        if (c.files.contains("Orvalis214.zip")) {
            EXPECT_EQ(ReadBytes(root.file("LiveUpdate/Orvalis214.zip")), zip);
            EXPECT_NE(std::find(progress.begin(), progress.end(), std::make_pair(zip.size(), zip.size())),
                      progress.end());
        }
        // The "OK" that follows closes the window.
        EXPECT_TRUE(form.ModeClicked());
    }
}

TEST_F(LiveUpdateTest, OnlyHttpsAddressesAreAsked) {
    for (const char* address : {"http://updates.example.test", "ftp://updates.example.test", "file:///tmp",
                                "https://", "updates.example.test"}) {
        SCOPED_TRACE(address);
        modIO::WriteIniValue(modIO::SettingsFilePath(), "General", "UpdateServer", address);
        gsVersion = "v2.1.3";
        modLiveUpdate::LiveUpdate form;
        form.ModeClicked();
        EXPECT_TRUE(
            form.Text1.startsWith("Unable to download Orvalis_Version.htm from the Brenmark update server: "
                                  "only https addresses are used"))
            << form.Text1.toStdString();
        EXPECT_EQ(form.ModeCaption, "OK");
        EXPECT_EQ(UpdateFiles(), QStringList{});
    }
    EXPECT_EQ(server.requested, QStringList{});
}

// Tick counts only while Timing is set: the first tick leaves 0, and the two later ones make 2.
TEST_F(LiveUpdateTest, TheSecondsCountOnlyWhileTheDownloadRuns) {
    modLiveUpdate::LiveUpdate form;
    form.Tick();
    EXPECT_EQ(form.Seconds, 0);
    form.Timing = true;
    form.Tick();
    form.Tick();
    EXPECT_EQ(form.Seconds, 2);
}

// The program's transport: libcurl, told to speak https only.
TEST(CurlTransport, RefusesEverythingButHttps) {
    struct Case {
        const char* url;
        Outcome outcome;
    };
    const Case cases[] = {
        {"file:///etc/hostname", Outcome::NotHttps},
        {"http://127.0.0.1:1/wp-content/versions/Orvalis_Version.htm", Outcome::NotHttps},
        {"ftp://127.0.0.1:1/Orvalis214.zip", Outcome::NotHttps},
        // https is tried: nothing listens on port 1.
        {"https://127.0.0.1:1/wp-content/versions/Orvalis_Version.htm", Outcome::Failed},
    };
    for (const Case& c : cases) {
        QBuffer into;
        into.open(QIODevice::WriteOnly);
        const modLiveUpdate::DownloadResult result = modLiveUpdate::CurlTransport(c.url, into, 299, 10, {});
        EXPECT_EQ(int(result.outcome), int(c.outcome)) << c.url << ": " << result.detail.toStdString();
        EXPECT_EQ(into.data(), QByteArray()) << c.url;
    }
}

// The failed download must remove the older page. The listing includes hidden files, so a leftover
// partial or temporary file would also show.
TEST(CurlTransport, AFailedDownloadLeavesNoFile) {
    TempDataRoot root;
    const QString path = root.file("Orvalis_Version.htm");
    WriteBytes(path, "an older page");
    const modLiveUpdate::DownloadResult result =
        modLiveUpdate::Download("https://127.0.0.1:1/wp-content/versions/Orvalis_Version.htm", path, 299, 10);
    EXPECT_EQ(int(result.outcome), int(Outcome::Failed));
    EXPECT_EQ(QDir(root.root()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

}  // namespace
