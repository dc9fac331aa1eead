// Background music: one MIDI file at a time, repeating or played once.
#pragma once
#include "core/interp.h"

namespace quorel {

// Stops and closes the current music and, for a non-empty name, opens and plays the file.
void PlayMusicFile(Interp& in, const Text& name);
// Stops and closes the background music, if any plays.
void StopMusic(Interp& in);
// The repeat timer's tick: starts repeating music again once it has stopped.
void MusicTimerTick(Interp& in);

}  // namespace quorel
