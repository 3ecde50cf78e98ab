// The older program's spellings and steps of the files both programs write.
#include "core/globals.h"
#include "core/logs.h"
#include "core/system_file.h"
#include "core/test_log.h"

namespace modFileUtils {

QString SysFileStem() { return QStringLiteral("VEVUraVized"); }
int FirstScaleKey() { return 0; }
int LastScaleKey() { return kGs_OlderLast; }
void SettleChillerFixedTemp() {}

QString ErrorLogFolderText() { return gsDataFolder; }

bool CalibrationStepLogged() { return false; }
QString TextAheadOfNewTc1Target(const QString&) { return {}; }

}  // namespace modFileUtils
