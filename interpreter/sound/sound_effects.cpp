#include "sound/sound_effects.h"

#include <SDL_mixer.h>
#include <sys/stat.h>

#include "cp932.h"
#include "sound/audio_output.h"

namespace quorel {

SoundEffects::~SoundEffects() {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!chunks_[ch]) continue;
    Mix_HaltChannel(ch);
    Mix_FreeChunk(chunks_[ch]);
  }
}

void SoundEffects::Play(const Text& file) {
  std::string path = cp932::toUtf8(file);
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !audio_.Open()) return;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) return;
  FreeFinished();
  int ch = Mix_PlayChannel(-1, chunk, 0);
  if (ch < 0 || ch >= kChannels) {
    if (ch >= 0) Mix_HaltChannel(ch);
    Mix_FreeChunk(chunk);
    return;
  }
  // The channel was free, so the sound it had before is done with.
  if (chunks_[ch]) Mix_FreeChunk(chunks_[ch]);
  chunks_[ch] = chunk;
}

// A chunk may be freed only once its channel has stopped playing it.
void SoundEffects::FreeFinished() {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (chunks_[ch] && !Mix_Playing(ch)) {
      Mix_FreeChunk(chunks_[ch]);
      chunks_[ch] = nullptr;
    }
  }
}

}  // namespace quorel
