// The session end writes the parameter file and rolls its backup: never from a file that
// was read damaged, which would leave the instrument without its only good copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "core/settings_file.h"
#include "core/sysparam_backups.h"
#include "core/system_file.h"
#include "platform/end_signals.h"
#include "platform/profile.h"
#include "sequencer/heater_power.h"
#include "sequencer/termination.h"
#include "tests/sequencer/heater_rig.h"
#include "tests/support/failing_renames.h"
#include "tests/support/file_size_limit.h"
#include "ui/termination_dialog.h"

namespace {

QByteArray Stock() { return ReadBytes(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"); }
// The backup of an earlier session: not what any of the files below would write.
QByteArray EarlierBackup() { return Stock().replace("SampleTemp=50", "SampleTemp=60"); }

class SessionEndFiles : public HeaterRig {
  protected:
    void SetUp() override {
        HeaterRig::SetUp();
        gbFullOperation = true;
        WriteBytes(Backup(), EarlierBackup());
    }
    QString Main() const { return gsCommonDataPath + "VEVUravized.dat"; }
    QString Backup() const { return gsCommonDataPath + "VEVUravized1001.bak"; }
    void EndSession() {
        EXPECT_THROW(modUtils::TerminateSession(), ProgramEnded);
        EXPECT_EQ(window.log().Count("EndOrvalis"), 1);
    }
};

struct Damage {
    const char* name;
    const char* from;  // the stock file's text replaced ("" for the whole file)
    const char* to;    // by this (with from "", the stock file is cut before it)
    const char* told;  // the keys named, "" when the read ends the program
};

// Each damage as the file can suffer it: cut short by a full disk, edited by hand, or
// emptied; each read, then followed by a session end.
const Damage kDamages[] = {
    {"cut after [LDTdata]", "", "\r\nLDTpts=", "LDTpts"},
    {"cut inside [ScaleData]", "", "Scale4=",
     "Scale4, Scale5, Scale6, Scale7, Scale8, Scale9, Scale10, Scale11, Scale12, Scale13, Scale14, Scale15, "
     "LDTpts"},
    {"NaN", "Scale3=40.00000000000", "Scale3=NaN", "Scale3"},
    {"infinite", "ChillerMax=35", "ChillerMax=inf", "ChillerMax"},
    {"text in a number", "LDTpts=5", "LDTpts=five", "LDTpts"},
    {"text after a number", "LDT12=0.05", "LDT12=0.05mm", "LDT12"},
    {"decimal comma", "Scale12=0.05000000000", "Scale12=0,05000000000", "Scale12"},
    {"no password key", "Password=\r\n", "", "Password"},
    {"empty", "", "[SysParams]", ""},
    {"NaN model", "TesterModel=9121", "TesterModel=NaN", ""},
};

class DamagedParameterFile : public SessionEndFiles, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedParameterFile, IsUsedButNeverReplacesTheBackup) {
    const Damage& d = GetParam();
    QByteArray file = Stock();
    if (*d.from)
        file.replace(d.from, d.to);
    else
        file.truncate(file.indexOf(d.to));
    WriteBytes(Main(), file);
    Profile::ClearCache();
    if (*d.told) {
        operatorPrompt.ExpectMsgBox("The system parameter file " + Main() +
                                    " has missing or unreadable values, read as 0: " + d.told +
                                    ". The parameter backup is not replaced from them.");
        EXPECT_TRUE(modFileUtils::ReadWriteSysFile(true));
    } else {
        operatorPrompt.ExpectMsgBox("Unknown tester model number stored in Sysparam.dat");
        EXPECT_THROW(modFileUtils::ReadWriteSysFile(true), ProgramEnded);
    }
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    // Tables half-read hold manual chiller control: the operator is asked to switch it off.
    if (!*d.told) operatorPrompt.ExpectForm("frmChillerOnOff");

    EndSession();
    EXPECT_TRUE(operatorPrompt.AllAnswered()) << "said once";
    EXPECT_TRUE(ReadBytes(Backup()) == EarlierBackup()) << "the backup is unchanged";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedParameterFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QRegularExpression("[^A-Za-z0-9]"));
                             return name.toStdString();
                         });

TEST_F(SessionEndFiles, AWholeFileRollsTheBackup) {
    WriteBytes(Main(), QByteArray(Stock()).replace("SampleTemp=50", "SampleTemp=70"));
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    EndSession();
    EXPECT_TRUE(ReadBytes(Backup()).contains("SampleTemp=70\r\n"));
}

// stderr taken through a pipe, which a file-size limit does not cut as it would a file.
class StderrThroughAPipe {
  public:
    StderrThroughAPipe() {
        std::fflush(stderr);
        if (pipe(fds_) != 0) return;
        saved_ = dup(2);
        dup2(fds_[1], 2);
        close(fds_[1]);
    }
    std::string Take() {
        std::fflush(stderr);
        if (saved_ < 0) return {};
        dup2(saved_, 2);  // the pipe's last writer closed: the read below ends
        close(saved_);
        saved_ = -1;
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        close(fds_[0]);
        return text;
    }
    ~StderrThroughAPipe() { Take(); }

  private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};

// The close box's Yes, or a request from outside, with the disk full: neither the settings nor
// the parameter file can be saved. The end says so, to the operator where there is one and on
// stderr, and ends with status 1 and every failure in its reason, also when a request from
// outside comes while the operator reads of it; the old files stay whole.
enum class FullDiskEnd { CloseBox, Signal, SignalWhileTheMessageWaits };

class FullDiskAtTheEnd : public SessionEndFiles, public ::testing::WithParamInterface<FullDiskEnd> {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        SessionEndFiles::TearDown();
    }
};

TEST_P(FullDiskAtTheEnd, EndsAsTheFailureAndKeepsTheOldFilesWhole) {
    const FullDiskEnd road = GetParam();
    WriteBytes(Main(), Stock());
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    modIO::ReadWriteOrvalisIni(false);
    const QString ini = modIO::SettingsFilePath();
    const QByteArray oldIni = ReadBytes(ini), oldMain = ReadBytes(Main()), oldBackup = ReadBytes(Backup());
    ASSERT_FALSE(oldIni.isEmpty());
    // Changed in the session.
    gLastTip += 1;
    SysParams[kSp_SampleTemp] = 70.0;

    const QString iniFailure = "Could not save " + ini + " (File too large)";
    const QString mainFailure = "Could not save " + Main() + " (File too large)";
    const QString backupFailure = "Could not save " + Backup() + " (File too large)";
    std::signal(SIGTERM, SIG_DFL);
    modUtils::EndSessionOnSignals();
    if (road == FullDiskEnd::CloseBox) {
        operatorPrompt.ExpectMsgBox(iniFailure).ExpectMsgBox(mainFailure).ExpectMsgBox(backupFailure);
    } else if (road == FullDiskEnd::SignalWhileTheMessageWaits) {
        operatorPrompt.ExpectMsgBox(iniFailure);
        operatorPrompt.whileWaiting = [](const SeenPrompt&) {
            ASSERT_EQ(raise(SIGTERM), 0);
            EndSignals::HandlePending();
        };
    }
    gsLogPath.clear();  // nor is the test log written
    StderrThroughAPipe captured;
    try {
        const FileSizeLimit full(rlim_t(oldIni.size() / 2));
        if (road == FullDiskEnd::Signal) {
            ASSERT_EQ(raise(SIGTERM), 0);
            EndSignals::HandlePending();
        } else {
            gbExitRequest = true;
            TerminationDialog::Yes();
        }
    } catch (const ProgramEnded&) {
    }
    const std::string stderrText = captured.Take();
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastCode, 1);
    // The reason names every file that could not be saved, on one line.
    const QString reason = iniFailure + "; c" + mainFailure.mid(1) + "; c" + backupFailure.mid(1);
    EXPECT_EQ(end_.lastReason.toStdString(), reason.toStdString());
    EXPECT_THAT(stderrText, testing::HasSubstr(reason.toStdString() + "\n"));
    if (road != FullDiskEnd::CloseBox) {
        // Nobody to tell: each failure on stderr.
        EXPECT_THAT(stderrText, testing::HasSubstr(mainFailure.toStdString()));
        EXPECT_THAT(stderrText, testing::HasSubstr(backupFailure.toStdString()));
    }
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    EXPECT_TRUE(ReadBytes(ini) == oldIni) << "the settings file is whole";
    EXPECT_TRUE(ReadBytes(Main()) == oldMain) << "the parameter file is whole";
    EXPECT_TRUE(ReadBytes(Backup()) == oldBackup) << "the backup is whole";
}

// Each file of the end that the disk refuses on its own (the other written), the parameter file's
// backup as much as the file: the end is the failure, with status 1 and that file as its reason,
// never a clean end that left the instrument's only good copy behind.
class RefusedFileAtTheEnd : public SessionEndFiles, public ::testing::WithParamInterface<bool> {
  protected:
    QString File() const { return GetParam() ? Backup() : Main(); }
};

TEST_P(RefusedFileAtTheEnd, EndsAsTheFailure) {
    WriteBytes(Main(), Stock());
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    const QByteArray old = ReadBytes(File());
    SysParams[kSp_SampleTemp] = 70.0;
    const QString failure = "Could not save " + File();
    operatorPrompt.ExpectMsgBox(failure);
    RenameFaults faults;
    faults.FailOnto(QFileInfo(File()).fileName().toStdString(), ENOSPC);
    try {
        gbExitRequest = true;
        TerminationDialog::Yes();
    } catch (const ProgramEnded&) {
    }
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastCode, 1) << "ended as if all was saved";
    EXPECT_TRUE(end_.lastReason.contains(failure)) << end_.lastReason.toStdString();
    EXPECT_TRUE(ReadBytes(File()) == old) << "the old file is whole";
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileAtTheEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TheBackup" : "TheParameterFile"; });

std::string FullDiskEndName(const ::testing::TestParamInfo<FullDiskEnd>& info) {
    const char* names[] = {"CloseBoxsYes", "Sigterm", "SigtermWhileTheMessageWaits"};
    return names[int(info.param)];
}
INSTANTIATE_TEST_SUITE_P(Ends, FullDiskAtTheEnd,
                         ::testing::Values(FullDiskEnd::CloseBox, FullDiskEnd::Signal,
                                           FullDiskEnd::SignalWhileTheMessageWaits),
                         FullDiskEndName);

}  // namespace
