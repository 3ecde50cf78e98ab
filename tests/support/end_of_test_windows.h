#pragma once
// Every kind of test run to its end with each fault its end can meet, checked alike in both
// programs' rigs with the program's own data files: the data file, the report, the
// spreadsheet, the surface evaluation and the macro file that cannot be written, a contact
// pressure off the pressure kit's steps, and abnormal internal resistances after a baseline's
// point. Each save of a finish, a batch step or a baseline point is made with the heater safe
// (the drive at 0 V, the stage off), and so is every window that waits for the operator; what
// a test that goes on heating tells on its way is shown once the save's tick has returned, and
// the test heats on after it.
//
// The road class (a rig) provides: prompt_, StageOn(), HeaterDrive(), RunUntilDone(done,
// seconds) (lets the program run until done() holds between two ticks or the seconds have
// passed), UseKind(kind) (the kind of test chosen as the operator chooses it, the operator
// then pressing Start; a macro test runs the test that leaves its macro first), and
// ChoosePressure(psi) (the contact pressure typed on the main window).
//
// A finished result is saved before anything of its finish is told: with the test log unwritable
// as a test finishes, its message waits for an operator who is not there, and the system ends
// the program under it (a logout, a shutdown: SIGTERM); water found inside the instrument at the
// finish ends the program after its window. The data file and the spreadsheet hold the result
// all the same.
//
// A failure that ends the program in a heated tick finds the heater safe before the first window
// the tick kept shows, and an end request under that window still ends the program as that
// failure.
//
// A series whose next step or point cannot start (the heater's switch-on refused by the board)
// ends told as what it is: one window names the output that refused and says where the batch
// or baseline ended, the step saved and the rest not measured, or the baseline not completed.
// The road class also provides RefuseTheSwitchOn() (the board refuses the heater's switch-on
// from then on), kRefusingOutput (the output's name as the operator reads it) and
// kBaselinePoints (the power points of its model's baseline test).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/baseline_file.h"
#include "data/data_file.h"
#include "data/macro_file.h"
#include "instrument/daq/das_calls.h"
#include "platform/end_signals.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/windows_after_tick.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"
#include "sim/instrument.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace EndOfTest {

enum class Kind { Plain, Surface, Repeating, Continuous, PressureBatch, TemperatureBatch, Baseline, Macro };

enum class Fault {
    DataFile,             // a folder takes the data file's name
    Report,               // the report's name is a link to nowhere
    Spreadsheet,          // a folder takes the spreadsheet's name
    SurfaceEvaluation,    // a folder takes the surface evaluations' file name
    MacroFile,            // a folder takes the macro file's name
    KitIncompatible,      // 45 psi, between the installed kit's steps
    InternalResistances,  // the coolant side reads warm at the end of a baseline's first point
};

struct Window {
    ExpectedPrompt::Kind kind;
    QString text;        // in the message; a form's name
    bool later = false;  // shown once the tick has returned, the series going on
};
inline Window Told(const QString& text) { return {ExpectedPrompt::Message, text}; }
inline Window Later(const QString& text) { return {ExpectedPrompt::Message, text, true}; }
inline Window FormShown(const QString& name) { return {ExpectedPrompt::Form, name}; }

struct Case {
    const char* name;
    Kind kind;
    Fault fault;
    std::vector<Window> windows;  // what the operator is shown once the test has started
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

inline const QString kDataFile = QStringLiteral("Error in WriteDataToFile");
inline const QString kReport = QStringLiteral("Error in WritePDF:");
inline const QString kSpreadsheet = QStringLiteral("Error in modFileUtils.WriteExcelFile:");
inline const QString kKit = QStringLiteral("This Macro-Test requires a contact pressure of 45 psi.");

// A series that goes on heating after a save (a continuous test's result, a batch's first step,
// a baseline's point) tells what the save met once the tick has returned; a failed data file
// ends it, told with the heater safe.
inline std::vector<Case> Cases(bool surfaceTest) {
    std::vector<Case> cases = {
        {"PlainDataFile",
         Kind::Plain,
         Fault::DataFile,
         {Told(kDataFile), Told("Data-to-file Save was Unsuccessful at Test Completion.")}},
        {"PlainReport", Kind::Plain, Fault::Report, {Told(kReport)}},
        {"PlainSpreadsheet", Kind::Plain, Fault::Spreadsheet, {Told(kSpreadsheet)}},
        {"PlainMacroFile",
         Kind::Plain,
         Fault::MacroFile,
         {Told("Error in modFileUtils.ReadWriteMacroFileLock:"),
          Told("Error in modFileUtils.ReadWriteMacroFile:")}},
        {"PlainKit", Kind::Plain, Fault::KitIncompatible, {Told(kKit)}},
        {"SurfaceDataFile",
         Kind::Surface,
         Fault::DataFile,
         {Told(kDataFile), Told("Data-to-file Save was Unsuccessful at Test Completion.")}},
        {"SurfaceEvaluation",
         Kind::Surface,
         Fault::SurfaceEvaluation,
         {Told("Error in modFileUtils.okReadWriteSurfaceEval:"), FormShown("frmSurfaceQualResults")}},
        {"RepeatingSpreadsheet", Kind::Repeating, Fault::Spreadsheet, {Told(kSpreadsheet)}},
        {"ContinuousReport", Kind::Continuous, Fault::Report, {Later(kReport)}},
        {"ContinuousDataFile",
         Kind::Continuous,
         Fault::DataFile,
         {Later(kDataFile), Told("Data-to-file Save was Unsuccessful at Test Completion.")}},
        {"PressureBatchSpreadsheet",
         Kind::PressureBatch,
         Fault::Spreadsheet,
         {Later(kSpreadsheet), Told(kSpreadsheet)}},
        {"PressureBatchKit", Kind::PressureBatch, Fault::KitIncompatible, {Later(kKit), Told(kKit)}},
        {"TemperatureBatchDataFile",
         Kind::TemperatureBatch,
         Fault::DataFile,
         {Later(kDataFile), Told("Data-to-file Save was Unsuccessful in Batch Test Sequence.")}},
        {"TemperatureBatchSpreadsheet",
         Kind::TemperatureBatch,
         Fault::Spreadsheet,
         {Later(kSpreadsheet), Told(kSpreadsheet)}},
        {"BaselineDataFile",
         Kind::Baseline,
         Fault::DataFile,
         {Later(kDataFile), Told("Data-to-file Save was Unsuccessful in Baseline Test.")}},
        {"BaselineInternalResistances",
         Kind::Baseline,
         Fault::InternalResistances,
         {FormShown("frmGeneralMessage")}},
        {"MacroReport", Kind::Macro, Fault::Report, {Told(kReport)}},
    };
    // The older program has no surface test.
    if (!surfaceTest)
        cases.erase(
            std::remove_if(cases.begin(), cases.end(), [](const Case& c) { return c.kind == Kind::Surface; }),
            cases.end());
    return cases;
}

// A batch of two steps (type 0: pressure, 1: temperature): the first at 30 psi or 40 °C, the
// second at the value given.
inline void UseBatch(int type, const char* second) {
    SysParams[kSp_BatchType] = double(type);
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QStringLiteral("0");
    SysParams[kSp_Batch] = QString::fromLatin1(type == 0 ? "30" : "40");
    SysParams[kSp_Batch + 1] = QString::fromLatin1(second);
}

// The program's test data services, each save seen as the heater stood when it began.
class WatchedSaves : public TestDataServices {
  public:
    WatchedSaves(TestDataServices& program, std::function<void()> atSave)
        : program_(program), atSave_(std::move(atSave)) {}
    bool WriteDataToFile(bool hobbs) override {
        atSave_();
        return program_.WriteDataToFile(hobbs);
    }
    float GetLastTestPower() override { return program_.GetLastTestPower(); }
    bool ReadBaseLineFile() override { return program_.ReadBaseLineFile(); }
    bool SaveBLCheck(float r20, float r30, float rr20, float rr30, float ratio23, float limit) override {
        return program_.SaveBLCheck(r20, r30, rr20, rr30, ratio23, limit);
    }
    QString GetBLCheckFileName() override { return program_.GetBLCheckFileName(); }
    bool CompleteBaselineFiles(QString* why) override { return program_.CompleteBaselineFiles(why); }
    bool okReadWriteSurfaceEval(bool read) override { return program_.okReadWriteSurfaceEval(read); }
    void MakeMacroListing() override { program_.MakeMacroListing(); }
    void ParseMacroLists() override { program_.ParseMacroLists(); }
    bool ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y, QVector<float>& z,
                          QString& errText) override {
        return program_.ReadPlotDataFile(fileName, x, y, z, errText);
    }
    bool OkMacroSampleThickness() override { return program_.OkMacroSampleThickness(); }

  private:
    TestDataServices& program_;
    std::function<void()> atSave_;
};

// The fault in place once the test has started (the start checks its names).
inline void Plant(Fault fault) {
    switch (fault) {
        case Fault::DataFile:
            // A baseline's points go to its file under way.
            QDir().mkpath(gbBaseLineTest ? modFileUtils::BaselineUnderWay(gsDataFilePath) : gsDataFilePath);
            break;
        case Fault::Report:
            QFile::link(gsDataFolder + "nowhere",
                        modFileUtils::ReportFileName(modFileUtils::NextSectionNumber(gsDataFilePath)));
            break;
        case Fault::Spreadsheet:
            QDir().mkpath(gsDataFolder + gsDataFileName + ".xls");
            break;
        case Fault::SurfaceEvaluation:
            QDir().mkpath(modFileUtils::SurfaceEvalFilePath(true));
            break;
        case Fault::MacroFile:
            QDir().mkpath(modFileUtils::GetMacroFileName());
            break;
        default:
            break;
    }
}

template <class Road>
class WindowsTest : public Road, public testing::WithParamInterface<Case> {
  protected:
    void TearDown() override {
        SetTestDataServices(program_);
        Sim::TheInstrument().SetErrors({});
        Road::TearDown();
    }

    void CheckTheHeaterIsSafeAtEverySaveAndWindow() {
        const Case& c = this->GetParam();
        SysParams[kSp_PDFdataWrite] = c.fault == Fault::Report ? 1.0 : 0.0;
        gPressKit = 2;  // 10 to 170 psi in steps of 10
        this->ChoosePressure(c.fault == Fault::KitIncompatible ? 45 : 30);
        if (c.kind == Kind::PressureBatch) UseBatch(0, c.fault == Fault::KitIncompatible ? "45" : "50");
        if (c.kind == Kind::TemperatureBatch) UseBatch(1, "60");
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->prompt_.AllowModeless("frmMacroDataCompare");
        this->UseKind(c.kind);
        if (this->HasFatalFailure()) return;

        // From the start of the test under watch on: its saves and windows.
        struct AtSave {
            bool stageOn;
            double drive;
            bool heatsOn;  // a continuous test's result: the test heats on through it
        };
        std::vector<AtSave> saves;
        program_ = &testDataSvc();
        WatchedSaves watched(*program_, [this, &saves] {
            saves.push_back({this->StageOn(), this->HeaterDrive(), gContCount > 0});
        });
        SetTestDataServices(&watched);
        struct AtWindow {
            ExpectedPrompt::Kind kind;
            QString text;
            bool stageOn;
            double drive;
            bool heatedAfter = false;  // a later tick drove the heater
        };
        std::vector<AtWindow> shown;
        this->prompt_.onPrompt = [this, &shown](const SeenPrompt& p) {
            if (p.kind == ExpectedPrompt::Modeless) return;
            shown.push_back({p.kind, p.text, this->StageOn(), this->HeaterDrive()});
            Sim::TheInstrument().SetErrors({});
        };
        for (const Window& w : c.windows) {
            if (w.kind == ExpectedPrompt::Form)
                this->prompt_.ExpectForm(w.text);
            else
                this->prompt_.ExpectMsgBox(w.text);
        }

        bool started = false;
        bool ended = false;
        this->RunUntilDone(
            [this, &c, &started, &ended, &shown] {
                const bool heated = this->StageOn() && std::fabs(this->HeaterDrive()) > 0.001;
                for (AtWindow& w : shown) w.heatedAfter = w.heatedAfter || heated;
                if (!started && gTestState != -2) {
                    started = true;
                    Plant(c.fault);
                }
                if (c.fault == Fault::InternalResistances && gTestState == 3 && gElapsedSec > 9 * 60 - 40) {
                    Sim::SensorErrors warm;
                    warm.tcOffset[2] = 10;
                    Sim::TheInstrument().SetErrors(warm);
                }
                // The operator ends a continuous test after its second result.
                if (c.kind == Kind::Continuous && gContCount >= 3 && gTestState == 3) {
                    gContCount = 0;
                    gTestState = -5;
                }
                ended = started && gTestState == -2 &&
                        (c.kind != Kind::Repeating || gNextLoopTime > 0 || gLoopCount == 0);
                return ended;
            },
            5 * 3600);
        EXPECT_TRUE(ended) << "the test never ended";
        EXPECT_TRUE(this->prompt_.AllAnswered());
        ASSERT_FALSE(saves.empty());
        for (size_t i = 0; i < saves.size(); ++i) {
            if (saves[i].heatsOn) continue;
            EXPECT_FALSE(saves[i].stageOn) << "save " << i + 1;
            EXPECT_LT(std::fabs(saves[i].drive), 0.001) << "save " << i + 1;
        }
        // The case's windows are the last ones shown, after those of the test's start.
        const size_t first = shown.size() > c.windows.size() ? shown.size() - c.windows.size() : 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const AtWindow& w = shown[i];
            if (i >= first && c.windows[i - first].later) {
                // The series heated on after it, or a failed save ended it, told in a window.
                const bool toldAfter = std::any_of(c.windows.begin() + qsizetype(i - first) + 1,
                                                   c.windows.end(), [](const Window& a) { return !a.later; });
                EXPECT_TRUE(w.heatedAfter || toldAfter)
                    << "the test heated on after " << w.text.toStdString();
                continue;
            }
            EXPECT_FALSE(w.stageOn) << w.text.toStdString();
            EXPECT_LT(std::fabs(w.drive), 0.001) << w.text.toStdString();
        }
        for (const SeenPrompt& p : this->prompt_.Seen())
            EXPECT_FALSE(p.heldHeatedTick) << p.text.toStdString();
    }

    TestDataServices* program_ = nullptr;
};

// What the finish meets after the averaging has ended, and the window it shows.
struct FinishCase {
    const char* name;
    enum { LogNameTakenByAFolder, FileSizeLimit, Moisture } fault;
};
inline void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }
inline std::string FinishCaseName(const testing::TestParamInfo<FinishCase>& info) { return info.param.name; }

// The test log cannot be written: a folder takes its name, or no file may grow past the log's
// size. The system ends the program while its message waits for the operator. With a moisture
// sensor the finish also finds water inside the instrument, which ends the program after its
// window.
inline std::vector<FinishCase> FinishCases(bool moistureSensor) {
    std::vector<FinishCase> cases = {
        {"LogNameTakenByAFolder", FinishCase::LogNameTakenByAFolder},
        {"FileSizeLimit", FinishCase::FileSizeLimit},
    };
    if (moistureSensor) cases.push_back({"WaterInsideTheInstrument", FinishCase::Moisture});
    return cases;
}

// A road whose test may end the program on a signal: SIGTERM as for a program started in the
// foreground, and the watch of the signals stopped after the test.
template <class Road>
class SignalledEndRoad : public Road {
  protected:
    void SetUp() override {
        Road::SetUp();
        std::signal(SIGTERM, SIG_DFL);  // as a program started in the foreground
    }
    void TearDown() override {
        EndSignals::StopWatching();
        Road::TearDown();
    }
};

template <class Road>
class SavedBeforeToldTest : public SignalledEndRoad<Road>, public testing::WithParamInterface<FinishCase> {
  protected:
    void CheckTheResultOutlivesTheEndUnderTheFinishsWindow() {
        const FinishCase& c = this->GetParam();
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->ChoosePressure(30);
        this->UseKind(Kind::Plain);
        if (this->HasFatalFailure()) return;
        this->RunUntilDone([] { return gTestState == 5; }, 3 * 3600);
        ASSERT_EQ(gTestState, 5) << "the averaging never ended";
        ASSERT_TRUE(this->prompt_.AllAnswered());
        ASSERT_FALSE(QFileInfo::exists(gsDataFilePath));

        const QString log = gsLogPath + "TestLog.txt";
        std::optional<FileSizeLimit> limit;
        switch (c.fault) {
            case FinishCase::LogNameTakenByAFolder:
                QFile::remove(log);
                ASSERT_TRUE(QDir().mkpath(log));
                break;
            case FinishCase::FileSizeLimit:
                limit.emplace(rlim_t(QFileInfo(log).size()));
                break;
            case FinishCase::Moisture:
                SysParams[kSp_MoistureSensor] = 1.0;
                Sim::TheInstrument().SetMoistureRH(95);
                break;
        }
        if (c.fault == FinishCase::Moisture) {
            this->prompt_.ExpectForm("frmMoistureDetected");
        } else {
            // The operator is away: the system ends the program while the message waits.
            modUtils::EndSessionOnSignals();
            this->prompt_.ExpectMsgBox("Error in TestLog");
            this->prompt_.whileWaiting = [](const SeenPrompt&) {
                ASSERT_EQ(raise(SIGTERM), 0);
                EndSignals::HandlePending();
            };
        }
        bool ended = false;
        try {
            this->RunUntilDone([] { return false; }, 60);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        limit.reset();
        ASSERT_TRUE(ended) << "the window never came";
        EXPECT_TRUE(this->prompt_.AllAnswered());
        ASSERT_TRUE(QFileInfo(gsDataFilePath).isFile()) << "the finished result is lost";
        EXPECT_EQ(Profile::SectionNames(gsDataFilePath), QStringList{QStringLiteral("Test #1")});
        EXPECT_FALSE(Profile::GetString(gsDataFilePath, "Test #1", "RA").trimmed().isEmpty());
        EXPECT_TRUE(QFileInfo(gsDataFolder + gsDataFileName + ".xls").isFile()) << "the spreadsheet is lost";
    }
};

// A series whose next step cannot start, and what the operator reads of it.
struct SeriesCase {
    const char* name;
    Kind kind;
    QString ended;  // in the one window; for a baseline its points follow
};
inline void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }
inline std::string SeriesCaseName(const testing::TestParamInfo<SeriesCase>& info) { return info.param.name; }

inline const SeriesCase kSeriesCases[] = {
    {"PressureBatch", Kind::PressureBatch,
     "The batch test ended after step 1 of 2: step 1 is saved, step 2 was not measured."},
    {"TemperatureBatch", Kind::TemperatureBatch,
     "The batch test ended after step 1 of 2: step 1 is saved, step 2 was not measured."},
    {"Baseline", Kind::Baseline, "The baseline test ended after power point 1 of "},
};

template <class Road>
class SeriesEndTest : public Road, public testing::WithParamInterface<SeriesCase> {
  protected:
    void TearDown() override {
        SetTestDataServices(program_);
        Road::TearDown();
    }

    void CheckTheSwitchOnRefusedIsToldAsTheSeriesEnd() {
        const SeriesCase& c = this->GetParam();
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->ChoosePressure(30);
        if (c.kind == Kind::PressureBatch) UseBatch(0, "50");
        if (c.kind == Kind::TemperatureBatch) UseBatch(1, "60");
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->UseKind(c.kind);
        if (this->HasFatalFailure()) return;

        // The board refuses the switch-on from the first step's save on.
        int saves = 0;
        program_ = &testDataSvc();
        WatchedSaves watched(*program_, [this, &saves] {
            if (saves++ == 0) this->RefuseTheSwitchOn();
        });
        SetTestDataServices(&watched);
        QString ended = c.ended;
        if (c.kind == Kind::Baseline)
            ended +=
                QString::number(Road::kBaselinePoints) + ": the baseline was not completed and is not kept.";
        this->prompt_.ExpectMsgBox(ended, Vb::vbOK, Vb::vbExclamation,
                                   c.kind == Kind::Baseline ? "Baseline Test Ended" : "Batch Test Ended");
        this->RunUntilDone([] { return gTestState != -2; }, 60);
        ASSERT_NE(gTestState, -2) << "the test never started";
        const size_t seenBefore = this->prompt_.Seen().size();
        this->RunUntilDone([&saves] { return saves > 0 && gTestState == -2; }, 5 * 3600);
        ASSERT_EQ(saves, 1) << "the first step never finished";
        ASSERT_EQ(gTestState, -2);
        if (c.kind != Kind::Baseline) {
            EXPECT_EQ(Profile::SectionNames(gsDataFilePath).size(), 1) << "the first step is not saved";
        }
        // Thirty seconds of the ready state: nothing more is told, nothing drives the heater.
        double drive = 0;
        this->RunUntilDone(
            [this, &drive] {
                drive = std::max(drive, std::fabs(this->HeaterDrive()));
                return false;
            },
            30);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "the series' end is not told";
        EXPECT_LT(drive, 0.001);
        const std::vector<SeenPrompt> told(this->prompt_.Seen().begin() + qsizetype(seenBefore),
                                           this->prompt_.Seen().end());
        ASSERT_EQ(told.size(), 1u) << "one window";
        const QString following =
            c.kind == Kind::Baseline ? "Power point 2 could not start" : "Step 2 could not start";
        EXPECT_TRUE(told[0].text.contains(following + ": the data-acquisition board refuses the writes of " +
                                          Road::kRefusingOutput))
            << told[0].text.toStdString();
    }

    TestDataServices* program_ = nullptr;
};

// A failure that ends the program in a heated tick of a running test, after the tick kept a window
// to show once it had returned (a write that failed mid-test): the pressure regulator's scale lost
// (gConst(9), its full scale, 0), which the tick's reading of the contact pressure meets first.
// The heater is safe when the kept window opens, before the operator reads anything. An end
// request while the kept window waits (the operator away, the system shutting down) takes the
// ordered end, and the program still ends as that failure: status 1, its reason on stderr.
struct FatalEndCase {
    const char* name;
    bool requestUnderTheKeptWindow;
};
inline void PrintTo(const FatalEndCase& c, std::ostream* os) { *os << c.name; }
inline std::string FatalEndCaseName(const testing::TestParamInfo<FatalEndCase>& info) {
    return info.param.name;
}

inline const FatalEndCase kFatalEndCases[] = {
    {"Read", false},
    {"EndRequestUnderTheKeptWindow", true},
};

template <class Road>
class FatalEndTest : public SignalledEndRoad<Road>, public testing::WithParamInterface<FatalEndCase> {
  protected:
    void CheckTheHeaterIsSafeUnderItsWindowsAndTheEndKeepsTheFailure() {
        const FatalEndCase& c = this->GetParam();
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->ChoosePressure(30);
        this->UseKind(Kind::Plain);
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->RunUntilDone(
            [this] { return gTestState == 3 && this->StageOn() && this->HeaterDrive() > 0.1; }, 3600))
            << "the test never heated";
        ASSERT_TRUE(this->prompt_.AllAnswered());

        const QString kept = QStringLiteral("Error in TestLog: the disk is full");
        const QString failure = QStringLiteral("Error in GetPutPressReg:Division by zero");
        const float fullScale = gConst[9];
        bool planted = false;
        modDasCalls::SetReadSetProcessor([&planted, &kept] {
            if (!std::exchange(planted, true)) {
                MsgBoxAfterTick(kept, Vb::vbOKOnly);
                gConst[9] = 0;
            }
            modUtils::ProcessReadSet(gReadSet);
        });
        struct AtWindow {
            QString text;
            bool stageOn;
            double drive;
        };
        std::vector<AtWindow> shown;
        this->prompt_.onPrompt = [this, &shown, fullScale](const SeenPrompt& p) {
            shown.push_back({p.text, this->StageOn(), this->HeaterDrive()});
            // Nothing of the failure lasts: the ordered end meets it no more.
            gConst[9] = fullScale;
        };
        this->prompt_.ExpectMsgBox(kept);
        if (c.requestUnderTheKeptWindow) {
            // The system ends the program while the kept window waits.
            modUtils::EndSessionOnSignals();
            this->prompt_.whileWaiting = [&kept](const SeenPrompt& p) {
                if (p.text != kept) return;
                ASSERT_EQ(raise(SIGTERM), 0);
                EndSignals::HandlePending();
            };
        } else {
            this->prompt_.ExpectMsgBox(failure);
        }
        testing::internal::CaptureStderr();
        bool ended = false;
        try {
            this->RunUntilDone([] { return false; }, 5);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        const QString stderrText = QString::fromStdString(testing::internal::GetCapturedStderr());
        ASSERT_TRUE(planted);
        ASSERT_TRUE(ended) << "the failure did not end the program";
        EXPECT_TRUE(this->prompt_.AllAnswered());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].text, kept) << "the kept window is not the first shown";
        for (const AtWindow& w : shown) {
            EXPECT_FALSE(w.stageOn) << "the power stage is on under \"" << w.text.toStdString() << "\"";
            EXPECT_LT(std::fabs(w.drive), 0.001)
                << "the heater is driven under \"" << w.text.toStdString() << "\"";
        }
        EXPECT_EQ(this->end_.lastCode, 1);
        EXPECT_EQ(this->end_.lastReason.toStdString(), failure.toStdString());
        EXPECT_TRUE(stderrText.contains(failure)) << "not on stderr: " << stderrText.toStdString();
    }
};

// A batch whose step change meets a failure that ends the program as the next step resumes, in
// what the step change holds back: the operator reads it before the program ends. The board
// refusing the heater drive as the step resumes (the older program cannot run past it; Orvalis_MC
// ends the batch and tells it as the batch's end), and the pressure regulator's scale lost
// (gConst(9), its full scale, 0) as the step change sets the next step's pressure.
//
// The road class also provides RefuseTheDrive() (the board refuses every write of the heater
// drive from then on), kDriveRefused (the start of its message) and kDriveRefusalEndsTheProgram.
struct ResumeCase {
    const char* name;
    bool regulator;  // else the drive
};
inline void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }
inline std::string ResumeCaseName(const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; }

inline const ResumeCase kResumeCases[] = {
    {"DriveRefused", false},
    {"RegulatorScaleLost", true},
};

template <class Road>
class ResumeEndsTest : public Road, public testing::WithParamInterface<ResumeCase> {
  protected:
    void TearDown() override {
        SetTestDataServices(program_);
        Road::TearDown();
    }

    void CheckItsMessageShowsBeforeTheEnd() {
        const ResumeCase& c = this->GetParam();
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->ChoosePressure(30);
        UseBatch(0, "50");
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->UseKind(Kind::PressureBatch);
        if (this->HasFatalFailure()) return;

        int saves = 0;
        program_ = &testDataSvc();
        WatchedSaves watched(*program_, [this, &c, &saves] {
            if (saves++ != 0) return;
            if (c.regulator)
                gConst[9] = 0;
            else
                this->RefuseTheDrive();
        });
        SetTestDataServices(&watched);
        const bool ends = c.regulator || Road::kDriveRefusalEndsTheProgram;
        const QString message =
            c.regulator ? QStringLiteral("Error in GetPutPressReg:") : Road::kDriveRefused;
        this->RunUntilDone([] { return gTestState != -2; }, 60);
        ASSERT_NE(gTestState, -2) << "the test never started";
        this->prompt_.ExpectMsgBox(message);
        bool ended = false;
        try {
            this->RunUntilDone([&saves] { return saves > 0 && gTestState == -2; }, 5 * 3600);
            this->RunUntilDone([] { return false; }, 5);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        ASSERT_EQ(saves, 1) << "the first step never finished";
        EXPECT_EQ(ended, ends);
        EXPECT_FALSE(this->StageOn());
        EXPECT_LT(std::fabs(this->HeaterDrive()), 0.001);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << message.toStdString() << " was never shown";
    }

    TestDataServices* program_ = nullptr;
};

}  // namespace EndOfTest
