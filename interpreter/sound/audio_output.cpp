/*
 * Opens the platform audio device once, through SDL and SDL_mixer, at 44100 Hz stereo, and
 * silences ALSA's own error lines. A failed attempt is remembered, so later calls return false
 * without trying again. The destructor shuts audio down only after a successful open.
 */
#include "sound/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <iostream>

namespace quorel {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;
constexpr int kEffectChannels = 16;

// ALSA reports a missing card on standard error, line by line; one line of ours says it.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool AudioOutput::Open() {
  if (tried_) return open_;
  tried_ = true;
  snd_lib_error_set_handler(IgnoreAlsaError);
  // Keeps SDL from installing its own signal handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "quorel: no audio device, sound is off (" << SDL_GetError() << ")\n";
    return false;
  }
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kChunkFrames) != 0) {
    std::cerr << "quorel: no audio device, sound is off (" << Mix_GetError() << ")\n";
    // After a mixer failure the audio subsystem is released, so the failed attempt leaves nothing
    // open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Sets how many effects can sound at the same time.
  Mix_AllocateChannels(kEffectChannels);
  open_ = true;
  return true;
}

AudioOutput::~AudioOutput() {
  if (!open_) return;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace quorel
