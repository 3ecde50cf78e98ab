#pragma once
// A baseline test cut short once its first power point is saved, by each thing that can end it,
// checked alike in both programs' rigs on the program's own data files. A baseline is whole or
// gone: the file it was writing is gone and its check file with it, the heater is safe when the
// operator is told, and nothing names the baseline afterwards (the baseline list, the remembered
// baseline, the settings file).
//
// The road class (a rig) provides: prompt_, RunUntilDone(done, seconds) (lets the program run
// until done() holds between two ticks or the seconds have passed), StartABaseline(name) (the
// operator's Start of a baseline test of that name) and BaselineListed(name) (the main window's
// baseline list holds it). Each program's table adds its own board faults to CasesAlike().
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/globals.h"
#include "core/settings_file.h"
#include "data/data_file.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"
#include "sim/instrument.h"
#include "tests/support/over_temperature_faults.h"
#include "tests/support/shown_prompts.h"

namespace BaselineCutShort {

inline const QString kName = QStringLiteral("Base1");
constexpr int kWhole = 6;  // the power points of the rigs' baselines

inline QString File() { return modFileUtils::BaselineFolder() + "/" + kName + "_ZEVOD.txt"; }
inline QString CheckFile() { return modFileUtils::BaselineFolder() + "/" + kName + "_CHK.txt"; }
inline int SavedPoints() { return QFileInfo::exists(File()) ? int(Profile::SectionNames(File()).size()) : 0; }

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

template <class Road>
struct Case {
    const char* name;
    std::function<bool()> when;            // the fault comes at the first tick this holds
    std::function<void(Road&)> fault;      // what happens then
    std::vector<Shown> shown;              // what the operator is told, in order
    std::function<void()> heal = nullptr;  // the operator sees to it at the first window
};
template <class Road>
void PrintTo(const Case<Road>& c, std::ostream* os) {
    *os << c.name;
}
template <class Road>
std::string CaseName(const testing::TestParamInfo<Case<Road>>& info) {
    return info.param.name;
}

// The next save fails, the file left as it was: it has grown past what a data file may be.
inline void NextSaveFails() { QFile(File()).resize(kMaxDataFileBytes + 1); }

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
        {"Stopped",
         FirstPointSaved,
         [](Road&) { modUtils::AnswerStopRequest(true, modUtils::CurrentStopOffer().version); },
         {}},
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
        }
        ASSERT_TRUE(met) << "the fault never came";
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "not told";
        ASSERT_EQ(told.size(), c.shown.size());
        for (const AtWindow& w : told) EXPECT_LT(w.heaterAmps, 0.001) << w.text.toStdString();
        EXPECT_FALSE(SavedRecords().isEmpty()) << "no point was saved before it ended";
        if (!ended) {
            EXPECT_EQ(gTestState, -2);
        }

        EXPECT_FALSE(QFileInfo::exists(File())) << "a baseline cut short is gone";
        EXPECT_FALSE(QFileInfo::exists(CheckFile())) << "and its check file with it";
        EXPECT_FALSE(this->BaselineListed(kName)) << "the baseline list offers it";
        EXPECT_NE(gsBaseLineFile, kName) << "the remembered baseline names it";
        EXPECT_NE(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "BaseLineFile"), kName)
            << "the settings file names it";
    }
};

}  // namespace BaselineCutShort
