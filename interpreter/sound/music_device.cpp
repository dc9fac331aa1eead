#include "sound/music_device.h"

#include <SDL_mixer.h>

#include <cerrno>
#include <vector>

#include "regular_file.h"
#include "sound/audio_output.h"
#include "sound/soundfont.h"

namespace quorel {

namespace {

// Splits at blanks; a word in double quotes keeps its blanks and loses the quotes.
std::vector<Text> SplitWords(const Text& command) {
  std::vector<Text> words;
  size_t i = 0;
  while (i < command.size()) {
    if (command[i] == u' ') {
      ++i;
    } else if (command[i] == u'"') {
      size_t end = command.find(u'"', i + 1);
      if (end == Text::npos) end = command.size();
      words.push_back(command.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = command.find(u' ', i);
      if (end == Text::npos) end = command.size();
      words.push_back(LowerCase(TextView(command).substr(i, end - i)));
      i = end;
    }
  }
  return words;
}

constexpr size_t kMaxMusicBytes = 64 << 20;

bool IsMidiName(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  Text ext = LowerCase(paths::FromHostBytes(path.substr(dot)));
  return ext == u".mid" || ext == u".midi" || ext == u".rmi" || ext == u".kar";
}

// The music in the bytes, found by their content, else by the file's extension.
_Mix_Music* LoadMusic(const std::string& bytes, const std::string& path) {
  _Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!music && IsMidiName(path))
    music = Mix_LoadMUSType_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), MUS_MID, 1);
  return music;
}

}  // namespace

MusicDevice::~MusicDevice() { Close(); }

int MusicDevice::Send(const Text& command, std::string& answer) {
  std::vector<Text> w = SplitWords(command);
  if (w.size() == 6 && w[0] == u"open" && w[2] == u"type" && w[3] == u"sequencer" &&
      w[4] == u"alias")
    return Open(w[1], w[5]);
  if (w.size() < 2) return kMciUnknownCommand;
  const Text& verb = w[0];
  bool known = (verb == u"play" && w.size() == 4 && w[2] == u"from" && w[3] == u"0") ||
               ((verb == u"stop" || verb == u"close") && w.size() == 2) ||
               (verb == u"status" && w.size() == 3 && w[2] == u"mode");
  if (!known) return kMciUnknownCommand;
  if (alias_.empty() || w[1] != alias_) return kMciNoDevice;
  if (verb == u"play") {
    Mix_HaltMusic();
    return Mix_PlayMusic(music_, 1) == 0 ? 0 : kMciCannotPlay;
  }
  if (verb == u"stop") Mix_HaltMusic();
  if (verb == u"close") Close();
  if (verb == u"status") answer = Mix_PlayingMusic() ? "playing" : "stopped";
  return 0;
}

int MusicDevice::Open(const Text& file, const Text& alias) {
  if (!alias_.empty() && alias == alias_) return kMciNameInUse;
  std::string path = files_ ? files_->ForReading(file).host : paths::HostBytes(file);
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return kMciFileNotFound;
  std::string bytes;
  if (regularfile::ReadAll(fd, kMaxMusicBytes, bytes, error) != regularfile::ReadResult::kRead)
    return kMciCannotPlay;
  if (!audio_.Open()) return kMciCannotPlay;
  PrepareSoundFont();
  Close();
  bytes_ = std::move(bytes);
  music_ = LoadMusic(bytes_, path);
  if (!music_) return kMciCannotPlay;
  alias_ = alias;
  return 0;
}

void MusicDevice::Close() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  bytes_.clear();
  alias_.clear();
}

}  // namespace quorel
