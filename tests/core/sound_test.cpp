// Sounds through the machine's player: a wave file's length from its header, and a player
// that hangs holding the program no longer than that length and a second.
#include "core/sound.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <csignal>

#include "core/folders.h"
#include "tests/support/test_env.h"

namespace {

QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Chunk(const char* id, const QByteArray& body, quint32 claimedSize = 0) {
    QByteArray c = QByteArray(id, 4) + Le32(claimedSize ? claimedSize : quint32(body.size())) + body;
    if (body.size() % 2) c += '\0';
    return c;
}

// The fmt chunk of 16-bit mono PCM at 8000 frames a second (16000 bytes a second).
QByteArray Fmt(int extraBytes = 0) {
    QByteArray f(16 + extraBytes, '\0');
    qToLittleEndian<quint16>(1, f.data());
    qToLittleEndian<quint16>(1, f.data() + 2);
    qToLittleEndian<quint32>(8000, f.data() + 4);
    qToLittleEndian<quint32>(16000, f.data() + 8);
    qToLittleEndian<quint16>(2, f.data() + 12);
    qToLittleEndian<quint16>(16, f.data() + 14);
    return f;
}

QByteArray Riff(const QByteArray& chunks) {
    return "RIFF" + Le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

QByteArray Wave(double seconds) {
    return Riff(Chunk("fmt ", Fmt()) + Chunk("data", QByteArray(int(seconds * 16000), '\0')));
}

TEST(WaveSeconds, ComeFromTheDataChunkAndTheBytesASecond) {
    const QByteArray half(8000, '\0');
    const struct {
        const char* what;
        QByteArray bytes;
        double seconds;
    } cases[] = {
        {"plain header", Wave(0.5), 0.5},
        {"a longer fmt chunk, an odd chunk before the data",
         Riff(Chunk("fmt ", Fmt(2)) + Chunk("LIST", QByteArray(5, 'x')) + Chunk("data", half)), 0.5},
        {"data claimed beyond the file's end", Riff(Chunk("fmt ", Fmt()) + Chunk("data", half, 0xFFFFFFF0u)),
         0.5},
        {"no data chunk", Riff(Chunk("fmt ", Fmt())), 0},
        {"data before its format", Riff(Chunk("data", half) + Chunk("fmt ", Fmt())), 0},
        {"not a wave file", "RIFF" + Le32(4) + "AVI ", 0},
        {"empty", QByteArray(), 0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("sound.wav"));
        WriteBytes(path, c.bytes);
        EXPECT_DOUBLE_EQ(modSound::WaveSeconds(path), c.seconds);
    }
}

// The machine's player is a script first on PATH.
class SystemPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        modFileUtils::SetFolderPaths();
        previousPath_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin_.path()) + ":" + previousPath_);
    }
    void TearDown() override { qputenv("PATH", previousPath_); }

    void InstallPlayer(const QByteArray& body) {
        const QString player = bin_.filePath(QStringLiteral("pw-play"));
        WriteBytes(player, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Marker(const char* name) const { return bin_.filePath(QString::fromLatin1(name)); }

    // Plays Sounds/Attention.wav of the given length; the milliseconds the call took.
    qint64 Play(double seconds) {
        WriteBytes(root_.appDir() + "/Sounds/Attention.wav", Wave(seconds));
        QElapsedTimer timer;
        timer.start();
        modSound::PlaySoundFile(QStringLiteral("Attention.wav"));
        return timer.elapsed();
    }

    TempDataRoot root_;
    QTemporaryDir bin_;

  private:
    QByteArray previousPath_;
};

// The player plays in wall time, so the wait is measured in wall time: it ends a hung
// player after the sound's length and a second (here 1.3 s), well before its 30 s.
TEST_F(SystemPlayer, AHungPlayerIsEndedASecondAfterTheSound) {
    InstallPlayer("echo $$ > '" + QFile::encodeName(Marker("pid")) + "'\nexec sleep 30");
    const qint64 ms = Play(0.3);
    EXPECT_GE(ms, 1300) << "the sound's length and a second are allowed";
    EXPECT_LT(ms, 30000) << "the player's own end was waited for";
    bool ok = false;
    const int pid = ReadBytes(Marker("pid")).trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << "the player did not start";
    EXPECT_TRUE(::kill(pid, 0) == -1 && errno == ESRCH) << "the player still runs";
}

TEST_F(SystemPlayer, APlayerThatTakesTheSoundsLengthIsNotCut) {
    // A long sound, so that however slowly a busy machine starts the player, it plays out.
    InstallPlayer("sleep 1.5\necho done > '" + QFile::encodeName(Marker("finished")) + "'");
    const qint64 ms = Play(20.0);
    EXPECT_TRUE(QFile::exists(Marker("finished")));
    EXPECT_LT(ms, 21000) << "the wait did not end with the player";
}

}  // namespace
