// The calibration record: the file a visit writes, its numbering, its header with and
// without the lab climate, the blocks of the heater steps and the reference standards
// of a complete calibration, byte for byte as Windows-1252 with CR LF.
#include "calibration/cal_record.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

#include "calibration/calibration_globals.h"
#include "calibration/heater_vi_cal.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "platform/clock.h"
#include "platform/global_state.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"
#include "ui/main_window_logic.h"

namespace {

class CalRecord : public ::testing::Test {
  protected:
    CalRecord() {
        SysParams[kSp_SerialNumber] = 4711.0;
        SysParams[kSp_TesterModel] = 9121.0;
        gsVersion = "v1.0.0";
        gbFullOperation = true;
        gConst[0] = 0.01f;  // the first model line's current sense: nominal scale 2
        SetMainWindowServices(&w);
        modTcCal::NewCalFileName(false);
    }
    ~CalRecord() override { SetMainWindowServices(nullptr); }

    QString Folder() const { return gsCommonDataPath + "Calib-4711"; }
    void Enter(int entry, const QString& text) { w.SetText(MeterEntry(entry), text); }
    // One level of the current calibration: the instrument's reading and the meter's.
    void CurrentLevel(float reading, const QString& meter, bool first) {
        gVIReadings[2][1] = reading;
        Enter(1, meter);
        if (first)
            modTcCal::AdjustVIScale(2);
        else
            modTcCal::SaveVICalData(2, 1.0f, false);
    }

    TempDataRoot root;
    VirtualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30))};
    ScopedClock useClock{&clock};
    ScriptedPrompt prompt;
    HeadlessControls view;
    MainWindowLogic w{view};
};

TEST_F(CalRecord, ACompleteCalibrationWritesTheWholeRecord) {
    gbAmbientValid = true;
    gAmbientTemp = 22.46f;
    gAmbientRH = 40.4f;
    gAmbientDewPt = 8.6f;
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // Numbers in use are skipped; a gap is filled.
    for (const char* name : {"/Cal_1.txt", "/Cal_3.txt"}) WriteBytes(Folder() + name, "kept");

    gscale[kGs_VSense] = 5.433f;
    gVIReadings[1][1] = 30.30f;
    Enter(0, "30.00");
    modTcCal::AdjustVIScale(1);
    EXPECT_NEAR(gscale[kGs_VSense], 5.3792, 0.0001);
    EXPECT_TRUE(gCalDone[0]);

    // The thermocouples are done: the current's block completes the calibration.
    for (int i : {3, 4, 5}) gCalDone[size_t(i)] = true;
    gscale[kGs_ISense] = 2.0f;
    CurrentLevel(5.10f, "5.000", true);
    CurrentLevel(2.004f, "2.000", false);
    CurrentLevel(0.998f, "1.000", false);
    CurrentLevel(0.500f, "0.500", false);
    CurrentLevel(0.251f, "0.250", false);
    prompt.ExpectForm("frmTcCalSerialNum", QVariantMap{{"txtTcSerial", "TC-1234"},
                                                       {"txtTcCert", ""},
                                                       {"txtTIMserial", "RC-77"},
                                                       {"txtTIMCert", "   "},
                                                       {"OperatorName", "A. Operator"}});
    modTcCal::FinishVICal(1);

    EXPECT_TRUE(prompt.AllAnswered()) << "the standards are asked for once";
    EXPECT_EQ(gCalFilePath, Folder() + "/Cal_2.txt");
    EXPECT_EQ(ReadBytes(gCalFilePath), ReadBytes(FIXTURES_DIR "/Cal_complete.txt"));
    EXPECT_EQ(ReadBytes(Folder() + "/Cal_1.txt"), "kept");
    EXPECT_EQ(ReadBytes(Folder() + "/Cal_3.txt"), "kept");
}

TEST_F(CalRecord, WithoutTheAmbientSensorTheHeaderEndsAfterItsTenthLine) {
    gbAmbientValid = false;
    modFileUtils::WriteCalFile("first line", true);
    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(gCalFilePath, lines));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[8], QString(12, ' ') + "Orvalis v1.0.0");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "        first line");
}

TEST_F(CalRecord, EachVisitStartsItsOwnRecord) {
    modFileUtils::WriteCalFile("visit one", false);
    const QString first = gCalFilePath;
    modTcCal::NewCalFileName(false);  // the tab is entered again
    modFileUtils::WriteCalFile("visit two", false);
    EXPECT_EQ(first, Folder() + "/Cal_1.txt");
    EXPECT_EQ(gCalFilePath, Folder() + "/Cal_2.txt");
    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(gCalFilePath, lines));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QString(55, '-'));
    EXPECT_EQ(lines.last(), "        visit two");
}

TEST_F(CalRecord, AFolderThatCannotBeMadeIsReportedAndTheNextLineTriesAgain) {
    WriteBytes(Folder(), "a file where the folder belongs");
    prompt.ExpectMsgBox("modFileUtils.WriteCalFile");
    modFileUtils::WriteCalFile("lost", true);
    EXPECT_TRUE(gCalFilePath.isEmpty());
    QFile::remove(Folder());
    modFileUtils::WriteCalFile("kept", true);
    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(Folder() + "/Cal_1.txt", lines));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QString(55, '-'));
    EXPECT_EQ(lines.last(), "        kept");
    EXPECT_TRUE(prompt.AllAnswered());
}

// A record that cannot be written is told once, not at every line: the same failure is told
// again only once a line has been written since; a different one is told at once.
TEST_F(CalRecord, AnUnwritableRecordIsToldOnceUntilItChanges) {
    gbCalib = true;  // on the Calibration tab: the test log takes no lines, only the record
    gCalibState = 10;
    const QString told = QStringLiteral("Error in modFileUtils.WriteCalFile: \r");
    const QString noFolder = told + "the folder " + Folder() + " cannot be made";
    std::optional<FileSizeLimit> noRoom;
    const auto takeFolderName = [this] {
        modTcCal::NewCalFileName(false);  // a new visit
        QDir(Folder()).removeRecursively();
        WriteBytes(Folder(), "a file where the folder belongs");
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        QString told;  // the window's text begins so; empty: none
    };
    const Step steps[] = {
        {"the folder's name taken by a file", takeFolderName, noFolder},
        {"the next line", nullptr, QString()},
        {"the next visit's line", [] { modTcCal::NewCalFileName(false); }, QString()},
        {"the name given back: the line is written", [this] { QFile::remove(Folder()); }, QString()},
        {"the folder's name taken again, after that line", takeFolderName, noFolder},
        {"the next line", nullptr, QString()},
        {"the name given back, no room for the record: another failure",
         [this, &noRoom] {
             QFile::remove(Folder());
             noRoom.emplace(200);
         },
         told},
        {"the next line", nullptr, QString()},
        {"room again: the line is written", [&noRoom] { noRoom.reset(); }, QString()},
    };
    size_t windows = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) step.change();
        if (!step.told.isEmpty()) prompt.ExpectMsgBox(step.told);
        modFileUtils::WriteCalFile("a line", true);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Seen().size(), windows += step.told.isEmpty() ? 0 : 1);
    }
    ASSERT_EQ(prompt.Seen().size(), 3u);
    EXPECT_NE(prompt.Seen()[2].text, noFolder);
}

}  // namespace
