#pragma once
// The program's sounds: wave files in the Sounds folder beside the program.
#include <QString>

namespace modSound {
// Plays Sounds/<name> to its end; a missing file is skipped silently.
void PlaySoundFile(const QString& name);
bool SoundFileExists(const QString& path);
}  // namespace modSound
