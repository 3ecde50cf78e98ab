#pragma once
// The program's sounds: wave files in the Sounds folder beside the program.
#include <QString>
#include <functional>

namespace modSound {
// Plays Sounds/<name> to its end (the name's letter case does not matter); a missing
// file is skipped silently. Without a player on this machine nothing is played and
// the program says so once on stderr.
void PlaySoundFile(const QString& name);
bool SoundFileExists(const QString& path);

// Plays one file to its end. Tests install a recorder; empty: the system's player.
using SoundPlayer = std::function<void(const QString& path)>;
void SetSoundPlayer(SoundPlayer player);
}  // namespace modSound
