#include "sound/sound_effects.h"

#include <SDL_mixer.h>

#include <string>

#include "regular_file.h"
#include "sound/audio_output.h"

namespace quorel {

namespace {
constexpr size_t kMaxSoundBytes = 64 << 20;
}  // namespace

SoundEffects::~SoundEffects() {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!chunks_[ch]) continue;
    Mix_HaltChannel(ch);
    Mix_FreeChunk(chunks_[ch]);
  }
}

void SoundEffects::Play(const Text& file) {
  std::string path = files_ ? files_->ForReading(file).host : paths::HostBytes(file);
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return;
  std::string bytes;
  if (regularfile::ReadAll(fd, kMaxSoundBytes, bytes, error) != regularfile::ReadResult::kRead) return;
  if (!audio_.Open()) return;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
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
