#include "ui/program_main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/forms/frmSysparamBackup.h"
#include "core/globals.h"
#include "core/program_identity.h"
#include "instrument/ambient/forms/frmPsykraTest.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/forms/frmChillerTest.h"
#include "instrument/daq/das_calls.h"
#include "instrument/daq/mcc/cbw_backend.h"
#include "pdf/pdf_viewer.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "sim/mcc_boards.h"
#include "sim/sim_chillers.h"
#include "sim/sim_switch.h"
#include "sim/simulation.h"
#include "ui/frmMain.h"
#include "ui/qt_prompt.h"

namespace {
QString VersionText() {
    return QStringLiteral("v%1.%2.%3")
        .arg(ORVALIS_VERSION_MAJOR)
        .arg(ORVALIS_VERSION_MINOR)
        .arg(ORVALIS_VERSION_REVISION);
}

const char* kHelp =
    "Usage: %s [options]\n"
    "Operator software of the Conduvant thermal impedance tester.\n\n"
    "Options:\n"
    "  --simulate      run on the simulated instrument instead of the real boards\n"
    "  --quit-after S  end the program after S seconds (demonstrations and checks)\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n\n"
    "Data and settings live in $ORVALIS_DATA_ROOT (default: ~/.local/share/Orvalis).\n";
}  // namespace

int RunProgram(int argc, char** argv) {
    const char* name = modControl::ProgramName();
    // --help and --version need no display.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::printf(kHelp, name);
            return 0;
        }
        if (arg == "--version" || arg == "-v") {
            std::printf("%s %s\n", name, qPrintable(VersionText()));
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(name));
    QApplication::setApplicationVersion(VersionText());

    QCommandLineParser parser;
    QCommandLineOption simulate("simulate");
    QCommandLineOption quitAfter("quit-after", "", "S");
    parser.addOptions({simulate, quitAfter});
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n(try --help)\n", name, qPrintable(parser.errorText()));
        return 2;
    }
    Sim::SetEnabled(parser.isSet(simulate));
    gsVersion = VersionText();
    gsAppPath = Paths::WithSlash(Paths::AppDir());
    gsCommonDataPath = Paths::WithSlash(Paths::DataRoot());
    if (Sim::Enabled()) {
        // The simulated instrument from Simulator.ini, with its simulated ambient sensor
        // (PSYKRA_SIMULATE=1) in place before the sensor library is first called.
        for (const QString& problem : Sim::Start())
            std::fprintf(stderr, "Simulator.ini: %s\n", qPrintable(problem));
        qputenv("PSYKRA_SIMULATE", "1");
        // The board layer is served by the simulated boards; without a backend it finds
        // no board.
        SetCbwBackend(&Sim::SimulatedBoards());
    }
    // A simulated chiller on a COM port of its own, for the port search to find.
    std::unique_ptr<Sim::ChillerOnPty> simulatedChiller;
    if (Sim::Enabled()) simulatedChiller = Sim::StartSimulatedChiller();

    QtPrompt prompt;
    RegisterForm(QStringLiteral("frmSysparamBackup"), &frmSysparamBackup::Run);
    RegisterChillerForms();
    RegisterPsykraTestForm();
    InstallDesktopPdfViewer();
    SetPromptPort(&prompt);
    SetEndHandler([](int code, const QString&) {
        QApplication::exit(code);
        std::exit(code);
    });

    frmMain window;
    SetMainWindowServices(&window);
    prompt.SetParent(&window);
    // The chiller control reads the coolant-flow switch through this program's board
    // layer (the sequencer adds its own hooks when it takes over the test).
    SetChillerControlHooks({{}, {}, [] { return !modDasCalls::DinLineState(2); }});
    if (Sim::Enabled()) window.SetStatusText(1, QStringLiteral("Simulated instrument"));
    window.show();
    // The data-acquisition layer starts 2 s after the window shows; without a board the
    // program ends after telling the operator.
    QTimer::singleShot(2000, &window, [] { modDasCalls::InitializeDAS(); });

    if (parser.isSet(quitAfter)) {
        const int ms = static_cast<int>(parser.value(quitAfter).toDouble() * 1000);
        QTimer::singleShot(ms, &app, [] { QApplication::quit(); });
    }
    const int rc = QApplication::exec();
    SetMainWindowServices(nullptr);
    SetPromptPort(nullptr);
    ResetEndHandler();
    SetCbwBackend(nullptr);
    return rc;
}
