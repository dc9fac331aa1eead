// The audio device that music and sound effects play through: SDL's audio with
// SDL_mixer, opened at the first sound that needs it and closed with its owner.
#pragma once

namespace quorel {

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device the first time; false when there is none to open.
  bool Open();

 private:
  bool tried_ = false;
  bool open_ = false;
};

}  // namespace quorel
