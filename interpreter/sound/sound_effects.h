// Wave sound effects, each on a channel of its own, over the music.
#pragma once
#include <array>

#include "language/value.h"
#include "paths.h"

struct Mix_Chunk;

namespace quorel {

class AudioOutput;

class SoundEffects {
 public:
  static constexpr int kChannels = 16;

  explicit SoundEffects(AudioOutput& audio) : audio_(audio) {}
  ~SoundEffects();
  SoundEffects(const SoundEffects&) = delete;
  SoundEffects& operator=(const SoundEffects&) = delete;

  // Starts the file and returns at once; silence when it cannot be played.
  void Play(const Text& file);
  // Where file names are looked up; nothing: as written.
  void UseFiles(paths::Resolver* files) { files_ = files; }

 private:
  void FreeFinished();

  AudioOutput& audio_;
  paths::Resolver* files_ = nullptr;
  std::array<Mix_Chunk*, kChannels> chunks_{};  // the sound each channel was last given
};

}  // namespace quorel
