// The MIDI sequencer device behind the background music. It answers the command
// texts the music commands send, and nothing else:
//   open "FILE" type sequencer alias NAME    play NAME from 0    stop NAME
//   close NAME    status NAME mode  (answers "playing" or "stopped")
#pragma once
#include <string>

#include "language/value.h"
#include "paths.h"

namespace quorel {

class AudioOutput;

// Answers of MusicDevice::Send other than 0 (done).
constexpr int kMciUnknownCommand = 261;
constexpr int kMciNoDevice = 263;  // no device is open under that name
constexpr int kMciCannotPlay = 266;
constexpr int kMciFileNotFound = 275;
constexpr int kMciNameInUse = 289;

class MusicDevice {
 public:
  explicit MusicDevice(AudioOutput& audio) : audio_(audio) {}
  ~MusicDevice();
  MusicDevice(const MusicDevice&) = delete;
  MusicDevice& operator=(const MusicDevice&) = delete;

  // Carries out one command text; the status query's answer goes to `answer`.
  int Send(const Text& command, std::string& answer);
  // Where file names are looked up; nothing: as written.
  void UseFiles(paths::Resolver* files) { files_ = files; }

 private:
  int Open(const Text& file, const Text& alias);
  void Close();

  AudioOutput& audio_;
  Text alias_;  // lower-cased; empty while no device is open
  paths::Resolver* files_ = nullptr;
};

}  // namespace quorel
