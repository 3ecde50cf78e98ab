// Orvalis_MC's own spellings and steps of the files both programs write; the older program
// has its own (older/files_older.cpp).
#include "core/globals.h"
#include "core/logs.h"
#include "core/system_file.h"
#include "core/test_log.h"

namespace modFileUtils {

QString SysFileStem() { return QStringLiteral("VEVUravized"); }
int FirstScaleKey() { return 1; }
int LastScaleKey() { return kGs_Count; }
void SettleChillerFixedTemp() { SysParams[kSp_ChillerFixedTemp] = QVariant::fromValue<short>(1); }

QString ErrorLogFolderText() { return {}; }

bool CalibrationStepLogged() { return gCalibState == 3; }
QString TextAheadOfNewTc1Target(const QString& text) {
    return text.isEmpty() ? QString() : text + QStringLiteral("\r\n");
}

}  // namespace modFileUtils
