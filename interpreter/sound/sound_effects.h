// Wave sound effects, each on a channel of its own, over the music.
#pragma once
#include "language/value.h"
#include "paths.h"

namespace quorel {

class AudioOutput;

class SoundEffects {
 public:
  explicit SoundEffects(AudioOutput& audio) : audio_(audio) {}

  // Starts the file and returns at once; silence when it cannot be played.
  void Play(const Text& file);
  // Where file names are looked up; nothing: as written.
  void UseFiles(paths::Resolver* files) { files_ = files; }

 private:
  AudioOutput& audio_;
  paths::Resolver* files_ = nullptr;
};

}  // namespace quorel
