// The Setup tab's logic on in-memory controls: what entering the tab shows, what
// leaving it stores in the parameter and settings files, the sample-area
// conversions and clamps, the batch entries, and the entries it refuses.
#include "ui/setup_tab.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <optional>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/forms/frmPressureRange.h"
#include "sequencer/forms/sequencer_forms.h"
#include "sequencer/safety_checks.h"
#include "sequencer/start_gate.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/end_request_under_a_fatal_window.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "ui/frmMain.h"
#include "ui/main_window_logic.h"
#include "ui/qt_prompt.h"

namespace {

class SetupTabTest : public ::testing::Test {
  protected:
    SetupTabTest() {
        modDasCalls::ResetDasState();
        QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"), SysFile());
        QFile::setPermissions(SysFile(), QFile::ReadOwner | QFile::WriteOwner);
        gbFullOperation = true;
        EXPECT_TRUE(modFileUtils::ReadWriteSysFile(true));
        modIO::ReadWriteOrvalisIni(true);
        modDasCalls::InitializeDAS();  // a new kit range commands the regulator
        gbEnglishUnits = SysParamNum(kSp_Units) == 0;
        gMinTestTemp = 15;
        // Start-up shows the stored chiller control mode.
        view.SetValue(MainCtl::ChillerControl, static_cast<int>(SysParamNum(kSp_ChillerControl)));
        SetMainWindowServices(&w);
    }
    ~SetupTabTest() override {
        SetMainWindowServices(nullptr);
        modDasCalls::ResetDasState();
    }

    QString SysFile() const { return root.file("VEVUravized.dat"); }
    QString Key(const QString& key) const { return Profile::GetString(SysFile(), "SysParams", key); }
    void Enter() { w.Procedures(kTabSetup).enter(); }
    void Leave() { EXPECT_TRUE(w.Procedures(kTabSetup).leave()); }
    SetupTab& tab() { return w.Setup(); }
    // The operator's choice of an option, tick of a box, or arrow of an up-down.
    void Choose(MainCtl group, int index) {
        view.SetValue(group, index);
        tab().OptionClick(group, index);
    }
    void Tick(MainCtl box, bool on) {
        view.SetValue(box, on ? 1 : 0);
        tab().CheckClick(box);
    }
    void Step(MainCtl upDown, int value) {
        view.SetValue(upDown, value);
        tab().UpDown_Change(upDown);
    }

    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    HeadlessControls view;
    MainWindowLogic w{view};
};

TEST_F(SetupTabTest, EditsReachTheFilesAndSurviveAReload) {
    Enter();
    EXPECT_EQ(view.Text(MainCtl::TestTemp), "50");
    EXPECT_EQ(view.Text(MainCtl::TxtPassWord), "") << "the password is never shown";
    EXPECT_EQ(view.Text(MainCtl::SetPtMax), "35");

    Choose(MainCtl::OptThicknessStored, 1);
    Choose(MainCtl::AccuracyOpt, 1);
    Choose(MainCtl::OptBatchType, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(view.Text(BatchEntry(i)), "") << "a new batch type empties the entries";
    // Entries 30, empty, 50: they close up on leaving.
    Step(BatchUpDown(0), 30);
    Step(BatchUpDown(2), 50);
    Step(MainCtl::TestTempUpDown, 60);
    Step(MainCtl::StPtDefUpDn, 20);
    Tick(MainCtl::CheckBoxCreatePDF, false);
    EXPECT_EQ(SysParamNum(kSp_PDFdataWrite), 0) << "the PDF choice takes effect at once";
    view.SetText(MainCtl::TxtPassWord, "Sesame42");
    tab().TxtPassWord_Change();
    Choose(MainCtl::ChillerControl, 0);
    Leave();

    EXPECT_EQ(Key("ThicknessData"), "1");
    EXPECT_EQ(Key("AccuracyOption"), "1");
    EXPECT_EQ(Key("BatchType"), "1");
    EXPECT_EQ(Key("Batch"), "30/50/0/0/0/0");
    EXPECT_EQ(Key("SampleTemp"), "60");
    EXPECT_EQ(Key("ChillerDefaultTemp"), "20");
    EXPECT_EQ(Key("ChillerControl"), "0");
    EXPECT_EQ(Key("PDFdataWrite"), "0");
    EXPECT_TRUE(Key("Password").startsWith("pbkdf2$")) << "only the hash is stored";
    EXPECT_EQ(view.Text(MainCtl::TxtPassWord), "");
    EXPECT_EQ(Profile::GetString(modIO::SettingsFilePath(), "General", "ChillerCOMPort"), "0");

    for (QVariant& v : SysParams) v = QVariant();
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    EXPECT_TRUE(modFileUtils::PasswordMatches("Sesame42"));
    gChillerDefaultSetPt = static_cast<short>(SysParamNum(kSp_ChillerDefaultTemp));
    Enter();
    EXPECT_EQ(view.Value(MainCtl::OptThicknessStored), 1);
    EXPECT_EQ(view.Value(MainCtl::AccuracyOpt), 1);
    EXPECT_EQ(view.Value(MainCtl::OptBatchType), 1);
    EXPECT_EQ(view.Text(BatchEntry(0)), "30");
    EXPECT_EQ(view.Text(BatchEntry(1)), "50");
    EXPECT_EQ(view.Text(BatchEntry(2)), "");
    EXPECT_EQ(view.Text(MainCtl::TestTemp), "60");
    EXPECT_EQ(view.Text(MainCtl::SetPtDefault), "20");
    EXPECT_EQ(view.Value(MainCtl::CheckBoxCreatePDF), 0);
    EXPECT_FALSE(view.Enabled(MainCtl::TestTemp)) << "a temperature batch takes its own temperatures";
}

// The empty password box says "(unchanged)" only while there is a stored password to keep.
TEST_F(SetupTabTest, ThePasswordBoxHintsUnchangedOnlyWhileAPasswordIsStored) {
    Enter();
    EXPECT_EQ(view.Hint(MainCtl::TxtPassWord), "") << "the stock file holds no password";
    view.SetText(MainCtl::TxtPassWord, "Sesame42");
    tab().TxtPassWord_Change();
    Leave();
    Enter();
    EXPECT_EQ(view.Text(MainCtl::TxtPassWord), "");
    EXPECT_EQ(view.Hint(MainCtl::TxtPassWord), "(unchanged)");
}

TEST_F(SetupTabTest, LeavingWithoutAChangeStillWritesTheFile) {
    Profile::WriteString(SysFile(), "SysParams", "AccuracyOption", "1");
    Enter();
    Leave();
    EXPECT_EQ(Key("AccuracyOption"), "0");
}

// Leaving the tab when the parameter file cannot be written can only end the program: the
// system ending it while the failure's report waits (a logout, a shutdown) ends it as the failure.
class SetupTabEndRequest : public SetupTabTest, public testing::WithParamInterface<int> {
  protected:
    ~SetupTabEndRequest() override { TextFile::SetFailRenameForTests(false); }
};

TEST_P(SetupTabEndRequest, UnderTheUnwritableFilesReportEndsAsTheFailure) {
    EndRecorder end;
    Enter();
    TextFile::SetFailRenameForTests(true);
    const QString report = QStringLiteral("Error in modFileUtils.ReadWriteSysFile: ");
    prompt.ExpectMsgBox(report);
    FatalWindow::ExpectTheEndOfTheFailure(prompt, end, GetParam(), report, report + "Could not save",
                                          [this] { w.Procedures(kTabSetup).leave(); });
}

INSTANTIATE_TEST_SUITE_P(Signals, SetupTabEndRequest, testing::ValuesIn(FatalWindow::kEndRequests),
                         FatalWindow::SignalName);

TEST_F(SetupTabTest, TheSampleAreaIsConvertedRoundedAndClamped) {
    const struct {
        bool metric;
        bool diameter;
        const char* entry;
        const char* stored;
    } cases[] = {
        {false, false, "2.0", "1.327"}, {false, false, "0.1", "0.43791"}, {false, false, "1.2", "1.2"},
        {false, true, "1.3", "1.327"},  {true, false, "8.561", "1.327"},  {true, true, "3.30", "1.326"},
        {true, false, "5", "0.775"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        SysParams[kSp_TestSampleArea] = 1.327;
        Enter();
        Choose(MainCtl::OptUnits, c.metric ? 1 : 0);
        Choose(MainCtl::AreaOrDiaOption, c.diameter ? 1 : 0);
        view.SetText(MainCtl::SampleArea, c.entry);
        tab().SampleArea_LostFocus();
        EXPECT_EQ(Vb::Str(SysParamNum(kSp_TestSampleArea)), c.stored) << "taken as the box loses the focus";
        // Typed, and the tab left at once.
        view.SetText(MainCtl::SampleArea, c.entry);
        Leave();
        EXPECT_EQ(Key("TestSampleArea"), c.stored);
    }
}

TEST_F(SetupTabTest, TheSampleAreaShowsInTheChosenUnitAndForm) {
    gPressKit = 3;
    const struct {
        bool metric;
        bool diameter;
        const char* shown;
        const char* label;
    } cases[] = {
        {false, false, "1.327", "sq. in.   (Max = 1.327 in2)"},
        {false, true, "1.30", "in      (Max Dia. = 1.30 in)"},
        {true, false, "8.561", "sq. cm   (Max = 8.561 cm2)"},
        {true, true, "3.30", "cm    (Max Dia. = 3.30 cm)"},
    };
    Enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Choose(MainCtl::OptUnits, c.metric ? 1 : 0);
        Choose(MainCtl::AreaOrDiaOption, c.diameter ? 1 : 0);
        EXPECT_EQ(view.Text(MainCtl::SampleArea), c.shown);
        EXPECT_EQ(view.Text(MainCtl::MaxSampAreaLabel), c.label);
        EXPECT_EQ(view.Text(MainCtl::KitNo), "Kit 3 Installed");
    }
}

TEST_F(SetupTabTest, PressureBatchEntriesStepFromEmptyToTheKitMinimumAndBack) {
    gPressKit = 3;  // 20 psi minimum, steps of 10
    Enter();
    ASSERT_EQ(view.Value(MainCtl::OptBatchType), 0);
    Step(BatchUpDown(3), 0);
    EXPECT_EQ(view.Text(BatchEntry(3)), "");
    Step(BatchUpDown(3), 10);
    EXPECT_EQ(view.Text(BatchEntry(3)), "20") << "stepping up from empty gives the kit's minimum";
    Step(BatchUpDown(3), 30);
    EXPECT_EQ(view.Text(BatchEntry(3)), "30");
    Step(BatchUpDown(3), 20);
    Step(BatchUpDown(3), 10);
    EXPECT_EQ(view.Text(BatchEntry(3)), "") << "stepping down from the minimum empties it";
}

// Leaving the sample-area box takes the area; only a new area gives a new pressure range,
// which empties the batch entries. Passing through the box keeps them.
TEST_F(SetupTabTest, OnlyANewSampleAreaEmptiesThePressureBatch) {
    gPressKit = 1;
    Profile::WriteString(SysFile(), "SysParams", "Batch", "20/30/0/0/0/0");
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    for (const char* area : {"1.327", "1.2"}) {
        SCOPED_TRACE(area);
        SysParams[kSp_TestSampleArea] = 1.327;
        Enter();
        ASSERT_EQ(view.Text(BatchEntry(0)), "20");
        view.SetText(MainCtl::SampleArea, area);
        tab().SampleArea_LostFocus();
        const bool kept = QString(area) == "1.327";
        EXPECT_EQ(view.Text(BatchEntry(0)), kept ? "20" : "");
        EXPECT_EQ(view.Text(BatchEntry(1)), kept ? "30" : "");
        Leave();
        EXPECT_EQ(Key("Batch"), kept ? "20/30/0/0/0/0" : "0/0/0/0/0/0");
        Profile::WriteString(SysFile(), "SysParams", "Batch", "20/30/0/0/0/0");
        ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    }
}

TEST_F(SetupTabTest, PcmTestingIsRefusedOnceUnderManualChillerControl) {
    Enter();
    Choose(MainCtl::ChillerControl, 0);
    prompt.ExpectMsgBox("PCM Testing is not allowed with Manual Chiller Control", Vb::vbOK, Vb::vbOKOnly,
                        "PCM Testing Requires Serial Mode");
    Tick(MainCtl::CheckPCMtesting, true);
    EXPECT_EQ(view.Value(MainCtl::CheckPCMtesting), 0);
    EXPECT_FALSE(view.Enabled(MainCtl::txtMeltTemp));
    EXPECT_TRUE(prompt.AllAnswered());
    Leave();
    EXPECT_FALSE(gbPCMTest);
}

TEST_F(SetupTabTest, SerialControlWithNoChillerFoundFallsBackToManual) {
    Enter();
    Choose(MainCtl::ChillerControl, 0);
    prompt.ExpectForm("frmChillerTest");  // it finds no chiller: gChillerType stays -1
    Choose(MainCtl::ChillerControl, 1);
    EXPECT_EQ(view.Value(MainCtl::ChillerControl), 0);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
    EXPECT_EQ(gChillerComPort, 0);
}

// The utility switches the chiller and sends it set points: while it is open it owns the
// instrument, so nothing starts; while work runs (a repeating test's wait here) it does not open,
// the control stays manual and the operator is told.
TEST_F(SetupTabTest, TheChillerTestUtilityOwnsTheInstrumentAndOpensOnlyWhileNothingRuns) {
    Enter();
    Choose(MainCtl::ChillerControl, 0);
    std::optional<QString> refusalWhileOpen;
    prompt.ExpectForm("frmChillerTest");
    prompt.onPrompt = [&refusalWhileOpen](const SeenPrompt& p) {
        if (p.text == "frmChillerTest")
            refusalWhileOpen = modUtils::StartRefusal(modUtils::Starting::Test, modUtils::AskedBy::Program);
    };
    Choose(MainCtl::ChillerControl, 1);
    ASSERT_TRUE(refusalWhileOpen);
    EXPECT_TRUE(refusalWhileOpen->contains("the Chiller Test Utility window is open"))
        << refusalWhileOpen->toStdString();
    EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
    EXPECT_EQ(view.Value(MainCtl::ChillerControl), 0);

    gLoopCount = 2;
    gNextLoopTime = 100;
    prompt.ExpectMsgBox("The chiller test utility cannot start while a test or a calibration runs.", Vb::vbOK,
                        Vb::vbExclamation, "Not Started");
    Choose(MainCtl::ChillerControl, 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(view.Value(MainCtl::ChillerControl), 0);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
}

// Entries the tab refuses never reach the file: the value there stays.
TEST_F(SetupTabTest, RefusedEntriesLeaveTheFilesUntouched) {
    const QString password = Key("Password");
    const QString sampleTemp = Key("SampleTemp");
    Profile::WriteString(SysFile(), "SysParams", "BatchType", "1");
    Profile::WriteString(SysFile(), "SysParams", "Batch", "20/30/0/0/0/0");
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    gMinTestTemp = 25;  // the ambient sensor failed since these were stored

    prompt.ExpectMsgBox("Batch value 1: 20");
    Enter();
    EXPECT_EQ(view.Text(BatchEntry(0)), "") << "below the minimum it is not used";
    EXPECT_EQ(view.Text(BatchEntry(1)), "30");

    prompt.ExpectMsgBox("No spaces allowed in Password", Vb::vbOK, Vb::vbCritical, "0");
    view.SetText(MainCtl::TxtPassWord, "ab c");
    tab().TxtPassWord_Change();
    EXPECT_EQ(view.Text(MainCtl::TxtPassWord), "");

    prompt.ExpectMsgBox("minimum test temperature of 25");
    Step(MainCtl::TestTempUpDown, 20);
    EXPECT_EQ(view.Text(MainCtl::TestTemp), "");
    Leave();

    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Key("Password"), password);
    EXPECT_EQ(Key("SampleTemp"), sampleTemp);
    EXPECT_EQ(Key("Batch"), "20/30/0/0/0/0");
}

// Every chiller limit the tab's up-downs offer, from the lowest to the highest they step
// to, is stored on leaving the tab as one a Start accepts.
TEST_F(SetupTabTest, EveryChillerLimitOfferedIsAcceptedAtStart) {
    Enter();
    for (MainCtl upDown : {MainCtl::SetPtMinUpDn, MainCtl::SetPtMaxUpDn}) {
        const int lowest = view.UpDownProperty(upDown, UpDn::Min);
        const int highest = view.UpDownProperty(upDown, UpDn::Max);
        ASSERT_LT(lowest, highest);
        for (int value = lowest; value <= highest; ++value) {
            SCOPED_TRACE(testing::Message()
                         << (upDown == MainCtl::SetPtMinUpDn ? "ChillerMin " : "ChillerMax ") << value);
            Step(upDown, value);
            Leave();
            EXPECT_TRUE(modUtils::ChillerLimitsOk());
            Enter();
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

}  // namespace

namespace {

// The tab as the operator sees it at the window's default size: every frame whole,
// aligned, with its units.
TEST(SetupTabPage, LooksAsItsReference) {
    ReferenceLook look;  // before any window is built
    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"),
                root.file("VEVUravized.dat"));
    QFile::setPermissions(root.file("VEVUravized.dat"), QFile::ReadOwner | QFile::WriteOwner);
    gbFullOperation = true;
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    // As the ready state leaves it: the stored default set point applied.
    gChillerDefaultSetPt = static_cast<short>(SysParamNum(kSp_ChillerDefaultTemp));
    modDasCalls::InitializeDAS();
    gbEnglishUnits = true;
    gMinTestTemp = 15;
    frmMain window;
    MainWindowLogic& logic = window.Logic();
    SetMainWindowServices(&logic);
    window.SetValue(MainCtl::ChillerControl, 1);
    logic.Form_Load();
    logic.Frame().Form_Activate();
    logic.SetWindowEnabled(true);  // as the ready state leaves it
    logic.SetTab(kTabSetup);
    ASSERT_EQ(window.SSTab1->currentIndex(), kTabSetup);
    EXPECT_EQ(window.Text(MainCtl::SampleArea), "1.327");
    EXPECT_TRUE(window.Enabled(MainCtl::TestTemp))
        << "a pressure batch leaves the test temperature to the operator";
    // Enabled while the window was still disabled, a box must not keep the disabled text colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(window.Widget(MainCtl::TestTemp)->palette().color(group, QPalette::Text),
                  QApplication::palette().color(group, QPalette::Text));
    auto* password = qobject_cast<QLineEdit*>(window.Widget(MainCtl::TxtPassWord));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->placeholderText(), "") << "no password is stored, so none is kept unchanged";
    EXPECT_TRUE(MatchesReference(window, QStringLiteral(FIXTURES_DIR "/windows/frmMain-Setup.png")));
    SetMainWindowServices(nullptr);
}

// The kit dialog and its messages on real windows; the manual chiller's set-point
// notice of the Test tab's entry is confirmed at once.
class KitDialogOnScreen : public QtPrompt {
  public:
    QVariant ShowForm(const QString& formName, const QVariantMap& args) override {
        return formName == "frmPressureRange" ? QtPrompt::ShowForm(formName, args) : QVariant();
    }
};

// The pressure-kit dialog answered on the window: OK with the installed kit keeps the
// stored pressure batch in the window, in the parameter file and on the Test tab; a new
// kit gives a new pressure range, which empties the batch.
TEST(SetupTabPage, TheKitDialogKeepsTheBatchWhileTheKitStays) {
    struct Case {
        short kit;
        const char* shown[3];
        const char* stored;
        bool batchBox;  // the Test tab's P-Batch box
    };
    const Case cases[] = {{1, {"20", "30", "40"}, "20/30/40/0/0/0", true},
                          {3, {"", "", ""}, "0/0/0/0/0/0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kit);
        TempDataRoot root;
        SimulatedBoards boards;
        const QString file = root.file("VEVUravized.dat");
        QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        Profile::WriteString(file, "SysParams", "Batch", "20/30/40/0/0/0");
        gbFullOperation = true;
        ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
        gChillerDefaultSetPt = static_cast<short>(SysParamNum(kSp_ChillerDefaultTemp));
        modDasCalls::InitializeDAS();
        gbEnglishUnits = true;
        gMinTestTemp = 15;
        gPressKit = 1;  // 5 to 95 psi
        KitDialogOnScreen port;
        SetPromptPort(&port);
        RegisterSequencerForms();
        frmMain window;
        MainWindowLogic& logic = window.Logic();
        SetMainWindowServices(&logic);
        port.SetParent(&window);
        window.SetValue(MainCtl::ChillerControl, static_cast<int>(SysParamNum(kSp_ChillerControl)));
        logic.Form_Load();
        logic.Frame().Form_Activate();
        logic.SetWindowEnabled(true);  // as the ready state leaves it
        logic.SetTab(kTabSetup);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(window.Text(BatchEntry(i)), QString::number(20 + 10 * i));

        QString alert;
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = qobject_cast<frmPressureRange*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "the kit dialog is not showing";
            dialog->KitBtn[size_t(c.kit)]->click();
            // A new kit is announced before the dialog closes.
            QTimer::singleShot(0, &window, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                alert = box->text();
                box->accept();
            });
            dialog->SonicClickOKBtn->click();
        });
        qobject_cast<QAbstractButton*>(window.Widget(MainCtl::SonicClickRangeSelectBtn))->click();
        EXPECT_EQ(gPressKit, c.kit);
        EXPECT_EQ(alert.isEmpty(), c.kit == 1) << alert.toStdString();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(window.Text(BatchEntry(i)), c.shown[i]) << "entry " << i + 1;

        logic.SetTab(kTabTest);
        EXPECT_EQ(Profile::GetString(file, "SysParams", "Batch"), c.stored);
        EXPECT_EQ(window.Enabled(MainCtl::BatchCheck), c.batchBox);
        SetMainWindowServices(nullptr);
        SetPromptPort(nullptr);
        gPressKit = 1;
    }
}

}  // namespace
