// The Calibration tab of the program's own main window on the simulated instrument:
// the operator's clicks and entries on its widgets, and its look with a voltage
// calibration done and the current's instructions showing.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "calibration/cal_record.h"
#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "core/help.h"
#include "tests/support/window_grab.h"
#include "tests/ui/main_window_rig.h"

namespace {

class CalibrationTabPage : public MainWindowRig {
  protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        SysParams[kSp_SerialNumber] = 4711.0;
    }
    void TearDown() override {
        SetCalibrationServices(&calibration_);
        MainWindowRig::TearDown();
    }
    // The operator types into a box of the window.
    void TypeInto(MainCtl c, const QString& text) {
        auto* box = qobject_cast<QLineEdit*>(main_->Widget(c));
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->isReadOnly());
        box->clear();
        box->insert(text);
    }

    ReferenceLook look_;
};

TEST_F(CalibrationTabPage, TheOperatorCalibratesTheVoltageOnTheTab) {
    Sim::TheInstrument().SetHeaterSenseErrors({1.02, 0, 1, 0});
    main_->SSTab1->setCurrentIndex(kTabCalibration);
    ASSERT_TRUE(gbCalib);
    Tick();
    Tick();
    EXPECT_EQ(main_->Text(CalDataBox(0)), "48.96");
    // A letter is taken back as it is typed.
    TypeInto(MeterEntry(0), "48.0x");
    EXPECT_EQ(main_->Text(MeterEntry(0)), "48.0");
    TypeInto(MeterEntry(0), QString::number(Sim::TheInstrument().Now().heaterVolts, 'f', 3));
    Click(CalButton(0));
    Tick();
    EXPECT_TRUE(gCalDone[0]);
    Tick();
    Tick();
    EXPECT_EQ(main_->Text(CalDataBox(0)), "48.00");
    EXPECT_EQ(Button(CalButton(0))->text(), "DONE");
    EXPECT_FALSE(Button(CalButton(0))->isEnabled());
    Click(HowToButton(2));
    EXPECT_TRUE(main_->Text(MainCtl::txtMsg).startsWith("Current Calibration:\r\n"));
    EXPECT_TRUE(MatchesReference(*main_, QStringLiteral(FIXTURES_DIR "/windows/frmMain-Calibration.png")));
}

// Browse opens the instrument's calibration folder in the desktop's file manager; where
// none can show it, the operator is told so, as the help buttons tell of a missing browser.
TEST_F(CalibrationTabPage, BrowseTellsWhenTheCalibrationFolderCannotBeOpened) {
    main_->SSTab1->setCurrentIndex(kTabCalibration);
    ASSERT_TRUE(QDir().mkpath(modTcCal::CalFolder()));
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        QList<QUrl> asked;
        modHelp::SetUrlOpener([&](const QUrl& url) {
            asked << url;
            return opens;
        });
        if (!opens)
            prompt_.ExpectMsgBox(
                "The calibration folder could not be opened: no file manager was found to show " +
                    modTcCal::CalFolder(),
                Vb::vbOK, Vb::vbExclamation, "Calibration Data");
        Click(MainCtl::SonicClickBrowseBtn);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(modTcCal::CalFolder())});
    }
    modHelp::SetUrlOpener(nullptr);
}

}  // namespace
