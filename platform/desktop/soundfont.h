// The General MIDI soundfont that MIDI music is played with.
#pragma once

namespace quorel {

// Hands the system's soundfont to SDL_mixer unless SDL_SOUNDFONTS names one.
// When there is none, says so on standard error, once.
void PrepareSoundFont();

}  // namespace quorel
