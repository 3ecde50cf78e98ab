// The program's command line: a bad one starts nothing and says why.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

TEST(ProgramOptions, QuitAfterThatIsNoUsableNumberOfSecondsIsRefused) {
    const char* const values[] = {"abc", "", "-1", "-0.5", "nan", "inf", "1e12", "2147484", "12s"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ORVALIS_MC_PROGRAM), {"--quit-after", value});
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains("--quit-after takes a number of seconds from 0 to 2147483"))
            << err.toStdString();
    }
}

}  // namespace
