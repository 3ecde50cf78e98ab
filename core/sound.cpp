#include "core/sound.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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
    // The call returns when the sound has ended; a player that hangs is given up on.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(player, {path});
    if (!process.waitForFinished(30000)) process.kill();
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
}  // namespace modSound
