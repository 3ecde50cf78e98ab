#pragma once
// The system ends the program while a heater calibration step heats, as both programs' tests
// name the cases and check the end: the test log takes no lines in calibration, so the error
// log keeps the record, with the step that ran.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

#include "core/globals.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "platform/signals.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/test_env.h"

namespace HeaterSteps {

struct CalibrationEnd {
    Step step;
    int signal;
    const char* record;
    bool atEntry = false;  // the operator's reading just entered, before the step's tick takes it
};
inline void PrintTo(const CalibrationEnd& c, std::ostream* os) {
    *os << Name(c.step) << (c.atEntry ? " at the entry" : "");
}
inline std::string CalibrationEndName(const ::testing::TestParamInfo<CalibrationEnd>& info) {
    return Name(info.param.step) + "Step" + (info.param.atEntry ? "AtEntry" : "") +
           Signals::Name(info.param.signal);
}

// After the end: one record in the error log, the case's record then `prefixEnd` (what the
// program puts between the record and the time); no session line in the test log; the
// settings and parameter files written.
inline void ExpectEndRecordedInTheErrorLog(const CalibrationEnd& c, const QString& prefixEnd = QString()) {
    const QStringList records = QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt"))
                                    .split("\r\n")
                                    .filter("Ended by the System");
    ASSERT_EQ(records.size(), 1) << records.join('\n').toStdString();
    EXPECT_TRUE(records[0].startsWith(QString::fromLatin1(c.record) + prefixEnd + " "))
        << records[0].toStdString();
    EXPECT_FALSE(ReadBytes(gsLogPath + "TestLog.txt").contains("Orvalis Session"))
        << "the test log takes no lines here";
    EXPECT_TRUE(QFileInfo(modIO::SettingsFilePath()).isFile());
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
}

}  // namespace HeaterSteps
