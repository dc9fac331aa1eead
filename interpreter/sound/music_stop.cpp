#include "sound/music.h"

namespace quorel {

// No music can play yet: the music device comes with /music.
void StopMusic(Interp&) {}

}  // namespace quorel
