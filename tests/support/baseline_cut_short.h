#pragma once
// A baseline test cut short by each thing that can end it, a crash at 0, 1 and 3 saved points
// among them, checked alike in both programs' rigs on the program's own data files. A baseline
// is whole or gone: nothing stands under its name or its check file's (it writes them under
// their partial name until its last point is saved), the operator's older check file of the name
// stays, the heater is safe when the operator is told, nothing names the baseline afterwards (the
// baseline list, the remembered baseline, the settings file), and the next start removes what
// it wrote and chooses no baseline by itself.
//
// The road class (a rig) provides: prompt_, RunUntilDone(done, seconds) (lets the program run
// until done() holds between two ticks or the seconds have passed), StartABaseline(name) (the
// operator's Start of a baseline test of that name) and BaselineListed(name) (the main window's
// baseline list holds it). Each program's table adds its own board faults to CasesAlike().
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/leftover_files.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "data/baseline_file.h"
#include "data/data_file.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"
#include "sim/instrument.h"
#include "tests/support/over_temperature_faults.h"
#include "tests/support/shown_prompts.h"
#include "tests/support/test_env.h"

namespace BaselineCutShort {

inline const QString kName = QStringLiteral("Base1");
constexpr int kWhole = 6;  // the power points of the rigs' baselines

inline QString File() { return modFileUtils::BaselineFolder() + "/" + kName + "_ZEVOD.txt"; }
inline QString CheckFile() { return modFileUtils::BaselineFolder() + "/" + kName + "_CHK.txt"; }
// Where its points go while it runs.
inline QString FileUnderWay() { return modFileUtils::BaselineUnderWay(File()); }
inline int SavedPoints() {
    const QString path = QFileInfo::exists(File()) ? File() : FileUnderWay();
    return QFileInfo::exists(path) ? int(Profile::SectionNames(path).size()) : 0;
}

// The moments a fault comes at: a point's last minute, the next save its own, with `saved`
// points saved before it; the first point saved.
inline std::function<bool()> PointEnding(int saved) {
    return [saved] { return gTestState == 3 && gElapsedSec > 9 * 60 - 40 && SavedPoints() == saved; };
}
inline bool FirstPointSaved() { return SavedPoints() >= 1; }

// The test log's records of saved points.
inline QStringList SavedRecords() {
    QStringList lines;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
    return lines.filter("Data String = ");
}

// The process is gone between two ticks (a kill, a crash, a power cut): nothing of it runs after.
struct ProcessGone {};

template <class Road>
struct Case {
    const char* name;
    std::function<bool()> when;            // the fault comes at the first tick this holds
    std::function<void(Road&)> fault;      // what happens then
    std::vector<Shown> shown;              // what the operator is told, in order
    std::function<void()> heal = nullptr;  // the operator sees to it at the first window
    bool pointSaved = true;                // a point was saved before it ended
};

// The process gone once `saved` points are saved, in the last minute of the next.
template <class Road>
Case<Road> GoneAt(const char* name, int saved) {
    return {name, PointEnding(saved), [](Road&) { throw ProcessGone{}; }, {}, nullptr, saved > 0};
}
template <class Road>
void PrintTo(const Case<Road>& c, std::ostream* os) {
    *os << c.name;
}
template <class Road>
std::string CaseName(const testing::TestParamInfo<Case<Road>>& info) {
    return info.param.name;
}

// The next save fails, the file left as it was: it has grown past what a data file may be.
inline void NextSaveFails() { QFile(FileUnderWay()).resize(kMaxDataFileBytes + 1); }

template <class Road>
std::vector<Case<Road>> CasesAlike() {
    return {
        {"CoreOverItsLimit",
         FirstPointSaved,
         [](Road&) { OverTemperature::CoreReads(160); },
         {Message("Test has been aborted!", "Critical Overtemp Error!")},
         &OverTemperature::Heal},
        {"ComputedHeaterTemperatureOverItsLimit",
         FirstPointSaved,
         [](Road&) { OverTemperature::HeaterCurrentReadsHigh(); },
         {Message("Error: Computed Tj temperature exceeds maximum limit!", "Critical Overtemp Error!")},
         &OverTemperature::Heal},
        {"HiLimitTrip",
         FirstPointSaved,
         [](Road&) {
             Sim::Faults f;
             f.hiLimitTrip = true;
             Sim::TheInstrument().SetFaults(f);
         },
         {Message("Core temperature has tripped over-temperature protection limit",
                  "Hi-Limit Triggered Temperature Abort")},
         [] { Sim::TheInstrument().SetFaults({}); }},
        // The coolant side reads warm at the end of the first point: the stack check after its
        // save ends the baseline.
        {"AbnormalInternalResistances",
         PointEnding(0),
         [](Road&) {
             Sim::SensorErrors warm;
             warm.tcOffset[2] = 10;
             Sim::TheInstrument().SetErrors(warm);
         },
         {Form("frmGeneralMessage")},
         [] { Sim::TheInstrument().SetErrors({}); }},
        {"SecondPointNotSaved",
         PointEnding(1),
         [](Road&) { NextSaveFails(); },
         {Message("Error in WriteDataToFile", ""),
          Message("Data-to-file Save was Unsuccessful in Baseline Test.", "File Saving Error")}},
        // Its last point not saved: the baseline had been remembered already.
        {"LastPointNotSaved",
         PointEnding(kWhole - 1),
         [](Road&) { NextSaveFails(); },
         {Message("Error in WriteDataToFile", ""),
          Message("Data-to-file Save was Unsuccessful at Test Completion.", "File Saving Error")}},
        // The operator's Stop, answered Yes.
        {"Stopped", FirstPointSaved, [](Road&) { modUtils::AnswerStopRequest(true); }, {}},
        // Its check file cannot be written (a folder has its name): one message, at the first point.
        {"CheckFileNotWritten",
         [] { return gTestState == 3; },
         [](Road&) { QDir().mkpath(modFileUtils::BaselineUnderWay(CheckFile())); },
         {Message("Error in SaveBLCheck: it is a folder\r\nThe baseline test ended: its check file " + kName +
                      "_CHK.txt could not be written, so the baseline was not completed and is not kept.",
                  "")}},
        GoneAt<Road>("ProcessGoneBeforeAnyPoint", 0),
        GoneAt<Road>("ProcessGoneAfterOnePoint", 1),
        GoneAt<Road>("ProcessGoneAfterThreePoints", 3),
    };
}

template <class Road>
class CutShortTest : public Road, public testing::WithParamInterface<Case<Road>> {
  protected:
    void TearDown() override {
        OverTemperature::Heal();
        Sim::TheInstrument().SetFaults({});
        Sim::TheInstrument().SetErrors({});
        Road::TearDown();
    }

    void CheckTheBaselineIsGone() {
        const Case<Road>& c = this->GetParam();
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        // The operator's older check file of the name, its baseline removed.
        const QByteArray olderCheck = "At Power = 300 Watts:\r\n";
        QDir().mkpath(modFileUtils::BaselineFolder());
        WriteBytes(CheckFile(), olderCheck);
        this->StartABaseline(kName);
        if (this->HasFatalFailure()) return;

        struct AtWindow {
            QString text;
            double heaterAmps;
        };
        std::vector<AtWindow> told;
        this->prompt_.onPrompt = [&told, &c](const SeenPrompt& p) {
            if (p.kind == ExpectedPrompt::Modeless) return;
            told.push_back({p.text, Sim::TheInstrument().Now().heaterAmps});
            if (told.size() == 1 && c.heal) c.heal();
        };
        ExpectShown(this->prompt_, c.shown);
        bool met = false;
        bool ended = false;
        try {
            this->RunUntilDone(
                [this, &c, &met] {
                    if (!met && c.when()) {
                        met = true;
                        c.fault(*this);
                    }
                    return met && gTestState == -2 && this->prompt_.AllAnswered();
                },
                4 * 3600);
        } catch (const ProgramEnded&) {
            ended = true;  // the program ends after the fault, the heater safe
        } catch (const ProcessGone&) {
            ended = true;
        }
        ASSERT_TRUE(met) << "the fault never came";
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "not told";
        ASSERT_EQ(told.size(), c.shown.size());
        for (const AtWindow& w : told) EXPECT_LT(w.heaterAmps, 0.001) << w.text.toStdString();
        EXPECT_EQ(!SavedRecords().isEmpty(), c.pointSaved) << "points saved before it ended";
        if (!ended) {
            EXPECT_EQ(gTestState, -2);
        }

        EXPECT_FALSE(QFileInfo::exists(File())) << "a baseline cut short is gone";
        EXPECT_EQ(ReadBytes(CheckFile()), olderCheck) << "the older check file of its name stays";
        EXPECT_FALSE(this->BaselineListed(kName)) << "the baseline list offers it";
        EXPECT_NE(gsBaseLineFile, kName) << "the remembered baseline names it";
        EXPECT_NE(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "BaseLineFile"), kName)
            << "the settings file names it";

        // The next start: its clean-up, then the baseline list with nothing remembered.
        QDir().rmdir(modFileUtils::BaselineUnderWay(CheckFile()));
        modFileUtils::RemoveLeftoverTempFiles(gsCommonDataPath);
        const QStringList left =
            QDir(modFileUtils::BaselineFolder()).entryList({kName + "_*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{kName + "_CHK.txt"}) << "only the operator's older check file stays";
        gsBaseLineFile.clear();
        modFileUtils::RefreshBaselineComboList(true);
        EXPECT_EQ(frmMainSvc().Text(MainCtl::BaseLineCombo), "None") << "the next start chose a baseline";
    }
};

}  // namespace BaselineCutShort
