// The older program's gauge zeroing warm-up with its real windows, its ticks raised by the
// module's buffers: Start Now, Cancel and the close box given through the window system act
// at the next tick, and a cancelled zeroing never commands the regulator; the nonlinear table
// offered at its end opens after the tick and its closing ends the zeroing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>
#include <utility>

#include "calibration/calibration_steps.h"
#include "calibration/gauge_zeroing.h"
#include "core/calibration_services.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/gauge_zeroing_windows.h"
#include "tests/support/window_input.h"

namespace {

class OlderGaugeZeroingWarmup : public GaugeZeroingWindows<OlderTestRig> {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        // As the program's ready state: the zeroing's progress window closes.
        modTcCal::SetReadyStateEntry([this] {
            ++readyStates_;
            calibrationSvc().UnloadGaugeNullWait();
            gbCalib = false;
            modDasCalls::StartADReads();
        });
        SysParams[kSp_LDTpts] = 4.0;
        RunUntil([] { return false; }, 3600);  // the head at rest at the bath's temperature
        ShowTheWindows();
    }
    void TearDown() override {
        modTcCal::SetReadyStateEntry(nullptr);
        GaugeZeroingWindows::TearDown();
    }
    // The program's ticks for a while, then its event loop between them.
    void Run(int seconds) {
        RunUntil([] { return false; }, seconds);
        RunPostedCalls();
        WindowInput::Deliver();
    }
    // Start-up's choice of zeroing; the warm-up shows.
    void BeginZeroing() {
        gbCalib = true;
        gCalibState = 3;
        modTcCal::GaugeCalib(true);
        modDasCalls::StartADReads();
        Run(3);
    }

    int readyStates_ = 0;
};

TEST_F(OlderGaugeZeroingWarmup, TheOperatorsAnswerActsAtTheNextTick) {
    struct Answer {
        const char* what;
        std::function<void(frmGaugeNullStart&)> give;
        bool starts;
    } const answers[] = {
        {"Start Now clicked", [](frmGaugeNullStart& f) { WindowInput::Click(*f.SonicClickStartNowBtn); },
         true},
        {"Cancel clicked", [](frmGaugeNullStart& f) { WindowInput::Click(*f.SonicClickCancelBtn); }, false},
        {"the close box", [](frmGaugeNullStart& f) { WindowInput::CloseBox(f); }, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        readyStates_ = 0;
        BeginZeroing();
        frmGaugeNullStart* warmup = Showing<frmGaugeNullStart>();
        ASSERT_NE(warmup, nullptr);
        // The zeroing's first check passes: the head is at one temperature.
        ASSERT_LE(std::fabs(gReadings[1][5] - gReadings[2][5]), 0.5f);
        ASSERT_LE(std::fabs(gReadings[2][5] - gReadings[3][5]), 0.5f);
        WindowInput::Activate(*warmup);
        a.give(*warmup);
        WindowInput::Deliver();
        const auto lastCommand = RegulatorCommand();
        Run(2);
        if (a.starts) {
            frmGaugeNullWait* progress = Showing<frmGaugeNullWait>();
            ASSERT_NE(progress, nullptr) << "the zeroing runs";
            EXPECT_EQ(readyStates_, 0);
            WindowInput::Click(*progress->SonicClickCancelBtn);
            WindowInput::Deliver();
            EXPECT_EQ(readyStates_, 1);
        } else {
            EXPECT_EQ(readyStates_, 1) << "the ready state follows at once";
            Run(1000);  // the warm-up's 15 minutes and more
            EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
            EXPECT_EQ(RegulatorCommand(), lastCommand) << "no pressure commanded";
            EXPECT_EQ(modTcCal::gGaugeWork.readings, 0);
            EXPECT_EQ(readyStates_, 1);
        }
        EXPECT_EQ(Showing<frmGaugeNullStart>(), nullptr);
    }
}

using OlderGaugeZeroingHeldCancel = WarmupHeldAnswerTest<OlderGaugeZeroingWarmup>;

TEST_P(OlderGaugeZeroingHeldCancel, CancelGivenAsTheCountdownEndsCancels) {
    CheckACancelGivenAsTheCountdownEndsCancels();
}

INSTANTIATE_TEST_SUITE_P(Warmup, OlderGaugeZeroingHeldCancel,
                         testing::Values(HeldAs::Click, HeldAs::PressedInTheTickReleasedAfter,
                                         HeldAs::PressedInTheTickTakenFirstReleasedAfter),
                         [](const auto& info) { return std::string(Name(info.param)); });

using OlderGaugeZeroingHeldStartNow = WarmupHeldAnswerTest<OlderGaugeZeroingWarmup>;

TEST_P(OlderGaugeZeroingHeldStartNow, StartNowGivenAsTheCountdownEndsStarts) {
    CheckAStartNowGivenAsTheCountdownEndsStarts();
}

INSTANTIATE_TEST_SUITE_P(Warmup, OlderGaugeZeroingHeldStartNow,
                         testing::Values(HeldAs::Click, HeldAs::PressedInTheTickReleasedAfter,
                                         HeldAs::PressedInTheTickTakenFirstReleasedAfter),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Yes to the missing table's offer: the table opens after the tick, the ticks go on under it
// with its reading live as a reference sample goes in, and its close box ends the zeroing in the
// ready state with the acquisition running.
TEST_F(OlderGaugeZeroingWarmup, TheOfferedTableTakesTheLiveReadingAndItsCloseBoxEndsTheZeroing) {
    SysParams[kSp_LDTpts] = 0;
    BeginZeroing();
    WindowInput::Click(*Showing<frmGaugeNullStart>()->SonicClickStartNowBtn);
    WindowInput::Deliver();
    // The operator: Yes to the offer, then at the table a reference sample in, some seconds,
    // and the close box. A window still open after a generous wait is closed, which only ends
    // a hang: the test fails.
    QString offer;
    QStringList readings;
    int readyWhileOpen = -1;
    auto* theOperator = new QTimer(&mainWindow_);
    theOperator->start(10);
    QObject::connect(theOperator, &QTimer::timeout, [&, theOperator] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible() && offer.isEmpty()) {
            offer = box->windowTitle();
            WindowInput::Click(*box->button(QMessageBox::Yes));
            return;
        }
        auto* table = qobject_cast<frmNonLinLVDTCal*>(modal);
        if (!table || !table->isVisible()) return;
        theOperator->stop();
        theOperator->deleteLater();
        readings << table->txtGaugeReading->text();
        Sim::SampleSpec reference;
        reference.thickness = 0.05;
        reference.resistance = 0;
        Sim::TheInstrument().SetSample(reference);
        RunUntil([] { return false; }, 20);
        readings << table->txtGaugeReading->text();
        readyWhileOpen = readyStates_;
        WindowInput::CloseBox(*table);
        QTimer::singleShot(60000, table, [table] {
            ADD_FAILURE() << "the table took no close";
            table->done(QDialog::Rejected);
        });
    });
    for (int s = 0; s < 300 && readyStates_ == 0; ++s) Run(10);
    EXPECT_EQ(offer, "Missing Non-linear Gauge Calibration");
    ASSERT_EQ(readings.size(), 2) << "the table opened";
    EXPECT_EQ(readyWhileOpen, 0) << "the zeroing waits for the table";
    EXPECT_GT(readings[1].toDouble() - readings[0].toDouble(), 0.03)
        << "the reading is live under the table: " << readings.join(" then ").toStdString();
    EXPECT_EQ(readyStates_, 1);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(TheDtControls().AD.Running());
    EXPECT_EQ(SysParamNum(kSp_LDTpts), 0) << "nothing stored";
    EXPECT_EQ(Showing<frmNonLinLVDTCal>(), nullptr);
}

}  // namespace
