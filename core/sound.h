#pragma once
// The program's sounds: wave files in the Sounds folder beside the program.
#include <QString>
#include <functional>

namespace modSound {
// Plays Sounds/<name> to its end (the name's letter case does not matter); a missing
// file is skipped silently. Without a player on this machine nothing is played and
// the program says so once on stderr. A player still running a second after the
// sound's own length is ended, so no sound holds the program longer.
void PlaySoundFile(const QString& name);
bool SoundFileExists(const QString& path);
// The length of a wave file's sound in seconds, from its header; 0 when it has none.
double WaveSeconds(const QString& path);

// Plays one file to its end. Tests install a recorder; empty: the system's player.
using SoundPlayer = std::function<void(const QString& path)>;
void SetSoundPlayer(SoundPlayer player);
}  // namespace modSound
