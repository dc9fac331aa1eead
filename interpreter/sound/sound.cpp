/*
 * Builds the interpreter's Sound and falls back to a silent output when none is given. The host
 * timer is switched only when its state changes.
 */
#include "sound/sound.h"

namespace quorel {

Sound::Sound(std::unique_ptr<AudioOutput> output, std::function<void(bool)> switchTimer)
    : switchTimer_(std::move(switchTimer)),
      audio_(output ? std::move(output) : std::make_unique<SilentAudioOutput>()) {}

void Sound::EnableTimer(bool on) {
  if (on == timerEnabled_) return;
  timerEnabled_ = on;
  if (switchTimer_) switchTimer_(on);
}

Sound& SoundOf(Interp& in) {
  if (!in.sound) in.sound = std::make_shared<Sound>();
  // Rebound on every call, so both look names up through in.paths.
  in.sound->Music().UseFiles(&in.paths);
  in.sound->Effects().UseFiles(&in.paths);
  return *in.sound;
}

}  // namespace quorel
