// The program's command line: a bad one starts nothing and says why.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/test_env.h"
#include "ui/program_main.h"

namespace {

// --speed runs the simulated instrument faster: a whole number of times from 1 to 60, and
// only with --simulate; the real instrument keeps its own time.
TEST(ProgramOptions, SpeedIsAWholeNumberFromOneToSixtyOnTheSimulatedInstrument) {
    const QString notWhole = QStringLiteral("--speed takes a whole number from 1 to 60, not \"%1\"");
    const QString needsSimulate =
        QStringLiteral("--speed runs only the simulated instrument faster; it needs --simulate");
    struct {
        QStringList arguments;
        int speed;        // 0: none given
        QString refusal;  // empty: accepted
    } const cases[] = {
        {{"--simulate"}, 0, {}},
        {{"--simulate", "--speed", "1"}, 1, {}},
        {{"--simulate", "--speed", "60"}, 60, {}},
        {{"--speed=12", "--simulate"}, 12, {}},
        {{"--simulate", "--speed", "05"}, 5, {}},
        {{"--simulate", "--speed", "0"}, 0, notWhole.arg("0")},
        {{"--simulate", "--speed", "61"}, 0, notWhole.arg("61")},
        {{"--simulate", "--speed", "-3"}, 0, notWhole.arg("-3")},
        {{"--simulate", "--speed", "2.5"}, 0, notWhole.arg("2.5")},
        {{"--simulate", "--speed", "1e1"}, 0, notWhole.arg("1e1")},
        {{"--simulate", "--speed", "+5"}, 0, notWhole.arg("+5")},
        {{"--simulate", "--speed", "ten"}, 0, notWhole.arg("ten")},
        {{"--simulate", "--speed", ""}, 0, notWhole.arg("")},
        {{"--simulate", "--speed", "4294967297"}, 0, notWhole.arg("4294967297")},
        {{"--speed", "10"}, 0, needsSimulate},
        {{"--speed", "1"}, 0, needsSimulate},
        {{"--simulate", "--speed"}, 0, "Missing value after '--speed'."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arguments.join(' ').toStdString());
        QString error;
        const auto options = ReadProgramOptions(QStringList{"Orvalis_MC"} + k.arguments, error);
        if (!k.refusal.isEmpty()) {
            EXPECT_FALSE(options);
            EXPECT_EQ(error, k.refusal);
            continue;
        }
        ASSERT_TRUE(options) << error.toStdString();
        EXPECT_TRUE(options->simulate);
        EXPECT_EQ(options->speed, k.speed);
    }
}

// A refused command line ends the program with code 2 and the reason on stderr.
TEST(ProgramOptions, RefusedCommandLineStartsNothing) {
    std::vector<std::pair<QStringList, QString>> cases = {
        {{"--speed", "61", "--simulate"}, "--speed takes a whole number from 1 to 60, not \"61\""},
        {{"--speed", "5"}, "--speed runs only the simulated instrument faster; it needs --simulate"},
    };
    for (const char* value : {"abc", "", "-1", "-0.5", "nan", "inf", "1e12", "2147484", "12s"})
        cases.emplace_back(QStringList{"--quit-after", value},
                           QStringLiteral("--quit-after takes a number of seconds from 0 to 2147483"));
    for (const auto& [arguments, said] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ORVALIS_MC_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(said)) << err.toStdString();
    }
}

// --quit-after that comes while start-up still waits for the operator (no one answers its
// windows here) ends the program at once with 0 and says so: the boards it would drive
// in a shutdown are not open yet.
TEST(ProgramOptions, QuitAfterDuringStartUpEndsWithZeroAndSaysSo) {
    TempDataRoot root;
    ASSERT_TRUE(QFile::copy(QStringLiteral(BUILD_BIN_DIR "/../share/orvalis/stock/VEVUravized.dat"),
                            root.root() + "/VEVUravized.dat"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORVALIS_DATA_ROOT", root.root());
    env.remove("ORVALIS_APP_DIR");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVALIS_MC_PROGRAM), {"--simulate", "--quit-after", "1"});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Orvalis_MC: --quit-after: ended during start-up, before the ready state"))
        << err.toStdString();
}

}  // namespace
