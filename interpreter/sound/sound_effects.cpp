/*
 * Reads a wave file whole, up to 64 MiB, and hands the bytes to the audio output. A file that
 * cannot be opened or read is skipped.
 */
#include "sound/sound_effects.h"

#include <string>

#include "regular_file.h"
#include "sound/audio_output.h"

namespace quorel {

namespace {
constexpr size_t kMaxSoundBytes = 64 << 20;
}  // namespace

void SoundEffects::Play(const Text& file) {
  std::string path = files_ ? files_->ForReading(file).host : paths::HostBytes(file);
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return;
  std::string bytes;
  if (regularfile::ReadAll(fd, kMaxSoundBytes, bytes, error) != regularfile::ReadResult::kRead) return;
  audio_.PlayWave(std::move(bytes));
}

}  // namespace quorel
