// Where music and sound effects are heard: the platform's audio device. The sound
// commands decide what plays and when; the output only plays it.
#pragma once
#include <string>

namespace quorel {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Takes a music file's bytes in place of the music before. `name` is the file's name
  // on the host, for its extension when the bytes do not tell their kind. False when
  // there is no device or the music cannot be played.
  virtual bool LoadMusic(std::string bytes, const std::string& name) = 0;
  // Plays the loaded music from its start, once; false when it cannot.
  virtual bool PlayMusic() = 0;
  virtual void StopMusic() = 0;
  // True while the loaded music sounds.
  virtual bool MusicPlaying() = 0;
  // Stops the music and lets it go.
  virtual void UnloadMusic() = 0;

  // Starts a wave file's sound over the music and returns at once; silence when it
  // cannot be played.
  virtual void PlayWave(std::string bytes) = 0;
};

// No device: music cannot be loaded and effects are silent.
class SilentAudioOutput : public AudioOutput {
 public:
  bool LoadMusic(std::string, const std::string&) override { return false; }
  bool PlayMusic() override { return false; }
  void StopMusic() override {}
  bool MusicPlaying() override { return false; }
  void UnloadMusic() override {}
  void PlayWave(std::string) override {}
};

}  // namespace quorel
