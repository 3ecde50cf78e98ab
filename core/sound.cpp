#include "core/sound.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/globals.h"
#include "platform/text_file.h"

namespace modSound {
namespace {
modSound::SoundPlayer gPlayer;
bool gToldNoPlayer = false;

// The first of the usual command-line players found on PATH.
QString SystemPlayer() {
    for (const char* program : {"pw-play", "paplay", "aplay"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!found.isEmpty()) return found;
    }
    return QString();
}

void PlayWithSystemPlayer(const QString& path) {
    const QString player = SystemPlayer();
    if (player.isEmpty()) {
        if (!gToldNoPlayer)
            std::fprintf(stderr, "No sound player (pw-play, paplay, aplay) found: sounds are not played\n");
        gToldNoPlayer = true;
        return;
    }
    // The call returns when the sound has ended. A player that hangs is ended a second
    // after the sound's own length, counted in wall time as the sound plays.
    const QDeadlineTimer deadline(qint64(std::ceil((WaveSeconds(path) + 1.0) * 1000.0)));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(player, {path});
    if (process.waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX)))) return;
    process.kill();
    process.waitForFinished(1000);  // a killed player ends at once; this only reaps it
}
}  // namespace

void SetSoundPlayer(SoundPlayer player) { gPlayer = std::move(player); }

void PlaySoundFile(const QString& name) {
    const QString path = TextFile::FindNoCase(gsAppPath + "Sounds", name);
    if (!SoundFileExists(path)) return;
    if (gPlayer)
        gPlayer(path);
    else
        PlayWithSystemPlayer(path);
}

bool SoundFileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

double WaveSeconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return 0;
    quint32 bytesPerSecond = 0;
    for (;;) {
        const QByteArray head = file.read(8);
        if (head.size() < 8) return 0;
        const QByteArray id = head.left(4);
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
        const qint64 body = file.pos();
        if (id == "data") {
            if (bytesPerSecond == 0) return 0;
            // A header may claim more than the file holds (a stream cut short).
            return double(std::min<qint64>(size, file.size() - body)) / bytesPerSecond;
        }
        if (id == "fmt ") {
            const QByteArray fmt = file.read(16);
            if (fmt.size() < 12) return 0;
            bytesPerSecond = qFromLittleEndian<quint32>(fmt.constData() + 8);
        }
        // Chunks start on even offsets.
        if (!file.seek(body + size + (size & 1))) return 0;
    }
}
}  // namespace modSound
