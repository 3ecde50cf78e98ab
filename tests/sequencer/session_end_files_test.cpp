// The session end writes the parameter file and rolls its backup: never from a file that
// was read damaged, which would leave the instrument without its only good copy.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "core/sysparam_backups.h"
#include "core/system_file.h"
#include "platform/profile.h"
#include "sequencer/heater_power.h"
#include "sequencer/termination.h"
#include "tests/sequencer/heater_rig.h"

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

}  // namespace
