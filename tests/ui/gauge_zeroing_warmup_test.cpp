// The gauge zeroing's warm-up and the nonlinear table it may offer at its end, on the simulated
// instrument with the program's own windows, owned by the main window that start-up leaves
// disabled while it zeroes: the operator's clicks, keys and close box come through the window
// system between the ticks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <utility>

#include "instrument/pressure/contact_pressure.h"
#include "tests/calibration/step_rig.h"
#include "tests/support/click_sent_by_code.h"
#include "tests/support/gauge_zeroing_windows.h"
#include "tests/support/window_input.h"

namespace {

class GaugeZeroingWarmup : public GaugeZeroingWindows<CalibrationStepRig> {
  protected:
    void SetUp() override {
        CalibrationStepRig::SetUp();
        HeadAtRestForZeroing();
        ShowTheWindows();
    }

    // Start-up's choice of zeroing and the first tick, which shows the warm-up.
    void BeginZeroing() {
        gbCalib = true;
        gCalibState = 3;
        modUtils::SetThickTempAdj(true);
        modTcCal::GaugeCalib(true);
        modDasCalls::StartADReads();
        Tick();
        WindowInput::Deliver();
    }
    // A tick, then the event loop between it and the next.
    void Second() {
        Tick();
        WindowInput::Deliver();
    }
    void Run(int seconds) {
        for (int s = 0; s < seconds; ++s) Second();
    }

    // The operator answers the next message box with a click on its button through the window
    // system while the box waits; its title is kept. A box still open after a generous wait is
    // closed, which only ends a hang: the test fails.
    void ClickInNextMessageBox(QMessageBox::StandardButton button) {
        auto* look = new QTimer(&mainWindow_);
        look->start(10);
        QObject::connect(look, &QTimer::timeout, [this, look, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            look->stop();
            boxTitle_ = box->windowTitle();
            WindowInput::Click(*box->button(button));
            QTimer::singleShot(60000, box, [box] {
                ADD_FAILURE() << "the message box took no click";
                box->done(QMessageBox::Cancel);
            });
        });
    }

    QString boxTitle_;
};

// What the operator gives the warm-up window, and whether it starts the zeroing.
struct Answer {
    const char* what;
    std::function<void(frmGaugeNullStart&)> give;
    bool starts;
};

TEST_F(GaugeZeroingWarmup, TheOperatorsAnswerActsAtTheNextTick) {
    const Answer answers[] = {
        {"Start Now clicked", [](frmGaugeNullStart& f) { WindowInput::Click(*f.SonicClickStartNowBtn); },
         true},
        {"Cancel clicked", [](frmGaugeNullStart& f) { WindowInput::Click(*f.SonicClickCancelBtn); }, false},
        {"the close box", [](frmGaugeNullStart& f) { WindowInput::CloseBox(f); }, false},
        {"Esc pressed", [](frmGaugeNullStart& f) { WindowInput::Key(f, Qt::Key_Escape); }, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        readyStates_ = 0;
        BeginZeroing();
        frmGaugeNullStart* warmup = Showing<frmGaugeNullStart>();
        ASSERT_NE(warmup, nullptr);
        EXPECT_EQ(warmup->lblTimeLeft->text(), "Warm-up Left: 15:00");
        Second();
        ASSERT_EQ(Showing<frmGaugeNullStart>(), warmup) << "the warm-up counts across the ticks";
        WindowInput::Activate(*warmup);
        WindowInput::Deliver();
        a.give(*warmup);
        WindowInput::Deliver();
        EXPECT_EQ(Showing<frmGaugeNullStart>(), nullptr) << "the window closes as it answers";
        const auto lastCommand = RegulatorCommand();
        Second();
        if (a.starts) {
            EXPECT_NE(Showing<frmGaugeNullWait>(), nullptr) << "the zeroing runs";
            EXPECT_EQ(modTcCal::gGaugeWork.readings, 1);
            EXPECT_EQ(readyStates_, 0);
            // Its first pass commands the high pressure once phase 0's readings are taken.
            TickUntil([] { return modTcCal::gGaugeWork.phase == 1; }, 60);
            EXPECT_EQ(gPressCmd, modTcCal::GaugeHighPressure());
            // The progress window's Cancel ends it.
            frmGaugeNullWait* progress = Showing<frmGaugeNullWait>();
            ASSERT_NE(progress, nullptr);
            WindowInput::Click(*progress->SonicClickCancelBtn);
            WindowInput::Deliver();
            EXPECT_EQ(readyStates_, 1);
            EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
        } else {
            EXPECT_EQ(readyStates_, 1) << "the ready state follows at once";
            EXPECT_EQ(gCalibState, 10);
            // Nothing of the cancelled zeroing runs, the warm-up's 15 minutes past included.
            for (int s = 0; s < 1000; ++s) Tick();
            WindowInput::Deliver();
            EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
            EXPECT_EQ(RegulatorCommand(), lastCommand) << "no pressure commanded";
            EXPECT_EQ(modTcCal::gGaugeWork.readings, 0);
            EXPECT_EQ(readyStates_, 1);
        }
    }
}

TEST_F(GaugeZeroingWarmup, TheCountdownsEndStartsTheZeroing) {
    BeginZeroing();
    frmGaugeNullStart* warmup = Showing<frmGaugeNullStart>();
    ASSERT_NE(warmup, nullptr);
    for (int s = 0; s < 60; ++s) Second();
    EXPECT_EQ(warmup->lblTimeLeft->text(), "Warm-up Left: 14:00");
    for (int s = 60; s < 899; ++s) Second();
    EXPECT_EQ(warmup->lblTimeLeft->text(), "Warm-up Left: :01");
    EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
    Second();
    EXPECT_EQ(Showing<frmGaugeNullStart>(), nullptr);
    EXPECT_NE(Showing<frmGaugeNullWait>(), nullptr);
    EXPECT_EQ(modTcCal::gGaugeWork.readings, 1);
    EXPECT_EQ(readyStates_, 0);
}

// Start Now clicked by code past the window system is no answer the stamp can vouch for: the
// countdown runs on, its window shown again, and nothing of the zeroing starts.
TEST_F(GaugeZeroingWarmup, AStartNowSentByCodeAnswersNothing) {
    BeginZeroing();
    Second();
    ClickSentByCode(*Showing<frmGaugeNullStart>()->SonicClickStartNowBtn);
    WindowInput::Deliver();
    Second();
    EXPECT_NE(Showing<frmGaugeNullStart>(), nullptr) << "the countdown's window did not come back";
    EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr) << "the zeroing started";
    EXPECT_EQ(modTcCal::gGaugeWork.readings, 0);
    EXPECT_TRUE(modTcCal::gGaugeWork.firstTick) << "the warm-up ended";
}

using GaugeZeroingHeldCancel = WarmupHeldAnswerTest<GaugeZeroingWarmup>;

TEST_P(GaugeZeroingHeldCancel, CancelGivenAsTheCountdownEndsCancels) {
    CheckACancelGivenAsTheCountdownEndsCancels();
}

INSTANTIATE_TEST_SUITE_P(Warmup, GaugeZeroingHeldCancel,
                         testing::Values(HeldAs::Click, HeldAs::PressedInTheTickReleasedAfter,
                                         HeldAs::PressedInTheTickTakenFirstReleasedAfter),
                         [](const auto& info) { return std::string(Name(info.param)); });

using GaugeZeroingHeldStartNow = WarmupHeldAnswerTest<GaugeZeroingWarmup>;

TEST_P(GaugeZeroingHeldStartNow, StartNowGivenAsTheCountdownEndsStarts) {
    CheckAStartNowGivenAsTheCountdownEndsStarts();
}

INSTANTIATE_TEST_SUITE_P(Warmup, GaugeZeroingHeldStartNow,
                         testing::Values(HeldAs::Click, HeldAs::PressedInTheTickReleasedAfter,
                                         HeldAs::PressedInTheTickTakenFirstReleasedAfter),
                         [](const auto& info) { return std::string(Name(info.param)); });

// A question the zeroing asks inside its tick (the air supply's, with the heater off) is a modal
// box: its own event loop takes the operator's click, and Cancel ends the zeroing.
TEST_F(GaugeZeroingWarmup, AQuestionAskedInAZeroingTickTakesTheOperatorsClick) {
    Sim::Faults noAir;
    noAir.noAir = true;
    Sim::TheInstrument().SetFaults(noAir);
    BeginZeroing();
    WindowInput::Click(*Showing<frmGaugeNullStart>()->SonicClickStartNowBtn);
    WindowInput::Deliver();
    ClickInNextMessageBox(QMessageBox::Cancel);
    TickUntil([this] { return readyStates_ > 0; }, 200);
    EXPECT_EQ(boxTitle_, "Gauge Zeroing Error");
    EXPECT_EQ(readyStates_, 1);
    EXPECT_EQ(gCalibState, 10);
}

// Yes to the missing table's offer: the table opens once the tick has returned, the ticks go on
// under it with its gauge reading live as the operator puts a reference sample in, and its
// closing, however it closes, ends the zeroing in the ready state with the acquisition running.
TEST_F(GaugeZeroingWarmup, TheOfferedTableTakesTheLiveReadingAndItsClosingEndsTheZeroing) {
    struct Close {
        const char* what;
        std::function<void(frmNonLinLVDTCal&)> give;
    } const closes[] = {
        {"Finish with too few points",
         [this](frmNonLinLVDTCal& f) {
             ClickInNextMessageBox(QMessageBox::Ok);
             WindowInput::Click(*f.btnEnd);
         }},
        {"the close box", [](frmNonLinLVDTCal& f) { WindowInput::CloseBox(f); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.what);
        Sim::SampleSpec contact;
        contact.thickness = 0;
        contact.resistance = 0;
        Sim::TheInstrument().SetSample(contact);
        SysParams[kSp_LDTpts] = 0;
        readyStates_ = 0;
        BeginZeroing();
        WindowInput::Click(*Showing<frmGaugeNullStart>()->SonicClickStartNowBtn);
        WindowInput::Deliver();
        ClickInNextMessageBox(QMessageBox::Yes);
        // The operator at the table: a reference sample in, a few seconds, then the close.
        QStringList readings;
        QString offer;
        int readyWhileOpen = -1;
        auto* operatorAtTable = new QTimer(&mainWindow_);
        operatorAtTable->start(10);
        QObject::connect(operatorAtTable, &QTimer::timeout, [&, operatorAtTable] {
            auto* table = qobject_cast<frmNonLinLVDTCal*>(QApplication::activeModalWidget());
            if (!table || !table->isVisible()) return;
            operatorAtTable->stop();
            operatorAtTable->deleteLater();
            offer = boxTitle_;
            readings << table->txtGaugeReading->text();
            Sim::SampleSpec reference = contact;
            reference.thickness = 0.05;
            Sim::TheInstrument().SetSample(reference);
            for (int s = 0; s < 5; ++s) Tick();
            readings << table->txtGaugeReading->text();
            readyWhileOpen = readyStates_;
            c.give(*table);
            QTimer::singleShot(60000, table, [table] {
                ADD_FAILURE() << "the table took no close";
                table->done(QDialog::Rejected);
            });
        });
        TickUntil([this] { return readyStates_ > 0; }, 3000);
        EXPECT_EQ(offer, "Missing Non-linear Gauge Calibration");
        ASSERT_EQ(readings.size(), 2) << "the table opened";
        EXPECT_EQ(readyWhileOpen, 0) << "the zeroing waits for the table";
        EXPECT_NE(readings[0], readings[1]) << "the reading is live under the table";
        EXPECT_NEAR(readings[1].toDouble(), 0.05, 0.002);
        EXPECT_EQ(readyStates_, 1);
        EXPECT_EQ(gCalibState, 10);
        EXPECT_TRUE(TheAcquisitionTimer().Enabled());
        EXPECT_EQ(SysParamNum(kSp_LDTpts), 0) << "nothing stored";
        EXPECT_EQ(Showing<frmNonLinLVDTCal>(), nullptr);
        EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
    }
}

}  // namespace
