#include "ui/program_main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <memory>

#include "calibration/calibration_steps.h"
#include "calibration/forms/calibration_forms.h"
#include "calibration/forms/calibration_step_forms.h"
#include "calibration/gauge_zeroing.h"
#include "core/forms/frmDataStorageOptions.h"
#include "core/forms/frmSysparamBackup.h"
#include "core/forms/frmSystemRuderOz.h"
#include "core/forms/notice_forms.h"
#include "core/forms/update_forms.h"
#include "core/globals.h"
#include "core/program_identity.h"
#include "core/remote_stores.h"
#include "core/utils.h"
#include "data/forms/data_forms.h"
#include "data/test_data_services.h"
#include "instrument/ambient/forms/frmPsykraTest.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/forms/frmChillerTest.h"
#include "instrument/daq/das_calls.h"
#include "instrument/daq/heater_watch.h"
#include "instrument/daq/mcc/cbw_backend.h"
#include "pdf/pdf_viewer.h"
#include "pdf/test_report.h"
#include "platform/clock.h"
#include "platform/end_signals.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/program_fonts.h"
#include "platform/signals.h"
#include "sequencer/forms/sequencer_forms.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/termination.h"
#include "sim/dt_module.h"
#include "sim/instrument.h"
#include "sim/mcc_boards.h"
#include "sim/sim_calibrators.h"
#include "sim/sim_chillers.h"
#include "sim/simulation.h"
#include "ui/forms/frmTerminateTest.h"
#include "ui/forms/operator_notices.h"
#include "ui/forms/setup_tab_page.h"
#include "ui/frmMain.h"
#include "ui/operator_input.h"
#include "ui/qt_prompt.h"
#include "ui/startup.h"

namespace {
const char* kHelp =
    "Usage: %s [options]\n"
    "Operator software of the Conduvant thermal impedance tester.\n\n"
    "Options:\n"
    "  --simulate      run on the simulated instrument instead of the real boards\n"
    "  --speed N       with --simulate: run the program's clock and the instrument N times faster,\n"
    "                  N from 1 to 60 (default: [Simulator] Speed of Simulator.ini, else 1)\n"
    "  --quit-after S  end the program after S seconds of wall time, 0 to 2147483 (demonstrations\n"
    "                  and checks); during start-up it ends at once, with status 0\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n\n"
    "Data and settings live in $ORVALIS_DATA_ROOT (default: ~/.local/share/Orvalis).\n";

// The longest wait a timer takes, in whole seconds.
constexpr double kMaxQuitAfterS = 2147483;

// The --quit-after value in milliseconds; false for one that is no number of seconds
// from 0 to kMaxQuitAfterS.
bool QuitAfterMs(const QString& text, int& ms) {
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !(seconds >= 0 && seconds <= kMaxQuitAfterS)) return false;
    ms = static_cast<int>(std::lround(seconds * 1000));
    return true;
}

// The --speed value; 0 for one that is no whole number from 1 to the simulator's fastest.
int SpeedValue(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return 0;
    const int speed = t.toInt();
    return speed >= 1 && speed <= Sim::kMaxSpeed ? speed : 0;
}
}  // namespace

std::optional<ProgramOptions> ReadProgramOptions(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    QCommandLineOption simulateOption("simulate");
    QCommandLineOption quitAfterOption("quit-after", "", "S");
    QCommandLineOption speedOption("speed", "", "N");
    parser.addOptions({simulateOption, quitAfterOption, speedOption});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    ProgramOptions o;
    o.simulate = parser.isSet(simulateOption);
    if (parser.isSet(quitAfterOption) && !QuitAfterMs(parser.value(quitAfterOption), o.quitAfterMs)) {
        error = QStringLiteral("--quit-after takes a number of seconds from 0 to %1, not \"%2\"")
                    .arg(kMaxQuitAfterS, 0, 'f', 0)
                    .arg(parser.value(quitAfterOption));
        return std::nullopt;
    }
    if (parser.isSet(speedOption)) {
        o.speed = SpeedValue(parser.value(speedOption));
        if (o.speed == 0) {
            error = QStringLiteral("--speed takes a whole number from 1 to %1, not \"%2\"")
                        .arg(Sim::kMaxSpeed)
                        .arg(parser.value(speedOption));
            return std::nullopt;
        }
        // Only the simulated instrument may run faster: a real one keeps its own time.
        if (!o.simulate) {
            error = QStringLiteral("--speed runs only the simulated instrument faster; it needs --simulate");
            return std::nullopt;
        }
    }
    return o;
}

void RegisterProgramForms() {
    RegisterForm(QStringLiteral("frmSysparamBackup"), &frmSysparamBackup::Run);
    RegisterDataStorageOptionsForm();
    RegisterSystemRuderOzForm();
    RegisterUpdateForms();
    RegisterChillerForms();
    RegisterPsykraTestForm();
    RegisterSequencerForms();
    RegisterDataForms();
    RegisterNoticeForms();
    RegisterOperatorNotices();
    RegisterBrowseDataDialog();
    RegisterTerminateTestForm();
    RegisterCalibrationForms();
    RegisterCalibrationStepForms();
}

int RunProgram(int argc, char** argv) {
    // Before any thread starts: the threads inherit the signal mask.
    Signals::TakeAtStart();
    const char* name = modControl::ProgramName();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // --help and --version need no display.
    for (const QString& arg : arguments.mid(1)) {
        if (arg == "--help" || arg == "-h") {
            std::printf(kHelp, name);
            return 0;
        }
        if (arg == "--version" || arg == "-v") {
            std::printf("%s %s\n", name, qPrintable(modControl::VersionText()));
            return 0;
        }
    }

    // The command line is read before anything starts: a bad one starts nothing.
    QString error;
    const std::optional<ProgramOptions> options = ReadProgramOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n(try --help)\n", name, qPrintable(error));
        return 2;
    }
    const bool simulate = options->simulate;

    // The time zone is read once: without TZ the C library looks the zone file up again
    // at every time conversion, several times a tick.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    WatchOperatorInput(app);
    ProgramFonts::ApplyApplicationFont();
    QApplication::setApplicationName(QString::fromLatin1(name));
    QApplication::setApplicationVersion(modControl::VersionText());

    gsVersion = modControl::VersionText();
    gsAppPath = Paths::WithSlash(Paths::AppDir());
    gsCommonDataPath = Paths::WithSlash(Paths::DataRoot());
    // Declared before the simulated chiller, whose thread reads it, so it outlives that thread.
    std::unique_ptr<ScaledClock> scaledClock;
    if (simulate) {
        // The simulated instrument from Simulator.ini, with its simulated ambient sensor
        // (PSYKRA_SIMULATE=1) in place before the sensor library is first called.
        for (const QString& problem : Sim::Start())
            std::fprintf(stderr, "Simulator.ini: %s\n", qPrintable(problem));
        // A sped-up instrument runs on a sped-up program clock, set before anything counts
        // time on it; the plant, the tick and every wait follow it.
        const int speed = options->speed > 0 ? options->speed : Sim::TheInstrument().config().speed;
        if (speed > 1) {
            scaledClock = std::make_unique<ScaledClock>(speed);
            SetClock(scaledClock.get());
        }
        qputenv("PSYKRA_SIMULATE", "1");
        // The board layer is served by the simulated boards; without a backend it finds
        // no board.
        SetCbwBackend(&Sim::SimulatedBoards());
        SetDtBackend(&Sim::TheSimulatedDtModule());
    } else {
        // The real boards where this program has a library for them; otherwise no
        // backend, and the board search takes its no-board path.
        const QString missing = modDasCalls::InstallBoardBackend();
        if (!missing.isEmpty())
            std::fprintf(stderr, "%s: %s; running without boards\n", name, qPrintable(missing));
    }
    // A simulated chiller on a COM port of its own, for the port search to find.
    std::unique_ptr<Sim::ChillerOnPty> simulatedChiller;
    if (simulate) simulatedChiller = Sim::StartSimulatedChiller();
    // A simulated thermocouple calibrator likewise, on the next free COM number.
    std::unique_ptr<Sim::CalibratorOnPty> simulatedCalibrator;
    if (simulate) simulatedCalibrator = Sim::StartSimulatedCalibrator();

    // The start-up's screen check asks the primary screen.
    modUtils::SetScreenMetricsProvider([] {
        modUtils::ScreenMetrics m;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            m.widthPx = m.physicalWidthPx = screen->geometry().width() * screen->devicePixelRatio();
            m.heightPx = m.physicalHeightPx = screen->geometry().height() * screen->devicePixelRatio();
        }
        return m;
    });
    QtPrompt prompt;
    RegisterProgramForms();
    InstallDesktopPdfViewer();
    InstallDesktopUrlOpener();
    modPDFWriter::SetRemoteCopy(&modIO::WriteRemoteDataFile);
    SetPromptPort(&prompt);
    SetEndHandler([&simulatedChiller, &simulatedCalibrator](int code, const QString&) {
        // The program's own threads and the simulated devices' must be gone before exit tears
        // the statics down.
        HeaterWatch::Stop();
        simulatedChiller.reset();
        simulatedCalibrator.reset();
        QApplication::exit(code);
        std::exit(code);
    });

    frmMain window;
    SetMainWindowServices(&window.Logic());
    // The chiller control reads the coolant-flow switch through this program's board layer.
    InstallSequencer([] { return !modDasCalls::DinLineState(2); });
    // Gauge zeroing ends in the start-up's ready state.
    modTcCal::SetReadyStateEntry(&modControl::EnterReadyState);
    SetTestDataServices(&TheDataFileServices());
    InstallCalibration();
    prompt.SetParent(&window);
    if (simulate) window.SetStatusText(1, QStringLiteral("Simulated instrument"));

    // Ends through the ordered shutdown: the heater off, the settings and parameter
    // files written, the chiller off. During start-up the boards may not be open yet and
    // the files not all read, and nothing runs that the shutdown would stop: the program
    // just ends, and says so.
    if (options->quitAfterMs >= 0)
        QTimer::singleShot(options->quitAfterMs, &window, [name] {
            if (gbStartingUp) {
                std::fprintf(stderr, "%s: --quit-after: ended during start-up, before the ready state\n",
                             name);
                EndProgram(0, QStringLiteral("--quit-after during start-up"));
            }
            modUtils::TerminateSession();
        });
    // The requests to end from outside (SIGTERM, SIGHUP, SIGINT, SIGUSR1, ...) take the ordered
    // end, the heater made safe first; they reach it once the event loop runs, so from inside
    // start-up on.
    modUtils::EndSessionOnSignals();
    // An end that bypasses all that (the display's connection lost ends Qt with exit(1)) still
    // makes the heater safe.
    MakeSafeAtExit();
    // Start-up ends in the ready state or in gauge zeroing, or ends the program.
    modControl::Main();
    // The boards are set up: from here a tick held with the heater driven is watched from
    // outside it. Without boards (demo mode) nothing can drive the heater.
    if (!gbDemoMode && modDasCalls::DasReady()) HeaterWatch::Start();
    const int rc = QApplication::exec();
    EndSignals::StopWatching();
    HeaterWatch::Stop();
    EnterSafeState();
    SetSafeStateHook(nullptr);
    SetCrashSafeState(nullptr);
    SetMainWindowServices(nullptr);
    SetPromptPort(nullptr);
    ResetEndHandler();
    SetCbwBackend(nullptr);
    modDasCalls::RemoveBoardBackend();
    SetDtBackend(nullptr);
    simulatedChiller.reset();
    simulatedCalibrator.reset();
    SetClock(nullptr);
    return rc;
}
