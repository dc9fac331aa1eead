// Background music.
#pragma once
#include "core/interp.h"

namespace quorel {

// Stops and closes the background music, if any plays.
void StopMusic(Interp& in);

}  // namespace quorel
