// The start-up notices on real windows: each is registered, the password box refuses
// blanks and hands back the entry only on "Full Operation", the warnings' close box
// means no, and the help buttons open their page.
#include "core/forms/notice_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <functional>

#include "core/globals.h"
#include "core/help.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "instrument/chiller/forms/frmChillerTest.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "tests/ui/run_form.h"
#include "ui/forms/operator_notices.h"
#include "ui/operator_notices.h"
#include "ui/program_main.h"
#include "ui/qt_prompt.h"

namespace {

// Searches every QPushButton under the dialog for an exact text match, leading spaces included, so
// the help button must be asked for as " ?". On a miss it records a non-fatal failure and returns
// nullptr. Callers call click() on the result directly.
QPushButton* Button(QDialog* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Shared setup for the start-up notice tests. Each test gets its own temporary data root and its
// own scripted prompt.
class NoticeForms : public ::testing::Test {
  protected:
    // Registers the notice windows before each test so FindForm and RunWith can resolve them by
    // name. It also installs a sound player that discards every path, so a notice that plays a
    // sound stays silent.
    void SetUp() override {
        RegisterNoticeForms();
        modSound::SetSoundPlayer([](const QString&) {});
    }
    // Puts both hooks back to nullptr, so the help-opener lambda capturing a test's local list
    // does not outlive that test.
    void TearDown() override {
        modSound::SetSoundPlayer(nullptr);
        modHelp::SetUrlOpener(nullptr);
    }
    TempDataRoot root;
    // Message boxes a test expects are queued here with ExpectMsgBox before the window that raises
    // them is run.
    ScriptedPrompt prompt;
};

// Each name is one that other code asks the prompt port for. FindForm returns nullptr for a name
// with no registered window.
TEST_F(NoticeForms, EveryNoticeTheCoreShowsIsRegistered) {
    for (const char* name :
         {"frmSystemRegionalSettingsWarning", "frmSystemVideoModeWarning", "frmSystemAcrobatInstallPrompt",
          "frmSystemExcelInstallPrompt", "frmSystemWarnings", "frmEnterPassword", "frmSystemMessage",
          "frmGeneralMessage", "frmAbout", "frmSensorOptions", "frmSystemDocumentation"})
        EXPECT_NE(FindForm(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(NoticeForms, ThePasswordBoxRefusesBlanksAndHandsBackTheEntryOnlyForFullOperation) {
    // Queued first because typing a blank below raises this box; the arguments are passed exactly
    // as the window is expected to call it.
    prompt.ExpectMsgBox("No spaces allowed in Password", Vb::vbOK, Vb::vbOKOnly, "0");
    const QVariant full = RunWith("frmEnterPassword", [](QDialog* d) {
        auto* box = d->findChild<QLineEdit*>();
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->maxLength(), 15);
        // Setting text that holds a space triggers the refusal, which clears the whole entry
        // rather than just removing the blank.
        box->setText("ab c");
        EXPECT_EQ(box->text(), "") << "a blank empties the whole box";
        box->setText("Sesame42");
        Button(d, "Full Operation")->click();
    });
    // Full Operation hands back the typed entry as a QString variant.
    EXPECT_EQ(full, QVariant(QString("Sesame42")));
    EXPECT_TRUE(prompt.busy);

    // The other two ways out of the box, run through the same table so each gets its own trace.
    const struct {
        const char* what;
        std::function<void(QDialog*)> act;
    } others[] = {
        {"Limited Operation",
         [](QDialog* d) {
             // A valid entry is typed first, so an invalid result can only come from the Limited
             // Operation button and not from an empty box.
             d->findChild<QLineEdit*>()->setText("Sesame42");
             Button(d, "Limited Operation")->click();
         }},
        {"closed", [](QDialog* d) { d->reject(); }},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.what);
        // An invalid QVariant is how RunWith reports that nothing was handed back.
        EXPECT_FALSE(RunWith("frmEnterPassword", c.act).isValid());
    }
}

TEST_F(NoticeForms, TheWarningsContinueOnlyWithEveryTickAndTheirCloseBoxMeansNo) {
    // Set to true before each run, so the false result below comes from the close box and not from
    // a stale flag.
    gbWarningsStatus = true;
    EXPECT_EQ(RunWith("frmSystemWarnings", [](QDialog* d) { d->reject(); }), QVariant(false));

    // Queued for the first Continue below, which is made while one warning is still unticked.
    prompt.ExpectMsgBox("You must acknowledge all warnings before continuing!");
    const QVariant ok = RunWith("frmSystemWarnings", [](QDialog* d) {
        const QList<QCheckBox*> boxes = d->findChildren<QCheckBox*>();
        // Nine boxes: the warnings plus the "Don't show this warning again!" box, which this test
        // leaves unticked.
        ASSERT_EQ(boxes.size(), 9);
        // Ticks every warning. The opt-out box is left clear, so Continue must not require it.
        for (QCheckBox* b : boxes) b->setChecked(b->text() != "Don't show this warning again!");
        // Unticks one warning so the first Continue is refused with the queued message and the
        // window stays up.
        boxes[2]->setChecked(false);
        Button(d, "Continue")->click();
        EXPECT_TRUE(d->isVisible()) << "it stays until every warning is ticked";
        boxes[2]->setChecked(true);
        Button(d, "Continue")->click();
    });
    // With every warning ticked, Continue returns true and the status flag is left true.
    EXPECT_EQ(ok, QVariant(true));
    EXPECT_TRUE(gbWarningsStatus);
}

// The heading blinks in its own place: while it is hidden the warnings keep theirs, so a
// click meant for one box never lands on its neighbour.
TEST_F(NoticeForms, TheBlinkingHeadingNeverMovesTheWarnings) {
    // The warnings window is only run with this flag set.
    gbWarningsStatus = true;
    RunWith("frmSystemWarnings", [](QDialog* d) {
        // Rejects the dialog on every way out of the lambda, including an ASSERT failure's early
        // return, so RunWith never waits on a window left open.
        const auto close = qScopeGuard([d] { d->reject(); });
        QLabel* heading = nullptr;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == "Operational Warnings") heading = l;
        ASSERT_NE(heading, nullptr);
        const QList<QCheckBox*> boxes = d->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 9);
        // Snapshots the current geometry of every check box, in findChildren order, for comparison
        // before and after each blink.
        const auto places = [&boxes] {
            QList<QRect> out;
            for (QCheckBox* b : boxes) out << b->geometry();
            return out;
        };
        // Forces the layout to apply any pending geometry before measuring, so the baseline is not
        // taken from an unsettled layout.
        d->layout()->activate();
        const QList<QRect> before = places();
        // Two blinks of the window's own timer: hidden, then shown again.
        for (bool shown : {false, true}) {
            QElapsedTimer waited;
            waited.start();
            // Pumps events in 50 ms slices until the window's own timer gives the heading the
            // wanted visibility, for at most 60 s.
            while (heading->isVisible() != shown && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ASSERT_EQ(heading->isVisible(), shown) << "the heading blinks";
            // Re-applies the layout after the blink, so a layout that shifted on hiding would show
            // the shift before the comparison.
            d->layout()->activate();
            EXPECT_EQ(places(), before) << (shown ? "shown again" : "hidden");
        }
    });
}

TEST_F(NoticeForms, AHelpButtonOpensThePageAtItsContext) {
    // Writes a stub page under the temporary app dir and points gsHelpFile at it in the same
    // expression.
    WriteBytes(gsHelpFile = root.appDir() + "/help/Orvalis.html", "<html></html>");
    QList<QUrl> opened;
    // Records each URL instead of opening it, and reports success to the help module by returning
    // true.
    modHelp::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    RunWith("frmSystemVideoModeWarning", [](QDialog* d) {
        // The help button is pressed before OK, because OK closes the window.
        Button(d, " ?")->click();
        Button(d, "OK")->click();
    });
    ASSERT_EQ(opened.size(), 1);
    // The page is opened at a fragment built from the window's help context, and the same context
    // is left in gHelpContext.
    EXPECT_EQ(opened[0].fragment(), "context-310");
    EXPECT_EQ(gHelpContext, 310);
}

TEST_F(NoticeForms, TheWarmUpNoticeShowsBesideTheStartUpAndClosesByName) {
    // Goes through the real prompt port rather than RunWith, because the notice must be modeless
    // and stay up after the call returns.
    QtPrompt port;
    port.ShowModeless("frmSystemMessage",
                      {{"message", "Please allow the Conduvant to warm-up for 15 minutes prior to use!"},
                       {"caption", "Initial Warm-up Warning"},
                       {"timerMs", 20000}});
    QPointer<QWidget> notice;
    // ShowModeless hands nothing back here, so the window is found among the visible top-level
    // widgets by its caption.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Initial Warm-up Warning") notice = w;
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isModal());
    // The sentence reads at a glance: one line across a window wide enough for it.
    auto* sentence = notice->findChild<QLabel*>();
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->text(), "Please allow the Conduvant to warm-up for 15 minutes prior to use!");
    // A label shorter than two line spacings holds the sentence on a single line.
    EXPECT_LT(sentence->height(), 2 * sentence->fontMetrics().lineSpacing());
    // Pixel comparison of the whole notice with the stored reference picture.
    EXPECT_TRUE(MatchesReference(*notice, QStringLiteral(FIXTURES_DIR "/windows/frmSystemMessage.png")));
    // Closing by form name is how callers dismiss it, since they hold no pointer to it.
    port.CloseForm("frmSystemMessage");
    // Runs pending deleteLater deletions. The QPointer becomes null if the window was deleted, so
    // either deleted or merely hidden passes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!notice || !notice->isVisible());
}

}  // namespace

namespace {

// The manual chiller prompts tell a cancelled step from a done one through gbUserAbort.
TEST(ManualChillerPrompts, AnsweringThemClearsTheAbortFlag) {
    // The chiller prompts live in their own registry, so they are registered here because this
    // test has no fixture.
    RegisterChillerForms();
    for (const char* name : {"frmChillerSetPt", "frmChillerOnOff"}) {
        SCOPED_TRACE(name);
        // Set before each run, so a false value afterwards can only come from answering the prompt
        // with OK.
        gbUserAbort = true;
        // Both windows get the same argument map; each reads the key it needs.
        RunWith(name, [](QDialog* d) { Button(d, "OK")->click(); }, {{"SetPt", 18}, {"OnOffStatus", true}});
        EXPECT_FALSE(gbUserAbort);
    }
}

}  // namespace

namespace {

// What a notice window shows, in reading order: its labels (a frame's caption with
// the frame's text), check boxes and buttons.
struct Look {
    // Window title as returned by windowTitle().
    QString caption;
    // Labels, group box titles and check box texts, in the order findChildren returns the widgets.
    QStringList texts;
    QStringList buttons;  // the help button " ?" among them
};

// Sorts each descendant widget by type. A QCheckBox is not a QPushButton, so each widget lands in
// one list at most. The order of the lists is findChildren order, which the expected tables below
// rely on.
Look LookOf(QDialog* d) {
    Look look{d->windowTitle(), {}, {}};
    for (QWidget* w : d->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) look.texts << l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) look.texts << g->title();
        if (auto* c = qobject_cast<QCheckBox*>(w)) look.texts << c->text();
        if (auto* b = qobject_cast<QPushButton*>(w)) look.buttons << b->text();
    }
    return look;
}

// Like NoticeForms, but with the operator notices registered as well, and with a sound player that
// counts plays of the attention sound.
class OperatorNotices : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterNoticeForms();
        RegisterOperatorNotices();
        // Only paths ending in attention.wav are counted; every other sound is ignored.
        modSound::SetSoundPlayer([this](const QString& path) {
            if (path.endsWith("attention.wav")) ++attentionPlays;
        });
        // Creates a stub attention.wav in the app's Sounds folder, so the notice finds a file at
        // the path it plays.
        QDir().mkpath(root.appDir() + "/Sounds");
        WriteBytes(root.appDir() + "/Sounds/attention.wav", "RIFF");
    }
    void TearDown() override { modSound::SetSoundPlayer(nullptr); }
    // Read by the sound test while the window's timer keeps playing.
    int attentionPlays = 0;
    TempDataRoot root;
    ScriptedPrompt prompt;
};

TEST_F(OperatorNotices, EachShowsItsCaptionTextsAndButtons) {
    // Passed in with CRLF line breaks. The expected label text further down shows the same text
    // with LF breaks.
    const QString air =
        "Cannot achieve regulated pressure of 42 psi\r\nMeasured regulator output pressure is 12 psi";
    // These two settings pick the coolant text expected below: the one ending "(Without Flow
    // Sensor and Manual Chiller)".
    SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    SysParams[kSp_ChillerControl] = 0.0;
    const struct {
        const char* name;
        QVariantMap args;
        const char* caption;
        QStringList texts;
        QStringList buttons;
    } cases[] = {
        {"frmSleeveReplace",
         {},
         "Insulating Sleeve Replacement Needed",
         {"The insulating sleeve on this tester is currently due for replacement.  The insulating quality of "
          "the "
          "sleeve degrades over time leading to increasing uncontrolled error in the test data.    It is "
          "also "
          "recommended that the coolant filter be replaced at this time.          The replacement interval "
          "(100 "
          "test-hours) is monitored by Orvalis  Replacement sleeves and filters are available from "
          "Brenmark."},
         {"The sleeve has been replaced. Reset replacement interval.", "Remind me later", " ?"}},
        {"frmSampleAreaWarning",
         {},
         "Reduced Sample Area Warning",
         {"Warning",
          "The Sample Area Selection is currently NOT set to the normal recommended diameter of 1.30 inches "
          "(3.30 "
          "cm).  Operation with this existing setting will result in data with reduced accuracy.",
          "Not Recommended", "Recommended"},
         {"Continue with existing Sample Area Setting", "Replace Sample Area Setting with Normal Value",
          " ?"}},
        {"frmLowerCollar",
         {},
         "Insulating Collar Alert",
         {"Lower the Insulating Collar on the Test Head now.", "Test will start when Continue is hit.",
          "Do not show this again in this session"},
         {"Continue"}},
        {"frmChillerManualWarning",
         {},
         "Chiller Control Error",
         {"Chiller Control Warning",
          "Manual Chiller Control is NOT recommended for best  performance.  Use Serial Chiller Control for "
          "improved accuracy and test duration. Consult section 3.4  in the Operators Manual,  \"Chiller "
          "Serial "
          "Control Installation\" for the simple step-by-step procecdure."},
         {"OK"}},
        {"frmAirPressError",
         {{"LabInfo", air}},
         "Insufficient Air-Pressure Supply Error",
         {"Compressed Air Supply is Insufficient", "The Conduvant requires at least 90 psi (600 kPA) Supply",
          "Low Output Pressure:", QString(air).replace("\r\n", "\n"),
          "Correct air pressure supply problem.  Testing has been terminated."},
         {"Continue"}},
        {"frmMoistureDetected",
         {},
         "Moisture Detection Shutdown",
         {"Warning:  Moisture Inside Conduvant",
          "Orvalis has detected moisture inside the Conduvant.  This indicates a coolant leak or "
          "condensation "
          "from the ambient air.  This tester is inoperative until this problem is resolved.  Contact "
          "Brenmark "
          "for more information."},
         {" ?", "OK"}},
        {"frmEnclosureLock",
         {},
         "Enclosure Door Error Status",
         {"Enclosure Door Knobs Are Not Latched",
          "Testing cannot proceed with the enclosure door unlatched.  Close the door and rotate both "
          "latching "
          "knobs."},
         {"OK"}},
        {"frmCoolantError",
         {},
         "Insufficient Coolant Error",
         {"Coolant Flow Problem Detected",
          "Coolant flow has stopped or insufficient\nCheck hose connections and coolant source.\n(Without "
          "Flow "
          "Sensor and Manual Chiller)"},
         {"OK"}},
        {"frmGeneralMessage",
         {{"message", "Sample thickness is out of range."}, {"title", "Macro-Test Error"}},
         "Macro-Test Error",
         {"Sample thickness is out of range."},
         {"Continue"}},
        {"frmSystemDemoModeWarning",
         {},
         "Demo Mode Alert",
         {"Conduvant USB-Link Not Detected",
          " To resolve this issue:\n1) hit OK button\n2) check PC-to-Conduvant USB cable\n3) run InstaCal to "
          "assign the USB port\n4) run Orvalis "},
         {" ?", "OK"}},
    };
    // Each window is opened and its contents captured, then closed with reject. The lists are
    // compared afterwards, in order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Look look;
        RunWith(
            c.name,
            [&look](QDialog* d) {
                look = LookOf(d);
                // None of these notices may offer a title-bar close button.
                EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "no control box";
                d->reject();
            },
            c.args);
        EXPECT_EQ(look.caption, c.caption);
        EXPECT_EQ(look.texts, c.texts);
        EXPECT_EQ(look.buttons, c.buttons);
    }
}

// Pairs a button action with the value RunWith must return for it; the same window appears once
// per outcome.
TEST_F(OperatorNotices, TheDecisionsComeBackToTheCaller) {
    const struct {
        const char* name;
        std::function<void(QDialog*)> act;
        QVariant result;
    } cases[] = {
        {"frmSleeveReplace",
         [](QDialog* d) { Button(d, "The sleeve has been replaced. Reset replacement interval.")->click(); },
         true},
        {"frmSleeveReplace", [](QDialog* d) { Button(d, "Remind me later")->click(); }, false},
        {"frmSampleAreaWarning",
         [](QDialog* d) { Button(d, "Replace Sample Area Setting with Normal Value")->click(); }, true},
        {"frmSampleAreaWarning",
         [](QDialog* d) { Button(d, "Continue with existing Sample Area Setting")->click(); }, false},
        {"frmLowerCollar",
         [](QDialog* d) {
             // Ticking "Do not show this again in this session" is what turns Continue's result
             // from false to true.
             d->findChild<QCheckBox*>()->setChecked(true);
             Button(d, "Continue")->click();
         },
         true},
        {"frmLowerCollar", [](QDialog* d) { Button(d, "Continue")->click(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunWith(c.name, c.act), c.result);
    }
}

TEST_F(OperatorNotices, TheGeneralMessageRepeatsItsSoundUntilContinue) {
    // The sound is played on a repeating timer, so the window is held open until three plays have
    // been counted.
    RunWith("frmGeneralMessage",
            [this](QDialog* d) {
                while (attentionPlays < 3) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                Button(d, "Continue")->click();
            },
            {{"message", "Abnormal internal resistances"}, {"title", "Abnormal Internal Resistances"}});
    // After Continue, pending events and posted events are drained. Any further timer play would
    // raise the count past this snapshot.
    const int played = attentionPlays;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(attentionPlays, played) << "Continue stops the sound";
}

// Each case passes the code, the sensor flag, the calibration flag and the serial flag. The
// message's last line names the sensor and chiller mode from the sensor and serial flags. With
// manual control, code 1 with a sensor adds "may avoid", and code 3 in calibration adds "will
// avoid". For example, code 3 with calibration set and no sensor gives the lower-stage text, while
// code 3 with a sensor gives the reverse-flow text. Lines here are joined with CRLF.
TEST(CoolantErrorMessage, FollowsTheCodeTheSensorAndTheChillerMode) {
    const struct {
        int code;
        bool sensor, calibration, serial;
        const char* text;
    } cases[] = {
        {0, false, false, false,
         "Coolant flow has stopped or insufficient\r\nCheck hose connections and coolant source.\r\n(Without "
         "Flow "
         "Sensor and Manual Chiller)"},
        {2, true, false, true,
         "Chiller On/Off Control Failure\r\nCoolant flow is not allowed during PCM pre-bak.eTest Chiller the "
         "serial "
         "control using chiller test utility.\r\n(Using Flow Sensor and Serial Chiller)"},
        {1, true, false, false,
         "Coolant is not flowing or is more than 2\u00B0C above the setpoint.\r\nCheck hose connections and "
         "coolant "
         "source.\r\nUsing Serial instead of Manual Chiller Control may avoid this problem.\r\n(Using Flow "
         "Sensor "
         "and Manual Chiller)"},
        {1, false, false, true,
         "Coolant is not flowing or is more than 2\u00B0C above the setpoint.\r\nCheck hose connections and "
         "coolant "
         "source.\r\n(Without Flow Sensor and Serial Chiller)"},
        {3, true, true, true,
         "Coolant flow is too low or in reverse-direction.\r\nCheck hose connections and coolant "
         "source.\r\n(Using "
         "Flow Sensor and Serial Chiller)"},
        {3, false, true, false,
         "Calibration terminated because the lower stage is too warm.\r\nCheck chiller hose connections and "
         "setpoint of 18C\r\nUsing Serial instead of Manual Chiller Control will avoid this "
         "problem.\r\n(Without "
         "Flow Sensor and Manual Chiller)"},
        {3, false, true, true,
         "Calibration terminated because the lower stage is too warm.\r\nCheck chiller hose connections and "
         "setpoint of 18C\r\n(Without Flow Sensor and Serial Chiller)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(modNotices::CoolantErrorMessage(c.code, c.sensor, c.calibration, c.serial),
                  QString(c.text));
    }
}

TEST(FormRegistry, AFormWithNoWindowIsReported) {
    QStringList reported;
    // Catches the name passed for any form with no registered window, instead of failing.
    SetUnknownFormHandler([&reported](const QString& name) { reported << name; });
    QtPrompt port;
    // Asks the real prompt port for a name that nothing registers.
    const QVariant answer = port.ShowForm("frmNoSuchWindow", {});
    // Puts back a handler that fails any later test that asks for an unregistered name.
    SetUnknownFormHandler(
        [](const QString& name) { ADD_FAILURE() << "no window registered for " << name.toStdString(); });
    // An unknown form answers with an invalid QVariant and is reported exactly once.
    EXPECT_FALSE(answer.isValid());
    EXPECT_EQ(reported, QStringList{"frmNoSuchWindow"});
}

// Every window the program's code asks the prompt port for by name has a window
// registered once the program has registered them all.
TEST(FormRegistry, EveryFormTheProgramShowsIsRegistered) {
    // Registers every window the program registers, so FindForm sees the full set.
    RegisterProgramForms();
    // Windows of parts not built yet.
    const QStringList notYetBuilt{};
    const QDir source(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/.."));
    // Captures the literal name in ShowForm("..." or ShowModeless(QStringLiteral("..."; a name
    // passed through a variable is not matched.
    const QRegularExpression call(
        QStringLiteral(R"re((?:ShowForm|ShowModeless)\(\s*(?:QStringLiteral\()?"([A-Za-z0-9_]+)")re"));
    QStringList asked;
    // Every listed source folder is scanned recursively for .cpp and .h files.
    for (const char* folder : {"platform", "core", "instrument", "sequencer", "ui", "calibration", "data",
                               "pdf", "older", "sim"}) {
        QDirIterator it(source.filePath(QString::fromLatin1(folder)), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& m : call.globalMatch(text)) asked << m.captured(1);
        }
    }
    // A name asked for in several places is checked only once.
    asked.removeDuplicates();
    // Fewer than 21 names means the source path did not lead to the sources, not that the forms
    // are all registered.
    ASSERT_GT(asked.size(), 20) << "the sources were not found";
    for (const QString& name : asked) {
        if (notYetBuilt.contains(name)) {
            EXPECT_EQ(FindForm(name), nullptr) << name.toStdString() << " is built now: take it off the list";
            continue;
        }
        EXPECT_NE(FindForm(name), nullptr) << "no window registered for " << name.toStdString();
    }
}

}  // namespace
