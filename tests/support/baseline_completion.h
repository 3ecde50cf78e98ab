#pragma once
// A baseline test run to its last point, checked alike in both programs' rigs on the program's
// own files. What is finished is kept before anything may end the program: the last point saved,
// the baseline takes its name, then its check file its own, the folder is synced, and the
// baseline is remembered and listed before any check that can end the program (the ordered end
// of a logout coming as the last point's averaging ends). The operator's older check file of
// the name stays until the new baseline has its name. A baseline whole under its name is
// remembered and told as saved, with what else failed (its check file not named, its folder not
// synced) told as what it is; one whose own rename failed is not kept, the files of its name as
// they were, and told so. A second baseline of a name after one stopped in the same session has
// a check file of its own points alone.
//
// The road class (a rig) provides what tests/support/baseline_cut_short.h asks of it: prompt_,
// RunUntilDone(done, seconds), StartABaseline(name) and BaselineListed(name). Each program's
// table adds its own cases to CasesAlike().
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "data/baseline_file.h"
#include "platform/end_signals.h"
#include "platform/partial_file_name.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"
#include "sim/instrument.h"
#include "tests/support/baseline_cut_short.h"
#include "tests/support/disk_syncs.h"
#include "tests/support/failing_renames.h"
#include "tests/support/shown_prompts.h"
#include "tests/support/test_env.h"

namespace BaselineCompletion {

using BaselineCutShort::CheckFile;
using BaselineCutShort::File;
using BaselineCutShort::kName;
using BaselineCutShort::kWhole;
using BaselineCutShort::PointEnding;

// The operator's older check file of the name, its baseline removed (a baseline test never
// starts over a baseline of its name).
inline const QByteArray kOlderCheck = "At Power = 300 Watts:\r\n";

// What became of the new baseline.
enum class Kept {
    Whole,                // under its name with its check file
    WithoutItsCheckFile,  // under its name; the older check file of the name stays
    Not,                  // nothing under its name, the older check file as it was
};

// What the disk does at the baseline's completion.
struct Disk {
    DiskSyncRecorder syncs;
    RenameFaults renames;
};

template <class Road>
struct Case {
    const char* name;
    std::function<void(Road&, Disk&)> arrange;  // before the operator's Start
    std::function<bool()> when;                 // the fault comes at the first tick this holds
    std::function<void(Road&)> fault;           // what happens then
    std::vector<Shown> shown;                   // what the operator is told, in order
    Kept kept;
};
template <class Road>
void PrintTo(const Case<Road>& c, std::ostream* os) {
    *os << c.name;
}
template <class Road>
std::string CaseName(const testing::TestParamInfo<Case<Road>>& info) {
    return info.param.name;
}

inline bool Named(const std::vector<std::string>& names, const QString& file) {
    return std::find(names.begin(), names.end(), QFileInfo(file).fileName().toStdString()) != names.end();
}
// Under this test's partial name.
inline bool UnderWay(const std::vector<std::string>& names, const QString& file) {
    return Named(names, modFileUtils::BaselineUnderWay(file));
}

// A text shown with the paths of this test's files in place of "{file}", "{check}", "{folder}".
inline QString WithPaths(QString text) {
    return text.replace("{file}", File())
        .replace("{check}", CheckFile())
        .replace("{folder}", QFileInfo(File()).absolutePath());
}

// The last point's averaging has ended: its finish comes with the next tick.
inline bool LastPointFinished() { return gTestState == 5 && BaselineCutShort::SavedPoints() == kWhole - 1; }

// The powers of the check file's blocks, in file order.
inline std::vector<int> CheckedPowers() {
    QStringList lines;
    TextFile::ReadLines(CheckFile(), lines);
    std::vector<int> powers;
    static const QRegularExpression kBlock(QStringLiteral("^At Power = (\\d+) Watts:$"));
    for (const QString& line : lines)
        if (const QRegularExpressionMatch m = kBlock.match(line); m.hasMatch())
            powers.push_back(m.captured(1).toInt());
    return powers;
}

template <class Road>
std::vector<Case<Road>> CasesAlike() {
    return {
        {"Whole", nullptr, nullptr, nullptr, {}, Kept::Whole},
        // The folder's sync after the renames fails (a failing disk): the baseline is whole under
        // its name all the same.
        {"FolderNotSynced",
         [](Road&, Disk& disk) {
             disk.syncs.FailFolderSyncsWith(EIO, [](const DiskSync& folder) {
                 return Named(folder.names, File()) && !UnderWay(folder.names, File());
             });
         },
         nullptr,
         nullptr,
         {Message("The baseline " + kName +
                      " is saved, but its folder could not be synced to disk (Input/output error: {folder}): "
                      "the names of its files may not survive a power cut.",
                  "Baseline File")},
         Kept::Whole},
        {"CheckFileNotRenamed",
         [](Road&, Disk& disk) {
             disk.renames.FailOnto(QFileInfo(CheckFile()).fileName().toStdString(), EIO);
         },
         nullptr,
         nullptr,
         {Message("The baseline " + kName +
                      " is saved, but its check file is not: Input/output error: {check}.\r\n" + kName +
                      "_CHK.txt is the check file of an older baseline.",
                  "Baseline File")},
         Kept::WithoutItsCheckFile},
        {"BaselineNotRenamed",
         [](Road&, Disk& disk) { disk.renames.FailOnto(QFileInfo(File()).fileName().toStdString(), EIO); },
         nullptr,
         nullptr,
         {Message("The new baseline " + kName +
                      " was not kept: Input/output error: {file}.\r\nThe files of that name are as they were "
                      "before this test.",
                  "Baseline File"),
          Message("Data-to-file Save was Unsuccessful at Test Completion.", "File Saving Error")},
         Kept::Not},
        // A logout's end request as the last point's averaging ends: the finished point is kept.
        {"OrderedEndAtTheLastPoint",
         nullptr,
         LastPointFinished,
         [](Road&) {
             modUtils::EndSessionOnSignals();
             ASSERT_EQ(raise(SIGTERM), 0);
             EndSignals::HandlePending();
         },
         {},
         Kept::Whole},
        // One of the name stopped after its first point's check, then the name run again.
        {"SecondOfItsNameAfterOneStopped",
         [](Road& road, Disk&) {
             road.StartABaseline(kName);
             ASSERT_TRUE(road.RunUntilDone(
                 [] { return BaselineCutShort::SavedPoints() == 1 && gTestState == 3; }, 4 * 3600));
             modUtils::AnswerStopRequest(true);
             ASSERT_TRUE(road.RunUntilDone([] { return gTestState == -2; }, 60));
             ASSERT_FALSE(QFileInfo::exists(File()));
         },
         nullptr,
         nullptr,
         {},
         Kept::Whole},
    };
}

template <class Road>
class CompletionTest : public Road, public testing::WithParamInterface<Case<Road>> {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        Road::TearDown();
    }

    void CheckWhatIsKept() {
        const Case<Road>& c = this->GetParam();
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        QDir().mkpath(modFileUtils::BaselineFolder());
        WriteBytes(CheckFile(), kOlderCheck);
        gsBaseLineFile.clear();
        Disk disk;
        if (c.arrange) c.arrange(*this, disk);
        if (this->HasFatalFailure()) return;
        ASSERT_NE(gsBaseLineFile, kName);
        this->StartABaseline(kName);
        if (this->HasFatalFailure()) return;

        ExpectShown(this->prompt_, c.shown);
        struct AtWindow {
            QString text, title;
            double heaterAmps;
        };
        std::vector<AtWindow> told;
        this->prompt_.onPrompt = [&told](const SeenPrompt& p) {
            if (p.kind != ExpectedPrompt::Modeless)
                told.push_back({p.text, p.title, Sim::TheInstrument().Now().heaterAmps});
        };
        bool met = !c.when;
        bool started = false;
        bool ended = false;
        try {
            this->RunUntilDone(
                [this, &c, &met, &started] {
                    started = started || gTestState != -2;
                    if (!met && c.when()) {
                        met = true;
                        c.fault(*this);
                    }
                    return started && gTestState == -2 && this->prompt_.AllAnswered();
                },
                4 * 3600);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(met) << "the fault never came";
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "not told";
        EXPECT_EQ(ended, bool(c.fault)) << "the program ended";
        if (!ended) {
            EXPECT_EQ(gTestState, -2);
        }
        ASSERT_EQ(told.size(), c.shown.size());
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_LT(told[i].heaterAmps, 0.001) << told[i].text.toStdString();
            if (c.shown[i].kind == ExpectedPrompt::Form) continue;
            EXPECT_EQ(told[i].text, WithPaths(c.shown[i].text));
            EXPECT_EQ(told[i].title, c.shown[i].title);
        }

        if (c.kept == Kept::Not) {
            EXPECT_FALSE(QFileInfo::exists(File())) << "a baseline not kept stands under its name";
            EXPECT_FALSE(this->BaselineListed(kName)) << "the baseline list offers it";
            EXPECT_EQ(ReadBytes(CheckFile()), kOlderCheck) << "the older check file of its name stays";
            EXPECT_NE(gsBaseLineFile, kName) << "the remembered baseline names it";
            EXPECT_NE(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "BaseLineFile"), kName)
                << "the settings file names it";
            return;
        }
        EXPECT_EQ(Profile::SectionNames(File()).size(), kWhole) << "the baseline whole under its name";
        if (c.kept == Kept::Whole) {
            const std::vector<int> powers = CheckedPowers();
            EXPECT_EQ(powers.size(), size_t(kWhole - 1)) << "a check a point but the last";
            EXPECT_TRUE(std::is_sorted(powers.rbegin(), powers.rend()) &&
                        std::adjacent_find(powers.begin(), powers.end()) == powers.end())
                << "the checks of its own points alone, from its highest power down";
        } else {
            EXPECT_EQ(ReadBytes(CheckFile()), kOlderCheck) << "the older check file of its name stays";
        }
        EXPECT_EQ(gsBaseLineFile, kName) << "the whole baseline is the one remembered";
        EXPECT_EQ(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "BaseLineFile"), kName)
            << "the settings file names it";
        EXPECT_TRUE(this->BaselineListed(kName)) << "the baseline list offers it";
        EXPECT_EQ(frmMainSvc().Text(MainCtl::BaseLineCombo), kName) << "the baseline list shows it";
        if (c.kept == Kept::Whole) CheckTheDiskKeepsIt(disk.syncs.Syncs());
    }

    // The files were synced under their partial names, that is before their renames, and their
    // folder after both, holding their names and no partial one.
    static void CheckTheDiskKeepsIt(const std::vector<DiskSync>& syncs) {
        const auto syncedUnderWay = [&syncs](const QString& file) {
            const std::string underWay =
                QFileInfo(modFileUtils::BaselineUnderWay(file)).fileName().toStdString();
            return std::any_of(syncs.begin(), syncs.end(), [&underWay](const DiskSync& s) {
                return !s.folder &&
                       QFileInfo(QString::fromStdString(s.path)).fileName().toStdString() == underWay;
            });
        };
        EXPECT_TRUE(syncedUnderWay(File())) << "the baseline not synced before its rename";
        EXPECT_TRUE(syncedUnderWay(CheckFile())) << "the check file not synced before its rename";
        const bool folderSynced = std::any_of(syncs.begin(), syncs.end(), [](const DiskSync& s) {
            return s.folder && Named(s.names, File()) && Named(s.names, CheckFile()) &&
                   !UnderWay(s.names, File()) && !UnderWay(s.names, CheckFile());
        });
        EXPECT_TRUE(folderSynced) << "the folder not synced once both have their names";
    }
};

}  // namespace BaselineCompletion
