/*
 * Turns the command texts the music commands send into calls on the shared AudioOutput. Send
 * splits a text into words and hands an open request to Open. For play, stop, close and status it
 * first checks the exact word pattern and then the open alias, and only then acts. Open reads the
 * whole file, up to 64 MiB, and closes the previous music only after the read succeeds, so a
 * missing or unreadable file leaves the old device open. A non-empty alias_ is the mark that a
 * device is open.
 */
#include "sound/music_device.h"

#include <cerrno>
#include <vector>

#include "regular_file.h"
#include "sound/audio_output.h"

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
      // A quote with no closing quote runs to the end of the text.
      size_t end = command.find(u'"', i + 1);
      if (end == Text::npos) end = command.size();
      words.push_back(command.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = command.find(u' ', i);
      if (end == Text::npos) end = command.size();
      // Only unquoted words are lower-cased: open "Song.MID" type sequencer alias BGM gives open,
      // Song.MID, type, sequencer, alias, bgm.
      words.push_back(LowerCase(TextView(command).substr(i, end - i)));
      i = end;
    }
  }
  return words;
}

constexpr size_t kMaxMusicBytes = 64 << 20;

}  // namespace

MusicDevice::~MusicDevice() { Close(); }

int MusicDevice::Send(const Text& command, std::string& answer) {
  std::vector<Text> w = SplitWords(command);
  if (w.size() == 6 && w[0] == u"open" && w[2] == u"type" && w[3] == u"sequencer" &&
      w[4] == u"alias")
    return Open(w[1], w[5]);
  // Checked before any use of w[1], so an empty or one-word text is unknown.
  if (w.size() < 2) return kMciUnknownCommand;
  const Text& verb = w[0];
  bool known = (verb == u"play" && w.size() == 4 && w[2] == u"from" && w[3] == u"0") ||
               ((verb == u"stop" || verb == u"close") && w.size() == 2) ||
               (verb == u"status" && w.size() == 3 && w[2] == u"mode");
  if (!known) return kMciUnknownCommand;
  if (alias_.empty() || w[1] != alias_) return kMciNoDevice;
  if (verb == u"play") return audio_.PlayMusic() ? 0 : kMciCannotPlay;
  if (verb == u"stop") audio_.StopMusic();
  if (verb == u"close") Close();
  if (verb == u"status") answer = audio_.MusicPlaying() ? "playing" : "stopped";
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
  Close();
  // If loading fails here, the old music is already closed and no alias is set.
  if (!audio_.LoadMusic(std::move(bytes), path)) return kMciCannotPlay;
  alias_ = alias;
  return 0;
}

void MusicDevice::Close() {
  if (alias_.empty()) return;
  audio_.UnloadMusic();
  alias_.clear();
}

}  // namespace quorel
