// Update installation: the archive's Ed25519 signature (a key pair made by the test),
// extraction that keeps base names only, the installer started only from an archive
// that verified and unpacked completely, and the offer's "Close".
#include "core/update_install.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QThread>

#include "core/globals.h"
#include "core/settings_file.h"
#include "tests/support/test_env.h"
#include "tests/support/update_archive.h"

namespace {

// ---- Extraction -------------------------------------------------------------------------

// Every file lands in the update folder under its own name, whatever folders the archive
// gives it, a later entry of one name replacing an earlier one; an entry that names a
// place outside the archive (above it, absolute, a drive) or a link refuses the whole
// archive before anything is written.
TEST(UpdateExtraction, FilesAreUnpackedFlatIntoTheFolder) {
    // An empty refusal means the archive must unpack to exactly the listed files. Otherwise
    // VBUnzip must return false with a reason containing the refusal, and the folder must keep
    // only what was there before.
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        QMap<QString, QByteArray> files;  // what the folder holds after
        const char* refusal;              // part of the reason, "" when it unpacks
    };
    // Most refusing cases put a harmless entry such as "setup" before the bad one, so a folder
    // left with only the old readme.txt shows that the check covers the whole archive before any
    // file is written.
    const Case cases[] = {
        {"flat", {{"setup", "s"}, {"readme.txt", "new"}}, {{"setup", "s"}, {"readme.txt", "new"}}, ""},
        {"in folders", {{"Orvalis/bin/setup", "s"}}, {{"setup", "s"}}, ""},
        {"Windows folders", {{"Orvalis\\bin\\Orvalis.dll", "d"}}, {{"Orvalis.dll", "d"}}, ""},
        {"folder entries", {{"docs/", ""}, {"docs/manual.pdf", "m"}}, {{"manual.pdf", "m"}}, ""},
        {"dots inside a name", {{"setup..old", "o"}}, {{"setup..old", "o"}}, ""},
        {"climbs out",
         {{"setup", "s"}, {"../../evil-update-entry", "e"}},
         {},
         "the entry \"../../evil-update-entry\" is no file of the archive"},
        {"climbs out of a folder",
         {{"Orvalis/../../evil-update-entry", "e"}},
         {},
         "the entry \"Orvalis/../../evil-update-entry\" is no file of the archive"},
        {"absolute",
         {{"/etc/evil-update-entry.conf", "e"}},
         {},
         "the entry \"/etc/evil-update-entry.conf\" is no file of the archive"},
        {"drive",
         {{"C:\\Orvalis\\setup", "e"}},
         {},
         "the entry \"C:\\Orvalis\\setup\" is no file of the archive"},
        {"dot dot", {{"setup", "s"}, {"..", "x"}}, {}, "the entry \"..\" is no file of the archive"},
        {"link", {{"setup", "s"}, {"evil", "/etc/passwd", true}}, {}, "the entry \"evil\" is a link"},
        {"link in a folder",
         {{"setup", "s"}, {"lib/evil", "/etc/passwd", true}},
         {},
         "the entry \"lib/evil\" is a link"},
        {"two of one name", {{"old/setup", "o"}, {"new/setup", "n"}}, {{"setup", "n"}}, ""},
        {"one name flat and in a folder",
         {{"readme.txt", "a"}, {"docs/readme.txt", "b"}, {"setup", "s"}},
         {{"readme.txt", "b"}, {"setup", "s"}},
         ""},
        {"two of one name, then one climbing out",
         {{"old/setup", "o"}, {"new/setup", "n"}, {"new/../../setup", "e"}},
         {},
         "the entry \"new/../../setup\" is no file of the archive"},
    };
    // The target is the LiveUpdate path under this test's own data root, so no case touches a real
    // update folder.
    TempDataRoot root;
    const QString target = root.file("LiveUpdate");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh folder, so files from an earlier case can neither satisfy
        // nor spoil the comparison.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        WriteBytes(target + "/readme.txt", "old");  // replaced without a question
        // The old readme.txt is added only when the case does not name it. So "flat" checks that
        // it is overwritten with "new", while the refused cases check that it survives with "old".
        QMap<QString, QByteArray> expected = c.files;
        if (!expected.contains("readme.txt")) expected.insert("readme.txt", "old");

        QStringList written;
        QString why;
        const bool ok = modZIPUtils::VBUnzip(BuildZip(c.entries), target, &written, &why);
        // QString::contains("") is true, so for unpacking cases the second check passes on its own
        // and only the return value matters.
        EXPECT_EQ(ok, *c.refusal == '\0') << why.toStdString();
        EXPECT_TRUE(why.contains(c.refusal)) << why.toStdString();
        QMap<QString, QByteArray> found;
        // The folder is compared as a whole map of name to bytes, so a missing file, an extra file
        // or changed content all fail.
        for (const QString& name : FilesIn(target)) found.insert(name, ReadBytes(target + "/" + name));
        EXPECT_EQ(found, expected);
        // Every path reported as written must lie directly in the target folder, whatever folders
        // the entry named.
        for (const QString& path : written) EXPECT_EQ(QFileInfo(path).absolutePath(), target);
        // These look for the files that the refused entries name outside the folder, showing that
        // nothing landed there, not even in part.
        EXPECT_FALSE(QFileInfo::exists(target + "/../../evil-update-entry"));
        EXPECT_FALSE(QFileInfo::exists("/etc/evil-update-entry.conf"));
    }
}

TEST(UpdateExtraction, ANameWithAControlCharacterIsRefused) {
    // libzip writes no such name: it is patched into the archive, marked UTF-8 (flag bit
    // 11 of the local and the central header), so that it is not read as code page 437.
    QByteArray zip = BuildZip({{"bad~name", "x"}});
    // Both names are eight bytes long, so no header length or offset changes; only the name bytes
    // differ.
    zip.replace("bad~name", QByteArray("bad\x01name", 8));
    // In the zip format the general-purpose flags sit at offset 6 of the local header (PK\x03\x04)
    // and at offset 8 of the central header (PK\x01\x02). Adding one reaches the flags' high byte,
    // where 0x08 is bit 11. With one entry, indexOf finds the only header of each kind.
    for (const auto& [signature, flags] : {std::pair{"PK\x03\x04", 6}, std::pair{"PK\x01\x02", 8}}) {
        const qsizetype at = zip.indexOf(signature) + flags + 1;
        zip[at] = char(zip[at] | 0x08);
    }
    TempDataRoot root;
    QStringList written;
    QString why;
    // The refusal must also write nothing, not even a file under a cleaned-up name.
    EXPECT_FALSE(modZIPUtils::VBUnzip(zip, root.root(), &written, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(FilesIn(root.root()), QStringList{});
}

TEST(UpdateExtraction, ADamagedArchiveIsRefused) {
    // A large first entry keeps byte 40 within its data. Halving the archive cuts off the central
    // directory, which the zip format places at the end.
    const QByteArray good = BuildZip({{"setup", QByteArray(4000, 's')}, {"readme.txt", "r"}});
    QByteArray flipped = good;
    flipped[40] = char(flipped[40] ^ 0x5a);  // inside the first entry's data
    // libzip writes no name twice: the second is renamed in the local and central headers.
    const QByteArray twice = BuildZip({{"setup", "a"}, {"setuq", "b"}}).replace("setuq", "setup");
    // Every case must be refused with a reason and leave the folder empty. In "one name twice",
    // either entry alone would be a valid file.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not a zip", "<html>404 Not Found</html>"},
        {"truncated", good.left(good.size() / 2)},
        {"data changed", flipped},
        {"one name twice", twice},
    };
    TempDataRoot root;
    for (const auto& [name, bytes] : cases) {
        QStringList written;
        QString why;
        EXPECT_FALSE(modZIPUtils::VBUnzip(bytes, root.root(), &written, &why)) << name;
        EXPECT_FALSE(why.isEmpty()) << name;
        EXPECT_EQ(FilesIn(root.root()), QStringList{}) << name;
    }
}

// ---- Signature and installation ---------------------------------------------------------

class UpdateInstallTest : public ::testing::Test {
  protected:
    // SetUp writes the test's public key where PublicKeyPath points and creates the update folder.
    // It also swaps in a starter that only records "program in workingDir" and returns
    // starterWorks, so no process is started unless a test resets the starter.
    void SetUp() override {
        ASSERT_TRUE(key);
        // The program's own key, beside the program.
        WriteBytes(modLiveUpdate::PublicKeyPath(), PublicPem(key.get()));
        QDir().mkpath(folder);
        modLiveUpdate::SetProcessStarter([this](const QString& program, const QString& workingDir) {
            started << program + " in " + workingDir;
            return starterWorks;
        });
    }
    // An empty starter restores real process starting, which TheUnpackedSetupProgramRuns relies
    // on.
    void TearDown() override { modLiveUpdate::SetProcessStarter({}); }

    // The archive as the live update leaves it: Orvalis214.zip and its signature.
    void PutArchive(const QByteArray& archive, const QByteArray& signature) {
        // A null signature writes no .sig file, which is how the Missing case reaches "its
        // signature file is missing". An empty but non-null array would still write one.
        WriteBytes(folder + "/Orvalis214.zip", archive);
        if (!signature.isNull()) WriteBytes(folder + "/Orvalis214.zip.sig", signature);
    }

    // Members are built in declaration order: root must precede folder, which calls root.file, and
    // clock must precede useClock, which points to it.
    TempDataRoot root;
    ScriptedPrompt prompts;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    Key key = NewKey();
    const QString folder = root.file("LiveUpdate");
    QStringList started;
    // Set to false, the recording starter reports failure, as an installer that cannot be started
    // would.
    bool starterWorks = true;
};

// SignatureRefusal returns "" for a good signature. Otherwise it returns a reason, which is
// checked only by prefix because it may carry more detail.
TEST_F(UpdateInstallTest, TheSignatureIsCheckedAgainstThePublicKey) {
    const QByteArray data = BuildZip({{"setup", kSetupScript}});
    QByteArray tampered = data;
    // Flipping the lowest bit of the last byte makes the archive differ by one bit from the data
    // the signature covers.
    tampered[tampered.size() - 1] = char(tampered.back() ^ 1);
    const Key other = NewKey();
    WriteBytes(root.file("keys/other.pem"), PublicPem(other.get()));
    // PEM armour around a body with no usable key must reach "is no Ed25519 public key" rather
    // than "cannot be read".
    WriteBytes(root.file("keys/garbage.pem"), "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    const QString keyPath = modLiveUpdate::PublicKeyPath();
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray signature;
        QString key;
        QString refusal;
    };
    const Case cases[] = {
        {"good", data, Sign(key.get(), data), keyPath, ""},
        {"tampered archive", tampered, Sign(key.get(), data), keyPath,
         "its signature does not match the archive"},
        {"signed by another key", data, Sign(other.get(), data), keyPath,
         "its signature does not match the archive"},
        {"checked with another key", data, Sign(key.get(), data), root.file("keys/other.pem"),
         "its signature does not match the archive"},
        {"signature cut short", data, Sign(key.get(), data).left(63), keyPath, "its signature is malformed"},
        {"no key file", data, Sign(key.get(), data), root.file("keys/none.pem"),
         "the update key " + root.file("keys/none.pem") + " cannot be read"},
        {"no key in the file", data, Sign(key.get(), data), root.file("keys/garbage.pem"),
         "the update key " + root.file("keys/garbage.pem") + " is no Ed25519 public key"},
    };
    for (const Case& c : cases) {
        const QString refusal = modLiveUpdate::SignatureRefusal(c.data, c.signature, c.key);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, "") << c.name;
        } else {
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << c.name << ": " << refusal.toStdString();
        }
    }
}

// The verifying key is the program's: a key named in the settings file, which lies in
// the writable data root beside the update folder, changes nothing.
TEST_F(UpdateInstallTest, AKeyNamedInTheSettingsFileIsNotUsed) {
    // A second valid key, stored under the writable root and named in the settings file, must
    // leave PublicKeyPath under gsAppPath.
    const Key other = NewKey();
    ASSERT_TRUE(other);
    WriteBytes(root.file("keys/other.pem"), PublicPem(other.get()));
    modIO::WriteIniValue(modIO::SettingsFilePath(), "General", "UpdatePublicKey",
                         root.file("keys/other.pem"));
    EXPECT_EQ(modLiveUpdate::PublicKeyPath(), gsAppPath + "update/Orvalis_Update.pem");

    const QByteArray archive = BuildZip({{"setup", kSetupScript}});
    PutArchive(archive, Sign(other.get(), archive));
    prompts.ExpectMsgBox(
        "The new Orvalis version cannot be installed: its signature does not match the archive. Orvalis "
        "will continue running the current version.",
        Vb::vbOK, Vb::vbExclamation, "Software Update Confirmation");
    // The refused install also leaves the folder empty, so the archive and its signature are
    // removed along with it.
    EXPECT_FALSE(modLiveUpdate::InstallArchive());
    EXPECT_EQ(FilesIn(folder), QStringList{});

    // Signed with the program's key, the same archive installs and its setup lands in the folder.
    PutArchive(archive, Sign(key.get(), archive));
    EXPECT_TRUE(modLiveUpdate::InstallArchive());
    EXPECT_EQ(ReadBytes(folder + "/setup"), kSetupScript);
}

TEST_F(UpdateInstallTest, TheShippedKeyIsAnEd25519Key) {
    // Sixty-four zero bytes have the length of an Ed25519 signature, so the check reaches
    // verification. A mismatch, rather than a key error, shows that the shipped PEM parses as an
    // Ed25519 public key.
    EXPECT_EQ(modLiveUpdate::SignatureRefusal(
                  "archive", QByteArray(64, '\0'),
                  QStringLiteral(ORVALIS_SOURCE_RESOURCES "/update/Orvalis_Update.pem")),
              "its signature does not match the archive");
}

TEST_F(UpdateInstallTest, OnlyAVerifiedCompleteArchiveReadiesItsInstaller) {
    enum Signature { Good, Tampered, OtherKey, Missing };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        Signature signature;
        bool staleInstaller;  // a "setup" left from an earlier archive
        const char* refusal;  // "" when it installs
        QStringList files;    // the update folder after
    };
    const QStringList installed{"Orvalis214.zip", "Orvalis214.zip.sig", "libOrvalis.so", "notes.txt",
                                "setup"};
    // Every refused case leaves only notes.txt: the archive, the signature and any stale setup are
    // all removed. A successful install keeps the archive and signature beside the unpacked files.
    const Case cases[] = {
        {"good", {{"setup", kSetupScript}, {"libOrvalis.so", "so"}}, Good, true, "", installed},
        {"installer in a folder",
         {{"Orvalis/setup", kSetupScript}, {"libOrvalis.so", "so"}},
         Good,
         true,
         "",
         installed},
        {"tampered",
         {{"setup", kSetupScript}},
         Tampered,
         false,
         "its signature does not match the archive",
         {"notes.txt"}},
        {"another key",
         {{"setup", kSetupScript}},
         OtherKey,
         false,
         "its signature does not match the archive",
         {"notes.txt"}},
        {"no signature",
         {{"setup", kSetupScript}},
         Missing,
         false,
         "its signature file is missing",
         {"notes.txt"}},
        {"no installer",
         {{"readme.txt", "r"}},
         Good,
         true,
         "the update file holds no installer \"setup\"",
         {"notes.txt"}},
        {"a link inside",
         {{"setup", kSetupScript}, {"libOrvalis.so", "/etc/passwd", true}},
         Good,
         false,
         "the update file cannot be unpacked (the entry \"libOrvalis.so\" is a link)",
         {"notes.txt"}},
    };
    const Key other = NewKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        WriteBytes(folder + "/notes.txt", "kept");
        // The stale setup must not count as an installer in "no installer". In "good" it must be
        // replaced by kSetupScript.
        if (c.staleInstaller) WriteBytes(folder + "/setup", "#!/bin/sh\necho stale\n");
        const QByteArray archive = BuildZip(c.entries);
        QByteArray signature;
        switch (c.signature) {
            case Good:
                signature = Sign(key.get(), archive);
                break;
            case Tampered:
                // A valid signature over other bytes fails as a mismatch, not as malformed.
                signature = Sign(key.get(), archive + "x");
                break;
            case OtherKey:
                signature = Sign(other.get(), archive);
                break;
            // Leaving the signature null makes PutArchive skip the .sig file.
            case Missing:
                break;
        }
        PutArchive(archive, signature);
        const bool installs = *c.refusal == '\0';
        if (!installs) {
            prompts.ExpectMsgBox(QString("The new Orvalis version cannot be installed: ") + c.refusal +
                                     ". Orvalis will continue running the current version.",
                                 Vb::vbOK, Vb::vbExclamation, "Software Update Confirmation");
        }
        EXPECT_EQ(modLiveUpdate::InstallArchive(), installs);
        EXPECT_TRUE(prompts.AllAnswered());
        EXPECT_EQ(FilesIn(folder), c.files);
        if (installs) {
            EXPECT_EQ(ReadBytes(folder + "/setup"), kSetupScript);
            // The unpacked installer must be executable, because StartInstaller runs it directly
            // as the program.
            EXPECT_TRUE(QFileInfo(folder + "/setup").isExecutable());
        }
    }
    // InstallArchive only readies the installer and starts nothing, in every case.
    EXPECT_EQ(started, QStringList{});
}

TEST_F(UpdateInstallTest, TheInstallerStartsInTheUpdateFolderAndTheProgramEnds) {
    EndRecorder ends;
    // After a successful start, StartInstaller ends the program with code 0, seen here as a thrown
    // ProgramEnded. It starts folder/setup with the folder plus "/" as its working directory.
    EXPECT_THROW(modLiveUpdate::StartInstaller(), ProgramEnded);
    EXPECT_EQ(started, QStringList{folder + "/setup in " + folder + "/"});
    EXPECT_EQ(ends.calls, 1);
    EXPECT_EQ(ends.lastCode, 0);

    // An installer that cannot be started is reported and the program goes on.
    starterWorks = false;
    prompts.ExpectMsgBox(
        "The installer of the new Orvalis version could not be started: " + folder + "/setup", Vb::vbOK,
        Vb::vbExclamation, "Software Update Confirmation");
    // When the starter fails, StartInstaller shows the message and returns normally, so the end
    // count stays at one.
    modLiveUpdate::StartInstaller();
    EXPECT_EQ(ends.calls, 1);
}

TEST_F(UpdateInstallTest, TheUnpackedSetupProgramRuns) {
    // The real starter runs the unpacked kSetupScript, which is expected to write ran.txt into the
    // update folder.
    modLiveUpdate::SetProcessStarter({});
    const QByteArray archive = BuildZip({{"setup", kSetupScript}});
    PutArchive(archive, Sign(key.get(), archive));
    ASSERT_TRUE(modLiveUpdate::InstallArchive());
    EndRecorder ends;
    EXPECT_THROW(modLiveUpdate::StartInstaller(), ProgramEnded);
    // The script runs on its own, detached from the test: its file exists from the moment the
    // shell creates it, before the line is written, so the wait is for the line (the deadline
    // only ends a hang).
    QElapsedTimer waited;
    waited.start();
    while (ReadBytes(folder + "/ran.txt") != "ran\n" && waited.elapsed() < 120000) QThread::msleep(20);
    EXPECT_EQ(ReadBytes(folder + "/ran.txt"), "ran\n");
}

TEST_F(UpdateInstallTest, TheOffersCloseDeletesTheDownloadsOnly) {
    // Only the downloads go: both archives, whatever the case of their extension, the .sig file
    // and Orvalis_Version.htm. The unpacked files remain.
    for (const char* name : {"Orvalis214.zip", "Orvalis215.ZIP", "Orvalis214.zip.sig", "Orvalis_Version.htm",
                             "libOrvalis.so", "setup", "readme.txt"})
        WriteBytes(folder + "/" + name, "x");
    // Before the discard OfferedArchive names Orvalis214.zip; after it, it returns "".
    EXPECT_EQ(modLiveUpdate::OfferedArchive(), folder + "/Orvalis214.zip");
    modLiveUpdate::DiscardUpdate();
    EXPECT_EQ(FilesIn(folder), (QStringList{"libOrvalis.so", "readme.txt", "setup"}));
    EXPECT_EQ(modLiveUpdate::OfferedArchive(), "");
}

}  // namespace
