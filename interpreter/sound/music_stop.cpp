/*
 * StopMusic hands PlayMusicFile an empty file name.
 */
#include "sound/music.h"

namespace quorel {

void StopMusic(Interp& in) { PlayMusicFile(in, Text()); }

}  // namespace quorel
