// What the start-up notices decide: the regional check, the operation mode, the
// operational warnings and the sensor options; the sounds, help and manuals beside
// the program.
#include "core/notices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

#include "core/folders.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/main_window.h"
#include "core/password_hash.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "platform/text_file.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

class NoticesTest : public ::testing::Test {
  protected:
    // Sounds go to a player that records each path instead of playing it. TearDown clears that
    // player and any URL opener, so later tests get the defaults back.
    void SetUp() override {
        modFileUtils::SetFolderPaths();
        modSound::SetSoundPlayer([this](const QString& path) { played << path; });
    }
    void TearDown() override {
        modSound::SetSoundPlayer(nullptr);
        modHelp::SetUrlOpener(nullptr);
    }
    QString AppFile(const QString& relative) const { return root.appDir() + "/" + relative; }

    TempDataRoot root;
    ScriptedPrompt prompt;
    QStringList played;
};

// Only "." or an empty separator pass; a comma, a point followed by a comma, and a blank all fail.
TEST(RegionalSettings, OnlyAPointSeparatesMoney) {
    const struct {
        const char* separator;
        bool ok;
    } cases[] = {{".", true}, {"", true}, {",", false}, {".,", false}, {" ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separator);
        EXPECT_EQ(modGetLocalInfo::MonetaryDecimalOk(QString::fromLatin1(c.separator)), c.ok);
    }
    // The text is cut at its first NUL, so ".\0x" is judged as ".".
    EXPECT_TRUE(modGetLocalInfo::MonetaryDecimalOk(QString::fromLatin1(".\0x", 3))) << "cut at the first NUL";
}

TEST_F(NoticesTest, OnlyTheRightPasswordGivesFullOperation) {
    // The password parameter holds PasswordHash::Hash of the right entry, never the entry itself.
    SysParams[kSp_Password] = PasswordHash::Hash("Sesame42");
    struct Case {
        const char* what;
        QVariant result;
        bool message;
        bool full;
    };
    // A string result is a password entry. Only the exact text, letter case included, gives full
    // operation; any other string, the empty one too, shows the message. A null QVariant or a
    // value that is no string gives limited operation with no message.
    const Case cases[] = {
        {"right", QString("Sesame42"), false, true},
        {"other letter case", QString("sesame42"), true, false},
        {"empty entry", QString(""), true, false},
        {"limited operation", QVariant(), false, false},
        {"something else handed back", QVariant(true), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the opposite state, which proves ApplyChoice sets the flag every
        // time.
        gbFullOperation = !c.full;
        if (c.message)
            prompt.ExpectMsgBox("Tester in Limited Operation Mode", Vb::vbOK, Vb::vbOKOnly,
                                "Incorrect Password");
        modOperationMode::ApplyChoice(c.result);
        EXPECT_EQ(gbFullOperation, c.full);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    EXPECT_TRUE(modOperationMode::EntryHasBlank("ab c"));
    EXPECT_FALSE(modOperationMode::EntryHasBlank("abc"));
}

TEST_F(NoticesTest, WarningsNeedEveryTickAndTheirSwitchOffNeedsThemToo) {
    // The sound is stored as boing.WAV, so playing it shows the lookup ignores letter case.
    WriteBytes(AppFile("Sounds/boing.WAV"), "RIFF");
    // Eight ticks with the fourth one cleared: with the switch-off asked, Continue refuses, shows
    // the message, plays the sound and keeps gbWarningsStatus true.
    std::array<bool, 8> seven{};
    seven.fill(true);
    seven[3] = false;
    gbWarningsStatus = true;
    prompt.ExpectMsgBox("You must acknowledge all warnings before continuing!", Vb::vbOK, Vb::vbOKOnly,
                        "Warning Acknowledgement Error");
    EXPECT_FALSE(modWarnings::Continue(seven, true));
    EXPECT_EQ(played, QStringList{AppFile("Sounds/boing.WAV")}) << "found whatever its letter case";
    EXPECT_TRUE(gbWarningsStatus);

    std::array<bool, 8> all{};
    all.fill(true);
    // With every tick but no switch-off, Continue goes on and writes no settings file. Only with
    // the switch-off does gbWarningsStatus become false and "False" get stored under
    // General/WarningsStatus.
    EXPECT_TRUE(modWarnings::Continue(all, false));
    EXPECT_TRUE(gbWarningsStatus);
    EXPECT_FALSE(QFileInfo::exists(modIO::SettingsFilePath()));
    EXPECT_TRUE(modWarnings::Continue(all, true));
    EXPECT_FALSE(gbWarningsStatus);
    EXPECT_EQ(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "WarningsStatus"), "False");
    EXPECT_EQ(modWarnings::Items().size(), 8);
}

// A moisture value of 0 reads as unticked and an enclosure value of 2 as ticked. The coolant-flow
// tick is the inverse of NoFlowSensorSwitch: 1 reads as unticked, and ticking it stores 0.
TEST_F(NoticesTest, SensorOptionsReadTheCoolantSwitchTheOtherWayRound) {
    SysParams[kSp_MoistureSensor] = 0.0;
    SysParams[kSp_EnclosureSensor] = 2.0;
    SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    const modSensorOptions::Ticks ticks = modSensorOptions::FromSysParams();
    EXPECT_FALSE(ticks.moisture);
    EXPECT_TRUE(ticks.enclosure);
    EXPECT_FALSE(ticks.coolantFlow);

    gbFullOperation = false;  // stored in memory, the file left alone
    modSensorOptions::Apply({true, true, true});
    EXPECT_EQ(SysParamNum(kSp_MoistureSensor), 1.0);
    EXPECT_EQ(SysParamNum(kSp_EnclosureSensor), 1.0);
    EXPECT_EQ(SysParamNum(kSp_NoFlowSensorSwitch), 0.0);
}

// Only the regular file plays; a missing name, a FIFO and a folder with a .wav name are all
// skipped without a sound.
TEST_F(NoticesTest, SoundsPlayOnlyFromOrdinaryFiles) {
    WriteBytes(AppFile("Sounds/TurnON.wav"), "RIFF");
    ASSERT_TRUE(MakeSpecial(AppFile("Sounds/Shutdown.wav"), Special::Fifo));
    QDir().mkpath(AppFile("Sounds/Folder.wav"));
    for (const char* name : {"TurnON.wav", "Missing.wav", "Shutdown.wav", "Folder.wav"})
        modSound::PlaySoundFile(QString::fromLatin1(name));
    EXPECT_EQ(played, QStringList{AppFile("Sounds/TurnON.wav")});
}

// The sounds the build puts beside the program, under every name the program plays
// (found as PlaySoundFile finds them, letter case aside): each a short, audible,
// 16-bit PCM wave file whose chunks add up; their notice says whose they are.
TEST(ShippedSounds, EveryNameTheProgramPlaysIsAShortPcmWaveFile) {
    const QString folder = QStringLiteral(ORVALIS_BUILD_APP_DIR "/Sounds");
    // word and dword read little-endian 16- and 32-bit fields at a byte offset, the way the RIFF
    // header stores them.
    const auto word = [](const QByteArray& b, int at) {
        return qFromLittleEndian<quint16>(b.constData() + at);
    };
    const auto dword = [](const QByteArray& b, int at) {
        return qFromLittleEndian<quint32>(b.constData() + at);
    };
    for (const char* name :
         {"TurnON.wav", "TestFinished.wav", "Attention.wav", "attention.wav", "Boing.wav", "Shutdown.wav"}) {
        SCOPED_TRACE(name);
        const QString path = TextFile::FindNoCase(folder, QString::fromLatin1(name));
        ASSERT_FALSE(path.isEmpty()) << "not in " << folder.toStdString();
        const QByteArray wav = ReadBytes(path);
        // 44 bytes is the size of the RIFF, fmt and data headers together, so the reads below stay
        // inside the file.
        ASSERT_GE(wav.size(), 44);
        EXPECT_EQ(wav.left(4), "RIFF");
        // The RIFF size counts everything after the first 8 bytes.
        EXPECT_EQ(dword(wav, 4), quint32(wav.size() - 8));
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        // A 16-byte fmt chunk with format 1 is plain PCM with no extension fields.
        EXPECT_EQ(dword(wav, 16), 16u);
        EXPECT_EQ(word(wav, 20), 1) << "PCM";
        const int channels = word(wav, 22), bits = word(wav, 34);
        const quint32 rate = dword(wav, 24);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(bits, 16);
        EXPECT_GE(rate, 8000u);
        // A mono 16-bit frame is 2 bytes, so the byte rate is twice the sample rate: at 8000 Hz it
        // is 16000.
        EXPECT_EQ(dword(wav, 28), rate * 2) << "bytes a second";
        EXPECT_EQ(word(wav, 32), 2) << "bytes a frame";
        EXPECT_EQ(wav.mid(36, 4), "data");
        const quint32 bytes = dword(wav, 40);
        // The data chunk must fill the rest of the file, so no chunk follows it.
        ASSERT_EQ(bytes, quint32(wav.size() - 44));
        // Example: 16000 data bytes at 8000 Hz give 8000 frames, which is 1 second.
        const double seconds = bytes / 2.0 / rate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 2.0) << "the program waits for each sound to end";
        int loudest = 0;
        // Finds the loudest absolute sample. It must pass 8000 to be audible and stay below 32767,
        // the 16-bit maximum, to show no clipping.
        for (quint32 i = 0; i < bytes; i += 2)
            loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + 44 + i))));
        EXPECT_GT(loudest, 8000) << "audible";
        EXPECT_LT(loudest, 32767) << "not clipped";
    }
    // The notice file beside the sounds must contain the stated ownership line.
    QFile notice(folder + "/README.txt");
    ASSERT_TRUE(notice.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notice.readAll().contains("the Orvalis project's own work"));
}

TEST_F(NoticesTest, HelpOpensItsPageAtTheContextOrSaysTheFileIsMissing) {
    QList<QUrl> opened;
    modHelp::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // With the help file missing, the message box appears and the opener is never called, yet
    // gHelpContext still records the requested context.
    prompt.ExpectMsgBox("The help file could not be found: " + gsHelpFile, Vb::vbOK, Vb::vbExclamation,
                        "Orvalis Help");
    modHelp::ShowHelp(modHelp::kHelpWarnings);
    EXPECT_EQ(gHelpContext, modHelp::kHelpWarnings);
    EXPECT_TRUE(opened.isEmpty());

    WriteBytes(gsHelpFile, "<html></html>");
    // Once the file exists, the opener receives a local file URL whose fragment names the context:
    // "context-10" for kHelpMain.
    modHelp::ShowHelp(modHelp::kHelpMain);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), gsHelpFile);
    EXPECT_EQ(opened[0].fragment(), "context-10");
}

// A machine with nothing to show the page (no opener, or one that starts nothing) gives
// one message for each request, and the context is still recorded.
TEST_F(NoticesTest, HelpWithoutABrowserSaysSoOnce) {
    WriteBytes(gsHelpFile, "<html></html>");
    const QString text = "The help could not be opened: no web browser was found to show " + gsHelpFile;
    // Both a missing opener and one returning false lead to the same single message. tries shows
    // the opener is asked exactly once when there is one.
    for (bool withOpener : {false, true}) {
        SCOPED_TRACE(withOpener ? "opener that starts nothing" : "no opener");
        int tries = 0;
        const modHelp::UrlOpener startsNothing = [&tries](const QUrl&) {
            ++tries;
            return false;
        };
        modHelp::SetUrlOpener(withOpener ? startsNothing : modHelp::UrlOpener());
        prompt.ExpectMsgBox(text, Vb::vbOK, Vb::vbExclamation, "Orvalis Help");
        modHelp::ShowHelp(modHelp::kHelpSetupTab);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(gHelpContext, modHelp::kHelpSetupTab);
        EXPECT_EQ(tries, withOpener ? 1 : 0);
    }
}

TEST(HelpPages, EveryContextHasItsAnchor) {
    // Each context constant needs an element with id "context-N" in the help page from the
    // sources, matching the fragment that ShowHelp adds.
    QFile file(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/help/Orvalis.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    for (int context : {modHelp::kHelpMain,
                        modHelp::kHelpRuderOz,
                        modHelp::kHelpTestTab,
                        modHelp::kHelpCalibrationTab,
                        modHelp::kHelpPlottingTab,
                        modHelp::kHelpPlottingSetupTab,
                        modHelp::kHelpSetupTab,
                        modHelp::kHelpMacroCompare,
                        modHelp::kHelpThickness,
                        modHelp::kHelpMoisture,
                        modHelp::kHelpDemoMode,
                        modHelp::kHelpRegionalSettings,
                        modHelp::kHelpVideoMode,
                        modHelp::kHelpWarnings,
                        modHelp::kHelpPassword,
                        modHelp::kHelpPdfReader,
                        modHelp::kHelpSpreadsheet,
                        modHelp::kHelpManuals,
                        modHelp::kHelpDataStorage,
                        modHelp::kHelpGaugeZeroing,
                        modHelp::kHelpChiller,
                        modHelp::kHelpTcCalibration,
                        modHelp::kHelpCompressionWizard,
                        modHelp::kHelpTsampEstimator,
                        modHelp::kHelpConverterWindow,
                        modHelp::kHelpPressureRange,
                        modHelp::kHelpTemperatureWait})
        EXPECT_TRUE(page.contains(QStringLiteral("id=\"context-%1\"").arg(context).toLatin1())) << context;
}

TEST_F(NoticesTest, ManualsListByNameAndOpenByTheirPrefix) {
    for (const char* name : {"Doc-Manual.pdf", "App Note.pdf", "Uti-Sheet.xls", "readme.txt"})
        WriteBytes(AppFile(QStringLiteral("Manuals/") + name), "x");
    // Entries are file names without their extension, sorted ignoring letter case, so "readme"
    // falls between "Doc-Manual" and "Uti-Sheet".
    EXPECT_EQ(modHelp::ManualEntries(), (QStringList{"App Note", "Doc-Manual", "readme", "Uti-Sheet"}));
    // ManualPath gives the full path for the .pdf and .xls entries, but nothing for the .txt entry
    // or an empty entry.
    const struct {
        const char* entry;
        const char* path;  // below the program folder; "" for none
    } cases[] = {{"App Note", "Manuals/App Note.pdf"},
                 {"Doc-Manual", "Manuals/Doc-Manual.pdf"},
                 {"Uti-Sheet", "Manuals/Uti-Sheet.xls"},
                 {"readme", ""},
                 {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(modHelp::ManualPath(QString::fromLatin1(c.entry)), *c.path ? AppFile(c.path) : QString());
    }
}

}  // namespace
