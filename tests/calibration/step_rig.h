#pragma once
// The calibration steps on the simulated instrument, tick by tick on the virtual clock:
// the stock calibration, the instrument's sensors off it by the errors a test puts in,
// the program's calibration installed, a scripted operator and a recording main window.
#include <QDir>
#include <functional>

#include "calibration/calibration_steps.h"
#include "calibration/calibrator_test.h"
#include "calibration/gauge_zeroing.h"
#include "calibration/nonlinear_gauge.h"
#include "core/calibration_services.h"
#include "core/folders.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/prompt.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/thickness_adjustment.h"
#include "sim/instrument.h"
#include "tests/sequencer/sequencer_test_env.h"

class CalibrationStepRig : public SequencerTest {
  protected:
    void SetUp() override {
        SequencerTest::SetUp();
        frmPeripherals::ReleaseControls();
        gbFullOperation = true;
        modFileUtils::SetFolderPaths();
        QDir().mkpath(gsCommonDataPath);
        InstallSequencer([] { return true; });
        InstallCalibration();
        // As the program's ready state: the zeroing's progress window closes.
        modTcCal::SetReadyStateEntry([this] {
            ++readyStates_;
            calibrationSvc().UnloadGaugeNullWait();
            gbCalib = false;
            modDasCalls::StartADReads();
        });
    }
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::SetReadSetProcessor(nullptr);
        modTcCal::SetReadyStateEntry(nullptr);
        SetCalibrationServices(&calibration_);
        frmPeripherals::ReleaseControls();
    }

    // One second: a tick when acquisition runs.
    void Tick() {
        const qint64 start = boards_.clock.MonotonicMs();
        if (TheAcquisitionTimer().Enabled()) TheAcquisitionTimer().Tick();
        RunPostedCalls();
        const qint64 spent = boards_.clock.MonotonicMs() - start;
        if (spent < 1000) boards_.clock.Advance(1000 - spent);
    }
    int TickUntil(const std::function<bool()>& done, int maxTicks = 3600) {
        int ticks = 0;
        while (!done() && ticks < maxTicks) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    // The head without a sample, at rest at room temperature, with a nonlinear gauge table:
    // ready for a gauge zeroing that offers no table at its end.
    void HeadAtRestForZeroing() {
        Sim::SampleSpec contact;
        contact.thickness = 0;
        contact.resistance = 0;
        Sim::TheInstrument().SetSample(contact);
        Sim::TheInstrument().SetCoolantTemp(22);
        boards_.clock.Advance(3600 * 1000);
        SysParams[kSp_LDTpts] = 4.0;
    }
    static void SetErrors(const std::function<void(Sim::SensorErrors&)>& change) {
        Sim::SensorErrors e = Sim::TheInstrument().config().errors;
        change(e);
        Sim::TheInstrument().SetErrors(e);
    }

    int readyStates_ = 0;
};
