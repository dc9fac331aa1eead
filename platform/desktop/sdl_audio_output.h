// The desktop's audio output: SDL's audio with SDL_mixer (MIDI through FluidSynth),
// opened at the first sound that needs it and closed with its owner.
#pragma once
#include <array>
#include <string>

#include "sound/audio_output.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace quorel {

class SdlAudioOutput : public AudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool LoadMusic(std::string bytes, const std::string& name) override;
  bool PlayMusic() override;
  void StopMusic() override;
  bool MusicPlaying() override;
  void UnloadMusic() override;
  void PlayWave(std::string bytes) override;

  static constexpr int kEffectChannels = 16;

 private:
  // Opens the device the first time; false when there is none to open.
  bool Open();
  void FreeFinishedWaves();

  bool tried_ = false;
  bool open_ = false;
  _Mix_Music* music_ = nullptr;
  std::string musicBytes_;  // the file the music plays from
  std::array<Mix_Chunk*, kEffectChannels> chunks_{};  // the sound each channel was last given
};

}  // namespace quorel
