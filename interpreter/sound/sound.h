// The interpreter's sound: one music device and the sound effects, sharing the
// audio device, with the music's play mode and its repeat timer.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/interp.h"
#include "sound/audio_output.h"
#include "sound/music_device.h"
#include "sound/sound_effects.h"

namespace quorel {

class Sound {
 public:
  // Plays through `output` (none: silence). `switchTimer` starts (true) or stops the
  // host's one-second repeat timer.
  explicit Sound(std::unique_ptr<AudioOutput> output = nullptr,
                 std::function<void(bool)> switchTimer = {});

  MusicDevice& Music() { return music_; }
  SoundEffects& Effects() { return effects_; }
  void EnableTimer(bool on);

  int16_t musicMode = 0;  // 0: the music repeats; else it plays once

 private:
  std::function<void(bool)> switchTimer_;
  bool timerEnabled_ = false;
  std::unique_ptr<AudioOutput> audio_;  // outlives the music and effects that use it
  MusicDevice music_{*audio_};
  SoundEffects effects_{*audio_};
};

// The interpreter's sound, made without a timer when nobody made it before.
Sound& SoundOf(Interp& in);

}  // namespace quorel
