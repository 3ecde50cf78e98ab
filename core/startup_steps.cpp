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
        QDir().mkpath(folder);
        return;
    }
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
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
    return Vb::Format(testerModel, "#").mid(2, 1) == QLatin1String("2");
}

QString ProgramSeriesRefusal(const QString& programName) {
    gbNewSeries = NewSeriesModel(SysParamNum(kSp_TesterModel));
    if (gbNewSeries == (programName == QLatin1String("Orvalis_MC"))) return QString();
    return gbNewSeries ? QStringLiteral("Error: This tester hardware requires Orvalis_MC.exe !")
                       : QStringLiteral("Error: This tester hardware requires Orvalis.exe !");
}

void SetInstrumentCheck(std::function<QString()> check) { gInstrumentCheck = std::move(check); }

QString InstrumentRefusal() { return gInstrumentCheck ? gInstrumentCheck() : QString(); }

}  // namespace modControl
