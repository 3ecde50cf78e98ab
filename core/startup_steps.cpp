/*
 * Collects start-up checks that need only the core: raising the process priority, removing
 * leftover update downloads, and deciding whether this program fits the tester model named in the
 * system parameters. ProgramSeriesRefusal sets gbNewSeries from that model as it checks. An
 * optional instrument check, installed through SetInstrumentCheck and cleared on each globals
 * reset, can give a second refusal.
 */
#include "core/startup_steps.h"

#include <sys/resource.h>

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "core/system_file.h"
#include "platform/global_state.h"
#include "platform/vb_format.h"

namespace modPriority {

bool SetHighPriority() {
    // The nice value of the program's own process; only a privileged user may go below 0.
    return setpriority(PRIO_PROCESS, 0, -10) == 0;
}

}  // namespace modPriority

namespace modControl {

void CleanUpdateFolder() {
    const QString folder = gsCommonDataPath + "LiveUpdate";
    QDir dir(folder);
    if (!dir.exists()) {
        // A folder just created is empty, so there is nothing left to delete.
        QDir().mkpath(folder);
        return;
    }
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The last four characters are compared as written, so a name ending in ".ZIP" or
        // "a.zip.bak" is kept.
        const QString tail = name.right(4);
        if (tail == ".htm" || tail == ".zip" || tail == ".exe" || tail == ".inf" || tail == ".sig")
            QFile::remove(dir.filePath(name));
    }
}

namespace {
std::function<QString()> gInstrumentCheck;
void ResetInstrumentCheck() { gInstrumentCheck = nullptr; }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetInstrumentCheck);
}  // namespace

bool NewSeriesModel(double testerModel) {
    // The model is formatted without decimals and its third character tested: 9221 gives "2" and
    // true, 9101 gives "0" and false.
    return Vb::Format(testerModel, "#").mid(2, 1) == QLatin1String("2");
}

QString RunScript(const QString& program) {
    return program == QLatin1String("Orvalis_MC") ? QStringLiteral("bash scripts/run.sh")
                                                  : QStringLiteral("bash scripts/run-older.sh");
}

QString ProgramSeriesRefusal(const QString& programName) {
    const double model = SysParamNum(kSp_TesterModel);
    gbNewSeries = NewSeriesModel(model);
    // The program fits when the two tests agree: a new-series model with the _MC program name, or
    // any other model with any other name. gbNewSeries is already set either way.
    if (gbNewSeries == (programName == QLatin1String("Orvalis_MC"))) return QString();
    const QString needed = gbNewSeries ? QStringLiteral("Orvalis_MC") : QStringLiteral("Orvalis");
    const QString driven =
        gbNewSeries ? QStringLiteral("9100, 9101 or 9201") : QStringLiteral("9121 or 9221");
    QString root = gsCommonDataPath;
    // A trailing slash is dropped so the environment assignment in the message shows a plain
    // folder path.
    if (root.endsWith('/')) root.chop(1);
    return "Error: This tester hardware requires " + needed + " !\r\nThe system parameter file " +
           modFileUtils::SysFilePath() + " names model " + Vb::Format(model, "#") + ", which " + programName +
           " does not drive. Start " + needed +
           " on this data root (on the simulated instrument: ORVALIS_DATA_ROOT='" + root + "' " +
           RunScript(needed) + "), or start " + programName +
           " on a data root whose parameter file names model " + driven + ".";
}

void SetInstrumentCheck(std::function<QString()> check) { gInstrumentCheck = std::move(check); }

// With no check installed, every instrument passes.
QString InstrumentRefusal() { return gInstrumentCheck ? gInstrumentCheck() : QString(); }

}  // namespace modControl
