#include "core/sound.h"

#include <QFileInfo>

namespace modSound {
// Stand-in until the full procedure is built: nothing is played.
void PlaySoundFile(const QString&) {}
bool SoundFileExists(const QString& path) { return QFileInfo(path).isFile(); }
}  // namespace modSound
