// The player page's sound: MIDI music through its SoundFont synthesizer, wave
// effects through Web Audio (player/sound.js).
#pragma once
#include "sound/audio_output.h"

namespace quorel {

class WebAudioOutput : public AudioOutput {
 public:
  bool LoadMusic(std::string bytes, const std::string& name) override;
  bool PlayMusic() override;
  void StopMusic() override;
  bool MusicPlaying() override;
  void UnloadMusic() override;
  void PlayWave(std::string bytes) override;

 private:
  std::string music_;  // the loaded file
};

}  // namespace quorel
